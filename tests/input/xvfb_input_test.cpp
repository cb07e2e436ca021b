// The SDL input backend on a real X server (Xvfb), driven by xdotool: keys reach the key
// table under their key codes, pointer motion and wheel turns reach the totals, buttons the
// click bits, and PositionMouse moves the real pointer. Skipped when Xvfb or xdotool is absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "input/input.h"
#include "platform/input/input.h"
#include "tests/support/xvfb_server.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;

// Each test starts with a focused window opened through the base fixture, and the pointer test
// expects its client area to be 640 wide.
class XvfbInput : public testing::XvfbTest {
 protected:
  void SetUp() override {
    if (!testing::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    XvfbTest::SetUp();
    // GTEST_SKIP and fatal assertions inside the base SetUp only leave that call, so the fixture
    // must check for them and stop here itself.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo input test"), 0);
    ASSERT_EQ(pi::BackendName(), "sdl");
    // The search matches the title passed to OpenDisplay. --sync waits for X to move the focus,
    // but the backend learns of it only later, hence the poll below.
    ASSERT_TRUE(xdotool("search --name 'Zarvo input test' windowfocus --sync"));
    ASSERT_TRUE(Eventually([] { return pw::HasFocus(); })) << "the window never took the focus";
  }

  // Returns true only when xdotool exits with status 0, and its output is discarded.
  static bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
  }

  // Pumps for up to two seconds until the condition holds.
  static bool Eventually(const std::function<bool()>& condition) {
    // 200 rounds of Wait(10) make up the two seconds. The final check still counts a condition met
    // during the last wait.
    for (int i = 0; i < 200; ++i) {
      if (condition()) return true;
      Wait(10);
    }
    return condition();
  }
};

TEST_F(XvfbInput, KeysReachTheirKeyCodes) {
  struct Case {
    const char* keysym;
    int code;
  } cases[] = {
      {"Shift_L", 42},  {"Shift_R", 54},   {"Control_L", 29}, {"Control_R", 157}, {"space", 57},
      {"Return", 28},   {"a", 30},         {"q", 16},         {"m", 50},          {"1", 2},
      {"0", 11},        {"F1", 59},        {"F12", 88},       {"Up", 200},        {"Left", 203},
      {"Right", 205},   {"Down", 208},     {"Home", 199},     {"End", 207},       {"Prior", 201},
      {"Next", 209},    {"Insert", 210},   {"Delete", 211},   {"KP_Enter", 156},  {"KP_Divide", 181},
      {"KP_Multiply", 55}, {"KP_Subtract", 74}, {"KP_Add", 78}, {"Tab", 15},      {"BackSpace", 14},
      {"backslash", 43}, {"grave", 41},    {"Super_L", 219},  {"Menu", 221},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(xdotool(std::string("keydown ") + c.keysym)) << c.keysym;
    EXPECT_TRUE(Eventually([&] { return KeyState(c.code) == 1; })) << c.keysym << " as " << c.code;
    ASSERT_TRUE(xdotool(std::string("keyup ") + c.keysym)) << c.keysym;
    // Waits for ScanCode to return to 0, so one case cannot leave a key held into the next.
    EXPECT_TRUE(Eventually([] { return ScanCode() == 0; })) << c.keysym << " stays down";
  }
  ASSERT_TRUE(xdotool("keydown Shift_R"));
  EXPECT_TRUE(Eventually([] { return ShiftKey() == 1; }));
  ASSERT_TRUE(xdotool("keyup Shift_R"));
}

TEST_F(XvfbInput, MotionWheelAndButtons) {
  ASSERT_TRUE(xdotool("search --name 'Zarvo input test' mousemove --window %1 --sync 100 100"));
  Eventually([] { return MouseX() == 100; });
  // These reads drop the motion from the jump, so the relative totals start from zero.
  MouseMoveX();
  MouseMoveY();
  ASSERT_TRUE(xdotool("mousemove_relative --sync 10 5"));
  int moved = 0;
  // The move may arrive over several events, so each poll adds its read to the sum. This relies on
  // a read returning only the motion since the previous one.
  EXPECT_TRUE(Eventually([&] { return (moved += MouseMoveX()) == 10; })) << moved;
  EXPECT_EQ(MouseMoveY(), 5);
  EXPECT_TRUE(Eventually([] { return MouseX() == 110; }));  // once the window has had the move

  int wheel = MouseZ();
  ASSERT_TRUE(xdotool("click 4"));  // one notch away from the user
  // One notch counts 120, both in the MouseZ total and in the MouseMoveZ delta.
  EXPECT_TRUE(Eventually([&] { return MouseZ() == wheel + 120; })) << MouseZ() - wheel;
  EXPECT_EQ(MouseMoveZ(), 120);

  ASSERT_TRUE(xdotool("mousedown 1 mousedown 3"));
  EXPECT_TRUE(Eventually([] { return MouseClick() == 3; }));
  ASSERT_TRUE(xdotool("mouseup 1 mouseup 3"));
  EXPECT_TRUE(Eventually([] { return MouseClick() == 0; }));
}

TEST_F(XvfbInput, PositionMouseMovesTheRealPointer) {
  pw::Rect outer = pw::OuterRect();
  pw::Size client = pw::ClientSize();
  ASSERT_EQ(client.width, 640);
  PositionMouse(320, 240);
  // Assumes equal side and bottom borders, with the rest of the height above the client. For
  // example, an outer height of 510, client 480 and border 5 put the client top 25 below outer.y.
  // There is no polling, so the move must be done by the time PositionMouse returns.
  int border = (outer.width - client.width) / 2;
  pw::Point at = pw::PointerPosition();
  EXPECT_EQ(at.x, outer.x + border + 320);
  EXPECT_EQ(at.y, outer.y + outer.height - client.height - border + 240);
}

}  // namespace
}  // namespace zarvo
