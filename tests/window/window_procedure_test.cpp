// The window procedure: keys, characters, mouse, activation, host embedding, quit.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/result_string.h"
#include "tests/support/window_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::CallsOf;

// Every test starts with the display already opened through recording modules.
class WindowProcedureTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    BindRecordingModules();
    ASSERT_EQ(Open(), 0);
  }
  // Reads the parent handle as an integer so it can be compared with the numbers in the test text.
  std::uintptr_t parent() { return reinterpret_cast<std::uintptr_t>(core().parentWindow); }
};

TEST_F(WindowProcedureTest, MouseIsScaledFromTheClientAreaToTheWindowSize) {
  // With 16 by 38 of border, the client area is 624 by 442, and positions scale to the 640 by 480
  // window size: 312 * 640 / 624 = 320 and 221 * 480 / 442 = 240.
  pw::SetHeadlessBorders({16, 38});  // a 640 by 480 frame around a 624 by 442 client area
  Deliver({pw::kMsgMouseMove, 0, pw::PackPoint(312, 221), {}});
  EXPECT_EQ(core().mouseX, 320);
  EXPECT_EQ(core().mouseY, 240);
  Deliver({pw::kMsgMouseMove, 0, pw::PackPoint(624, 442), {}});
  EXPECT_EQ(core().mouseX, 640);
  EXPECT_EQ(core().mouseY, 480);
}

TEST_F(WindowProcedureTest, MouseOverAWindowWithoutClientAreaDoesNotDivideByZero) {
  // The borders take up the whole frame, so the client width is 0. Positions then pass through
  // unscaled instead of being divided by zero.
  pw::SetHeadlessBorders({640, 480});  // nothing left inside the frame
  ASSERT_EQ(pw::ClientSize().width, 0);
  Deliver({pw::kMsgMouseMove, 0, pw::PackPoint(10, 20), {}});
  EXPECT_EQ(core().mouseX, 10);
  EXPECT_EQ(core().mouseY, 20);
}

TEST_F(WindowProcedureTest, EscapeIsRecordedAndPostsQuitWhichEndsEveryLaterPump) {
  Deliver({pw::kMsgKeyDown, pw::kVkEscape, 0, {}});
  EXPECT_EQ(window().keyCode, pw::kVkEscape);
  // Escape posts a quit, and PumpMessages returns 1 once that quit has been seen.
  EXPECT_EQ(PumpMessages(), 1);
  EXPECT_TRUE(window().quitSeen);
  pw::PostMessage({pw::kMsgKeyDown, 'A', 0, {}});
  // After a quit, pumping reports 1 without reading the queue, so the posted A never replaces
  // Escape as the key code.
  EXPECT_EQ(PumpMessages(), 1);  // the queue is no longer read
  EXPECT_EQ(window().keyCode, pw::kVkEscape);
}

TEST_F(WindowProcedureTest, EscapeWithoutEscapeQuitsIsAnOrdinaryKey) {
  // With escapeQuits cleared, Escape is only recorded as a key, and pumping returns 0.
  core().escapeQuits = 0;
  Deliver({pw::kMsgKeyDown, pw::kVkEscape, 0, {}});
  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(window().keyCode, pw::kVkEscape);
}

TEST_F(WindowProcedureTest, CloseButtonAndDestroyPostQuit) {
  for (std::uint32_t id : {pw::kMsgClose, pw::kMsgDestroy}) {
    window().quitSeen = false;
    Deliver({id, 0, 0, {}});
    EXPECT_EQ(PumpMessages(), 1) << id;
  }
}

