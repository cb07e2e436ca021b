// Mouse commands on the virtual mouse: motion totals kept by every command, the wheel, buttons,
// failed reads, the position from the window, and moves and turns from the input script.
#include <gtest/gtest.h>

#include <climits>

#include "tests/input/input_fixture.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;

class MouseTest : public testing::InputTest {};

TEST_F(MouseTest, MotionIsKeptUntilItsOwnCommandTakesIt) {
  MouseMoveX();
  MouseMoveY();
  pi::MoveMouse(10, -4);
  EXPECT_EQ(MouseX(), 0);  // reads the motion too, and keeps it for MouseMoveX
  MouseClick();
  MouseZ();
  EXPECT_EQ(MouseMoveX(), 10);
  EXPECT_EQ(MouseMoveX(), 0);
  EXPECT_EQ(MouseMoveY(), -4);  // taking x left y alone
  EXPECT_EQ(MouseMoveY(), 0);
  pi::MoveMouse(3, 0);
  pi::MoveMouse(4, 0);
  EXPECT_EQ(MouseMoveX(), 7);
}

TEST_F(MouseTest, WheelPositionAndTurn) {
  MouseMoveZ();
  int before = MouseZ();
  pi::TurnWheel(120);
  EXPECT_EQ(MouseZ(), before + 120);
  pi::TurnWheel(-120);
  EXPECT_EQ(MouseZ(), before);
  EXPECT_EQ(MouseMoveZ(), 0);  // one notch up and one down
  pi::TurnWheel(-120);
  pi::TurnWheel(-120);
  EXPECT_EQ(MouseMoveZ(), -240);
  EXPECT_EQ(MouseMoveZ(), 0);
  EXPECT_EQ(MouseZ(), before - 240);  // the position is never taken
}

TEST_F(MouseTest, TotalsWrapRatherThanOverflow) {
  MouseMoveX();
  pi::MoveMouse(INT_MAX, 0);
  MouseX();
  pi::MoveMouse(1, 0);
  EXPECT_EQ(MouseMoveX(), INT_MIN);
}

TEST_F(MouseTest, ClickBits) {
  struct Case {
    std::vector<int> buttons;
    int bits;
  } cases[] = {{{}, 0}, {{0}, 1}, {{1}, 2}, {{2}, 4}, {{3}, 8}, {{0, 1}, 3}, {{0, 1, 2, 3}, 15}};
  for (const Case& c : cases) {
    for (int b : c.buttons) pi::PressButton(b);
    EXPECT_EQ(MouseClick(), c.bits);
    EXPECT_EQ(MouseClick(), c.bits) << "still held";
    for (int b : c.buttons) pi::ReleaseButton(b);
    EXPECT_EQ(MouseClick(), 0);
  }
}

TEST_F(MouseTest, AFailedReadAcquiresAgainAndReadsOnceMore) {
  pi::PressButton(0);
  pi::FailNextReads(pi::Device::Mouse, 1);
  EXPECT_EQ(MouseClick(), 1);  // the second read succeeded
  pi::FailNextReads(pi::Device::Mouse, 2);
  EXPECT_EQ(MouseClick(), 0);  // both failed: the sample is cleared
  EXPECT_EQ(MouseClick(), 1);
  pi::ReleaseButton(0);

  // Motion made before the device was lost, and while it stays lost, is not gathered; once a
  // command has acquired it again, motion counts.
  MouseMoveX();
  pi::MoveMouse(5, 0);
  pi::FailNextReads(pi::Device::Mouse, 2);
  EXPECT_EQ(MouseMoveX(), 0);
  pi::MoveMouse(6, 0);
  EXPECT_EQ(MouseMoveX(), 0);
  pi::MoveMouse(7, 0);
  EXPECT_EQ(MouseMoveX(), 7);
}

TEST_F(MouseTest, PositionComesFromTheWindow) {
  pw::SetOuterRect({100, 100, 1280, 960});  // a client twice the display's size
  Deliver({pw::kMsgMouseMove, 0, pw::PackPoint(300, 101), {}});
  EXPECT_EQ(MouseX(), 150);
  EXPECT_EQ(MouseY(), 50);
}

