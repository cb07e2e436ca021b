// The SDL backend on a real X server (Xvfb): a window opens, shows a presented frame, takes
// its title, and closes on Escape and on the close button. Skipped when Xvfb is absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/window_fixture.h"
#include "tests/support/xvfb_server.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::OnPath;
using testing::RootPixel;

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

// The real window gathers every waiting event in one pump pass, so a tap's press and release
// are dispatched together: the script's, and a real key and click sent through the X server.
TEST_F(XvfbWindow, WaitsNoticeTapsWithinOnePumpPass) {
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo tap test"), 0);
  ASSERT_TRUE(pw::SetInputScript("50:down=a,50:up=a,5000:close"));
  pw::ArmInputScript();
  WaitKey();
  EXPECT_FALSE(window().quitSeen);

  if (!OnPath("xdotool")) return;
  ASSERT_EQ(std::system("xdotool search --name 'Zarvo tap test' windowfocus --sync >/dev/null 2>&1"), 0);
  for (int i = 0; i < 200 && !pw::HasFocus(); ++i) Wait(10);
  ASSERT_TRUE(pw::HasFocus());
  ASSERT_TRUE(pw::SetInputScript("5000:close"));
  pw::ArmInputScript();
  ASSERT_EQ(std::system("xdotool key a"), 0);  // pressed and released before the engine pumps again
  WaitKey();
  EXPECT_FALSE(window().quitSeen);
  ASSERT_EQ(std::system("xdotool search --name 'Zarvo tap test' mousemove --window %1 100 100 click 1"), 0);
  WaitMouse();
  EXPECT_FALSE(window().quitSeen);
}

}  // namespace
}  // namespace zarvo
