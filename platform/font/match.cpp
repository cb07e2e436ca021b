// Finding faces by name and listing families through fontconfig.
#include <algorithm>

#include "platform/font/font_internal.h"

namespace zarvo::platform::font {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* Utf8(const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); }

std::string StringOf(FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(value);
}

int IntegerOf(FcPattern* pattern, const char* object, int fallback) {
  int value = fallback;
  FcPatternGetInteger(pattern, object, 0, &value);
  return value;
}

bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&](char32_t b) { out += static_cast<char>(b); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6);
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12);
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18);
    byte(0x80 | (c >> 12 & 0x3F));
    byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string FaceNameAsUtf8(std::string_view name, int characterSet) {
  if (IsUtf8(name)) return std::string(name);
  const int set = characterSet == kSymbolCharacterSet ? kAnsiCharacterSet : characterSet;
  std::string out;
  for (char32_t c : CharacterSet(set).Decode(name)) AppendUtf8(out, c);
  return out;
}

std::optional<MatchedFace> MatchFace(FcConfig* config, const FacePattern& want, std::string* error) {
  Pattern pattern(FcPatternCreate());
  if (!want.family.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, Utf8(want.family));
  if (want.monospace) FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
  const int weight = std::clamp(want.weight <= 0 ? kWeightNormal : want.weight, 1, 1000);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, want.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Scalable and colourless rank above the family, so a bitmap-only or colour font is taken
  // only when nothing else is installed (and then refused below).
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcPatternAddBool(pattern.get(), FC_COLOR, FcFalse);
  if (const std::string language(LanguageOfCharacterSet(want.characterSet)); !language.empty()) {
    FcPatternAddString(pattern.get(), FC_LANG, Utf8(language));
  }
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());

  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(config, pattern.get(), &result));
  FcBool scalable = FcFalse;
  if (match == nullptr || FcPatternGetBool(match.get(), FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) {
    if (error != nullptr) *error = "fontconfig found no scalable font for \"" + want.family + "\"";
    return std::nullopt;
  }
  MatchedFace face;
  face.path = StringOf(match.get(), FC_FILE);
  face.index = IntegerOf(match.get(), FC_INDEX, 0);
  face.family = StringOf(match.get(), FC_FAMILY);
  // fontconfig's usual configuration marks a face it would thicken or shear as bold or
  // oblique, and says so with "embolden" and a shearing matrix: those are not the face's own.
  FcBool embolden = FcFalse;
  FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
  FcMatrix* matrix = nullptr;
  const bool sheared = FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
  face.bold = IntegerOf(match.get(), FC_WEIGHT, FC_WEIGHT_REGULAR) >= FC_WEIGHT_DEMIBOLD && !embolden;
  face.italic = IntegerOf(match.get(), FC_SLANT, FC_SLANT_ROMAN) >= FC_SLANT_ITALIC && !sheared;
  return face;
}

std::vector<std::string> ListFamilies(FcConfig* config) {
  Pattern pattern(FcPatternCreate());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern.get(), objects);
  FcObjectSetDestroy(objects);

  std::vector<std::string> names;
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    // A font lists its family under each of its languages; keep the English names (a font
    // may have several, such as "DejaVu Sans" and "DejaVu Sans Condensed"), or the first name
    // of a font that has none.
    const std::size_t before = names.size();
    for (int n = 0; !StringOf(font, FC_FAMILY, n).empty(); ++n) {
      const std::string language = StringOf(font, FC_FAMILYLANG, n);
      if (language.empty() || language == "en") names.push_back(StringOf(font, FC_FAMILY, n));
    }
    if (names.size() == before && !StringOf(font, FC_FAMILY).empty()) names.push_back(StringOf(font, FC_FAMILY));
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zarvo::platform::font
