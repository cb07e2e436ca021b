// The text module's state and the steps its files share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/font/font.h"
#include "platform/gfx/device.h"

namespace zarvo::text {

namespace gfx = platform::gfx;

// Character codes with a glyph: 32 to 255.
constexpr int kFirstCode = 32;
constexpr int kGlyphCount = 224;

constexpr int kFaceNameBytes = 80;  // 79 characters and the terminator
constexpr int kLargestSize = 100;

// The pre-transformed textured vertex of a glyph quad (28 bytes).
struct GlyphVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
constexpr std::uint32_t kGlyphVertexFvf = gfx::fvf::XyzRhw | gfx::fvf::Diffuse | (1u << gfx::fvf::TexCountShift);
constexpr int kBatchVertices = 300;  // 50 characters of two triangles

struct FontSettings {
  std::array<char, kFaceNameBytes> face{'f', 'i', 'x', 'e', 'd', 's', 'y', 's'};
  int size = 12;
  int characterSet = 0;  // the set fonts are made in, remembered from the last font command with a set
  int requestedSet = 0;  // the set the last font command asked for: 0 when it named a face only
  bool bold = false, italic = false, opaque = false;
  Colour cachedInk = 0xFFFFFFFF;   // the colours the glyphs were last built for
  Colour cachedPaper = 0xFF000000;
  float scale = 1.0f;              // below 1 when the device's texture limit shrank the glyphs
  bool doubleByte = false;         // draw into the surface rather than from the texture
};

// A glyph's rectangle in the texture, in texture coordinates (all 0 for a glyph with none).
struct TexRect {
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

// Indexed by character code - 32.
struct GlyphTables {
  std::array<TexRect, kGlyphCount> rect{};
  std::array<int, kGlyphCount> width{};
  std::array<int, kGlyphCount> height{};
};

struct DeviceResources {
  gfx::Ref<gfx::Texture> texture;
  int textureSize = 0;
  gfx::Ref<gfx::Buffer> vertices;                  // kBatchVertices vertices
  gfx::Ref<gfx::StateBlock> callerState, textState;  // the same states: saved, and the text's
};

struct TextState {
  FontSettings settings;
  GlyphTables glyphs;
  std::shared_ptr<const platform::font::Font> font;
  DeviceResources resources;
  std::unique_ptr<std::uint8_t[]> positional;
  CoreData* core = nullptr;
  bool deviceReleased = false;  // between RefreshD3D(0) and (1): nothing is made on the device
  ErrorSlot errors;
  int builds = 0;
};

TextState& State();

// ---- The font and its glyphs (glyph_texture.cpp) -------------------------------------------------
// Makes the font from the settings and the glyph tables for it, and in texture mode the glyph
// texture, vertex buffer and state blocks on the current device (when there is one).
void Rebuild();
void ReleaseDeviceResources();

}  // namespace zarvo::text
