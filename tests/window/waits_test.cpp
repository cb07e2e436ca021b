// Waits, the clock, date and time, InputText and the command line, driven by the input script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "core/result_string.h"
#include "tests/support/window_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::CallsOf;

class WaitsTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    BindRecordingModules();
    ASSERT_EQ(Open(), 0);
  }
  // Replaces the input script; TIME counts from now.
  void Script(const char* script) {
    ASSERT_TRUE(pw::SetInputScript(script));
    pw::ArmInputScript();
  }
};

TEST_F(WaitsTest, WaitZeroReturnsOnceTheClockHasMoved) {
  std::uint32_t start = Timer();
  Wait(0);
  EXPECT_EQ(Timer() - start, 1u);
  Wait(-20);  // negative waits as long as 0
  EXPECT_EQ(Timer() - start, 2u);
}

TEST_F(WaitsTest, WaitLastsMoreThanItsTimeAndEndsOnQuit) {
  std::uint32_t start = Timer();
  Wait(30);
  EXPECT_EQ(Timer() - start, 31u);
  Script("5:close");
  start = Timer();
  SleepFor(100000);
  EXPECT_LT(Timer() - start, 10u);
  EXPECT_TRUE(window().quitSeen);
}

TEST_F(WaitsTest, WaitKeyWithAKeyHeldWaitsForReleaseThenAPress) {
  Deliver({pw::kMsgKeyDown, 'A', 0, {}});
  Script("100:up=a,200:key=space");
  std::uint32_t start = Timer();
  WaitKey();
  EXPECT_NEAR(Timer() - start, 200, 2);  // each pump pass that polls takes 1 ms
  EXPECT_EQ(window().keyCode, pw::kVkSpace);
}

// A tap whose press and release arrive within one pump pass (automation tools, remote desktops
// and macro keys send such taps) still ends the wait; the close at 1000 ms only bounds a miss.
TEST_F(WaitsTest, WaitKeyNoticesATapWithinOnePumpPass) {
  Script("100:down=a,100:up=a,1000:close");
  std::uint32_t start = Timer();
  WaitKey();
  EXPECT_NEAR(Timer() - start, 100, 2);
  EXPECT_FALSE(window().quitSeen);
  EXPECT_EQ(window().keyCode, 0);
}

TEST_F(WaitsTest, WaitMouseNoticesAClickWithinOnePumpPass) {
  for (auto [down, up] : {std::pair{pw::kMsgLeftButtonDown, pw::kMsgLeftButtonUp},
                          std::pair{pw::kMsgRightButtonDown, pw::kMsgRightButtonUp}}) {
    Script("1000:close");
    pw::PostMessage({down, 0, 0, {}});
    pw::PostMessage({up, 0, 0, {}});
    std::uint32_t start = Timer();
    WaitMouse();
    EXPECT_LE(Timer() - start, 2u);
    EXPECT_FALSE(window().quitSeen);
    EXPECT_EQ(core().mouseButtons, 0);
  }
}

TEST_F(WaitsTest, WaitKeyEndsOnEscapeAndOnTheCloseButton) {
  for (const char* script : {"10:key=escape", "10:close"}) {
    window().quitSeen = false;
    Script(script);
    WaitKey();
    EXPECT_TRUE(window().quitSeen) << script;
  }
}

TEST_F(WaitsTest, WaitMouseWaitsForAClick) {
  Script("40:move=100;50,60:click=right,200:click=left");
  std::uint32_t start = Timer();
  WaitMouse();
  EXPECT_NEAR(Timer() - start, 60, 2);
  EXPECT_EQ(core().mouseButtons, 2);
  EXPECT_EQ(core().mouseX, 100);
  WaitMouse();  // first the right button's release (50 ms after its click), then the left click
  EXPECT_EQ(core().mouseButtons, 1);
}

TEST_F(WaitsTest, InputTextEditsAndEchoesTheLine) {
  core().cursorX = 40;
  core().cursorY = 100;
  Script("10:key=a,20:key=b,30:key=backspace,40:key=c,50:key=return");
  testing::Calls().clear();
  char* line = InputText();
  EXPECT_STREQ(line, "ac");
  FreeResultString(line);
  // The shortened line was printed over the longer one and the strip behind it cleared.
  std::vector<std::string> clears = CallsOf({"text.clear"});
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0], "text.clear(48,56)");
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 116);  // down by the height of a space
}

TEST_F(WaitsTest, InputTextEndsOnQuit) {
  Script("10:text=hello,20:close");
  char* line = InputText();
  EXPECT_STREQ(line, "hello");
  FreeResultString(line);
}

TEST_F(WaitsTest, DateAndTimeAreFormatted) {
  char* date = GetDate(nullptr);
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d/\d\d/\d\d)"))) << date;
  char* time = GetTime(date);  // frees the previous result
  EXPECT_TRUE(std::regex_match(time, std::regex(R"(\d\d:\d\d:\d\d)"))) << time;
  FreeResultString(time);
}

TEST_F(WaitsTest, CommandLineTextIsACopy) {
  char* empty = GetCommandLineText();
  EXPECT_STREQ(empty, "");
  std::string text = "-level 3";
  SetCommandLineText(text.c_str());
  text = "changed";
  char* copy = GetCommandLineText();
  EXPECT_STREQ(copy, "-level 3");
  FreeResultString(empty);
  FreeResultString(copy);
}

TEST_F(WaitsTest, TheScriptComesFromTheEnvironment) {
  pw::Shutdown();
  InitCoreData();
  pw::SetHeadlessPollHook([this] { clock.advance(1); });
  BindRecordingModules();
  setenv("ZARVO_INPUT", "30:key=return", 1);
  ASSERT_EQ(Open(), 0);
  unsetenv("ZARVO_INPUT");
  std::uint32_t start = Timer();
  WaitKey();
  EXPECT_NEAR(Timer() - start, 30, 2);  // counted from the end of OpenDisplay
  EXPECT_EQ(window().keyCode, pw::kVkReturn);
}

}  // namespace
}  // namespace zarvo
