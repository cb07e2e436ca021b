// The ZARVO_INPUT script: what each action becomes, and malformed scripts.
#include <gtest/gtest.h>

#include "platform/window/input_script.h"

namespace zarvo::platform::window {
namespace {

// Builds one "due:id/wParam/lParam " entry per message, each with a trailing space, so an empty
// list yields "" and every expected string in the tables ends in a space.
std::string Describe(const std::vector<ScriptedMessage>& messages) {
  std::string out;
  for (const auto& m : messages) {
    // The parameters are printed as plain unsigned numbers, so a packed point shows as one
    // integer: "move=312;221" gives 221 * 65536 + 312 = 14483768, with y in the high 16 bits and x
    // in the low 16.
    out += std::to_string(m.due) + ":" + std::to_string(m.message.id) + "/" + std::to_string(m.message.wParam) + "/" +
           std::to_string(m.message.lParam) + " ";
  }
  return out;
}

// The key=a case shows how one key action expands: a down and a character at the same time, then
// the release 50 ms later. The down and up carry the upper-case code 65, while the character
// carries 97.
TEST(InputScript, ActionsBecomeTimedMessages) {
  struct Case {
    const char* script;
    const char* messages;
  } cases[] = {
      // Key down 0x100 with its character 0x102, released 50 ms later (0x101).
      {"1000:key=a", "1000:256/65/0 1000:258/97/0 1050:257/65/0 "},
      {"5:key=escape", "5:256/27/0 55:257/27/0 "},
      {"0:down=lshift, 7:up=LSHIFT", "0:256/16/0 7:257/16/0 "},
      {"3:key=lalt", "3:260/18/0 53:261/18/0 "},  // Alt is a system key
      {"9:text=Hi", "9:258/72/0 9:258/105/0 "},
      {"2:move=312;221", "2:512/0/14483768 "},
      {"4:click=left", "4:513/0/0 54:514/0/0 "},
      {"4:click=right", "4:516/0/0 54:517/0/0 "},
      {"8:close", "8:16/0/0 "},
      {"200:close,100:key=space", "100:256/32/0 100:258/32/0 150:257/32/0 200:16/0/0 "},  // sorted by time
      {"", ""},
  };
  // ASSERT rather than EXPECT, so the first script that fails to parse stops the test and prints
  // the parser's own reason.
  for (const Case& c : cases) {
    std::string error;
    auto parsed = ParseInputScript(c.script, &error);
    ASSERT_TRUE(parsed.has_value()) << c.script << ": " << error;
    EXPECT_EQ(Describe(*parsed), c.messages) << c.script;
  }
}

// Each script breaks one rule: a missing, non-numeric, negative or oversized time, an empty or
// unknown action, a key without a name or with an unknown one, a move with one or non-numeric or
// out-of-range coordinates, an unknown button, empty text, an empty entry between commas, or a
// value after close.
TEST(InputScript, MalformedScriptsAreRejectedWithAReason) {
  for (const char* script : {"key=a", "x:key=a", "-5:key=a", "10:", "10:key", "10:key=nosuchkey", "10:press=a",
                             "10:move=5", "10:move=a;b", "10:move=70000;1", "10:click=middle", "10:text=",
                             "1000:key=a,,2000:close", "99999999999:close", "10:close=now"}) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(script, &error).has_value()) << script;
    // A rejection must also explain itself: an empty error string fails even when parsing fails.
    EXPECT_FALSE(error.empty()) << script;
  }
}

// Name lookup ignores case ("Return"), maps letters to their upper-case character code and digits
// to their own code, and returns 0 for an empty or unknown name.
TEST(InputScript, KeyNames) {
  EXPECT_EQ(KeyCodeByName("space"), kVkSpace);
  EXPECT_EQ(KeyCodeByName("Return"), kVkReturn);
  EXPECT_EQ(KeyCodeByName("z"), static_cast<std::uint32_t>('Z'));
  EXPECT_EQ(KeyCodeByName("7"), static_cast<std::uint32_t>('7'));
  EXPECT_EQ(KeyCodeByName("left"), kVkLeft);
  EXPECT_EQ(KeyCodeByName("f12"), kVkF12);
  EXPECT_EQ(KeyCodeByName(""), 0u);
  EXPECT_EQ(KeyCodeByName("?"), 0u);
}

// What the input layer feels with each message: keys by key code, buttons, relative motion
// from one move to the next in time order, wheel turns of 120 a notch without a message.
TEST(InputScript, RawInputBesideTheMessages) {
  // Skips messages without raw input, so text actions add nothing. The kind is printed as its
  // integer value, which the case comment below decodes.
  auto describe = [](const std::vector<ScriptedMessage>& messages) {
    std::string out;
    for (const auto& m : messages) {
      if (!m.raw) continue;
      const RawInput& r = *m.raw;
      out += std::to_string(m.due) + ":" + std::to_string(static_cast<int>(r.kind)) + "/" + std::to_string(r.dx) +
             "," + std::to_string(r.dy) + "/" + std::to_string(r.code) + (r.down ? "d" : "u") + " ";
    }
    return out;
  };
  // Moves are sorted by time before deltas are taken, so the move at 10 reports (100, 50) from the
  // origin, and the one at 20 reports (5 - 100, 7 - 50) = (-95, -43). Each wheel notch is 120, so
  // wheel=2 gives 240.
  struct Case {
    const char* script;
    const char* raw;
  } cases[] = {
      // Kinds: 0 motion, 1 wheel, 2 key, 3 button.
      {"1:key=a", "1:2/0,0/30d 51:2/0,0/30u "},
      {"1:down=rshift,2:up=rctrl,3:down=ralt", "1:2/0,0/54d 2:2/0,0/157u 3:2/0,0/184d "},
      {"1:key=Return,2:down=up,3:down=0", "1:2/0,0/28d 2:2/0,0/200d 3:2/0,0/11d 51:2/0,0/28u "},
      {"1:click=right", "1:3/0,0/1d 51:3/0,0/1u "},
      {"20:move=5;7,10:move=100;50", "10:0/100,50/0u 20:0/-95,-43/0u "},
      {"1:wheel=2,2:wheel=-1,3:wheel=0", "1:1/0,240/0u 2:1/0,-120/0u 3:1/0,0/0u "},
      {"1:text=ab", ""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto parsed = ParseInputScript(c.script, &error);
    ASSERT_TRUE(parsed.has_value()) << c.script << ": " << error;
    EXPECT_EQ(describe(*parsed), c.raw) << c.script;
  }
  // A wheel count needs digits with at most one leading minus, and 1001 notches is out of range.
  for (const char* script : {"1:wheel=", "1:wheel=-", "1:wheel=1001", "1:wheel=--1", "1:wheel=up"}) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(script, &error).has_value()) << script;
  }
  // A wheel action carries raw input only, so its message has id 0 and zero parameters. A null
  // error pointer is accepted when the script is valid.
  EXPECT_EQ(Describe(*ParseInputScript("1:wheel=1", nullptr)), "1:0/0/0 ");  // no message
}

TEST(InputScript, AMalformedEnvironmentScriptIsIgnored) {
  ::testing::internal::CaptureStderr();
  // A malformed script is refused as a whole, even though its first entry is valid, and the
  // refusal is reported on stderr naming the variable.
  EXPECT_FALSE(SetInputScript("10:key=a,oops"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("ZARVO_INPUT"), std::string::npos);
}

}  // namespace
}  // namespace zarvo::platform::window
