// Fonts by face name, rasterised without antialiasing: every glyph pixel is fully on or off.
//
// Faces are found by name through fontconfig (an unknown name gets its closest substitute) and
// drawn with FreeType. "Fixedsys", in any case, is the fixed 8 by 15 pixel font that programs
// written for this engine expect; it is drawn from DejaVu Sans Mono (Debian's
// fonts-dejavu-core), every character in an 8 by 15 cell whatever size is asked.
//
// Strings are bytes in the font's character set (see charset.h). A pen position is the top
// left corner of the first character's cell; the baseline lies `ascent` pixels below it.
// Characters below U+0020 (control codes) take no room and draw nothing; characters the face
// lacks draw its "missing glyph" box.
//
// Fonts are shared: asking again for a font that is still held returns the same object, and
// the files opened for one font serve every font of the same face. When the last font is
// released, FreeType, fontconfig's configuration and every open file are released with it.
// Fonts are not thread-safe; use them from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font/charset.h"

namespace zarvo::platform::font {

// ---- Requests ---------------------------------------------------------------------------------

// Pixels per inch of the screen fonts are sized for: an em of p points is p * 96 / 72 pixels.
constexpr int kDotsPerInch = 96;
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

constexpr std::string_view kFixedsysName = "Fixedsys";
constexpr int kFixedsysAdvance = 8;
constexpr int kFixedsysCellHeight = 15;

// The largest cell or em height a font is made at; larger requests are made at this size.
constexpr int kMaxFontHeight = 1024;

struct FontRequest {
  std::string face;  // family name: UTF-8, or else bytes in `characterSet` (symbol: Windows-1252)
  // > 0: cell height (ascent + descent) in pixels; < 0: minus the em height in pixels;
  // 0: the default, an em of 12 points (16 pixels).
  int height = 0;
  int weight = kWeightNormal;  // 400 normal, 700 bold; 600 and above asks for a bold face
  bool italic = false;
  int characterSet = kAnsiCharacterSet;
};

// ---- Measures ---------------------------------------------------------------------------------

struct FontMetrics {
  int ascent = 0;      // cell top to baseline
  int descent = 0;     // baseline to cell bottom
  int cellHeight = 0;  // ascent + descent
  bool operator==(const FontMetrics&) const = default;
};

struct TextExtent {
  int cx = 0;  // the sum of the characters' advances
  int cy = 0;  // the cell height (also for an empty string)
  bool operator==(const TextExtent&) const = default;
};

// ---- Pixels -----------------------------------------------------------------------------------

// A caller's 32-bit pixels: `height` rows of `width` pixels, `pitch` bytes from one row to the
// next (negative for bottom-up rows). Drawing is clipped to it; a buffer with no pixels, or
// whose pitch is shorter than a row, is left alone.
struct PixelBuffer32 {
  std::uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// Glyph cells drawn for a glyph texture: pixels on are kGlyphOn, every other pixel of the
// cell is kGlyphOff.
constexpr std::uint32_t kGlyphOn = 0xFFFFFFFF;
constexpr std::uint32_t kGlyphOff = 0x00000000;

// Colours are written as given (0xAARRGGBB for an A8R8G8B8 or X8R8G8B8 surface).
struct TextColours {
  std::uint32_t text = kGlyphOn;
  std::uint32_t background = kGlyphOff;
  bool opaque = false;  // fill each character's cell with the background before drawing
};

// ---- Fonts ------------------------------------------------------------------------------------

class Font {
 public:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMetrics& metrics() const;
  const CharacterSet& characterSet() const;
  const std::string& family() const;  // the family of the face drawn (after substitution)
  bool fixedCell() const;              // the 8 by 15 font
  bool emboldened() const;             // bold asked, no bold face: strokes are thickened
  bool slanted() const;                // italic asked, no italic face: glyphs are sheared

  // The size GDI-style measuring gives for a string of bytes: the advance sum by the cell height.
  TextExtent Measure(std::string_view bytes) const;

  // Draws a string with its first cell's top left at (x, y). With an opaque background the
  // cells (advance by cell height) are filled first; ink beyond a cell (italic overhang) is
  // drawn too.
  void DrawText(std::string_view bytes, const PixelBuffer32& target, int x, int y, const TextColours& colours) const;

  // One character code (32 to 255 in the font's set) white on black, opaquely, for a glyph
  // texture: DrawText of the one-byte string with kGlyphOn on kGlyphOff.
  void DrawCharacterCell(std::uint8_t code, const PixelBuffer32& target, int x, int y) const;

 private:
  std::unique_ptr<Impl> impl_;
};

// The font for a request, or null when no font can be had at all (no fonts installed, FreeType
// or fontconfig unable to start); `error` then says why.
std::shared_ptr<const Font> CreateFont(const FontRequest& request, std::string* error = nullptr);

// ---- The system's fonts -----------------------------------------------------------------------

// Family names fontconfig knows (their English names), each once, sorted by bytes, with
// "Fixedsys" among them.
std::vector<std::string> FontFamilies();

// Font files open right now; 0 once every font is released.
int OpenFontFileCount();

}  // namespace zarvo::platform::font
