// Drawing emitters: the camera pass with its shared states, blending per emitter, fountains as
// point-sprite trails written in flush-size chunks into the emitter's dynamic buffer, and
// weather flakes as textured squares.
#include <algorithm>

#include "core/modules.h"
#include "particles/particles_internal.h"

namespace zarvo::particles {
namespace {

// Both overloads only cast the enum to the 32-bit value that the render-state and texture-stage
// setters take.
std::uint32_t Value(gfx::Blend b) { return static_cast<std::uint32_t>(b); }
std::uint32_t Value(gfx::TexOp op) { return static_cast<std::uint32_t>(op); }

// Every blended path goes through here, so blending is switched on whenever a factor pair is set.
void SetBlend(gfx::Device& d, gfx::Blend source, gfx::Blend destination) {
  d.setRenderState(gfx::rs::AlphaBlendEnable, 1);
  d.setRenderState(gfx::rs::SrcBlend, Value(source));
  d.setRenderState(gfx::rs::DestBlend, Value(destination));
}

void ApplyEmitterStates(gfx::Device& d, Emitter& e) {
  static constexpr gfx::Blend kModes[6][2] = {
      {gfx::Blend::One, gfx::Blend::InvSrcColor},    {gfx::Blend::DestColor, gfx::Blend::SrcColor},
      {gfx::Blend::SrcColor, gfx::Blend::One},       {gfx::Blend::SrcAlpha, gfx::Blend::SrcAlpha},
      {gfx::Blend::SrcColor, gfx::Blend::DestColor}, {gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha},
  };
  d.setTransform(gfx::TransformType::World, e.placement.world());
  // Weather emitters take the modulate path even when no texture is set. Otherwise colour is
  // texture times diffuse, or diffuse alone.
  const bool textured = e.texture || e.weather;
  d.setTextureStageState(0, gfx::tss::ColorOp, Value(textured ? gfx::TexOp::Modulate : gfx::TexOp::SelectArg1));
  d.setTextureStageState(0, gfx::tss::ColorArg1, textured ? gfx::ta::Texture : gfx::ta::Diffuse);
  d.setTextureStageState(0, gfx::tss::ColorArg2, gfx::ta::Diffuse);
  d.setTextureStageState(0, gfx::tss::AlphaOp, Value(gfx::TexOp::SelectArg1));
  d.setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Diffuse);
  d.setTexture(0, e.texture.get());
  // ghostPercent of 0 or more wins over ghostMode. It replaces the vertex alpha with the texture
  // factor's alpha and leaves ghostMode unused.
  if (!e.ghost) {
    d.setRenderState(gfx::rs::AlphaBlendEnable, 0);
  } else if (e.ghostPercent >= 0) {
    SetBlend(d, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha);
    d.setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::TFactor);
    // Only the top byte is set, since only the alpha argument reads TFactor. For example, 50 gives
    // 0.5 × 255 = 127.5, truncated to 127, so the value is 0x7F000000.
    d.setRenderState(gfx::rs::TextureFactor, static_cast<std::uint32_t>(e.ghostPercent / 100.0f * 255.0f) << 24);
  } else {
    const int mode = std::clamp(e.ghostMode, 0, 5);
    SetBlend(d, kModes[mode][0], kModes[mode][1]);
  }
}

// Moves the chunk start on by one flush, back to 0 at the end of the buffer, and locks it.
PointVertex* LockNextChunk(Emitter& e) {
  // The start moves on before locking, so each lock lands past the chunk last drawn. With
  // flushSize 256 and discardSize 1024, the starts run 256, 512, 768, 0. Only the wrap to 0 locks
  // with Discard; the others use NoOverwrite.
  e.vertexBase += e.flushSize;
  if (e.vertexBase >= e.discardSize) e.vertexBase = 0;
  void* bytes = nullptr;
  const std::uint32_t flags = e.vertexBase == 0 ? gfx::lock::Discard : gfx::lock::NoOverwrite;
  const auto offset = static_cast<std::uint32_t>(e.vertexBase) * sizeof(PointVertex);
  const auto size = static_cast<std::uint32_t>(e.flushSize) * sizeof(PointVertex);
  // A failed lock returns null, and DrawFountain then stops writing.
  if (!gfx::Succeeded(e.vertices->lock(offset, size, &bytes, flags))) return nullptr;
  return static_cast<PointVertex*>(bytes);
}

bool DrawChunk(gfx::Device& d, Emitter& e, int written) {
  // The chunk is unlocked before drawing. An empty chunk is only unlocked, and counts as success.
  e.vertices->unlock();
  if (written == 0) return true;
  return gfx::Succeeded(d.drawPrimitive(gfx::PrimitiveType::PointList, static_cast<std::uint32_t>(e.vertexBase),
                                        static_cast<std::uint32_t>(written)));
}

}  // namespace

