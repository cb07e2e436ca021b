// Bytes to characters by character-set number: one telling byte per single-byte set, whole
// characters from the double-byte sets, and what malformed input becomes.
#include <gtest/gtest.h>

#include "platform/font/charset.h"

namespace zarvo::platform::font {
namespace {

std::u32string Decode(int set, std::string_view bytes) { return CharacterSet(set).Decode(bytes); }

TEST(CharacterSet, EachSingleByteSetReadsItsCodePage) {
  struct Case {
    int set;
    unsigned char byte;
    char32_t expected;
    const char* meaning;
  };
  const Case cases[] = {
      {0, 0x80, 0x20AC, "Windows-1252: euro sign"},
      {0, 0xE9, 0x00E9, "Windows-1252: e acute, as in Latin-1"},
      {0, 0x41, U'A', "ASCII is ASCII"},
      {2, 0x41, kSymbolBase + 0x41, "symbol: the symbol-font code"},
      {77, 0xA5, 0x2022, "Mac Roman: bullet"},
      {161, 0xC1, 0x0391, "Greek: capital alpha"},
      {162, 0xD0, 0x011E, "Turkish: G breve"},
      {163, 0xD0, 0x0110, "Vietnamese: D stroke"},
      {177, 0xE0, 0x05D0, "Hebrew: alef"},
      {178, 0xC7, 0x0627, "Arabic: alef"},
      {186, 0xC0, 0x0104, "Baltic: A ogonek"},
      {204, 0xC0, 0x0410, "Cyrillic: capital A"},
      {204, 0x88, 0x20AC, "Cyrillic: euro sign"},
      {222, 0xA1, 0x0E01, "Thai: ko kai"},
      {238, 0xA5, 0x0104, "Eastern European: A ogonek"},
      {255, 0xB0, 0x2591, "OEM 437: light shade"},
      {128, 0xB1, 0xFF71, "Shift-JIS single byte: half-width katakana a"},
      {99, 0x80, 0x20AC, "an unknown set reads as Windows-1252"},
      {0, 0x81, kReplacementCharacter, "a byte Windows-1252 leaves undefined"},
      {0, 0x0A, 0x0A, "control codes pass through"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning);
    const char byte = static_cast<char>(c.byte);
    EXPECT_EQ(Decode(c.set, std::string_view(&byte, 1)), std::u32string(1, c.expected));
  }
}

TEST(CharacterSet, DoubleByteSetsReadTwoBytesAsOneCharacter) {
  struct Case {
    int set;
    const char* bytes;
    char32_t expected;
  };
  const Case cases[] = {
      {kShiftJisCharacterSet, "\x82\xA0", 0x3042},  // hiragana a
      {kShiftJisCharacterSet, "\x88\x9F", 0x4E9C},  // the first level-1 kanji
      {kHangulCharacterSet, "\xB0\xA1", 0xAC00},    // the first Hangul syllable
      {kGb2312CharacterSet, "\xB0\xA1", 0x554A},    // the first GB2312 hanzi
      {kBig5CharacterSet, "\xA4\x40", 0x4E00},      // "one", the first Big5 hanzi
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    EXPECT_TRUE(IsDoubleByteCharacterSet(c.set));
    EXPECT_EQ(Decode(c.set, c.bytes), std::u32string(1, c.expected));
    // Between ASCII letters the pair still counts once.
    EXPECT_EQ(Decode(c.set, std::string("a") + c.bytes + "b"), (std::u32string{U'a', c.expected, U'b'}));
  }
  for (int set : {0, 2, 161, 204, 255}) EXPECT_FALSE(IsDoubleByteCharacterSet(set)) << set;
}

TEST(CharacterSet, MalformedDoubleByteInputNeverSwallowsTheNextCharacter) {
  // A lead byte at the end stands alone; a lead byte before a byte that cannot follow it
  // becomes one replacement and the next byte is read on its own.
  EXPECT_EQ(Decode(kShiftJisCharacterSet, "A\x82"), (std::u32string{U'A', kReplacementCharacter}));
  EXPECT_EQ(Decode(kShiftJisCharacterSet, "\x82 B"), (std::u32string{kReplacementCharacter, U' ', U'B'}));
  EXPECT_EQ(Decode(kHangulCharacterSet, "\xB0\x0A"), (std::u32string{kReplacementCharacter, U'\n'}));
  EXPECT_TRUE(Decode(kBig5CharacterSet, "").empty());
}

TEST(CharacterSet, LanguagesGuideSubstitutionForSetsThatImplyOne) {
  EXPECT_EQ(LanguageOfCharacterSet(kShiftJisCharacterSet), "ja");
  EXPECT_EQ(LanguageOfCharacterSet(kCyrillicCharacterSet), "ru");
  EXPECT_EQ(LanguageOfCharacterSet(kAnsiCharacterSet), "");
  EXPECT_EQ(LanguageOfCharacterSet(12345), "");
}

}  // namespace
}  // namespace zarvo::platform::font
