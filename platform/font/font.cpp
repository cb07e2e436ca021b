// Fonts: a matched face at one size with its synthesised styles, a cache of its glyphs, and
// measuring and drawing strings into 32-bit pixels.
#include "platform/font/font.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/font/font_internal.h"
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

namespace zarvo::platform::font {
namespace {

// What a height of 0 asks for: an em of 12 points.
constexpr int kDefaultEmPixels = 12 * kDotsPerInch / 72;

// The 8 by 15 font: DejaVu Sans Mono at a 13 pixel em advances 8 pixels, and its ascent and
// descent round to 12 and 3.
constexpr std::string_view kFixedsysFamily = "DejaVu Sans Mono";
constexpr int kFixedsysEmPixels = 13;
constexpr FontMetrics kFixedsysMetrics{12, 3, kFixedsysCellHeight};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

std::string RequestKey(const FontRequest& request, bool fixedCell) {
  std::string face = request.face;
  std::transform(face.begin(), face.end(), face.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Every size of the fixed font is the same font.
  const int height = fixedCell ? 0 : std::clamp(request.height, -kMaxFontHeight, kMaxFontHeight);
  return face + '\n' + std::to_string(height) + ' ' + std::to_string(request.weight) + ' ' +
         std::to_string(request.italic) + ' ' + std::to_string(request.characterSet);
}

// ---- Sizing -------------------------------------------------------------------------------------

// The ascent and descent, in font units, that make up a character cell: the extents the face
// declares for clipping its glyphs on screen, else its typographic ones.
std::pair<double, double> CellExtentUnits(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    return {os2->usWinAscent, os2->usWinDescent};
  }
  if (face->ascender - face->descender > 0) return {face->ascender, -face->descender};
  return {0.8 * face->units_per_EM, 0.2 * face->units_per_EM};
}

struct Sizing {
  double emPixels = 0;
  FontMetrics metrics;
};

// A positive height is the cell height, split between ascent and descent in the face's
// proportion; a negative one is the em, and the cell is as tall as the face makes it.
Sizing SizeFor(FT_Face face, int height) {
  const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
  const auto [ascent, descent] = CellExtentUnits(face);
  Sizing s;
  if (height > 0) {
    const int cell = std::min(height, kMaxFontHeight);
    s.emPixels = cell * unitsPerEm / (ascent + descent);
    s.metrics.ascent = static_cast<int>(std::lround(cell * ascent / (ascent + descent)));
    s.metrics.descent = cell - s.metrics.ascent;
  } else {
    s.emPixels = height == 0 ? kDefaultEmPixels : static_cast<double>(std::min<long long>(-static_cast<long long>(height), kMaxFontHeight));
    s.metrics.ascent = static_cast<int>(std::lround(s.emPixels * ascent / unitsPerEm));
    s.metrics.descent = static_cast<int>(std::lround(s.emPixels * descent / unitsPerEm));
  }
  s.metrics.cellHeight = s.metrics.ascent + s.metrics.descent;
  return s;
}

// ---- Pixels -------------------------------------------------------------------------------------

bool Usable(const PixelBuffer32& target) {
  return target.bits != nullptr && target.width > 0 && target.height > 0 &&
         std::llabs(static_cast<long long>(target.pitch)) >= static_cast<long long>(target.width) * 4;
}

void Put(const PixelBuffer32& target, long long x, long long y, std::uint32_t colour) {
  std::memcpy(target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch + x * 4, &colour, 4);
}

// The rectangle [x0, x1) x [y0, y1) inside the buffer.
struct Span {
  long long x0, y0, x1, y1;
};
Span Clip(const PixelBuffer32& target, long long x0, long long y0, long long x1, long long y1) {
  return {std::max(x0, 0LL), std::max(y0, 0LL), std::min(x1, static_cast<long long>(target.width)),
          std::min(y1, static_cast<long long>(target.height))};
}

void Fill(const PixelBuffer32& target, long long x0, long long y0, long long x1, long long y1, std::uint32_t colour) {
  const Span s = Clip(target, x0, y0, x1, y1);
  for (long long y = s.y0; y < s.y1; ++y) {
    for (long long x = s.x0; x < s.x1; ++x) Put(target, x, y, colour);
  }
}

void DrawMask(const PixelBuffer32& target, const Glyph& glyph, long long x, long long y, std::uint32_t colour) {
  const Span s = Clip(target, x, y, x + glyph.width, y + glyph.height);
  for (long long py = s.y0; py < s.y1; ++py) {
    const std::uint8_t* row = glyph.mask.data() + (py - y) * glyph.width;
    for (long long px = s.x0; px < s.x1; ++px) {
      if (row[px - x] != 0) Put(target, px, py, colour);
    }
  }
}

}  // namespace

// ---- The font -----------------------------------------------------------------------------------

struct Font::Impl {
  Impl(std::shared_ptr<Library> lib, FT_Face f, int set) : library(std::move(lib)), face(f), characterSet(set) {}
  ~Impl() {
    if (size != nullptr) FT_Done_Size(size);
  }

  // Symbol-set characters come from the face's symbol table when it has one, else from
  // Latin-1; everything else from its Unicode table.
  FT_UInt GlyphIndex(char32_t c) const {
    if (c >= kSymbolBase + 0x20 && c <= kSymbolBase + 0xFF) {
      if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) return FT_Get_Char_Index(face, c);
      c -= kSymbolBase;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    return FT_Get_Char_Index(face, c);
  }