TEST_F(WindowProcedureTest, KeyReleaseClearsKeyAndLastCharacter) {
  Deliver({pw::kMsgKeyDown, 'Q', 0, {}});
  Deliver({pw::kMsgChar, 'q', 0, {}});
  EXPECT_EQ(window().keyCode, 'Q');
  // GetKeyChar takes the previous result, which it frees, and returns a new string holding the
  // last character.
  char* c = GetKeyChar(nullptr);
  EXPECT_STREQ(c, "q");
  Deliver({pw::kMsgKeyUp, 'Q', 0, {}});
  EXPECT_EQ(window().keyCode, 0);
  c = GetKeyChar(c);
  EXPECT_STREQ(c, "");
  FreeResultString(c);
  // A system key release clears the key but keeps the character.
  Deliver({pw::kMsgSysKeyDown, pw::kVkAlt, 0, {}});
  Deliver({pw::kMsgChar, 'x', 0, {}});
  Deliver({pw::kMsgSysKeyUp, pw::kVkAlt, 0, {}});
  EXPECT_EQ(window().keyCode, 0);
  EXPECT_EQ(window().lastCharacter, 'x');
}

TEST_F(WindowProcedureTest, ReturnKeyTypesACarriageReturnBeforeItsRelease) {
  pw::PostMessage({pw::kMsgKeyDown, pw::kVkReturn, 0, {}});
  pw::PostMessage({pw::kMsgKeyUp, pw::kVkReturn, 0, {}});
  // A single pump dispatches both messages. The key down produces a carriage return in the typed
  // characters before the release clears the last character.
  PumpMessages();
  ASSERT_NE(core().typedChars, nullptr);
  EXPECT_STREQ(core().typedChars, "\r");
  EXPECT_EQ(window().lastCharacter, 0);  // the release came after the character
}

TEST_F(WindowProcedureTest, LeftButtonReleaseTogglesRatherThanClears) {
  // Each left release flips bit 0, so a release with no press sets it and a second release clears
  // it. Right is bit 1, so both buttons down give 3 and a right release leaves 1.
  Deliver({pw::kMsgLeftButtonUp, 0, 0, {}});  // released without a press: bit 0 set
  EXPECT_EQ(core().mouseButtons, 1);
  Deliver({pw::kMsgLeftButtonUp, 0, 0, {}});
  EXPECT_EQ(core().mouseButtons, 0);
  Deliver({pw::kMsgRightButtonDown, 0, 0, {}});
  Deliver({pw::kMsgLeftButtonDown, 0, 0, {}});
  EXPECT_EQ(core().mouseButtons, 3);
  Deliver({pw::kMsgRightButtonUp, 0, 0, {}});
  EXPECT_EQ(core().mouseButtons, 1);
}

TEST_F(WindowProcedureTest, ActivationBySelfOrUnknownWindowOnly) {
  struct Case {
    std::uintptr_t state;
    std::intptr_t other;
    std::uint8_t activated;
  } cases[] = {{pw::kActive, 0, 1}, {pw::kClickActive, 0, 1}, {pw::kInactive, 0, 0}, {pw::kActive, 12345, 0},
               {pw::kActive, reinterpret_cast<std::intptr_t>(GetCoreData()->window), 1}};
  for (const Case& c : cases) {
    core().activated = 0;
    Deliver({pw::kMsgActivate, c.state, c.other, {}});
    EXPECT_EQ(core().activated, c.activated) << c.state << " " << c.other;
  }
}

TEST_F(WindowProcedureTest, ParentTextRules) {
  struct Case {
    const char* text;
    // The prefix "PARENT|" matches in any case and must be followed by decimal digits only, with a
    // value from 1 to 4294967295. A text that is taken leaves the caption alone, and any other
    // text becomes the caption.
    std::uintptr_t parent;  // 0: not taken, the caption becomes the text
  } cases[] = {
      {"PARENT|1234", 1234},        {"parent|77", 77},          {"PARENT|", 0},
      {"PARENT|12ab", 0},           {"PARENT|-5", 0},           {"PARENT| 5", 0},
      {"PARENT|4294967295", 4294967295u}, {"PARENT|4294967296", 0}, {"PARENT|99999999999999999999", 0},
      {"PARENT|0", 0},              {"PARENTS|5", 0},           {"Hello", 0},
  };
  for (const Case& c : cases) {
    core().parentWindow = nullptr;
    pw::SetTitle("before");
    pw::SendMessage({pw::kMsgSetText, 0, 0, c.text});
    EXPECT_EQ(parent(), c.parent) << c.text;
    EXPECT_EQ(pw::Title(), c.parent != 0 ? "before" : c.text) << c.text;
  }
}

