// Every command that returns text may be handed its own previous result as the text it works
// on: `s = Right(s, s, 2)` is how programs shorten a string in place. The result must be built
// from the text before the previous result is freed (the sanitizer build sees any read after
// the free).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/result_string.h"
#include "core/timing.h"
#include "core/window.h"
#include "display/display.h"
#include "input/input.h"
#include "tests/text/text_fixture.h"
#include "text/strings.h"
#include "text/text.h"

namespace zarvo {
namespace {

class ResultAliasing : public testing::TextTest {};

// A result string holding `text`, as a program's variable holds one.
char* Held(const char* text) { return MakeResultString(nullptr, text); }

struct Case {
  const char* name;
  const char* start;                         // the program's string before the call
  std::function<char*(char* s)> call;        // the command, given s for every text argument
  std::function<bool(const char*)> expected;
};

bool Is(const char* result, const char* want) { return result != nullptr && std::strcmp(result, want) == 0; }

TEST_F(ResultAliasing, CommandsHandedTheirPreviousResultAsTextReadItBeforeFreeingIt) {
  const auto equals = [](const char* want) { return [want](const char* r) { return Is(r, want); }; };
  const auto nonEmpty = [](const char* r) { return r != nullptr && r[0] != 0; };
  const Case cases[] = {
      {"Right", "abc", [](char* s) { return Right(s, s, 2); }, equals("bc")},
      {"Left", "abc", [](char* s) { return Left(s, s, 2); }, equals("ab")},
      {"Mid", "abc", [](char* s) { return Mid(s, s, 3); }, equals("c")},
      {"Lower", "AbC", [](char* s) { return Lower(s, s); }, equals("abc")},
      {"Upper", "aBc", [](char* s) { return Upper(s, s); }, equals("ABC")},
      {"StringAppendGrow", "abc", [](char* s) { return StringAppendGrow(s, s); }, equals("abcabc")},
      {"Reverse", "abc", [](char* s) { return Reverse(s); }, equals("cba")},
      {"FirstToken", "one two", [](char* s) { return FirstToken(s, s, " "); }, equals("one")},
      {"FirstToken as delimiters", "xy", [](char* s) { return FirstToken(s, s, s); }, equals("")},
      // After FirstToken("one two"), the delimiters "one" leave "tw" of the copy's "two".
      {"NextToken as delimiters", "one",
       [](char* s) {
         FreeResultString(FirstToken(nullptr, "one two", " "));
         return NextToken(s, s);
       },
       equals("tw")},
      // Commands without a text argument still take and free the previous result.
      {"Chr", "abc", [](char* s) { return Chr(s, 66); }, equals("B")},
      {"Bin", "abc", [](char* s) { return Bin(s, 1); }, equals("%00000000000000000000000000000001")},
      {"Hex", "abc", [](char* s) { return Hex(s, 255); }, equals("FF")},
      {"Str", "abc", [](char* s) { return Str(s, 2.0f); }, equals("2")},
      {"StrInt", "abc", [](char* s) { return StrInt(s, -7); }, equals("-7")},
      {"StrDouble", "abc", [](char* s) { return StrDouble(s, 0.5); }, equals("0.5")},
      {"Space", "abc", [](char* s) { return Space(s, 3); }, equals("   ")},
      {"TextFont", "abc", [](char* s) { return TextFont(s); }, equals("Fixedsys")},
      {"GetCardName", "abc", [](char* s) { return GetCardName(s); }, nonEmpty},
      {"EntryBuffer", "abc", [](char* s) { return EntryBuffer(s); }, equals("")},
      {"GetKeyChar", "abc", [](char* s) { return GetKeyChar(s); }, equals("")},
      {"GetDate", "abc", [](char* s) { return GetDate(s); }, [](const char* r) { return r && std::strlen(r) == 8; }},
      {"GetTime", "abc", [](char* s) { return GetTime(s); }, [](const char* r) { return r && std::strlen(r) == 8; }},
  };
  for (const Case& c : cases) {
    char* s = Held(c.start);
    s = c.call(s);
    EXPECT_TRUE(c.expected(s)) << c.name << " gave \"" << (s ? s : "<null>") << "\"";
    FreeResultString(s);
  }
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(ResultAliasing, ShorteningOneStringStepByStep) {
  char* s = Held("abcdef");
  s = Right(s, s, 5);   // "bcdef"
  s = Left(s, s, 4);    // "bcde"
  s = Mid(s, s, 2);     // "c"
  s = StringAppendGrow(s, s);
  s = Upper(s, s);
  EXPECT_STREQ(s, "CC");
  FreeResultString(s);
}

TEST_F(ResultAliasing, DateAndTimeResultsKeepTheir255Bytes) {
  char* date = GetDate(nullptr);
  ASSERT_NE(date, nullptr);
  date[254] = 'x';  // the whole block is the caller's
  EXPECT_EQ(date[8], 0);
  date = GetDate(date);
  EXPECT_EQ(std::strlen(date), 8u);
  FreeResultString(date);
}

}  // namespace
}  // namespace zarvo
