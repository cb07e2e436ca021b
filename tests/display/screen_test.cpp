// Screen queries, the frame rate, gamma, the back-buffer lock, render-state shortcuts and the
// entry points that only report.
#include <gtest/gtest.h>

#include <cstring>

#include "display/device_internal.h"
#include "display/display.h"
#include "draw2d/draw2d.h"
#include "platform/window/message_box.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;
namespace pw = platform::window;

// Each test here starts from the fixture's default display, opened in SetUp: a 640 x 480, 32-bit
// window, as the queries below show.
class ScreenTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }
};

TEST_F(ScreenTest, QueriesDescribeTheDisplay) {
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_EQ(ScreenHeight(), 480);
  EXPECT_EQ(ScreenDepth(), 32);
  EXPECT_EQ(IsWindowed(), 1);
}

TEST_F(ScreenTest, GammaEntriesAreTheValueTimesTheIndexInSixteenBits) {
  // Each ramp entry is the value times its index, so 255 at index 255 gives 255 x 255 = 65025.
  SetGamma(255, 255, 255);
  EXPECT_EQ(device()->gammaRamp().red[255], 65025);
  // 300 x 255 = 76500 does not fit in sixteen bits: it wraps to 76500 - 65536 = 10964 rather than
  // being held at the top.
  SetGamma(300, 300, 300);
  EXPECT_EQ(device()->gammaRamp().red[255], 10964);
  SetGamma(100, 200, 0);
  // Each channel has its own ramp: green 200 at index 2 gives 400, and blue 0 gives 0 at every
  // index.
  EXPECT_EQ(device()->gammaRamp().green[2], 400);
  EXPECT_EQ(device()->gammaRamp().blue[200], 0);
  int r = 0, g = 0, b = 0;
  GetGamma(&r, &g, &b);
  EXPECT_EQ(r, 100);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 0);
  // A null pointer among the three is reported in a message box.
  GetGamma(&r, nullptr, &b);
  ASSERT_EQ(pw::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(pw::RecordedMessageBoxes()[0].text, "Invalid pointers passed to GetGamma");
}

TEST_F(ScreenTest, BackBufferLockGivesDirectAccessUntilUnlocked) {
  // Until the lock is taken, the back-buffer queries answer -1 and a null pointer.
  EXPECT_EQ(GetBackBufferWidth(), -1);
  EXPECT_EQ(GetBackBufferPitch(), -1);
  EXPECT_EQ(GetBackBufferPointer(), nullptr);
  LockBackBuffer();
  EXPECT_EQ(GetBackBufferWidth(), 640);
  EXPECT_EQ(GetBackBufferHeight(), 480);
  EXPECT_EQ(GetBackBufferDepth(), 32);
  ASSERT_GE(GetBackBufferPitch(), 640 * 4);
  auto* pixels = static_cast<std::uint8_t*>(GetBackBufferPointer());
  ASSERT_NE(pixels, nullptr);
  const std::uint32_t teal = 0xFF008080u;
  // The pixel at (3, 7) lies 7 rows of pitch bytes plus 3 pixels of 4 bytes into the buffer.
  std::memcpy(pixels + 7 * GetBackBufferPitch() + 3 * 4, &teal, 4);
  LockBackBuffer();  // already locked: nothing changes
  UnlockBackBuffer();
  EXPECT_EQ(GetBackBufferDepth(), -1);
  // Reading after the unlock shows that the direct write reached the surface.
  EXPECT_EQ(Point(3, 7), teal);
}

TEST_F(ScreenTest, ARebuildReleasesTheBackBufferLock) {
  LockBackBuffer();
  SetDisplayMode(800, 600, 32);
  // SetDisplayMode drops the lock on the old back buffer, so the queries report unlocked again.
  EXPECT_EQ(GetBackBufferPointer(), nullptr);
  EXPECT_EQ(GetBackBufferWidth(), -1);
  Dot(1, 1, Rgb(9, 9, 9));  // the new back buffer is not left locked
  EXPECT_EQ(Point(1, 1) & 0xFFFFFF, 0x090909u);
}

TEST_F(ScreenTest, RenderStateShortcutsSetTheirStates) {
  SetDither(0);
  SetShadeMode(1);
  SetLighting(0);
  SetCullMode(3);
  SetSpecular(1);
  SetRenderStateValue(0xFF102030, 139);  // value first, then the state
  gfx::Device& d = *device();
  EXPECT_EQ(d.renderState(26), 0u);
  EXPECT_EQ(d.renderState(9), 1u);
  EXPECT_EQ(d.renderState(137), 0u);
  EXPECT_EQ(d.renderState(22), 3u);
  EXPECT_EQ(d.renderState(29), 1u);
  EXPECT_EQ(d.renderState(139), 0xFF102030u);
}

TEST_F(ScreenTest, DebugModeAndReservedEntriesOnlyReport) {
  EXPECT_EQ(SetDisplayDebug(), 1);
  ASSERT_EQ(pw::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(pw::RecordedMessageBoxes()[0].text, "SetDisplayDebug mode disabled");
  for (void (*reserved)() : {DisplayReserved1, DisplayReserved2, DisplayReserved3, DisplayReserved4}) {
    // Cleared on each pass, so every reserved entry must set code 116 by itself.
    errorSlot = 0;
    reserved();
    EXPECT_EQ(errorSlot, 116);
  }
}

TEST_F(ScreenTest, FramesPerSecondCountOnlyFramesThatBegan) {
  // The clock stands still unless a frame step moves it (every present waits for a retrace).
  ScreenFps();
  const std::uint32_t start = clock.milliseconds();
  int frames = 0;
  while (clock.milliseconds() - start < 2100) {
    present();
    ScreenFps();
    ++frames;
  }
  const int fps = ScreenFps();
  // At a retrace pace near 60 per second, the count lands between 55 and 65.
  EXPECT_GE(fps, 55);
  EXPECT_LE(fps, 65);
  // Without a new frame a call counts nothing.
  clock.advance(5000);
  EXPECT_EQ(ScreenFps(), fps);
  // 2100 ms at that pace is roughly 126 frames, well over 100.
  EXPECT_GT(frames, 100);
}

}  // namespace
}  // namespace zarvo
