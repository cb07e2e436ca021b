// Character sets as programs number them (0 ANSI, 128 Shift-JIS, 204 Cyrillic, ...): how the
// bytes of a string become characters (Unicode code points) for a font of that set.
//
// Single-byte sets map every byte through a table; the double-byte sets (128, 129, 134, 136)
// read a lead byte and the byte after it as one character. Bytes that the set leaves undefined,
// and malformed double-byte sequences, become U+FFFD. Numbers this table does not know are read
// as the ANSI set (Windows-1252), which is also what the default set (1) means here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zarvo::platform::font {

// ---- Set numbers ------------------------------------------------------------------------------

constexpr int kAnsiCharacterSet = 0;
constexpr int kSymbolCharacterSet = 2;
constexpr int kShiftJisCharacterSet = 128;
constexpr int kHangulCharacterSet = 129;
constexpr int kGb2312CharacterSet = 134;
constexpr int kBig5CharacterSet = 136;
constexpr int kCyrillicCharacterSet = 204;
constexpr int kOemCharacterSet = 255;

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Symbol-set bytes b >= 0x20 decode to U+F000 + b, the codes symbol fonts carry their glyphs
// under; fonts without such glyphs show them as Latin-1 (U+00xx).
constexpr char32_t kSymbolBase = 0xF000;

// True for 128, 129, 134 and 136, the sets whose characters take one or two bytes.
bool IsDoubleByteCharacterSet(int characterSet);

// The language fontconfig prefers a font for ("ja", "ru", ...) when a face name matches no
// font; empty for sets that imply none (ANSI, symbol, Mac, OEM).
std::string_view LanguageOfCharacterSet(int characterSet);

// ---- Decoding ---------------------------------------------------------------------------------

class CharacterSet {
 public:
  explicit CharacterSet(int characterSet);
  ~CharacterSet();
  CharacterSet(CharacterSet&&) noexcept;
  CharacterSet& operator=(CharacterSet&&) noexcept;

  int number() const { return number_; }  // as requested, even when read as ANSI
  bool doubleByte() const;

  // The characters of a byte string, one code point per character.
  std::u32string Decode(std::string_view bytes) const;

 private:
  struct Tables;
  int number_;
  std::unique_ptr<Tables> tables_;
};

}  // namespace zarvo::platform::font