  const Glyph& GlyphFor(char32_t c) const {
    if (const auto found = glyphs.find(c); found != glyphs.end()) return found->second;
    Glyph glyph;  // control codes stay empty, with no advance
    if (c >= 0x20) {
      FT_Activate_Size(size);
      glyph = RasteriseGlyph(face, GlyphIndex(c), synthesis, metrics.ascent);
      if (fixedCell) {
        glyph.advance = kFixedsysAdvance;
        FitGlyphToCell(glyph, kFixedsysAdvance, kFixedsysCellHeight);
      }
    }
    return glyphs.emplace(c, std::move(glyph)).first->second;
  }

  std::shared_ptr<Library> library;  // first in, last out: it owns the face
  FT_Face face;
  FT_Size size = nullptr;
  CharacterSet characterSet;
  std::string family;
  FontMetrics metrics;
  bool fixedCell = false;
  Synthesis synthesis;
  mutable std::unordered_map<char32_t, Glyph> glyphs;
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const FontMetrics& Font::metrics() const { return impl_->metrics; }
const CharacterSet& Font::characterSet() const { return impl_->characterSet; }
const std::string& Font::family() const { return impl_->family; }
bool Font::fixedCell() const { return impl_->fixedCell; }
bool Font::emboldened() const { return impl_->synthesis.boldStrength > 0; }
bool Font::slanted() const { return impl_->synthesis.oblique; }

TextExtent Font::Measure(std::string_view bytes) const {
  long long width = 0;
  for (char32_t c : impl_->characterSet.Decode(bytes)) width += impl_->GlyphFor(c).advance;
  return {static_cast<int>(std::min<long long>(width, INT_MAX)), impl_->metrics.cellHeight};
}

void Font::DrawText(std::string_view bytes, const PixelBuffer32& target, int x, int y, const TextColours& colours) const {
  if (!Usable(target)) return;
  std::vector<const Glyph*> glyphs;
  long long width = 0;
  for (char32_t c : impl_->characterSet.Decode(bytes)) {
    glyphs.push_back(&impl_->GlyphFor(c));
    width += glyphs.back()->advance;
  }
  // The whole background first, so ink overhanging the next cell is not painted over.
  if (colours.opaque) Fill(target, x, y, x + width, static_cast<long long>(y) + impl_->metrics.cellHeight, colours.background);
  long long pen = x;
  for (const Glyph* glyph : glyphs) {
    DrawMask(target, *glyph, pen + glyph->left, static_cast<long long>(y) + glyph->top, colours.text);
    pen += glyph->advance;
  }
}

void Font::DrawCharacterCell(std::uint8_t code, const PixelBuffer32& target, int x, int y) const {
  const char byte = static_cast<char>(code);
  DrawText(std::string_view(&byte, 1), target, x, y, TextColours{kGlyphOn, kGlyphOff, true});
}

// ---- Making fonts -------------------------------------------------------------------------------

namespace {

// Gives the font its own size object on the shared face, sized for the request, and decides
// which styles the rasteriser has to draw because the face lacks them.
bool MakeSize(Font::Impl& font, const FontRequest& request, const MatchedFace& matched, std::string* error) {
  FT_Size size = nullptr;
  if (FT_New_Size(font.face, &size) != 0) {
    *error = "FreeType cannot size " + matched.family;
    return false;
  }
  font.size = size;
  if (FT_Activate_Size(size) != 0) {
    *error = "FreeType cannot size " + matched.family;
    return false;
  }
  Sizing sizing;
  if (font.fixedCell) {
    sizing.emPixels = kFixedsysEmPixels;
    sizing.metrics = kFixedsysMetrics;
  } else {
    sizing = SizeFor(font.face, request.height);
  }
  const auto em26Dot6 = std::max<FT_F26Dot6>(64, std::lround(sizing.emPixels * 64));
  if (FT_Set_Char_Size(font.face, 0, em26Dot6, 72, 72) != 0) {
    *error = "FreeType cannot scale " + matched.family;
    return false;
  }
  font.metrics = sizing.metrics;
  if (request.weight >= 600 && !matched.bold) {
    font.synthesis.boldStrength = std::max(1, static_cast<int>(std::lround(sizing.emPixels / 24)));
  }
  font.synthesis.oblique = request.italic && !matched.italic;
  return true;
}

}  // namespace

std::shared_ptr<const Font> CreateFont(const FontRequest& request, std::string* error) {
  std::string unused;
  std::string* why = error != nullptr ? error : &unused;
  const auto library = Library::Acquire(why);
  if (library == nullptr) return nullptr;
  const bool fixedCell = EqualsIgnoringCase(request.face, kFixedsysName);
  const std::string key = RequestKey(request, fixedCell);
  if (auto font = library->FindFont(key)) return font;

  const FacePattern pattern{fixedCell ? std::string(kFixedsysFamily) : FaceNameAsUtf8(request.face, request.characterSet), fixedCell,
                            request.weight, request.italic, request.characterSet};
  const auto matched = MatchFace(library->config(), pattern, why);
  if (!matched) return nullptr;
  FT_Face face = library->OpenFace(matched->path, matched->index, why);
  if (face == nullptr) return nullptr;

  auto impl = std::make_unique<Font::Impl>(library, face, request.characterSet);
  impl->family = matched->family;
  impl->fixedCell = fixedCell;
  if (!MakeSize(*impl, request, *matched, why)) return nullptr;
  auto font = std::make_shared<const Font>(std::move(impl));
  library->RememberFont(key, font);
  return font;
}

// ---- The system's fonts -------------------------------------------------------------------------

std::vector<std::string> FontFamilies() {
  const auto library = Library::Acquire(nullptr);
  std::vector<std::string> names;
  if (library != nullptr) names = ListFamilies(library->config());
  const std::string fixedsys(kFixedsysName);
  names.insert(std::upper_bound(names.begin(), names.end(), fixedsys), fixedsys);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

int OpenFontFileCount() {
  const auto library = Library::Current();
  return library == nullptr ? 0 : library->openFaceCount();
}

}  // namespace zarvo::platform::font
