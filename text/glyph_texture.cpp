// The font and its glyph texture: font creation from the settings, the layout of characters 32
// to 255 in one square texture, the 4-4-4-4 texels with the ink and paper baked in, the width
// and height tables, and the vertex buffer and state blocks text is drawn with.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "display/device_internal.h"
#include "text/state_internal.h"

namespace zarvo::text {
namespace {

namespace pf = platform::font;
using gfx::Format;

// Glyph texture formats in order of preference; the first the device takes is used.
constexpr Format kGlyphFormats[] = {Format::A4R4G4B4, Format::A8R3G3B2,    Format::A1R5G5B5, Format::X1R5G5B5,
                                    Format::A8R8G8B8, Format::A2B10G10R10, Format::X8R8G8B8, Format::R8G8B8,
                                    Format::R5G6B5,   Format::R3G3B2,      Format::X4R4G4B4, Format::G16R16};

// Space kept right of each glyph: character set 0 fonts may draw past their advance.
constexpr int kAnsiGap = 16;
constexpr int kOtherGap = 2;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The font for the settings. A font chosen with its character set is made at a cell height of
// the size, in that set; a set 0 font at the cell height scaled; a font chosen by name alone
// while another set is remembered at the em height of the size in points, in that set.
std::shared_ptr<const pf::Font> MakeFont() {
  FontSettings& s = State().settings;
  pf::FontRequest request;
  request.face = s.face.data();
  request.weight = s.bold ? pf::kWeightBold : pf::kWeightNormal;
  request.italic = s.italic;
  if (s.requestedSet != 0) {
    request.height = s.size;
  } else if (s.characterSet == 0) {
    request.height = static_cast<int>(static_cast<float>(s.size) * s.scale);
  } else {
    request.height = -MulDiv(s.size, static_cast<int>(static_cast<float>(pf::kDotsPerInch) * s.scale), 72);
  }
  request.characterSet = s.characterSet;
  s.doubleByte = pf::IsDoubleByteCharacterSet(s.characterSet);
  return pf::CreateFont(request);
}

std::string_view OneCharacter(const std::uint8_t& code) { return {reinterpret_cast<const char*>(&code), 1}; }

// ---- Layout ---------------------------------------------------------------------------------------

// A character's cell as measured: italic cells are widened for the slant and drawn `offset`
// pixels right, and `extra` of their width is not advanced over.
struct Cell {
  int cx = 0, cy = 0, extra = 0, offset = 0;
};
using Cells = std::array<Cell, kGlyphCount>;

Cells MeasureCells(const pf::Font& font, const FontSettings& s) {
  Cells cells;
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto code = static_cast<std::uint8_t>(kFirstCode + i);
    const pf::TextExtent extent = font.Measure(OneCharacter(code));
    Cell& c = cells[i];
    c.cx = extent.cx;
    c.cy = extent.cy;
    if (s.italic) {
      c.extra = c.cy / 4;
      c.offset = c.cy / 8;
      c.cx += s.size / 3 + 5;
    }
  }
  return cells;
}

struct Point {
  int x = 0, y = 0;
};

// Where each cell goes in a texture of `edge` texels: left to right with `gap` between cells,
// a row lower (two pixels below the cell) whenever the next would cross the right edge.
struct Layout {
  std::array<Point, kGlyphCount> at{};
  int edge = 0;
  bool fits = true;

