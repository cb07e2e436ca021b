// Keyboard commands on the virtual keyboard: which keys each command watches, the lowest-code
// rule of ScanCode, failed reads, typed text, and keys from the input script.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/input/input_fixture.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;

class KeyboardTest : public testing::InputTest {
 protected:
  void TearDown() override {
    for (int code = 0; code < 256; ++code) pi::ReleaseKey(code);
    InputTest::TearDown();
  }
};

TEST_F(KeyboardTest, HeldShiftIsSeenByEveryCall) {
  pi::PressKey(pi::kKeyLeftShift);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ShiftKey(), 1) << "call " << i;  // finding it down clears no key
  EXPECT_EQ(KeyState(42), 1);
  EXPECT_EQ(ScanCode(), 42);
  pi::ReleaseKey(pi::kKeyLeftShift);
  EXPECT_EQ(ShiftKey(), 0);
  EXPECT_EQ(KeyState(42), 0);
  EXPECT_EQ(ScanCode(), 0);
}

TEST_F(KeyboardTest, EachNamedKeyCommandWatchesItsKeysAndNoOther) {
  struct Case {
    const char* name;
    int (*command)();
    std::vector<int> codes;
  } cases[] = {
      {"UpKey", UpKey, {200}},          {"DownKey", DownKey, {208}},       {"LeftKey", LeftKey, {203}},
      {"RightKey", RightKey, {205}},    {"ControlKey", ControlKey, {29, 157}}, {"ShiftKey", ShiftKey, {42, 54}},
      {"SpaceKey", SpaceKey, {57}},     {"EscapeKey", EscapeKey, {1}},     {"ReturnKey", ReturnKey, {28}},
  };
  for (const Case& c : cases) {
    for (int code = 0; code < 256; ++code) {
      pi::PressKey(code);
      bool watched = std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
      EXPECT_EQ(c.command(), watched ? 1 : 0) << c.name << " with key " << code;
      pi::ReleaseKey(code);
    }
  }
}

TEST_F(KeyboardTest, ScanCodeIsTheLowestKeyHeld) {
  EXPECT_EQ(ScanCode(), 0);
  pi::PressKey(pi::kKeyRightControl);
  EXPECT_EQ(ScanCode(), 157);
  pi::PressKey(pi::kKeySpace);
  EXPECT_EQ(ScanCode(), 57);
  pi::PressKey(pi::kKeyA);
  EXPECT_EQ(ScanCode(), 30);
  pi::ReleaseKey(pi::kKeyA);
  EXPECT_EQ(ScanCode(), 57);
}

TEST_F(KeyboardTest, KeyStateOutsideTheTableIsZero) {
  pi::PressKey(0);
  pi::PressKey(255);
  EXPECT_EQ(KeyState(0), 1);
  EXPECT_EQ(KeyState(255), 1);
  for (int code : {-1, 256, 1 << 20, -2147483647 - 1}) EXPECT_EQ(KeyState(code), 0) << code;
}

TEST_F(KeyboardTest, AFailedReadAcquiresAgainAndReadsEveryKeyUp) {
  pi::PressKey(pi::kKeyLeftShift);
  pi::FailNextReads(pi::Device::Keyboard, 1);
  EXPECT_EQ(ShiftKey(), 0);  // the read failed: all keys up
  EXPECT_EQ(ShiftKey(), 1);  // acquired again, read again
  // A window in the background: reads keep failing, keys stay up, and come back afterwards.
  pi::FailNextReads(pi::Device::Keyboard, 3);
  EXPECT_EQ(ScanCode(), 0);
  EXPECT_EQ(KeyState(42), 0);
  EXPECT_EQ(ShiftKey(), 0);
  EXPECT_EQ(ScanCode(), 42);
}

TEST_F(KeyboardTest, EntryBufferRoundTrip) {
  char* text = EntryBuffer(nullptr);
  EXPECT_STREQ(text, "");  // nothing typed yet: no buffer at all
  for (char c : std::string("hi!")) Deliver({pw::kMsgChar, static_cast<unsigned char>(c), 0, {}});
  text = EntryBuffer(text);  // the previous result is freed
  EXPECT_STREQ(text, "hi!");
  ClearEntryBuffer();
  text = EntryBuffer(text);
  EXPECT_STREQ(text, "");
  Deliver({pw::kMsgChar, 'x', 0, {}});  // typing starts again at the front
  text = EntryBuffer(text);
  EXPECT_STREQ(text, "x");
  // A long line grows the core's buffer; the copy is whole.
  std::string line(500, 'q');
  for (char c : line) Deliver({pw::kMsgChar, static_cast<unsigned char>(c), 0, {}});
  text = EntryBuffer(text);
  EXPECT_EQ(std::string(text), "x" + line);
  FreeResultString(text);
}

TEST_F(KeyboardTest, ScriptedKeysReachTheKeyboard) {
  ASSERT_TRUE(pw::SetInputScript("10:down=rshift,20:key=z,30:up=rshift"));
  pw::ArmInputScript();
  Wait(15);
  EXPECT_EQ(ShiftKey(), 1);
  EXPECT_EQ(KeyState(pi::kKeyRightShift), 1);
  Wait(10);
  EXPECT_EQ(ScanCode(), pi::kKeyZ);  // 44, below right shift's 54
  Wait(10);
  EXPECT_EQ(ShiftKey(), 0);
  EXPECT_EQ(KeyState(pi::kKeyZ), 1);  // released 50 ms after it went down
  Wait(50);
  EXPECT_EQ(ScanCode(), 0);
  char* typed = EntryBuffer(nullptr);
  EXPECT_STREQ(typed, "z");
  FreeResultString(typed);
}

}  // namespace
}  // namespace zarvo