TEST_F(WindowProcedureTest, OnlyTheFirstParentTextIsTaken) {
  Deliver({pw::kMsgSetText, 0, 0, "PARENT|10"});
  // Once a parent is set, a further "PARENT|" text is not taken and becomes the caption like any
  // other text.
  Deliver({pw::kMsgSetText, 0, 0, "PARENT|20"});
  EXPECT_EQ(parent(), 10u);
  EXPECT_EQ(pw::Title(), "PARENT|20");
}

TEST_F(WindowProcedureTest, TypedCharactersGrowByDoublingAndRestartWhenEmptied) {
  // The 36 characters plus the terminator need more than 32 bytes, so capacity doubles to 64.
  for (char c : std::string("abcdefghijklmnopqrstuvwxyz0123456789")) Deliver({pw::kMsgChar, static_cast<unsigned char>(c), 0, {}});
  EXPECT_STREQ(core().typedChars, "abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_EQ(window().typedCapacity, 64);
  // When the first byte is zeroed, the next character is written at the start of the buffer
  // instead of being appended.
  core().typedChars[0] = 0;  // another module emptied the buffer
  Deliver({pw::kMsgChar, 'z', 0, {}});
  EXPECT_STREQ(core().typedChars, "z");
}

TEST_F(WindowProcedureTest, AFloodOfTypedCharactersStopsGrowingTheBuffer) {
  // Capacity stops at 1 << 16 however many characters arrive, and the length stays equal to the
  // string actually held. The last character is still updated.
  for (int i = 0; i < 200000; ++i) pw::SendMessage({pw::kMsgChar, 'x', 0, {}});
  EXPECT_LE(window().typedCapacity, 1 << 16);
  EXPECT_EQ(std::string(core().typedChars).size(), static_cast<std::size_t>(window().typedLength));
  EXPECT_EQ(window().lastCharacter, 'x');
}

TEST_F(WindowProcedureTest, PointerMessageMovesTheDisplayCount) {
  // ShowPointer returns the display count after its own change. In the message, wParam 0 hides
  // (count - 1) and 1 shows (count + 1), so two hides and one more give -3, then one show and one
  // more give -1.
  EXPECT_EQ(pw::ShowPointer(true), 1);  // read the count: 1 after one show
  EXPECT_EQ(pw::ShowPointer(false), 0);
  Deliver({pw::kMsgPointer, 0, 0, {}});
  Deliver({pw::kMsgPointer, 0, 0, {}});
  EXPECT_EQ(pw::ShowPointer(false), -3);
  Deliver({pw::kMsgPointer, 1, 0, {}});
  Deliver({pw::kMsgPointer, 7, 0, {}});  // neither hide nor show
  EXPECT_EQ(pw::ShowPointer(true), -1);
}

TEST_F(WindowProcedureTest, RepaintPresentsTheLastFrameInAFramedWindowOnly) {
  Deliver({pw::kMsgPaint, 0, 0, {}});
  // In framed mode 1, a paint presents the last frame by ending the scene, presenting and
  // beginning a new scene.
  EXPECT_EQ(CallsOf({"display."}), (std::vector<std::string>{"display.endScene", "display.presentScreen", "display.beginScene"}));
  testing::Calls().clear();
  core().windowMode = 2;
  // In mode 2, a size message makes no display call at all.
  Deliver({pw::kMsgSize, 0, 0, {}});
  EXPECT_TRUE(CallsOf({"display."}).empty());
}

}  // namespace
}  // namespace zarvo
