// The main window's commands: title, layout, place, size, show state, stacking, finding windows
// by title and the activation flag.
#include <gtest/gtest.h>

#include "core/window.h"
#include "display/display.h"
#include "platform/window/message_box.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;

class WindowCommandsTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    pw::SetHeadlessBorders({16, 39});
    ASSERT_EQ(Open(), 0);
  }
};

TEST_F(WindowCommandsTest, TitleIsStoredAndShownAndReappliedWithTheLayout) {
  SetWindowTitle("Mekora");
  EXPECT_EQ(pw::Title(), "Mekora");
  pw::SetTitle("changed behind our back");
  SetWindowLayout(1, 0, 1);  // a full re-apply sets the stored title again
  EXPECT_EQ(pw::Title(), "Mekora");
  SetWindowTitle(nullptr);
  EXPECT_EQ(pw::Title(), "");
}

TEST_F(WindowCommandsTest, PositionAndSizeMoveTheWindowWithItsBorders) {
  SetWindowPosition(30, 40);
  SetWindowSize(320, 200);
  pw::Rect outer = pw::OuterRect();
  EXPECT_EQ(outer.x, 30);
  EXPECT_EQ(outer.y, 40);
  EXPECT_EQ(outer.width, 336);
  EXPECT_EQ(outer.height, 239);
  EXPECT_EQ(pw::ClientSize().width, 320);
  EXPECT_EQ(core().windowX, 30);
}

TEST_F(WindowCommandsTest, LayoutsChooseFrameAndBorders) {
  struct Case {
    int style, caption;
    int outerWidth;  // for a 640-pixel client area
  } cases[] = {
      {1, 0, 656},  // framed: the measured borders
      {0, 0, 640},  // plain popup: none
      {3, 0, 640},  // the borderless variants add no border size of their own
      {0, 1, 654},  // a caption: the measured borders less 2
  };
  for (const Case& c : cases) {
    SetWindowLayout(c.style, c.caption, 1);
    EXPECT_EQ(pw::OuterRect().width, c.outerWidth) << c.style << "," << c.caption;
  }
}

TEST_F(WindowCommandsTest, ShowCommandsChangeTheWindowsState) {
  HideWindow();
  EXPECT_FALSE(pw::IsShown());
  ShowWindow();
  EXPECT_TRUE(pw::IsShown());
  MinimizeWindow();
  EXPECT_EQ(pw::CurrentPlacement(), pw::Placement::Minimized);
  MaximizeWindow();
  EXPECT_EQ(pw::CurrentPlacement(), pw::Placement::Maximized);
  RestoreWindow();
  EXPECT_EQ(pw::CurrentPlacement(), pw::Placement::Normal);
  EXPECT_TRUE(pw::IsShown());
}

TEST_F(WindowCommandsTest, AHostedWindowKeepsItsPlaceButTheValuesAreStored) {
  SetWindowTitle("PARENT|99");
  ASSERT_NE(core().parentWindow, nullptr);
  const pw::Rect before = pw::OuterRect();
  SetWindowPosition(300, 200);
  HideWindow();
  EXPECT_EQ(core().windowX, 300);
  EXPECT_EQ(core().windowY, 200);
  EXPECT_EQ(pw::OuterRect().x, before.x);
  EXPECT_TRUE(pw::IsShown());
}

TEST_F(WindowCommandsTest, OnlyTheProgramsOwnWindowIsFoundHeadless) {
  SetWindowTitle("Mekora");
  EXPECT_EQ(WindowExists("Mekora"), 1);
  EXPECT_EQ(WindowExists("Some other program"), 0);
  EXPECT_EQ(WindowExists(nullptr), 0);
  WindowToBackByTitle("Some other program");  // no effect, and no failure either
  WindowToFrontByTitle("Some other program");
  WindowToBack();
  EXPECT_FALSE(pw::HasFocus());
  WindowToFrontByTitle("Mekora");
  EXPECT_TRUE(pw::HasFocus());
}

TEST_F(WindowCommandsTest, WindowActivatedReportsAnActivationOnce) {
  EXPECT_EQ(WindowActivated(), 0);
  pw::PostMessage({pw::kMsgActivate, pw::kActive, 0, {}});
  PumpMessages();
  EXPECT_EQ(WindowActivated(), 1);
  EXPECT_EQ(WindowActivated(), 0);
}

TEST_F(WindowCommandsTest, ANullWindowIsReportedAndThenWorkedOn) {
  OverrideHWND(nullptr);
  ASSERT_EQ(pw::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(pw::RecordedMessageBoxes()[0].text, "Invalid window handle passed to OverrideHWND");
  SetWindowPosition(5, 5);  // acts on nothing
  EXPECT_NE(pw::OuterRect().x, 5);
  OverrideHWND(core().window);
  SetWindowPosition(5, 5);
  EXPECT_EQ(pw::OuterRect().x, 5);
}

class LateFrameTest : public testing::DisplayTest {};

TEST_F(LateFrameTest, AFrameTheWindowManagerAddsLaterIsMeasuredBeforeItIsUsed) {
  ASSERT_EQ(Open(), 0);  // no frame yet, as on X11 before the window is mapped
  pw::SetHeadlessBorders({10, 30});
  SetWindowSize(320, 200);
  EXPECT_EQ(pw::ClientSize().width, 320);
  EXPECT_EQ(pw::ClientSize().height, 200);
  SetDisplayMode(800, 600, 32);  // a set-up fits the client area to the display again
  EXPECT_EQ(pw::ClientSize().width, 800);
  EXPECT_EQ(pw::ClientSize().height, 600);
}

}  // namespace
}  // namespace zarvo
