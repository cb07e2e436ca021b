// Drawing and measuring strings: quads from the glyph texture in batches of at most 50
// characters, or, for the double-byte character sets, the font drawn into the render surface.
#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "display/device_internal.h"
#include "text/state_internal.h"
#include "text/text.h"

namespace zarvo {
namespace {

using text::GlyphVertex;
using text::State;
namespace gfx = platform::gfx;
namespace pf = platform::font;

// Glyphs whose colours are baked into the texture are rebuilt when a colour changes; an ink
// change costs nothing while the paper is 0, since the ink then comes from the vertex colour.
void CheckColours() {
  text::TextState& st = State();
  if (st.core == nullptr) return;
  text::FontSettings& s = st.settings;
  bool rebuild = false;
  if (st.core->inkColour != s.cachedInk) {
    s.cachedInk = st.core->inkColour;
    rebuild = s.cachedPaper != 0;
  }
  if (st.core->paperColour != s.cachedPaper) {
    s.cachedPaper = st.core->paperColour;
    rebuild = true;
  }
  // Surface mode draws in the colours of the moment: nothing is baked.
  if (rebuild && !s.doubleByte) text::Rebuild();
}

// White glyphs take the ink from here; an ink of exactly 0 would draw nothing at all, so it is
// drawn as the darkest opaque grey.
std::uint32_t VertexColour(const text::FontSettings& s) {
  if (s.cachedPaper != 0) return 0xFFFFFFFF;
  return s.cachedInk == 0 ? 0xFF010101 : s.cachedInk;
}

// The vertex buffer as a batch of quads: locked with discard, drawn as a triangle list each
// time it holds 50 characters, and locked again.
class QuadBatch {
 public:
  QuadBatch(gfx::Device& device, gfx::Buffer& buffer) : device_(device), buffer_(buffer) { lock(); }

  // Two clockwise triangles from (x0, y0) to (x1, y1).
  void add(float x0, float y0, float x1, float y1, const text::TexRect& t, std::uint32_t colour) {
    if (vertices_ == nullptr) return;
    const GlyphVertex topLeft{x0, y0, kDepth, 1.0f, colour, t.u1, t.v1};
    const GlyphVertex topRight{x1, y0, kDepth, 1.0f, colour, t.u2, t.v1};
    const GlyphVertex bottomLeft{x0, y1, kDepth, 1.0f, colour, t.u1, t.v2};
    const GlyphVertex bottomRight{x1, y1, kDepth, 1.0f, colour, t.u2, t.v2};
    for (const GlyphVertex& v : {bottomLeft, topLeft, bottomRight, topRight, bottomRight, topLeft}) vertices_[count_++] = v;
    if (count_ > text::kBatchVertices - 6) {
      draw();
      lock();
    }
  }

  void finish() { draw(); }

 private:
  static constexpr float kDepth = 0.9f;

  void lock() {
    void* data = nullptr;
    count_ = 0;
    const bool locked = buffer_.lock(0, 0, &data, gfx::lock::Discard) == gfx::Result::Ok;
    vertices_ = locked ? static_cast<GlyphVertex*>(data) : nullptr;
  }

  void draw() {
    if (vertices_ == nullptr) return;
    buffer_.unlock();
    vertices_ = nullptr;
    if (count_ > 0) device_.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, static_cast<std::uint32_t>(count_ / 3));
  }

  gfx::Device& device_;
  gfx::Buffer& buffer_;
  GlyphVertex* vertices_ = nullptr;
  int count_ = 0;
};

void DrawFromTexture(gfx::Device& device, int startX, int startY, std::string_view text) {
  text::TextState& st = State();
  text::DeviceResources& r = st.resources;
  r.callerState->capture();
  r.textState->apply();
  device.setFvf(text::kGlyphVertexFvf);
  device.setStreamSource(0, r.vertices.get(), 0, sizeof(GlyphVertex));

  // Texture coordinates back to screen pixels: the glyphs were drawn `scale` times smaller.
  const float toPixels = static_cast<float>(r.textureSize) / st.settings.scale;
  const std::uint32_t colour = VertexColour(st.settings);
  const text::TexRect& space = st.glyphs.rect[0];
  const float lineHeight = (space.v2 - space.v1) * toPixels;
  const auto x0 = static_cast<float>(startX);
  float x = x0, y = static_cast<float>(startY);
  QuadBatch batch(device, *r.vertices.get());
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code == '\n') {
      x = x0;
      y += lineHeight;
      continue;
    }
    if (code < text::kFirstCode) continue;
    const text::TexRect& t = st.glyphs.rect[code - text::kFirstCode];
    const float w = (t.u2 - t.u1) * toPixels, h = (t.v2 - t.v1) * toPixels;
    // Half a pixel up and left, so texel centres fall on pixel centres.
    batch.add(x - 0.5f, y - 0.5f, x + w - 0.5f, y + h - 0.5f, t, colour);
    x += static_cast<float>(st.glyphs.width[code - text::kFirstCode]);
  }
  batch.finish();
  r.callerState->apply();
}