  bool holds(const Cell& c, Point p) const { return p.x + c.cx + 1 <= edge && p.y + c.cy + 1 <= edge; }
};

Layout LayOut(const Cells& cells, int edge, int gap) {
  Layout layout;
  layout.edge = edge;
  int x = 0, y = 0;
  for (int i = 0; i < kGlyphCount; ++i) {
    const Cell& c = cells[i];
    if (x + c.cx + 1 > edge) {
      x = 0;
      y += c.cy + 2;
    }
    layout.at[i] = {x, y};
    layout.fits = layout.fits && layout.holds(c, layout.at[i]);
    x += c.cx + gap;
  }
  return layout;
}

// The first edge tried, from the height of "g": 256, 512 or 1024.
int StartingEdge(const pf::Font& font) {
  const std::uint8_t g = 'g';
  const int height = font.Measure(OneCharacter(g)).cy;
  return height <= 15 ? 256 : height <= 40 ? 512 : 1024;
}

// The smallest edge from the starting one up, doubling, whose texture holds every glyph.
Layout Fit(const Cells& cells, int edge, int gap) {
  Layout layout = LayOut(cells, edge, gap);
  while (!layout.fits && edge < gfx::kMaxSurfaceEdge) {
    edge *= 2;
    layout = LayOut(cells, edge, gap);
  }
  return layout;
}

void FillTables(const Cells& cells, const Layout& layout, float scale, GlyphTables& tables) {
  const auto edge = static_cast<float>(layout.edge);
  for (int i = 0; i < kGlyphCount; ++i) {
    const Cell& c = cells[i];
    const Point p = layout.at[i];
    // A glyph that found no room in the texture is drawn as nothing rather than from another's texels.
    tables.rect[i] = layout.holds(c, p) ? TexRect{p.x / edge, p.y / edge, (p.x + c.cx + 1) / edge, (p.y + c.cy + 1) / edge}
                                        : TexRect{};
    tables.width[i] = static_cast<int>(static_cast<float>(c.cx - c.extra) / scale);
    tables.height[i] = c.cy;
  }
}

// ---- Texels ---------------------------------------------------------------------------------------

// A colour's red, green and blue as 4-bit values (each byte / 16).
std::uint16_t Pack444(Colour colour) {
  return static_cast<std::uint16_t>((((colour >> 16) & 0xFF) / 16) << 8 | (((colour >> 8) & 0xFF) / 16) << 4 |
                                    (colour & 0xFF) / 16);
}

// A 4-4-4-4 texel as ARGB, each nibble n widened to n * 17.
std::uint32_t Widen4444(std::uint16_t texel) {
  std::uint32_t argb = 0;
  for (int shift = 12; shift >= 0; shift -= 4) argb = argb << 8 | ((texel >> shift) & 0xF) * 17;
  return argb;
}

// The texels of glyph pixels (coverage c in 1..15) are (c << 12) | ink, those of empty pixels
// the background. With a zero paper the glyphs are white on nothing and take the ink from the
// vertex colour; otherwise the ink is baked in, on the paper when opaque.
struct TexelColours {
  std::uint16_t ink = 0x0FFF;
  std::uint16_t background = 0;
};

TexelColours ColoursFor(const FontSettings& s) {
  if (s.cachedPaper == 0) return {};
  return {Pack444(s.cachedInk), s.opaque ? Pack444(s.cachedPaper) : std::uint16_t{0}};
}

// Converts the white-on-black glyph pixels into the texture's level 0.
void UploadTexels(gfx::Texture& texture, const std::vector<std::uint32_t>& pixels, int edge, TexelColours colours) {
  gfx::LockedRect locked;
  if (texture.lockRect(0, locked, nullptr, 0) != gfx::Result::Ok) return;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(edge));
  for (int y = 0; y < edge; ++y) {
    for (int x = 0; x < edge; ++x) {
      const std::uint32_t coverage = (pixels[static_cast<std::size_t>(y) * edge + x] >> 4) & 0xF;
      const auto texel = static_cast<std::uint16_t>(coverage != 0 ? coverage << 12 | colours.ink : colours.background);
      row[x] = Widen4444(texel);
    }
    gfx::RowFromArgb(texture.format(), row.data(), static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch, edge);
  }
  texture.unlockRect(0);
}

// ---- Device resources -----------------------------------------------------------------------------

// The first glyph format the display's graphics system takes as a texture for the render
// surface's format.
Format ChooseGlyphFormat(const gfx::Surface& renderSurface) {
  const gfx::Graphics* graphics = display::CurrentGraphics();
  if (graphics == nullptr) return Format::Unknown;
  for (Format f : kGlyphFormats) {
    if (graphics->checkDeviceFormat(0, gfx::DeviceType::Hardware, renderSurface.format(), 0, gfx::ResourceType::Texture, f) ==
        gfx::Result::Ok) {
      return f;
    }
  }
  return Format::Unknown;
}

