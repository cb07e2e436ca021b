/*
 * Tests the text commands against a running engine: number conversions, parsing a leading number,
 * substrings at their bounds, case changes, searching, appending and tokenizing. Each command that
 * returns a result string takes the previous result as its first argument. The fixture's Take
 * stores each result in last, so the next call hands it back and TearDown frees the final one.
 * Commands that return integers or write into the caller's buffer are checked directly. A failing
 * memory service shows that a failed allocation gives null and sets errorSlot to 101.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "core/result_string.h"
#include "tests/support/engine_fixture.h"

namespace zarvo {
namespace {

class StringCommands : public testing::EngineTest {
 protected:
  void TearDown() override {
    // Frees the result still held from the test's last command before the engine is shut down.
    FreeResultString(last);
    EngineTest::TearDown();
  }
  // Keeps the latest result as the caller of a command would, passing it back each time.
  std::string Take(char* result) {
    // Stored before converting, so a null result from a failed command clears last and compares as
    // "<null>".
    last = result;
    return result != nullptr ? std::string(result) : std::string("<null>");
  }
  char* last = nullptr;
};

TEST_F(StringCommands, Conversions) {
  // Bin always writes '%' and 32 binary digits: 5 is 101, so 29 zeros come first, and -1 is 32
  // ones in two's complement.
  EXPECT_EQ(Take(Bin(last, 5)), "%" + std::string(29, '0') + "101");
  EXPECT_EQ(Take(Bin(last, -1)), "%" + std::string(32, '1'));
  EXPECT_EQ(Take(Hex(last, 255)), "FF");
  // The 32-bit pattern of -1 gives eight F's, while 255 gets no leading zeros.
  EXPECT_EQ(Take(Hex(last, -1)), "FFFFFFFF");
  EXPECT_EQ(Take(Str(last, 0.1f)), "0.10000000149");  // the float's value to 12 digits
  EXPECT_EQ(Take(Str(last, 3.0f)), "3");
  // The minimum int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // an int.
  EXPECT_EQ(Take(StrInt(last, -2147483647 - 1)), "-2147483648");
  EXPECT_EQ(Take(StrDouble(last, 0.1)), "0.1");
  EXPECT_EQ(Take(Chr(last, 65)), "A");
  // 321 - 256 = 65.
  EXPECT_EQ(Take(Chr(last, 65 + 256)), "A");  // only the low byte counts
  EXPECT_EQ(Asc("A"), 65);
  // The byte is read as unsigned, so 0xE9 gives 233 and not a negative value.
  EXPECT_EQ(Asc("\xE9"), 233);
  EXPECT_EQ(Asc(""), 0);
  EXPECT_EQ(Asc(nullptr), 0);
}

TEST_F(StringCommands, LeadingNumbers) {
  struct Case {
    const char* text;
    float value;
  };
  // An exponent with no digits ("1e", "1e+") keeps the mantissa, "0x10" stops at the 'x', and
  // "inf" and an underflowing "1e-400" both give 0.
  for (Case c : {Case{"  42abc", 42}, Case{"-3.5e2x", -350}, Case{"+.5", 0.5f}, Case{"7.", 7}, Case{"1e", 1},
                 Case{"1e+", 1}, Case{"abc", 0}, Case{".", 0}, Case{"-", 0}, Case{"", 0}, Case{nullptr, 0},
                 Case{"0x10", 0}, Case{"inf", 0}, Case{"1e-400", 0}}) {
    EXPECT_EQ(Val(c.text), c.value) << (c.text ? c.text : "null");
  }
  EXPECT_TRUE(std::isinf(Val("1e400")));
  // Parsing stops at the first character that is not a digit, so "12.9" gives 12 and an
  // overflowing number is clamped to INT64_MAX.
  EXPECT_EQ(ValInt64(" -9000000000000 apples"), -9000000000000LL);
  EXPECT_EQ(ValInt64("12.9"), 12);
  EXPECT_EQ(ValInt64("+7"), 7);
  EXPECT_EQ(ValInt64("x7"), 0);
  EXPECT_EQ(ValInt64(nullptr), 0);
  EXPECT_EQ(ValInt64("99999999999999999999"), INT64_MAX);
}

TEST_F(StringCommands, ValIgnoresTheProgramsLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous != nullptr ? previous : "C";
  // In a comma-decimal locale, locale-aware parsing would stop at the '.', so this checks that Val
  // still reads 2.5.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale here";
  EXPECT_EQ(Val("2.5"), 2.5f);
  // EXPECT failures do not return early, so the locale is always restored for the tests that
  // follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(StringCommands, PiecesAtTheirBounds) {
  const char* five = "abcde";
  EXPECT_EQ(Take(Left(last, five, 0)), "");
  EXPECT_EQ(Take(Left(last, five, 2)), "ab");
  EXPECT_EQ(Take(Left(last, five, 9)), "abcde");
  EXPECT_EQ(Take(Right(last, five, 2)), "de");
  EXPECT_EQ(Take(Right(last, five, 9)), "abcde");
  EXPECT_EQ(Take(Right(last, five, 0)), "");
  // A negative count gives an empty string, the same as 0.
  EXPECT_EQ(Take(Right(last, five, -3)), "");
  // Mid takes the one character at a one-based position: 2 is "b", and both 0 and 6 (past the end
  // of five letters) give "".
  EXPECT_EQ(Take(Mid(last, five, 2)), "b");
  EXPECT_EQ(Take(Mid(last, five, 6)), "");
  EXPECT_EQ(Take(Mid(last, five, 0)), "");
  EXPECT_EQ(Take(Left(last, nullptr, 3)), "");
  EXPECT_EQ(Len(five), 5);
  EXPECT_EQ(Len(nullptr), 0);
}

// Results longer than their input (a scratch buffer sized by the input would overrun).
TEST_F(StringCommands, ResultsAreSizedByTheirOutput) {
  EXPECT_EQ(Take(Space(last, 300)), std::string(300, ' '));
  EXPECT_EQ(Take(Space(last, -4)), "");
  // '%' plus 32 digits: leading zeros are kept even for 0.
  EXPECT_EQ(Take(Bin(last, 0)).size(), 33u);
  std::string big(100000, 'q');
  EXPECT_EQ(Take(Upper(last, big.c_str())), std::string(100000, 'Q'));
}

TEST_F(StringCommands, CaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(Take(Upper(last, "abc-xyz \xE9")), "ABC-XYZ \xE9");
  EXPECT_EQ(Take(Lower(last, "ABC[Z]@")), "abc[z]@");
}

TEST_F(StringCommands, SearchReturnsOneBasedPositionsOrZero) {
  EXPECT_EQ(FindFirstChar("hello", "l"), 3);
  EXPECT_EQ(FindLastChar("hello", "lx"), 4);  // only the first character of c counts
  EXPECT_EQ(FindFirstChar("hello", "z"), 0);
  EXPECT_EQ(FindFirstChar("hello", ""), 0);
  EXPECT_EQ(FindSubString("hello world", "wor"), 7);
  EXPECT_EQ(FindSubString("hello", "worlds"), 0);
  EXPECT_EQ(FindSubString(nullptr, "a"), 0);
  // The result is 1 when equal and 0 otherwise, case counts, and null compares equal to "".
  EXPECT_EQ(CompareStrings("Abc", "Abc"), 1);
  EXPECT_EQ(CompareStrings("Abc", "abc"), 0);
  EXPECT_EQ(CompareStrings(nullptr, ""), 1);
}

TEST_F(StringCommands, AppendAndReverseInPlace) {
  char buffer[16] = "abc";
  // The buffer is extended in place. The null suffix returns 1 and leaves "abcde" unchanged, as
  // the Reverse below shows.
  EXPECT_EQ(StringAppend(buffer, "de"), 3);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(StringAppend(buffer, nullptr), 1);
  EXPECT_STREQ(Reverse(buffer), "edcba");
  char* empty = Reverse(nullptr);
  EXPECT_STREQ(empty, "");
  FreeResultString(empty);

  // Starting from null makes a new result. Then 3 + 500 = 503 characters, and index 3 is the first
  // appended 'x'.
  char* grown = StringAppendGrow(nullptr, "abc");
  grown = StringAppendGrow(grown, std::string(500, 'x').c_str());
  EXPECT_EQ(std::strlen(grown), 503u);
  EXPECT_EQ(grown[3], 'x');
  FreeResultString(grown);
}

TEST_F(StringCommands, TokensComeFromACopyOfTheText) {
  char text[] = ",,alpha, beta,,gamma,";
  EXPECT_EQ(Take(FirstToken(last, text, ", ")), "alpha");
  EXPECT_STREQ(text, ",,alpha, beta,,gamma,");  // the caller's text is not cut up
  text[0] = 'X';  // and later changes to it do not affect the remaining tokens
  EXPECT_EQ(Take(NextToken(last, ", ")), "beta");
  // The delimiters may change from one call to the next.
  EXPECT_EQ(Take(NextToken(last, ",")), "gamma");
  // Once the copy is used up, each further call gives "".
  EXPECT_EQ(Take(NextToken(last, ",")), "");
  EXPECT_EQ(Take(NextToken(last, ",")), "");
  EXPECT_EQ(Take(FirstToken(last, nullptr, ",")), "");
  EXPECT_EQ(Take(FirstToken(last, "a b", nullptr)), "a b");  // no delimiters: the whole text
}

TEST_F(StringCommands, FailedAllocationReportsError101) {
  // With allocation failing, the commands return null and set errorSlot to 101. errorSlot is
  // cleared in between so that the second check stands alone.
  core().memoryService = testing::FailingMemoryService;
  EXPECT_EQ(FirstToken(nullptr, "a b", " "), nullptr);
  EXPECT_EQ(errorSlot, 101);
  errorSlot = 0;
  EXPECT_EQ(Str(nullptr, 1.0f), nullptr);
  EXPECT_EQ(errorSlot, 101);
  // Put back before TearDown, which runs with the fixture's normal service.
  core().memoryService = nullptr;
}

}  // namespace
}  // namespace zarvo