// Formats whose pixels are 0xAARRGGBB words, which the font can draw into directly.
bool ArgbWords(gfx::Format format) { return format == gfx::Format::A8R8G8B8 || format == gfx::Format::X8R8G8B8; }

// Draws with the font into the locked render surface; other formats than 32-bit ARGB go
// through a 32-bit copy of the rows the text covers.
void DrawOnSurface(gfx::Surface& surface, int x, int y, std::string_view text) {
  text::TextState& st = State();
  const text::FontSettings& s = st.settings;
  const pf::TextColours colours{0xFF000000 | s.cachedInk, 0xFF000000 | s.cachedPaper, s.opaque};
  gfx::LockedRect locked;
  if (surface.lock(locked, nullptr, 0) != gfx::Result::Ok) return;
  auto* bits = static_cast<std::uint8_t*>(locked.bits);
  const gfx::Format format = surface.format();
  if (ArgbWords(format)) {
    st.font->DrawText(text, {bits, locked.pitch, surface.width(), surface.height()}, x, y, colours);
  } else if (gfx::IsConvertible(format)) {
    const int top = std::clamp(y, 0, surface.height());
    const int bottom = std::clamp(y + st.font->metrics().cellHeight, top, surface.height());
    const int width = surface.width();
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * (bottom - top));
    for (int row = top; row < bottom; ++row) {
      gfx::RowToArgb(format, bits + static_cast<std::ptrdiff_t>(row) * locked.pitch, &rows[static_cast<std::size_t>(row - top) * width], width);
    }
    st.font->DrawText(text, {reinterpret_cast<std::uint8_t*>(rows.data()), width * 4, width, bottom - top}, x, y - top, colours);
    for (int row = top; row < bottom; ++row) {
      gfx::RowFromArgb(format, &rows[static_cast<std::size_t>(row - top) * width], bits + static_cast<std::ptrdiff_t>(row) * locked.pitch, width);
    }
  }
  surface.unlock();
}

void Draw(int x, int y, const char* text) {
  if (text == nullptr) return;
  CheckColours();
  text::TextState& st = State();
  if (st.settings.doubleByte) {
    if (st.font != nullptr && st.core != nullptr && st.core->renderSurface != nullptr) {
      DrawOnSurface(*display::AsSurface(st.core->renderSurface), x, y, text);
    }
    return;
  }
  gfx::Device* device = display::CurrentDevice();
  const text::DeviceResources& r = st.resources;
  if (device == nullptr || !r.texture || !r.vertices || !r.callerState || !r.textState) return;
  DrawFromTexture(*device, x, y, text);
}

}  // namespace

void Text(int x, int y, const char* text) { Draw(x, y, text); }

void CenterText(int x, int y, const char* text) { Draw(x - TextWidth(text) / 2, y, text); }

int TextWidth(const char* text) {
  if (text == nullptr) return 0;
  long long width = 0;
  for (const char* c = text; *c != 0; ++c) {
    const auto code = static_cast<unsigned char>(*c);
    if (code >= text::kFirstCode) width += State().glyphs.width[code - text::kFirstCode];
  }
  return static_cast<int>(std::min<long long>(width, INT_MAX));
}

int TextHeight(const char* text) {
  if (text == nullptr) return 0;
  int height = 0;
  for (const char* c = text; *c != 0; ++c) {
    const auto code = static_cast<unsigned char>(*c);
    if (code >= text::kFirstCode) height = std::max(height, State().glyphs.height[code - text::kFirstCode]);
  }
  return height;
}

}  // namespace zarvo
