// Character sets through glibc's iconv: single bytes are converted once into a table when the
// set is made; double-byte characters are converted as they are read.
#include "platform/font/charset.h"

#include <iconv.h>

#include <array>
#include <cstdint>

namespace zarvo::platform::font {
namespace {

struct ByteRange {
  std::uint8_t first = 0;
  std::uint8_t last = 0;  // empty when last < first
};

struct SetInfo {
  int number;
  const char* encoding;  // iconv's name; null for the symbol set
  const char* language;
  ByteRange lead1, lead2;  // lead bytes of the double-byte sets
};

// The sets programs name, with the code page each stands for.
constexpr SetInfo kSets[] = {
    {kAnsiCharacterSet, "CP1252", "", {}, {}},
    {kSymbolCharacterSet, nullptr, "", {}, {}},
    {77, "MACINTOSH", "", {}, {}},
    {kShiftJisCharacterSet, "CP932", "ja", {0x81, 0x9F}, {0xE0, 0xFC}},
    {kHangulCharacterSet, "CP949", "ko", {0x81, 0xFE}, {}},
    {kGb2312CharacterSet, "CP936", "zh-cn", {0x81, 0xFE}, {}},
    {kBig5CharacterSet, "CP950", "zh-tw", {0x81, 0xFE}, {}},
    {161, "CP1253", "el", {}, {}},
    {162, "CP1254", "tr", {}, {}},
    {163, "CP1258", "vi", {}, {}},
    {177, "CP1255", "he", {}, {}},
    {178, "CP1256", "ar", {}, {}},
    {186, "CP1257", "lt", {}, {}},
    {kCyrillicCharacterSet, "CP1251", "ru", {}, {}},
    {222, "CP874", "th", {}, {}},
    {238, "CP1250", "pl", {}, {}},
    {kOemCharacterSet, "CP437", "", {}, {}},
};

const SetInfo& InfoOf(int characterSet) {
  for (const SetInfo& info : kSets) {
    if (info.number == characterSet) return info;
  }
  return kSets[0];
}

bool InRange(ByteRange range, std::uint8_t byte) { return byte >= range.first && byte <= range.last; }

// One iconv conversion from a code page to UTF-32, used for one character at a time.
class Converter {
 public:
  explicit Converter(const char* encoding)
      : cd_(encoding != nullptr ? iconv_open("UTF-32LE", encoding) : kClosed) {}
  ~Converter() {
    if (usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool usable() const { return cd_ != kClosed; }

  // The one character the bytes stand for, or U+FFFD when they are not exactly one
  // character of the code page.
  char32_t Convert(const char* bytes, std::size_t count) const {
    if (!usable()) return kReplacementCharacter;
    std::array<char, 16> out{};
    char* in = const_cast<char*>(bytes);  // iconv's signature; the input is not written
    std::size_t inLeft = count;
    char* outPos = out.data();
    std::size_t outLeft = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &inLeft, &outPos, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
      return kReplacementCharacter;
    }
    // Flush: some code pages hold a base letter back to combine it with a following mark.
    if (iconv(cd_, nullptr, nullptr, &outPos, &outLeft) == static_cast<std::size_t>(-1)) return kReplacementCharacter;
    if (out.size() - outLeft != 4) return kReplacementCharacter;
    const auto* b = reinterpret_cast<const unsigned char*>(out.data());
    return static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  }

 private:
  static inline const iconv_t kClosed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));  // iconv_open's failure
  iconv_t cd_;
};

}  // namespace

bool IsDoubleByteCharacterSet(int characterSet) {
  return characterSet == kShiftJisCharacterSet || characterSet == kHangulCharacterSet ||
         characterSet == kGb2312CharacterSet || characterSet == kBig5CharacterSet;
}

std::string_view LanguageOfCharacterSet(int characterSet) { return InfoOf(characterSet).language; }

struct CharacterSet::Tables {
  explicit Tables(const SetInfo& info) : set(info), pairs(IsDoubleByteCharacterSet(info.number) ? info.encoding : nullptr) {
    const Converter bytes(info.encoding);
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<std::uint8_t>(b);
      if (b < 0x20) {
        single[byte] = static_cast<char32_t>(b);  // control codes mean the same in every set
      } else if (info.encoding == nullptr) {
        single[byte] = kSymbolBase + static_cast<char32_t>(b);
      } else if (isLead(byte)) {
        single[byte] = kReplacementCharacter;  // a lead byte with nothing after it
      } else {
        const char c = static_cast<char>(byte);
        single[byte] = bytes.usable() ? bytes.Convert(&c, 1) : static_cast<char32_t>(b);
      }
    }
  }

  bool isLead(std::uint8_t byte) const { return InRange(set.lead1, byte) || InRange(set.lead2, byte); }

  const SetInfo& set;
  std::array<char32_t, 256> single{};
  Converter pairs;  // double-byte sets only
};

CharacterSet::CharacterSet(int characterSet)
    : number_(characterSet), tables_(std::make_unique<Tables>(InfoOf(characterSet))) {}
CharacterSet::~CharacterSet() = default;
CharacterSet::CharacterSet(CharacterSet&&) noexcept = default;
CharacterSet& CharacterSet::operator=(CharacterSet&&) noexcept = default;

bool CharacterSet::doubleByte() const { return IsDoubleByteCharacterSet(tables_->set.number); }

std::u32string CharacterSet::Decode(std::string_view bytes) const {
  std::u32string out;
  out.reserve(bytes.size());
  const Tables& t = *tables_;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (t.isLead(byte) && i + 1 < bytes.size()) {
      const char32_t c = t.pairs.Convert(bytes.data() + i, 2);
      // A pair that is no character leaves its second byte to be read on its own, so a
      // stray lead byte never swallows the letter after it.
      out.push_back(c);
      if (c != kReplacementCharacter) ++i;
    } else {
      out.push_back(t.single[byte]);
    }
  }
  return out;
}

}  // namespace zarvo::platform::font
