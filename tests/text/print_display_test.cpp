// Print on the display: the cursor, line feeds, scrolling at the bottom of the window's client
// area and the strip cleared behind input. (Joins the build with text/print.cpp.)
#include <cstdlib>
#include <string>

#include "platform/window/window.h"
#include "tests/text/text_fixture.h"

namespace zarvo::testing {
namespace {

namespace pw = platform::window;

// A 640 x 480 framed window whose frame takes 38 rows, on a 640 x 480 desktop: lines may use
// 480 - 38 = 442 rows, and the last line of the fixed font's 15 starts at 427.
constexpr int kFrameHeight = 38;
constexpr int kUsable = kScreenHeight - kFrameHeight;
constexpr int kLastLine = kUsable - kFixedHeight;

class PrintOnDisplay : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    setenv("ZARVO_VIDEO", "headless", 1);
    ASSERT_TRUE(pw::Start());
    pw::SetHeadlessDesktop({kScreenWidth, kScreenHeight}, {0, 0, kScreenWidth, kScreenHeight});
    pw::SetHeadlessBorders({0, kFrameHeight});
    ASSERT_NE(pw::CreateMainWindow({"t12345", "t", pw::Frame::Overlapped, false, 0, 0, kScreenWidth, kScreenHeight, nullptr}),
              nullptr);
    core().windowHeight = kScreenHeight;
    core().inkColour = 0xFFFFFFFF;
    core().paperColour = 0;
    Clear(kBlack);
  }

  // Rows [top, bottom) of two pictures are the same.
  static bool SameRows(const Picture& a, const Picture& b, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.at(x, y) != b.at(x, y)) return false;
      }
    }
    return true;
  }
};

TEST_F(PrintOnDisplay, CursorMovesAlongAndDown) {
  text::PrintAtCursor("abc", false);
  EXPECT_EQ(core().cursorX, 3 * kFixedAdvance);
  EXPECT_EQ(core().cursorY, 0);
  text::PrintAtCursor("de", true);
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, kFixedHeight);
  text::PrintAtCursor("", true);  // an empty line is as tall as a space
  EXPECT_EQ(core().cursorY, 2 * kFixedHeight);
  const Picture printed = Snapshot();
  EXPECT_EQ(printed, Drawn(kBlack, [] { Text(0, 0, "abcde"); }));
}

TEST_F(PrintOnDisplay, ScrollingPutsTheNextLineAtTheLastLinePosition) {
  // Lines at 0, 15, ... 420 fit; the 29th leaves the cursor at 435, past 427: the screen moves
  // up by 435 + 15 - 442 = 8 rows.
  for (int i = 1; i <= 29; ++i) text::PrintAtCursor(("Line " + std::to_string(i)).c_str(), true);
  EXPECT_EQ(core().cursorY, kLastLine);
  EXPECT_EQ(core().cursorX, 0);
  const Picture scrolled = Snapshot();
  const Picture line29 = Drawn(kBlack, [] { Text(0, 420 - 8, "Line 29"); });
  EXPECT_TRUE(SameRows(scrolled, line29, 420 - 8, kLastLine));
  // From the last line down everything is cleared in the paper colour.
  EXPECT_TRUE(SameRows(scrolled, Drawn(kBlack, [] {}), kLastLine, kScreenHeight));

  // Every further line is printed there and moved up by one line.
  Clear(kBlack);
  text::PrintAtCursor("Line 30", true);
  EXPECT_EQ(core().cursorY, kLastLine);
  EXPECT_TRUE(SameRows(Snapshot(), Drawn(kBlack, [] { Text(0, kLastLine - kFixedHeight, "Line 30"); }), 0, kScreenHeight));
}

TEST_F(PrintOnDisplay, HugeCursorsDoNotOverflow) {
  SetTextCursor(0x7FFFFFF0, 0x7FFFFFF0);
  text::PrintAtCursor("abcdefgh", false);
  EXPECT_EQ(core().cursorX, 0x7FFFFFFF);
  text::PrintAtCursor("abc", true);
  EXPECT_EQ(core().cursorY, kLastLine);
}

TEST_F(PrintOnDisplay, ClearBehindInputUsesThePaper) {
  core().paperColour = 0xFF0000FF;
  SetTextCursor(0, 100);
  text::ClearBehindInput(16, 40);
  const Picture picture = Snapshot();
  EXPECT_EQ(picture.at(16, 100), 0x0000FFu);
  EXPECT_EQ(picture.at(39, 100 + kFixedHeight - 1), 0x0000FFu);
  EXPECT_EQ(picture.at(40, 100), kBlack);
  EXPECT_EQ(picture.at(16, 100 + kFixedHeight), kBlack);
  EXPECT_EQ(core().inkColour, 0xFFFFFFFFu);  // the ink is put back
}

}  // namespace
}  // namespace zarvo::testing