void DrawFountain(gfx::Device& d, Emitter& e) {
  // Without a vertex buffer the point-sprite states are left untouched.
  if (!e.vertices) return;
  d.setRenderState(gfx::rs::PointSpriteEnable, 1);
  d.setRenderState(gfx::rs::PointScaleEnable, 1);
  // Point scaling is on with only C set, so the sprite size falls off with distance. It is clamped
  // between 0 and pointSize.
  d.setRenderState(gfx::rs::PointSize, gfx::FloatBits(e.pointSize / 10.0f));
  d.setRenderState(gfx::rs::PointSizeMin, gfx::FloatBits(0.0f));
  d.setRenderState(gfx::rs::PointSizeMax, gfx::FloatBits(e.pointSize));
  d.setRenderState(gfx::rs::PointScaleA, gfx::FloatBits(0.0f));
  d.setRenderState(gfx::rs::PointScaleB, gfx::FloatBits(0.0f));
  d.setRenderState(gfx::rs::PointScaleC, gfx::FloatBits(1.0f));
  d.setFvf(gfx::fvf::Xyz | gfx::fvf::Diffuse);
  d.setStreamSource(0, e.vertices.get(), 0, sizeof(PointVertex));
  // If this first lock fails, the loop breaks at once and nothing is drawn.
  PointVertex* chunk = LockNextChunk(e);
  int written = 0;
  for (const Particle& p : e.live) {
    if (chunk == nullptr) break;
    const int n = TrailLength(p.velocity);
    // Each particle becomes n points, 2 to 8 by speed, spread back along its velocity over 0.04 of
    // it. With n = 4 they sit 0, 0.01, 0.02 and 0.03 velocities behind the particle.
    const gu::Vec3 step = p.velocity * (-0.04f / static_cast<float>(n));
    const std::uint32_t colour = FadedColour(p);
    for (int k = 0; k < n && chunk != nullptr; ++k) {
      const gu::Vec3 at = p.position + step * static_cast<float>(k);
      chunk[written++] = {at.x, at.y, at.z, colour};
      // A full chunk is drawn and the next one locked. A failed draw or lock leaves chunk null,
      // which ends both loops.
      if (written == e.flushSize) {
        if (!DrawChunk(d, e, written)) chunk = nullptr;
        else chunk = LockNextChunk(e);
        written = 0;
      }
    }
  }
  // A null chunk means nothing is still locked: either the draw already unlocked it or the lock
  // never took.
  if (chunk != nullptr) DrawChunk(d, e, written);
  d.setRenderState(gfx::rs::PointSpriteEnable, 0);
  d.setRenderState(gfx::rs::PointScaleEnable, 0);
}

void DrawWeather(gfx::Device& d, Emitter& e) {
  struct FlakeVertex {
    float x, y, z, u, v;
  };
  // e.weather must be set. UpdateAndDraw calls this only when it is.
  const Weather& w = *e.weather;
  if (w.flakes.empty()) return;
  d.setRenderState(gfx::rs::FillMode, static_cast<std::uint32_t>(gfx::Fill::Solid));
  // Depth testing, depth writes and fog are turned off. Only ZEnable is restored here.
  // UpdateAndDraw re-sets fog and depth for each emitter and resets writes at the end of the pass.
  d.setRenderState(gfx::rs::ZEnable, 0);
  d.setRenderState(gfx::rs::ZWriteEnable, 0);
  d.setRenderState(gfx::rs::FogEnable, 0);
  SetBlend(d, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha);
  d.setTextureStageState(0, gfx::tss::ColorOp, Value(gfx::TexOp::Modulate));
  d.setTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Texture);
  d.setTextureStageState(0, gfx::tss::AlphaOp, Value(gfx::TexOp::Modulate));
  d.setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Texture);
  d.setTextureStageState(0, gfx::tss::AlphaArg2, gfx::ta::Diffuse);
  // The vertex format is position plus one texture coordinate set, matching FlakeVertex's x, y, z,
  // u, v.
  d.setFvf(gfx::fvf::Xyz | (1u << gfx::fvf::TexCountShift));
  // Squares from (x, y) to (x + size, y - size) as two triangles each, in batches that 16-bit
  // indices can address.
  constexpr std::size_t kFlakesPerBatch = 16384;
  // Both buffers are reused across calls. The index pattern is the same for every batch, so it is
  // built once per thread.
  static thread_local std::vector<FlakeVertex> vertices;
  static thread_local std::vector<std::uint16_t> indices;
  if (indices.size() < kFlakesPerBatch * 6) {
    indices.resize(kFlakesPerBatch * 6);
    for (std::size_t q = 0; q < kFlakesPerBatch; ++q) {
      // At most 16384 × 4 = 65536 vertices per batch, so the highest index is 16383 × 4 + 3 =
      // 65535, which fits 16 bits.
      const auto b = static_cast<std::uint16_t>(q * 4);
      // Triangles (b, b+1, b+2) and (b+2, b+1, b+3) cover vertices ordered bottom-left, top-left,
      // bottom-right, top-right.
      const std::uint16_t six[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                                    static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 1),
                                    static_cast<std::uint16_t>(b + 3)};
      std::copy(six, six + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
  }
  for (std::size_t first = 0; first < w.flakes.size(); first += kFlakesPerBatch) {
    // For example, 40000 flakes give batches of 16384, 16384 and 7232.
    const std::size_t count = std::min(kFlakesPerBatch, w.flakes.size() - first);
    vertices.resize(count * 4);
    for (std::size_t q = 0; q < count; ++q) {
      const Flake& f = w.flakes[first + q];
      const float x = f.position.x, y = f.position.y, z = f.position.z, s = f.size;
      FlakeVertex* v = &vertices[q * 4];
      v[0] = {x, y - s, z, 0, 1};
      v[1] = {x, y, z, 0, 0};
      v[2] = {x + s, y - s, z, 1, 1};
      v[3] = {x + s, y, z, 1, 0};
    }
    // Each batch indexes its own vertex array from 0, so the shared indices serve every batch.
    d.drawIndexedPrimitiveUp(gfx::PrimitiveType::TriangleList, 0, static_cast<std::uint32_t>(count * 4),
                             static_cast<std::uint32_t>(count * 2), indices.data(), gfx::Format::Index16,
                             vertices.data(), sizeof(FlakeVertex));
  }
  d.setRenderState(gfx::rs::ZEnable, 1);
}

