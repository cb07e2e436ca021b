// Monochrome glyphs: FreeType's hinted outlines rendered one bit per pixel, thickened or
// sheared when the face lacks the asked style, and fitted into fixed cells.
#include <algorithm>

#include "platform/font/font_internal.h"

namespace zarvo::platform::font {
namespace {

// The shear of a synthesised italic: x moves right by about a fifth of the height above the
// baseline (12 degrees), in 16.16 fixed point.
constexpr FT_Fixed kObliqueShear = 0x0366A;

// Copies a rendered bitmap into a byte mask: 1-bit rows as they are, grey rows (bitmap-only
// glyphs in some faces) cut at half coverage.
void CopyBitmap(const FT_Bitmap& bitmap, Glyph& glyph) {
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.mask.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* out = glyph.mask.data() + static_cast<std::size_t>(y) * glyph.width;
    for (int x = 0; x < glyph.width; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        out[x] = row[x] >= 128 ? 1 : 0;
      }
    }
  }
}

// Thickens every stroke to the right by `strength` pixels, as drawing the glyph again that
// many pixels further on would.
void Embolden(Glyph& glyph, int strength) {
  const int width = glyph.width + strength;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * glyph.height, 0);
  for (int y = 0; y < glyph.height; ++y) {
    const std::uint8_t* in = glyph.mask.data() + static_cast<std::size_t>(y) * glyph.width;
    std::uint8_t* out = mask.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < glyph.width; ++x) {
      if (in[x] == 0) continue;
      std::fill(out + x, out + x + strength + 1, std::uint8_t{1});
    }
  }
  glyph.width = width;
  glyph.mask = std::move(mask);
  glyph.advance += strength;
}

}  // namespace

Glyph RasteriseGlyph(FT_Face face, FT_UInt index, const Synthesis& synthesis, int ascent) {
  FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
  FT_Set_Transform(face, synthesis.oblique ? &shear : nullptr, nullptr);
  Glyph glyph;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  CopyBitmap(slot->bitmap, glyph);
  glyph.left = slot->bitmap_left;
  glyph.top = ascent - slot->bitmap_top;
  if (synthesis.boldStrength > 0) Embolden(glyph, synthesis.boldStrength);
  return glyph;
}

void FitGlyphToCell(Glyph& glyph, int cellWidth, int cellHeight) {
  const int overLeft = -glyph.left;
  const int overRight = glyph.left + glyph.width - cellWidth;
  if (overLeft > 0 && overRight < 0) {
    glyph.left += std::min(overLeft, -overRight);
  } else if (overRight > 0 && overLeft < 0) {
    glyph.left -= std::min(overRight, -overLeft);
  }
  const int x0 = std::max(0, -glyph.left), x1 = std::min(glyph.width, cellWidth - glyph.left);
  const int y0 = std::max(0, -glyph.top), y1 = std::min(glyph.height, cellHeight - glyph.top);
  if (x0 == 0 && y0 == 0 && x1 == glyph.width && y1 == glyph.height) return;
  Glyph fitted;
  fitted.advance = glyph.advance;
  fitted.left = glyph.left + x0;
  fitted.top = glyph.top + y0;
  fitted.width = std::max(0, x1 - x0);
  fitted.height = std::max(0, y1 - y0);
  fitted.mask.resize(static_cast<std::size_t>(fitted.width) * fitted.height);
  for (int y = 0; y < fitted.height; ++y) {
    const std::uint8_t* in = glyph.mask.data() + static_cast<std::size_t>(y + y0) * glyph.width + x0;
    std::copy(in, in + fitted.width, fitted.mask.begin() + static_cast<std::ptrdiff_t>(y) * fitted.width);
  }
  glyph = std::move(fitted);
}

}  // namespace zarvo::platform::font
