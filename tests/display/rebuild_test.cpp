// Rebuilding the device: SetDisplayMode with the refresh broadcast around it, a failed rebuild
// coming back to a working device, the lost device, "EMBEDME", and the windowed and full-screen
// switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modules.h"
#include "display/device_internal.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "draw2d/draw2d.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;
namespace pw = platform::window;

std::vector<int>& Refreshes() {
  static std::vector<int> modes;
  return modes;
}

class RebuildTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Refreshes().clear();
  }
  // Opens the display with a module that records the refresh broadcast.
  void OpenRecording() {
    ASSERT_EQ(Open(), 0);
    core::Modules()[core::Module::Music].refresh = [](int mode) { Refreshes().push_back(mode); };
  }
  // Whether 2D drawing works: a line drawn now reaches the render surface.
  bool drawingWorks() {
    Ink(Rgb(1, 2, 3), 0);
    Line(5, 5, 6, 5);
    return snapshot().at(5, 5) == 0x010203;
  }
};

TEST_F(RebuildTest, SetDisplayModeRebuildsBetweenTheTwoBroadcasts) {
  OpenRecording();
  const gfx::Ref<gfx::Device> before(device());  // held, so a new device cannot reuse its address
  SetDisplayMode(800, 600, 16);
  EXPECT_EQ(Refreshes(), (std::vector<int>{0, 1}));
  EXPECT_NE(device(), before.get());
  EXPECT_EQ(ScreenWidth(), 800);
  EXPECT_EQ(core().windowWidth, 800);
  EXPECT_EQ(ScreenDepth(), 16);
  EXPECT_EQ(core().displayDepth, 32);  // only a set-up for depth 0 changes it
  // The modules see the new device's surfaces, cleared to black.
  gfx::Surface* target = nullptr;
  ASSERT_EQ(device()->getRenderTarget(0, &target), gfx::Result::Ok);
  target->release();
  EXPECT_EQ(core().renderSurface, target);
  EXPECT_EQ(core().screenSurface, target);
  EXPECT_EQ(snapshot().at(10, 10), 0u);
  EXPECT_TRUE(drawingWorks());
}

TEST_F(RebuildTest, ARefusedModeKeepsTheDeviceAndRefreshesTheModulesAgain) {
  OpenRecording();
  const gfx::Ref<gfx::Device> before(device());  // held, so a new device cannot reuse its address
  SetDisplayMode(640, 480, 24);
  EXPECT_EQ(errorSlot, 1514);
  EXPECT_EQ(Refreshes(), (std::vector<int>{0, 1}));
  EXPECT_EQ(device(), before.get());
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_NE(core().renderSurface, nullptr);
  EXPECT_TRUE(drawingWorks());
}

TEST_F(RebuildTest, AFailedCreationComesBackToTheModeThatWorked) {
  OpenRecording();
  graphics()->config().creationFailures = {gfx::Result::InvalidCall, gfx::Result::InvalidCall};
  SetDisplayMode(800, 600, 32);
  EXPECT_EQ(errorSlot, 1511);
  ASSERT_NE(device(), nullptr);
  EXPECT_EQ(display::CurrentSetup().width, 640);
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_EQ(core().windowHeight, 480);
  EXPECT_EQ(Refreshes().back(), 1);  // the modules got their resources back
  EXPECT_NE(core().renderSurface, nullptr);
  EXPECT_TRUE(drawingWorks());
}

TEST_F(RebuildTest, WithoutAnyDeviceTheModulesSeeNothingRatherThanWhatWasReleased) {
  OpenRecording();
  // Every creation fails, also the one that would bring the old mode back.
  graphics()->config().creationFailures.assign(4, gfx::Result::OutOfMemory);
  SetDisplayMode(800, 600, 32);
  EXPECT_EQ(device(), nullptr);
  EXPECT_EQ(core().renderSurface, nullptr);
  EXPECT_EQ(core().screenSurface, nullptr);
  EXPECT_EQ(Refreshes().back(), 1);
  // Drawing and reading do nothing.
  Cls(Rgb(255, 0, 0));
  Line(0, 0, 10, 10);
  Dot(1, 1);
  Circle(20, 20, 5);
  EXPECT_EQ(Point(1, 1), 0u);
  LockPixels();
  EXPECT_EQ(GetPixelsPointer(), nullptr);
  present();
}

TEST_F(RebuildTest, ALostDeviceWaitsAndIsRebuiltOnceItCanBe) {
  OpenRecording();
  present();
  const int shown = frame().presentCount;
  const gfx::Ref<gfx::Device> before(device());  // held, so a new device cannot reuse its address
  graphics()->loseDevices();
  present();
  present();
  EXPECT_EQ(frame().presentCount, shown);
  EXPECT_TRUE(display::CurrentSetup().lost);
  EXPECT_EQ(device(), before.get());
  EXPECT_TRUE(Refreshes().empty());

  graphics()->endLoss();
  present();  // finds the device ready to be made again
  EXPECT_NE(device(), before.get());
  EXPECT_EQ(Refreshes(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(display::CurrentSetup().lost);
  present();
  EXPECT_GT(frame().presentCount, shown);
  EXPECT_TRUE(drawingWorks());
}

TEST_F(RebuildTest, ALostDeviceComesBackInTheDepthItHad) {
  OpenRecording();
  SetDisplayMode(640, 480, 16);
  graphics()->loseDevices();
  graphics()->endLoss();
  present();
  EXPECT_EQ(ScreenDepth(), 16);
  EXPECT_EQ(device()->presentParams().backBufferFormat, gfx::Format::X8R8G8B8);  // windowed: the desktop's
}

TEST_F(RebuildTest, EmbedmeIsSentOnlyToAHostAndOnlyAfterTheFirstSetUp) {
  ASSERT_EQ(Open(), 0);
  SetWindowTitle("Mekora");
  EXPECT_EQ(pw::Title(), "Mekora");
  SetDisplayMode(800, 600, 32);  // no host: nobody to tell, the caption stays
  EXPECT_EQ(pw::Title(), "Mekora");

  SetWindowTitle("PARENT|4242");  // a title in the host's form reaches the window procedure
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(core().parentWindow), 4242u);
  EXPECT_EQ(pw::Title(), "Mekora");
  SetDisplayMode(640, 480, 32);
  EXPECT_EQ(pw::Title(), "EMBEDME");
}

TEST_F(RebuildTest, WindowModeOffGoesFullScreenAndOnComesBackFramed) {
  pw::SetHeadlessBorders({10, 30});
  ASSERT_EQ(Open(), 0);
  core().windowX = 100;
  core().windowY = 50;
  SetWindowModeOff();
  EXPECT_EQ(IsWindowed(), 0);
  EXPECT_EQ(core().windowMode, 3);
  EXPECT_FALSE(device()->presentParams().windowed);
  EXPECT_EQ(ScreenWidth(), 640);

  SetWindowModeOn();
  EXPECT_EQ(IsWindowed(), 1);
  EXPECT_EQ(core().windowMode, 1);
  EXPECT_TRUE(device()->presentParams().windowed);
  pw::Rect outer = pw::OuterRect();
  EXPECT_EQ(outer.x, 100);
  EXPECT_EQ(outer.y, 50);
  EXPECT_EQ(outer.width, 650);
  EXPECT_EQ(outer.height, 510);
  EXPECT_EQ(pw::ClientSize().width, 640);
}

}  // namespace
}  // namespace zarvo