// ---- Camera pass ---------------------------------------------------------------------------------------
namespace {

// True on the frame's first pass: cameras are drawn in ascending order, each repeated
// cameraLoopCount times, so a pass that does not come after the last one begins a new frame.
bool FirstPassOfFrame() {
  ParticleState& st = State();
  const auto& cameras = core::Modules().cameras;
  const int camera = cameras.getRenderCameraId != nullptr ? cameras.getRenderCameraId() : 0;
  const int loop = st.core != nullptr ? st.core->cameraLoopIndex : 0;
  // lastCamera below 0 means no pass has been seen yet. With cameras 0 and 1 looping twice, passes
  // go (0,0), (0,1), (1,0), (1,1), then (0,0) starts the next frame. With no camera callback or no
  // core, every pass reads (0,0) and counts as first.
  const bool first = camera < st.lastCamera || (camera == st.lastCamera && loop <= st.lastLoopIndex) ||
                     st.lastCamera < 0;
  st.lastCamera = camera;
  st.lastLoopIndex = loop;
  return first;
}

}  // namespace

void UpdateAndDraw() {
  gfx::Device* d = Device();
  ParticleState& st = State();
  // Returning here skips FirstPassOfFrame, so the last camera and loop it recorded stay unchanged.
  if (d == nullptr || st.emitters.size() == 0) return;
  // Particles move once per frame. Repeated camera passes redraw the same state.
  const bool advance = FirstPassOfFrame();
  // The fog colour is saved, held at 0 during the pass and restored at the end.
  const std::uint32_t fogColour = d->renderState(gfx::rs::FogColor);
  const bool fogAvailable = st.core != nullptr && st.core->fogEnabled != 0;
  d->setRenderState(gfx::rs::FillMode, static_cast<std::uint32_t>(gfx::Fill::Solid));
  d->setRenderState(gfx::rs::Lighting, 0);
  d->setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
  d->setRenderState(gfx::rs::FogColor, 0);
  d->setSamplerState(0, gfx::ss::AddressU, static_cast<std::uint32_t>(gfx::TexAddress::Wrap));
  d->setSamplerState(0, gfx::ss::AddressV, static_cast<std::uint32_t>(gfx::TexAddress::Wrap));
  for (std::uint32_t filter : {gfx::ss::MagFilter, gfx::ss::MinFilter, gfx::ss::MipFilter}) {
    d->setSamplerState(0, filter, static_cast<std::uint32_t>(gfx::TexFilter::Point));
  }
  for (auto& entry : st.emitters) {
    Emitter& e = entry.record;
    if (advance) {
      if (e.weather) {
        // Weather advances a fixed 0.005 s per frame, whatever the real frame time.
        UpdateWeather(e, 0.005f, e.weatherRate);
      } else {
        UpdateFountain(e);
        EmitFountain(e);
      }
    }
    // Hidden emitters still advance; they are only not drawn.
    if (!e.visible) continue;
    // Depth and fog are set again for each emitter because DrawWeather turns them off.
    d->setRenderState(gfx::rs::ZEnable, 1);
    d->setRenderState(gfx::rs::ZWriteEnable, 0);
    d->setRenderState(gfx::rs::FogEnable, fogAvailable ? 1 : 0);
    ApplyEmitterStates(*d, e);
    if (e.weather) {
      DrawWeather(*d, e);
    } else {
      DrawFountain(*d, e);
    }
  }
  // Apart from the saved fog colour, the pass ends on fixed values rather than the ones it found:
  // depth writes on, blending off and linear filtering.
  d->setRenderState(gfx::rs::FogColor, fogColour);
  d->setRenderState(gfx::rs::ZWriteEnable, 1);
  d->setRenderState(gfx::rs::AlphaBlendEnable, 0);
  d->setSamplerState(0, gfx::ss::MagFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
  d->setSamplerState(0, gfx::ss::MinFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
  d->setSamplerState(0, gfx::ss::MipFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
}

}  // namespace zarvo::particles
