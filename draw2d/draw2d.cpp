// The 2D module: its state and entries, colours, and the commands drawn through the device
// (clears and boxes by the device's clear, lines and gradient boxes as pre-transformed
// vertices, areas by the device's copy).
#include "draw2d/draw2d.h"

#include <algorithm>
#include <cstring>

#include "display/device_internal.h"
#include "display/display_internal.h"
#include "draw2d/draw2d_internal.h"
#include "draw2d/state_internal.h"

namespace zarvo::draw2d {
namespace {

// x, y, z, 1/w and the colour (format 0x44).
struct LineVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
};
constexpr std::uint32_t kLineFvf = gfx::fvf::XyzRhw | gfx::fvf::Diffuse;
// There is room for four vertices, but Line writes only the first two.
constexpr std::uint32_t kLineBufferBytes = 4 * sizeof(LineVertex);

// The same with one texture coordinate pair (format 0x144).
struct GradientVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
// The gradient format adds a texture-coordinate count of one to the line format, which matches the
// extra u and v.
constexpr std::uint32_t kGradientFvf = kLineFvf | (1u << gfx::fvf::TexCountShift);

static_assert(sizeof(LineVertex) == 20 && sizeof(GradientVertex) == 28);

// If there is no device or the creation fails, the line buffer stays empty, and Line then draws
// nothing.
void CreateLineBuffer() {
  Draw2DState& s = State();
  gfx::Device* device = display::CurrentDevice();
  gfx::Buffer* buffer = nullptr;
  if (device != nullptr &&
      device->createVertexBuffer(kLineBufferBytes, gfx::usage::WriteOnly, kLineFvf, gfx::Pool::Default, &buffer) ==
          gfx::Result::Ok) {
    s.lineBuffer = gfx::Ref<gfx::Buffer>::adopt(buffer);
  }
}

// The surface is unlocked and the line buffer dropped. RefreshD3D's mode 0 calls this before the
// device changes, and a later call with another mode creates the buffer again.
void ReleaseResources() {
  UnlockSurface();
  State().lineBuffer = nullptr;
}

// Blending uses the vertex alpha against the inverse alpha, so a corner colour's alpha fades into
// what is already drawn. With depth testing and writing off, the box lands over everything and
// leaves the depth buffer alone. The stage selects the diffuse colour for both colour and alpha,
// so the interpolated vertex colours alone give the output.
void SetGradientStates(gfx::Device& d) {
  using namespace gfx;
  const auto set = [&](std::uint32_t state, std::uint32_t value) { d.setRenderState(state, value); };
  set(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
  set(rs::FillMode, static_cast<std::uint32_t>(Fill::Solid));
  set(rs::AlphaBlendEnable, 1);
  set(rs::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
  set(rs::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
  set(rs::ZEnable, 0);
  set(rs::DitherEnable, 0);
  set(rs::Lighting, 0);
  set(rs::ColorVertex, 1);
  set(rs::DiffuseMaterialSource, 1);  // the vertex's first colour
  set(rs::SpecularEnable, 0);
  set(rs::FogEnable, 0);
  set(rs::ZWriteEnable, 0);
  set(rs::MultisampleAntialias, 0);
  d.setFvf(kGradientFvf);
  const auto point = static_cast<std::uint32_t>(TexFilter::Point);
  d.setSamplerState(0, ss::MagFilter, point);
  d.setSamplerState(0, ss::MinFilter, point);
  d.setSamplerState(0, ss::MipFilter, static_cast<std::uint32_t>(TexFilter::None));
  d.setTexture(0, nullptr);
  const auto select = static_cast<std::uint32_t>(TexOp::SelectArg1);
  d.setTextureStageState(0, tss::ColorOp, select);
  d.setTextureStageState(0, tss::AlphaOp, select);
  for (std::uint32_t arg : {tss::ColorArg1, tss::ColorArg2, tss::AlphaArg1, tss::AlphaArg2}) {
    d.setTextureStageState(0, arg, ta::Diffuse);
  }
}

// The part of a width x height copy from (sx, sy) to (dx, dy) that lies inside a surface of
// size w x h at both ends; empty when nothing does.
struct CopyRects {
  gfx::Rect source, dest;
};

// For example, copying 20x10 from sx 10 to dx -5 on a 100-wide surface gives skipX 5 and right
// min(30, 115, 100) = 30. That makes a width of 15: source x 15 to 30 and dest x 0 to 15. The
// 64-bit sums keep large inputs from overflowing.
CopyRects ClipCopy(int dx, int dy, int width, int height, int sx, int sy, int w, int h) {
  // Shift both corners right or down past the negative coordinates of either end, then cut
  // the size at whichever end reaches the surface's right or bottom edge first.
  const int skipX = std::max({0, -sx, -dx}), skipY = std::max({0, -sy, -dy});
  const std::int64_t right = std::min<std::int64_t>({std::int64_t{sx} + width, std::int64_t{w} + sx - dx, w}),
                     bottom = std::min<std::int64_t>({std::int64_t{sy} + height, std::int64_t{h} + sy - dy, h});
  // A copy lying wholly outside either end gives a width or height of 0, and CopyArea skips the
  // resulting empty source.
  const int cw = static_cast<int>(std::max<std::int64_t>(0, right - (std::int64_t{sx} + skipX)));
  const int ch = static_cast<int>(std::max<std::int64_t>(0, bottom - (std::int64_t{sy} + skipY)));
  const gfx::Rect source{sx + skipX, sy + skipY, sx + skipX + cw, sy + skipY + ch};
  const gfx::Rect dest{dx + skipX, dy + skipY, dx + skipX + cw, dy + skipY + ch};
  return {source, dest};
}

}  // namespace

void Constructor() { CreateLineBuffer(); }

void Destructor() {
  ReleaseResources();
  State() = Draw2DState{};
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  ReadBytesPerPixel();
}

void RefreshD3D(int mode) {
  if (mode == 0) {
    ReleaseResources();
    return;
  }
  CreateLineBuffer();
  ReadBytesPerPixel();
}

void RenderSurfaceChanged() {
  UnlockSurface();
  ReadBytesPerPixel();
}

}  // namespace zarvo::draw2d

namespace zarvo {

namespace gfx = platform::gfx;
using draw2d::State;

// The alpha is always 0xFF and each channel keeps only its low 8 bits. For example, Rgb(0, 0, 64)
// is 0xFF000040, and a red of 300 becomes 44.
Colour Rgb(int red, int green, int blue) {
  return 0xFF000000u | static_cast<Colour>(red & 0xFF) << 16 | static_cast<Colour>(green & 0xFF) << 8 |
         static_cast<Colour>(blue & 0xFF);
}

int RgbR(Colour colour) { return static_cast<int>((colour >> 16) & 0xFF); }
int RgbG(Colour colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int RgbB(Colour colour) { return static_cast<int>(colour & 0xFF); }

void Ink(Colour foreground, Colour background) {
  if (CoreData* core = State().core) {
    core->inkColour = foreground;
    core->paperColour = background;
  }
}

// The text cursor goes back to 0,0 even without a device. A count of 0 with no rectangle clears
// the whole render target.
void Cls(Colour colour) {
  CoreData* core = State().core;
  if (core == nullptr) return;
  core->cursorX = core->cursorY = 0;
  if (gfx::Device* device = display::CurrentDevice()) device->clear(0, nullptr, gfx::clear::Target, colour, 0.0f, 0);
}

void Box(int left, int top, int right, int bottom) {
  const CoreData* core = State().core;
  gfx::Device* device = display::CurrentDevice();
  if (core == nullptr || device == nullptr) return;
  const gfx::Rect r{left, top, right, bottom};
  // The box is filled in the ink colour by a one-rectangle clear rather than by drawn geometry, so
  // an empty rectangle is skipped.
  if (!r.empty()) device->clear(1, &r, gfx::clear::Target, core->inkColour, 0.0f, 0);
}

void BoxGradient(int left, int top, int right, int bottom, Colour bottomLeft, Colour topLeft, Colour bottomRight,
                 Colour topRight) {
  gfx::Device* device = display::CurrentDevice();
  gfx::Buffer* buffer = nullptr;
  // A new buffer is made for each call. If creating or locking it fails, nothing is drawn and no
  // device state is changed.
  if (device == nullptr ||
      device->createVertexBuffer(4 * sizeof(draw2d::GradientVertex), 0, draw2d::kGradientFvf, gfx::Pool::Default,
                                 &buffer) != gfx::Result::Ok) {
    return;
  }
  const auto held = gfx::Ref<gfx::Buffer>::adopt(buffer);
  const auto l = static_cast<float>(left), t = static_cast<float>(top);
  const auto r = static_cast<float>(right), b = static_cast<float>(bottom);
  // The strip order of bottom-left, top-left, bottom-right, top-right makes two triangles that
  // cover the box. Each corner's colour is interpolated across them.
  const draw2d::GradientVertex strip[4] = {{l, b, 10.0f, 1.0f, bottomLeft, 0, 0},
                                           {l, t, 10.0f, 1.0f, topLeft, 0, 0},
                                           {r, b, 10.0f, 1.0f, bottomRight, 0, 0},
                                           {r, t, 10.0f, 1.0f, topRight, 0, 0}};
  void* data = nullptr;
  if (buffer->lock(0, 0, &data, 0) != gfx::Result::Ok) return;
  std::memcpy(data, strip, sizeof strip);
  buffer->unlock();
  // The gradient states are left set on the device after the draw.
  draw2d::SetGradientStates(*device);
  device->setStreamSource(0, buffer, 0, sizeof(draw2d::GradientVertex));
  device->drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

void Line(int x1, int y1, int x2, int y2) {
  draw2d::Draw2DState& s = State();
  gfx::Device* device = display::CurrentDevice();
  void* data = nullptr;
  // The shared line buffer is reused for every line. Without core data, a device or the buffer, or
  // when the lock fails, nothing is drawn.
  if (s.core == nullptr || device == nullptr || !s.lineBuffer || s.lineBuffer->lock(0, 0, &data, 0) != gfx::Result::Ok) {
    return;
  }
  const Colour ink = s.core->inkColour;
  const draw2d::LineVertex line[2] = {{static_cast<float>(x1), static_cast<float>(y1), 0.0f, 1.0f, ink},
                                      {static_cast<float>(x2), static_cast<float>(y2), 0.0f, 1.0f, ink}};
  std::memcpy(data, line, sizeof line);
  s.lineBuffer->unlock();
  // Both texture stages are cleared, and fog, blending and alpha testing turned off, so the line
  // shows in the plain ink colour.
  device->setTexture(0, nullptr);
  device->setTexture(1, nullptr);
  device->setFvf(draw2d::kLineFvf);
  device->setStreamSource(0, s.lineBuffer.get(), 0, sizeof(draw2d::LineVertex));
  device->setRenderState(gfx::rs::FogEnable, 0);
  device->setRenderState(gfx::rs::AlphaBlendEnable, 0);
  device->setRenderState(gfx::rs::AlphaTestEnable, 0);
  device->drawPrimitive(gfx::PrimitiveType::LineList, 0, 1);
}

void CopyArea(int x, int y, int width, int height, int sourceX, int sourceY) {
  const CoreData* core = State().core;
  gfx::Device* device = display::CurrentDevice();
  gfx::Surface* surface = core != nullptr ? display::AsSurface(core->renderSurface) : nullptr;
  if (device == nullptr || surface == nullptr) return;
  const draw2d::CopyRects rects =
      draw2d::ClipCopy(x, y, width, height, sourceX, sourceY, surface->width(), surface->height());
  // The device copies overlapping areas of one surface as if through a temporary surface.
  if (!rects.source.empty()) device->stretchRect(surface, &rects.source, surface, &rects.dest, gfx::StretchFilter::None);
}

// This is 0 when there is no render surface. Otherwise it is the format's bits divided by 8, so a
// 32-bit format gives 4 and a 16-bit format gives 2.
void ReadBytesPerPixel() {
  draw2d::Draw2DState& s = State();
  const gfx::Surface* surface = s.core != nullptr ? display::AsSurface(s.core->renderSurface) : nullptr;
  s.bytesPerPixel = surface != nullptr ? display::FormatBits(static_cast<std::uint32_t>(surface->format())) / 8 : 0;
}

}  // namespace zarvo
