// Print on the display, through the commands a program uses: the cursor, line feeds, numbers,
// scrolling at the bottom of the window's client area, the home clear, and InputText's echo
// with the strip cleared behind a line that got shorter.
#include <cstdint>
#include <string>

#include "core/window.h"
#include "draw2d/draw2d.h"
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
    DisplayTest::SetUp();
    pw::SetHeadlessDesktop({kScreenWidth, kScreenHeight}, {0, 0, kScreenWidth, kScreenHeight});
    pw::SetHeadlessBorders({0, kFrameHeight});
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(core().windowHeight, kScreenHeight);
    ASSERT_EQ(core().inkColour, 0xFFFFFFFFu);  // white on the zero paper
    ASSERT_EQ(core().paperColour, 0u);
    Clear(kBlack);
  }
};

TEST_F(PrintOnDisplay, CommandsPrintAtTheCursorAndMoveIt) {
  Print("Hello");
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, kFixedHeight);
  PrintInline("n=");
  PrintNumberInline(-42);
  EXPECT_EQ(core().cursorX, 5 * kFixedAdvance);
  PrintNumber(1234567890123LL);
  PrintFloatInline(0.1f);
  PrintFloat(2.5f);
  PrintLine();  // an empty line is as tall as a space
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 4 * kFixedHeight);
  SetTextCursor(300, 200);
  PrintInline("here");
  EXPECT_EQ(core().cursorX, 300 + 4 * kFixedAdvance);
  EXPECT_EQ(core().cursorY, 200);

  const Picture printed = snapshot();
  EXPECT_EQ(printed, Drawn(kBlack, [] {
              Text(0, 0, "Hello");
              Text(0, kFixedHeight, "n=-421234567890123");
              Text(0, 2 * kFixedHeight, "0.12.5");
              Text(300, 200, "here");
            }));
  EXPECT_GT(printed.countNot(kBlack, 300, 200, 300 + 4 * kFixedAdvance, 200 + kFixedHeight), 0);
}

TEST_F(PrintOnDisplay, ClearScreenHomeClearsToBlackAndHomesTheCursor) {
  Clear(kWhite);
  SetTextCursor(100, 100);
  ClearScreenHome();
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 0);
  EXPECT_EQ(snapshot().countNot(kBlack), 0);
}

TEST_F(PrintOnDisplay, ScrollingPutsTheNextLineAtTheLastLinePosition) {
  // Lines at 0, 15, ... 420 fit; the 29th leaves the cursor at 435, past 427: the screen moves
  // up by 435 + 15 - 442 = 8 rows.
  for (int i = 1; i <= 29; ++i) Print(("Line " + std::to_string(i)).c_str());
  EXPECT_EQ(core().cursorY, kLastLine);
  EXPECT_EQ(core().cursorX, 0);
  const Picture scrolled = snapshot();
  EXPECT_TRUE(scrolled.sameRows(Drawn(kBlack, [] { Text(0, 15 - 8, "Line 2"); }), 15 - 8, 30 - 8));
  EXPECT_TRUE(scrolled.sameRows(Drawn(kBlack, [] { Text(0, 420 - 8, "Line 29"); }), 420 - 8, kLastLine));
  // From the last line down everything is cleared in the paper colour.
  EXPECT_TRUE(scrolled.sameRows(Drawn(kBlack, [] {}), kLastLine, kScreenHeight));

  // Every further line is printed there and moved up by one line.
  Clear(kBlack);
  Print("Line 30");
  EXPECT_EQ(core().cursorY, kLastLine);
  EXPECT_EQ(snapshot(), Drawn(kBlack, [] { Text(0, kLastLine - kFixedHeight, "Line 30"); }));
}

TEST_F(PrintOnDisplay, HugeCursorsDoNotOverflow) {
  SetTextCursor(0x7FFFFFF0, 0x7FFFFFF0);
  PrintInline("abcdefgh");
  EXPECT_EQ(core().cursorX, 0x7FFFFFFF);
  Print("abc");
  EXPECT_EQ(core().cursorY, kLastLine);
}

TEST_F(PrintOnDisplay, ClearBehindInputUsesThePaper) {
  core().paperColour = 0xFF0000FF;
  SetTextCursor(0, 100);
  text::ClearBehindInput(16, 40);
  const Picture picture = snapshot();
  EXPECT_EQ(picture.at(16, 100), 0x0000FFu);
  EXPECT_EQ(picture.at(39, 100 + kFixedHeight - 1), 0x0000FFu);
  EXPECT_EQ(picture.at(40, 100), kBlack);
  EXPECT_EQ(picture.at(16, 100 + kFixedHeight), kBlack);
  EXPECT_EQ(core().inkColour, 0xFFFFFFFFu);  // the ink is put back
}

TEST_F(PrintOnDisplay, InputTextEchoesTheLineAndClearsBehindItWhenItShrinks) {
  // White on a blue paper, on a blue screen: the strip behind the shortened line is cleared in
  // the paper colour, so "C" is drawn where "B" was and nothing of "B" is left.
  constexpr std::uint32_t kBlue = 0x0000FF;
  Ink(0xFFFFFFFF, 0xFF000000 | kBlue);
  Clear(kBlue);
  SetTextCursor(40, 100);
  ASSERT_TRUE(pw::SetInputScript("10:text=A,20:text=B,30:key=backspace,40:text=C,50:key=return"));
  pw::ArmInputScript();
  char* line = InputText();
  EXPECT_STREQ(line, "AC");
  FreeResultString(line);
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 100 + kFixedHeight);  // down by the height of a space

  const Picture echoed = snapshot();
  const Picture expected = Drawn(kBlue, [] { Text(40, 100, "AC"); });
  EXPECT_EQ(echoed, expected);
  EXPECT_GT(expected.countNot(kBlue, 40 + kFixedAdvance, 100, 40 + 2 * kFixedAdvance, 100 + kFixedHeight), 0);
}

}  // namespace
}  // namespace zarvo::testing