TEST_F(MouseTest, ScriptedMovesAndTurnsReachTheMouse) {
  MouseMoveX();
  MouseMoveY();
  int wheel = MouseZ();
  ASSERT_TRUE(pw::SetInputScript("10:move=100;50,20:move=90;80,30:wheel=2,40:wheel=-1,50:click=right"));
  pw::ArmInputScript();
  Wait(25);
  EXPECT_EQ(MouseX(), 90);
  EXPECT_EQ(MouseMoveX(), 90);  // from 0;0 to 100, then back 10
  EXPECT_EQ(MouseMoveY(), 80);
  Wait(30);
  EXPECT_EQ(MouseZ(), wheel + 120);
  EXPECT_EQ(MouseClick(), 2);
  Wait(60);
  EXPECT_EQ(MouseClick(), 0);
}

// ---- Pointer ------------------------------------------------------------------------------------

// The window layer's pointer display count, read without changing it.
int PointerCount() {
  int count = pw::ShowPointer(true) - 1;
  pw::ShowPointer(false);
  return count;
}

TEST_F(MouseTest, HideTwiceShowOnceShowsThePointer) {
  HideMouse();
  EXPECT_EQ(core().mouseVisible, 0);
  EXPECT_EQ(PointerCount(), -1);
  HideMouse();
  EXPECT_EQ(PointerCount(), -1);  // already hidden: the count moves only on a change
  ShowMouse();
  EXPECT_EQ(core().mouseVisible, 1);
  EXPECT_EQ(PointerCount(), 0);
  ShowMouse();
  EXPECT_EQ(PointerCount(), 0);
}

TEST_F(MouseTest, PositionMovesThePointerToTheScreenPlaceOfTheDisplayPosition) {
  struct Case {
    const char* what;
    pw::Size borders;
    pw::Rect outer;
    pw::Point expected;
  } cases[] = {
      // 640x480 shown in a 1280x960 client: (320, 240) is client (640, 480). The frame adds
      // 8 on the sides and at the bottom and 31 above; the window's outer corner is (40, 20).
      {"framed", {16, 39}, {40, 20, 1296, 999}, {40 + 8 + 640, 20 + 31 + 480}},
      // Without a frame the client area is the outer rectangle.
      {"frameless", {0, 0}, {40, 20, 1280, 960}, {40 + 640, 20 + 480}},
      // The same size: the client position is the display position.
      {"unscaled", {0, 0}, {0, 0, 640, 480}, {320, 240}},
  };
  for (const Case& c : cases) {
    pw::SetHeadlessBorders(c.borders);
    pw::SetOuterRect(c.outer);
    PositionMouse(320, 240);
    pw::Point at = pw::PointerPosition();
    EXPECT_EQ(at.x, c.expected.x) << c.what;
    EXPECT_EQ(at.y, c.expected.y) << c.what;
    EXPECT_EQ(MouseX(), 320) << c.what;  // where the program put it, in display coordinates
    EXPECT_EQ(MouseY(), 240) << c.what;
  }
}

TEST_F(MouseTest, PositionTruncatesTheScaledPosition) {
  pw::SetOuterRect({0, 0, 624, 442});  // display 640x480
  PositionMouse(100, 100);
  // 100 / (640 / 624) = 97.5, 100 / (480 / 442) = 92.08...
  EXPECT_EQ(pw::PointerPosition().x, 97);
  EXPECT_EQ(pw::PointerPosition().y, 92);
}

TEST_F(MouseTest, ChangeMouseSelectsTheCoreCursor) {
  ChangeMouse(1);
  EXPECT_EQ(core::Window().currentCursor, core::Window().busyCursor);
  ChangeMouse(0);
  EXPECT_EQ(core::Window().currentCursor, core::Window().arrowCursor);
}

}  // namespace
}  // namespace zarvo