// The display's device, while there is one to make glyphs on: not between the refresh that
// releases device resources and the one that makes them again, and only with a render surface
// to draw on (whose format the glyph format must suit).
gfx::Device* GlyphDevice() {
  const TextState& st = State();
  if (st.deviceReleased || st.core == nullptr || st.core->renderSurface == nullptr) return nullptr;
  return display::CurrentDevice();
}

// The largest square texture the device makes.
int TextureLimit(const gfx::Device& device) {
  const gfx::Caps caps = device.caps();
  return std::min(caps.maxTextureWidth, caps.maxTextureHeight);
}

bool MakeGlyphTexture(gfx::Device& device, const pf::Font& font, const Cells& cells, const Layout& layout) {
  TextState& st = State();
  const int edge = layout.edge;
  const Format format = ChooseGlyphFormat(*display::AsSurface(st.core->renderSurface));
  gfx::Texture* texture = nullptr;
  if (device.createTexture(edge, edge, 1, 0, format, gfx::Pool::Managed, &texture) != gfx::Result::Ok) {
    ShowRuntimeError("Unable to create font texture in text library");
    return false;
  }
  st.resources.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  st.resources.textureSize = edge;

  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(edge) * edge, pf::kGlyphOff);
  const pf::PixelBuffer32 target{reinterpret_cast<std::uint8_t*>(pixels.data()), edge * 4, edge, edge};
  for (int i = 0; i < kGlyphCount; ++i) {
    if (!layout.holds(cells[i], layout.at[i])) continue;
    font.DrawCharacterCell(static_cast<std::uint8_t>(kFirstCode + i), target, layout.at[i].x + cells[i].offset, layout.at[i].y);
  }
  UploadTexels(*texture, pixels, edge, ColoursFor(st.settings));
  return true;
}

void MakeVertexBuffer(gfx::Device& device) {
  gfx::Buffer* buffer = nullptr;
  if (device.createVertexBuffer(kBatchVertices * sizeof(GlyphVertex), gfx::usage::Dynamic | gfx::usage::WriteOnly, 0,
                                gfx::Pool::Default, &buffer) != gfx::Result::Ok) {
    ShowRuntimeError("Unable to create vertex buffer for text library");
    return;
  }
  State().resources.vertices = gfx::Ref<gfx::Buffer>::adopt(buffer);
}

// The states text is drawn with, recorded into a new block.
gfx::Ref<gfx::StateBlock> RecordTextState(gfx::Device& d, gfx::Texture* texture, bool opaque) {
  using namespace gfx;
  if (d.beginStateBlock() != Result::Ok) return {};
  const auto value = [](auto v) { return static_cast<std::uint32_t>(v); };
  d.setTexture(0, texture);
  d.setRenderState(rs::AlphaBlendEnable, opaque ? 0 : 1);
  d.setRenderState(rs::SrcBlend, value(Blend::SrcAlpha));
  d.setRenderState(rs::DestBlend, value(Blend::InvSrcAlpha));
  d.setRenderState(rs::FillMode, value(Fill::Solid));
  d.setRenderState(rs::CullMode, value(Cull::Ccw));
  d.setRenderState(rs::ZEnable, 0);
  d.setRenderState(rs::StencilEnable, 0);
  d.setRenderState(rs::Clipping, 1);
  d.setRenderState(rs::VertexBlend, 0);
  d.setRenderState(rs::IndexedVertexBlendEnable, 0);
  d.setRenderState(rs::FogEnable, 0);
  d.setTextureStageState(0, tss::ColorOp, value(TexOp::Modulate));
  d.setTextureStageState(0, tss::ColorArg1, ta::Texture);
  d.setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
  d.setTextureStageState(0, tss::AlphaOp, value(TexOp::Modulate));
  d.setTextureStageState(0, tss::AlphaArg1, ta::Texture);
  d.setTextureStageState(0, tss::AlphaArg2, ta::Diffuse);
  d.setSamplerState(0, ss::MinFilter, value(TexFilter::Linear));
  d.setSamplerState(0, ss::MagFilter, value(TexFilter::Linear));
  d.setSamplerState(0, ss::MipFilter, value(TexFilter::None));
  d.setTextureStageState(0, tss::TexCoordIndex, 0);
  d.setTextureStageState(0, tss::TextureTransformFlags, 0);
  d.setTextureStageState(1, tss::ColorOp, value(TexOp::Disable));
  StateBlock* block = nullptr;
  if (d.endStateBlock(&block) != Result::Ok) return {};
  return Ref<StateBlock>::adopt(block);
}

