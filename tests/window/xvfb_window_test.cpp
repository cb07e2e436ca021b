// The SDL backend on a real X server (Xvfb): a window opens, shows a presented frame, takes
// its title, and closes on Escape and on the close button. Skipped when Xvfb is absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/window_fixture.h"
#include "tests/support/xvfb_server.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::OnPath;

// Reads the root window of the X server as an XWD dump and returns the pixel at (x, y) as
// 0xRRGGBB; -1 when xwd is not there.
long RootPixel(const std::string& display, int x, int y) {
  if (!OnPath("xwd")) return -1;
  std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::vector<unsigned char> dump;
  unsigned char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dump.insert(dump.end(), buffer, buffer + n);
  pclose(pipe);
  auto word = [&](std::size_t i) {
    return static_cast<std::uint32_t>(dump[4 * i] << 24 | dump[4 * i + 1] << 16 | dump[4 * i + 2] << 8 | dump[4 * i + 3]);
  };
  if (dump.size() < 100) return -1;
  std::uint32_t headerSize = word(0), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
  std::size_t at = headerSize + colours * 12 + static_cast<std::size_t>(y) * bytesPerLine + bitsPerPixel / 8 * x;
  if (at + 4 > dump.size()) return -1;
  return dump[at] | dump[at + 1] << 8 | dump[at + 2] << 16;  // little-endian B, G, R
}

class XvfbWindow : public testing::XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A stand-in display module: every present shows a frame of one colour.
    core::Modules().display.presentScreen = [] {
      std::vector<std::uint32_t> frame(640 * 480, 0x00C0C0C0u);  // silver
      for (int x = 0; x < 640; ++x) frame[240 * 640 + x] = 0x00FF0000u;
      pw::PresentTarget().show(frame.data(), 640, 480, 640 * 4);
    };
  }
};

TEST_F(XvfbWindow, OpensShowsAFrameAndClosesOnEscapeThenOnTheCloseButton) {
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo window test"), 0);
  EXPECT_EQ(pw::BackendName(), "sdl");
  EXPECT_TRUE(pw::IsShown());
  EXPECT_EQ(pw::ClientSize().width, 640);
  Wait(300);  // frames reach the window while the engine waits
  // A point inside the lower half of the window shows the frame's silver.
  pw::Rect outer = pw::OuterRect();
  long silver = RootPixel(server.display(), outer.x + outer.width / 2, outer.y + outer.height - 40);
  if (silver >= 0) {
    EXPECT_EQ(silver, 0xC0C0C0) << "window at " << outer.x << ", " << outer.y;
  }

  // A host sends "PARENT|" by changing the window's title property; the id names no window
  // here, so the window stays where it is, but the id is taken and the title kept.
  if (OnPath("xdotool")) {
    std::string command = "xdotool search --name 'Zarvo window test' set_window --name 'PARENT|12345' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 100 && core().parentWindow == nullptr; ++i) Wait(10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(core().parentWindow), 12345u);
    EXPECT_EQ(pw::Title(), "Zarvo window test");
  }

  ASSERT_TRUE(pw::SetInputScript("50:key=escape"));
  pw::ArmInputScript();
  WaitKey();
  EXPECT_TRUE(window().quitSeen);
  EXPECT_EQ(window().keyCode, pw::kVkEscape);

  window().quitSeen = false;
  ASSERT_TRUE(pw::SetInputScript("50:close"));
  pw::ArmInputScript();
  WaitKey();
  EXPECT_TRUE(window().quitSeen);
}

}  // namespace
}  // namespace zarvo