void MakeStateBlocks(gfx::Device& device) {
  DeviceResources& r = State().resources;
  const bool opaque = State().settings.opaque;
  r.callerState = RecordTextState(device, r.texture.get(), opaque);
  r.textState = RecordTextState(device, r.texture.get(), opaque);
}

// ---- Glyph sets -----------------------------------------------------------------------------------

// The font remade smaller for a device whose textures cannot hold it at full size, with the
// scale its glyphs really shrank by; the full-size font (scale 1) when it would not shrink.
void ShrinkFont(int limit, int edge) {
  TextState& st = State();
  const int fullHeight = st.font->metrics().cellHeight;
  st.settings.scale = static_cast<float>(limit) / static_cast<float>(edge);
  const auto scaled = MakeFont();
  const float ratio = scaled != nullptr && fullHeight > 0
                          ? static_cast<float>(scaled->metrics().cellHeight) / static_cast<float>(fullHeight)
                          : 0.0f;
  if (ratio > 0.0f && ratio < 1.0f) {
    st.font = scaled;
    st.settings.scale = ratio;
  } else {
    st.settings.scale = 1.0f;
  }
}

// Texture mode: lays the glyphs out in the smallest texture that holds them all. When the
// device cannot make a texture that large, the font is made smaller for the largest it can,
// and glyphs that still find no room there are left out.
void BuildGlyphTexture() {
  TextState& st = State();
  const int gap = st.settings.characterSet == 0 ? kAnsiGap : kOtherGap;
  Cells cells = MeasureCells(*st.font, st.settings);
  Layout layout = Fit(cells, StartingEdge(*st.font), gap);
  gfx::Device* device = GlyphDevice();
  if (device != nullptr && layout.edge > TextureLimit(*device)) {
    const int limit = TextureLimit(*device);
    ShrinkFont(limit, layout.edge);
    cells = MeasureCells(*st.font, st.settings);
    layout = LayOut(cells, limit, gap);
  }
  FillTables(cells, layout, st.settings.scale, st.glyphs);
  if (device == nullptr || !MakeGlyphTexture(*device, *st.font, cells, layout)) return;
  MakeVertexBuffer(*device);
  MakeStateBlocks(*device);
}

// Surface mode: widths as the font measures them, every height the font size.
void FillSurfaceTables() {
  TextState& st = State();
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto code = static_cast<std::uint8_t>(kFirstCode + i);
    st.glyphs.rect[i] = {};
    st.glyphs.width[i] = static_cast<int>(static_cast<float>(st.font->Measure(OneCharacter(code)).cx) / st.settings.scale);
    st.glyphs.height[i] = st.settings.size;
  }
}

}  // namespace

void ReleaseDeviceResources() { State().resources = DeviceResources{}; }

void Rebuild() {
  TextState& st = State();
  ReleaseDeviceResources();
  st.settings.scale = 1.0f;
  st.font = MakeFont();
  ++st.builds;
  if (st.font == nullptr) {
    st.glyphs = GlyphTables{};
  } else if (st.settings.doubleByte) {
    FillSurfaceTables();
  } else {
    BuildGlyphTexture();
  }
}

}  // namespace zarvo::text
