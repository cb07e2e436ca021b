// Drawing one object: its world matrix, each frame's mesh with the render states and texture
// stages its flags and slots ask for, set through a cache so that a state reaches the device
// only when it changes.
#include <cstring>

#include "basic3d/draw_internal.h"
#include "core/modules.h"

namespace zarvo::basic3d {

// ---- The state cache ------------------------------------------------------------------------------
DeviceStateCache& Cache() {
  // One cache shared by every draw call. It holds the last value sent for each render, stage and
  // sampler state, texture, stream and material, so that a repeated value never reaches the
  // device.
  static DeviceStateCache cache;
  return cache;
}

// The state number is used directly as an index, so it must be below the size of the cache's
// render arrays. The known flag lets a value be skipped only after it has been sent once. `calls_`
// counts only the calls that reached the device.
void DeviceStateCache::render(gfx::Device& d, std::uint32_t state, std::uint32_t value) {
  if (renderKnown_[state] && render_[state] == value) return;
  renderKnown_[state] = true;
  render_[state] = value;
  d.setRenderState(state, value);
  ++calls_;
}

void DeviceStateCache::stage(gfx::Device& d, int stage, std::uint32_t state, std::uint32_t value) {
  // Stage states are kept in one flat array, `kStageStates` to a stage. For example, stage 2,
  // state 5 is slot 2 * kStageStates + 5.
  const std::size_t at = static_cast<std::size_t>(stage) * kStageStates + state;
  if (stageKnown_[at] && stage_[at] == value) return;
  stageKnown_[at] = true;
  stage_[at] = value;
  d.setTextureStageState(stage, state, value);
  ++calls_;
}

void DeviceStateCache::sampler(gfx::Device& d, int sampler, std::uint32_t state, std::uint32_t value) {
  // Sampler states use the same flat layout, `kSamplerStates` to a sampler.
  const std::size_t at = static_cast<std::size_t>(sampler) * kSamplerStates + state;
  if (samplerKnown_[at] && sampler_[at] == value) return;
  samplerKnown_[at] = true;
  sampler_[at] = value;
  d.setSamplerState(sampler, state, value);
  ++calls_;
}

void DeviceStateCache::texture(gfx::Device& d, int stage, gfx::Texture* texture) {
  const auto at = static_cast<std::size_t>(stage);
  // Textures are compared by pointer. `textureBinds_` counts binds that reached the device, apart
  // from the other state calls.
  if (textureKnown_[at] && texture_[at] == texture) return;
  textureKnown_[at] = true;
  texture_[at] = texture;
  d.setTexture(stage, texture);
  ++calls_;
  ++textureBinds_;
}

void DeviceStateCache::streams(gfx::Device& d, gfx::Buffer* vertices, std::uint32_t stride, gfx::Buffer* indices,
                               std::uint32_t fvf, gfx::VertexDeclaration* declaration) {
  // The stream is compared by buffer alone. A new stride on the same buffer is not sent.
  if (vertices != stream_) {
    stream_ = vertices;
    d.setStreamSource(0, vertices, 0, stride);
    ++inputCalls_;
  }
  // A null index buffer leaves the bound one in place, since an unindexed draw does not read it.
  if (indices != nullptr && indices != indices_) {
    indices_ = indices;
    d.setIndices(indices);
    ++inputCalls_;
  }
  // A format of 0 with a declaration selects the declaration. Any other pair sets the fixed
  // format, even when a declaration is also given.
  if (!fvfKnown_ || fvf != fvf_ || declaration != declaration_) {
    fvfKnown_ = true;
    fvf_ = fvf;
    declaration_ = declaration;
    if (fvf == 0 && declaration != nullptr) {
      d.setVertexDeclaration(declaration);
    } else {
      d.setFvf(fvf);
    }
    ++inputCalls_;
  }
}

void DeviceStateCache::material(gfx::Device& d, const void* owner, const gfx::Material& material) {
  // The material is identified by its owner's address, not by its values. Changing a mesh's
  // material in place therefore does not reach the device until another owner has been set in
  // between. A null owner is never skipped.
  if (owner == material_ && owner != nullptr) return;
  material_ = owner;
  d.setMaterial(material);
  ++calls_;
}

void DeviceStateCache::forgetTexture(const gfx::Texture* texture) {
  // Only the known flag is cleared. This way, a texture created later at the same address is still
  // bound rather than skipped as a match.
  for (std::size_t i = 0; i < texture_.size(); ++i) {
    if (texture_[i] == texture) textureKnown_[i] = false;
  }
}

namespace {

using gfx::rs::AlphaBlendEnable;

// These turn the device enums into the raw values the cache stores.
std::uint32_t Value(gfx::Blend b) { return static_cast<std::uint32_t>(b); }
std::uint32_t Value(gfx::Cmp c) { return static_cast<std::uint32_t>(c); }
std::uint32_t Value(gfx::Cull c) { return static_cast<std::uint32_t>(c); }
std::uint32_t Value(gfx::TexOp op) { return static_cast<std::uint32_t>(op); }

// Source and destination blend of each ghost mode.
constexpr gfx::Blend kGhostBlend[6][2] = {
    {gfx::Blend::One, gfx::Blend::InvSrcColor},   {gfx::Blend::Zero, gfx::Blend::SrcColor},
    {gfx::Blend::SrcColor, gfx::Blend::One},      {gfx::Blend::SrcAlpha, gfx::Blend::SrcAlpha},
    {gfx::Blend::SrcColor, gfx::Blend::DestColor}, {gfx::Blend::DestColor, gfx::Blend::SrcColor},
};

// Drawn with a material the program gave the mesh: the cache tells meshes apart by address.
const gfx::Material& WhiteMaterial() { return State().draw.whiteMaterial; }

void ApplyCulling(gfx::Device& d, const MeshFlags& f) {
  std::uint32_t cull;
  // A cull direction of 2 or 3 forces a winding, even when culling is off. Any other value follows
  // the culling flag and the camera's default winding, which `ReadCamera` sets.
  if (f.cullDirection == 2) {
    cull = Value(gfx::Cull::Ccw);
  } else if (f.cullDirection == 3) {
    cull = Value(gfx::Cull::Cw);
  } else {
    cull = f.culling ? State().draw.defaultCull : Value(gfx::Cull::None);
  }
  Cache().render(d, gfx::rs::CullMode, cull);
}

void ApplyBlending(gfx::Device& d, const MeshFlags& f) {
  DeviceStateCache& c = Cache();
  // Transparency blends by source alpha and turns on the alpha test. With `alphaTest` at 0, only
  // pixels with alpha above 0 pass. Otherwise, pixels need alpha of 207 or more.
  if (f.transparency) {
    c.render(d, AlphaBlendEnable, 1);
    c.render(d, gfx::rs::SrcBlend, Value(gfx::Blend::SrcAlpha));
    c.render(d, gfx::rs::DestBlend, Value(gfx::Blend::InvSrcAlpha));
    c.render(d, gfx::rs::AlphaTestEnable, 1);
    c.render(d, gfx::rs::AlphaFunc, Value(f.alphaTest == 0 ? gfx::Cmp::Greater : gfx::Cmp::GreaterEqual));
    c.render(d, gfx::rs::AlphaRef, f.alphaTest == 0 ? 0 : 207);
  } else {
    // The alpha function goes back to Always, so a later mesh with the test enabled does not
    // inherit a stale comparison.
    c.render(d, AlphaBlendEnable, 0);
    c.render(d, gfx::rs::AlphaTestEnable, 0);
    c.render(d, gfx::rs::AlphaFunc, Value(gfx::Cmp::Always));
  }
  // Ghosting is applied after transparency, so it overrides the blend factors while keeping the
  // alpha test. A ghost mode outside 0 to 5 falls back to mode 2.
  if (f.ghost) {
    const int mode = f.ghostMode >= 0 && f.ghostMode < 6 ? f.ghostMode : 2;
    c.render(d, AlphaBlendEnable, 1);
    c.render(d, gfx::rs::SrcBlend, Value(kGhostBlend[mode][0]));
    c.render(d, gfx::rs::DestBlend, Value(kGhostBlend[mode][1]));
  }
}

void ApplyRenderStates(gfx::Device& d, const MeshRecord& mesh) {
  DeviceStateCache& c = Cache();
  const MeshFlags& f = mesh.flags;
  DrawManager& dm = State().draw;
  c.render(d, gfx::rs::FillMode, static_cast<std::uint32_t>(f.wireframe ? gfx::Fill::Wireframe : gfx::Fill::Solid));
  c.render(d, gfx::rs::Lighting, f.lighting ? 1 : 0);
  ApplyCulling(d, f);
  const CoreData* core = State().core;
  // Fog states are touched only while the core has fog on. Otherwise, the fog state left on the
  // device is not changed here.
  if (core != nullptr && core->fogEnabled != 0) {
    c.render(d, gfx::rs::FogEnable, f.fog ? 1 : 0);
    if (f.fog) c.render(d, gfx::rs::FogColor, f.ghost ? 0 : dm.fogColour);
  }
  // Textures that object files name are kept under negative image numbers.
  const bool textured = !mesh.slots.empty() && mesh.slots[0].image != 0;
  // When the mesh's ambient flag is off, a textured mesh gets full white ambient and an untextured
  // one gets none.
  c.render(d, gfx::rs::Ambient, f.ambient ? dm.globalAmbient : (textured ? 0xFFFFFFFFu : 0));
  ApplyBlending(d, f);
  c.render(d, gfx::rs::ZWriteEnable, f.depthWrite ? 1 : 0);
  c.render(d, gfx::rs::DepthBias, f.depthBias ? gfx::FloatBits(f.bias) : 0);
  c.render(d, gfx::rs::SlopeScaleDepthBias, f.depthBias ? gfx::FloatBits(f.slopeBias) : 0);
  c.render(d, gfx::rs::ZEnable, f.depthTest ? 1 : 0);
  // A mesh with its own material takes its diffuse colour from that material. All other meshes
  // take it from the vertex colour and share the white material.
  if (mesh.useMaterial) {
    c.render(d, gfx::rs::ColorVertex, 0);
    c.render(d, gfx::rs::DiffuseMaterialSource, static_cast<std::uint32_t>(gfx::ColourSource::Material));
    c.material(d, &mesh, mesh.material);
  } else {
    c.render(d, gfx::rs::ColorVertex, 1);
    c.render(d, gfx::rs::DiffuseMaterialSource, static_cast<std::uint32_t>(gfx::ColourSource::Colour1));
    c.material(d, &dm.whiteMaterial, WhiteMaterial());
  }
  // An anisotropy of 0 or less is sent as 1.
  c.sampler(d, 0, gfx::ss::MaxAnisotropy, static_cast<std::uint32_t>(f.maxAnisotropy > 0 ? f.maxAnisotropy : 1));
}

// Texture coordinates of a slot: its own set, a generated one, or a chosen set.
void ApplyTexCoords(gfx::Device& d, int stage, int mode) {
  DeviceStateCache& c = Cache();
  // Mode 0, and any mode not listed below, uses the coordinate set numbered like the stage, with
  // no transform.
  std::uint32_t index = static_cast<std::uint32_t>(stage), flags = gfx::ttf::Disable;
  // Mode 1 maps camera-space normals into the texture. For example, a normal x of 1 gives u = 0.5
  // * 1 + 0.5 = 1, and a normal y of 1 gives v = -0.5 + 0.5 = 0.
  if (mode == 1) {
    index = gfx::tci::CameraSpaceNormal;
    flags = 2;
    gu::Mat4 m = gu::MatrixScaling(0.5f, -0.5f, 1);
    m.m[2][0] = 0.5f;  // the offset rides on the third coordinate row, as a 2D texture transform reads it
    m.m[2][1] = 0.5f;
    d.setTransform(gfx::TextureTransform(stage), m);
  } else if (mode == 2) {
    index = gfx::tci::CameraSpaceReflectionVector;
    flags = 3;
    gu::Mat4 inverse;
    if (gu::MatrixInverse(State().draw.view, &inverse)) d.setTransform(gfx::TextureTransform(stage), inverse);
  } else if (mode == 3) {
    index = 0;
  } else if (mode >= 10 && mode <= 17) {
    index = static_cast<std::uint32_t>(mode - 10);
  }
  c.stage(d, stage, gfx::tss::TexCoordIndex, index);
  c.stage(d, stage, gfx::tss::TextureTransformFlags, flags);
}

// The slots' stages; stages the previous mesh used beyond these are switched off.
void ApplyStages(gfx::Device& d, const MeshRecord& mesh, bool instanceColour) {
  DeviceStateCache& c = Cache();
  int highest = -1;
  // Slots whose stage is outside the device's range are skipped. The alpha operation mirrors the
  // colour operation and its arguments.
  for (const TextureSlot& slot : mesh.slots) {
    const int stage = slot.stage;
    if (stage < 0 || stage >= gfx::kMaxStages) continue;
    highest = std::max(highest, stage);
    c.sampler(d, stage, gfx::ss::AddressU, slot.addressU);
    c.sampler(d, stage, gfx::ss::AddressV, slot.addressV);
    c.sampler(d, stage, gfx::ss::MagFilter, slot.magFilter);
    c.sampler(d, stage, gfx::ss::MinFilter, slot.minFilter);
    c.sampler(d, stage, gfx::ss::MipFilter, slot.mipFilter);
    // An instance with a colour feeds stage 0 the texture factor that `DrawObject` has set, in
    // place of the slot's second argument.
    const std::uint32_t arg2 = stage == 0 && instanceColour ? gfx::ta::TFactor : slot.colourArg2;
    c.stage(d, stage, gfx::tss::ColorOp, slot.colourOp);
    c.stage(d, stage, gfx::tss::ColorArg1, slot.colourArg1);
    c.stage(d, stage, gfx::tss::ColorArg2, arg2);
    c.stage(d, stage, gfx::tss::AlphaOp, slot.colourOp);
    c.stage(d, stage, gfx::tss::AlphaArg1, slot.colourArg1);
    c.stage(d, stage, gfx::tss::AlphaArg2, arg2);
    ApplyTexCoords(d, stage, slot.texCoordMode);
    // When the slot has no primary texture, its second texture is bound. If that is also empty,
    // the stage is bound to null.
    c.texture(d, stage, slot.texture ? slot.texture.get() : slot.second.get());
  }
  const int used = highest + 1;
  // For example, after a mesh that used three stages, a mesh using one disables stages 1 and 2.
  // The lower bound of 1 means a mesh with no slots also switches stage 0 off.
  for (int stage = used; stage < std::max(c.stagesUsed, 1) && stage < gfx::kMaxStages; ++stage) {
    c.stage(d, stage, gfx::tss::ColorOp, Value(gfx::TexOp::Disable));
    c.stage(d, stage, gfx::tss::AlphaOp, Value(gfx::TexOp::Disable));
  }
  c.stagesUsed = used;
}

void CountDraw(std::uint32_t primitives) {
  if (CoreData* core = State().core) {
    // Counter A adds the primitives drawn, and counter B adds one for each draw call that
    // succeeded.
    core->frameCounterA += static_cast<std::int32_t>(primitives);
    core->frameCounterB += 1;
  }
}

void DrawUnindexed(gfx::Device& d, const MeshRecord& mesh) {
  const DrawRecord& r = mesh.draw;
  const auto primitives = static_cast<std::uint32_t>(mesh.drawPrimitives);
  if (gfx::Succeeded(d.drawPrimitive(mesh.primitive, r.firstVertex, primitives))) {
    CountDraw(primitives);
    return;
  }
  // Refused whole: in chunks of at most 21,845 triangles (65,535 vertices).
  constexpr std::uint32_t kChunk = 21845;
  const std::uint32_t perPrimitive = mesh.primitive == gfx::PrimitiveType::TriangleList ? 3 : 1;
  for (std::uint32_t done = 0; done < primitives; done += kChunk) {
    const std::uint32_t n = std::min(kChunk, primitives - done);
    // A failed chunk stops the rest, and only the chunks drawn are counted.
    if (!gfx::Succeeded(d.drawPrimitive(mesh.primitive, r.firstVertex + done * perPrimitive, n))) return;
    CountDraw(n);
  }
}

void DrawIndexed(gfx::Device& d, const MeshRecord& mesh, std::uint32_t firstIndex, std::uint32_t primitives) {
  // Indices are read relative to the mesh's first vertex in the pool, over the mesh's whole vertex
  // range. A failed draw is not counted.
  if (gfx::Succeeded(d.drawIndexedPrimitive(mesh.primitive, static_cast<int>(mesh.draw.firstVertex), 0,
                                            static_cast<std::uint32_t>(mesh.vertexCount), firstIndex, primitives))) {
    CountDraw(primitives);
  }
}

// A mesh of several materials: each range of its indices with its own material.
void DrawRanges(gfx::Device& d, const MeshRecord& mesh) {
  for (const MaterialRange& range : mesh.ranges) {
    // The bound assumes three indices for each primitive. For example, a range at index 30 with 4
    // primitives needs at least 42 indices in the mesh.
    if (range.firstIndex < 0 || range.primitiveCount <= 0 ||
        static_cast<long long>(range.firstIndex) + 3LL * range.primitiveCount > mesh.indexCount) {
      continue;  // a range outside the mesh's indices draws nothing
    }
    // Each range's address is its material's owner in the cache.
    Cache().material(d, &range, range.material);
    DrawIndexed(d, mesh, mesh.draw.firstIndex + static_cast<std::uint32_t>(range.firstIndex),
                static_cast<std::uint32_t>(range.primitiveCount));
  }
}

void DrawPoints(gfx::Device& d, bool on) {
  DeviceStateCache& c = Cache();
  // Point sprites are switched on only around a point-list draw, and `DrawMesh` switches them off
  // after it.
  c.render(d, gfx::rs::PointSpriteEnable, on ? 1 : 0);
  if (!on) return;
  c.render(d, gfx::rs::PointScaleEnable, 1);
  c.render(d, gfx::rs::PointSize, gfx::FloatBits(50.0f / 100.0f));
  c.render(d, gfx::rs::PointSizeMin, gfx::FloatBits(0));
  c.render(d, gfx::rs::PointSizeMax, gfx::FloatBits(50.0f));
  c.render(d, gfx::rs::PointScaleA, gfx::FloatBits(0));
  c.render(d, gfx::rs::PointScaleB, gfx::FloatBits(0));
  c.render(d, gfx::rs::PointScaleC, gfx::FloatBits(2.0f));
}

void DrawMesh(gfx::Device& d, MeshRecord& mesh, bool instanceColour) {
  if (!mesh.flags.visible) return;
  // A mesh is placed in the shared buffer pools on its first draw, and it is skipped if that
  // fails. Dirty data is uploaded before the buffers are bound.
  if (mesh.draw.vertices == nullptr && !AddMeshToPools(mesh)) return;
  if (mesh.buffersDirty) UploadMesh(mesh);
  const DrawRecord& r = mesh.draw;
  // Render states are applied before the streams and stages. The stages compare against
  // `stagesUsed`, which the previous mesh drawn has left.
  ApplyRenderStates(d, mesh);
  DeviceStateCache& c = Cache();
  c.streams(d, r.vertices->buffer.get(), static_cast<std::uint32_t>(r.vertices->stride),
            r.indices != nullptr ? r.indices->buffer.get() : nullptr, mesh.fvf, r.vertices->layout.get());
  ApplyStages(d, mesh, instanceColour);
  const bool points = mesh.primitive == gfx::PrimitiveType::PointList;
  if (points) DrawPoints(d, true);
  // Ranges are used only with indices and with `useRanges` set. Otherwise, the whole mesh is drawn
  // at once.
  if (r.indices != nullptr && mesh.useRanges && !mesh.ranges.empty()) {
    DrawRanges(d, mesh);
  } else if (r.indices != nullptr) {
    DrawIndexed(d, mesh, r.firstIndex, static_cast<std::uint32_t>(mesh.drawPrimitives));
  } else {
    DrawUnindexed(d, mesh);
  }
  if (points) DrawPoints(d, false);
}

}  // namespace

void ApplyDefaultStates(gfx::Device& d) {
  DeviceStateCache& c = Cache();
  // The cache is reset first. Each state below is then sent and becomes the value that later apply
  // calls compare against.
  c.reset();
  c.render(d, gfx::rs::FillMode, static_cast<std::uint32_t>(gfx::Fill::Solid));
  c.render(d, gfx::rs::Lighting, 1);
  c.render(d, gfx::rs::FogEnable, 0);
  c.render(d, gfx::rs::Ambient, State().draw.globalAmbient);
  c.render(d, gfx::rs::AlphaTestEnable, 0);
  c.render(d, gfx::rs::AlphaFunc, Value(gfx::Cmp::Always));
  c.render(d, gfx::rs::DepthBias, 0);
  c.render(d, gfx::rs::SlopeScaleDepthBias, 0);
  c.render(d, gfx::rs::ZEnable, 1);
  c.render(d, gfx::rs::ZWriteEnable, 1);
  c.render(d, AlphaBlendEnable, 0);
  c.render(d, gfx::rs::ColorVertex, 1);
  c.render(d, gfx::rs::DiffuseMaterialSource, static_cast<std::uint32_t>(gfx::ColourSource::Colour1));
  for (std::uint32_t source : {gfx::rs::SpecularMaterialSource, gfx::rs::AmbientMaterialSource,
                               gfx::rs::EmissiveMaterialSource}) {
    c.render(d, source, static_cast<std::uint32_t>(gfx::ColourSource::Material));
  }
  c.render(d, gfx::rs::SpecularEnable, 1);
  c.render(d, gfx::rs::CullMode, State().draw.defaultCull);
  // Every stage gets wrap addressing, linear filtering and its own coordinate set. Only stage 0
  // gets the texture-times-diffuse operation.
  for (int stage = 0; stage < gfx::kMaxStages; ++stage) {
    c.sampler(d, stage, gfx::ss::AddressU, static_cast<std::uint32_t>(gfx::TexAddress::Wrap));
    c.sampler(d, stage, gfx::ss::AddressV, static_cast<std::uint32_t>(gfx::TexAddress::Wrap));
    for (std::uint32_t filter : {gfx::ss::MagFilter, gfx::ss::MinFilter, gfx::ss::MipFilter}) {
      c.sampler(d, stage, filter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
    }
    c.stage(d, stage, gfx::tss::TexCoordIndex, static_cast<std::uint32_t>(stage));
    c.stage(d, stage, gfx::tss::TextureTransformFlags, gfx::ttf::Disable);
  }
  c.stage(d, 0, gfx::tss::ColorOp, Value(gfx::TexOp::Modulate));
  c.stage(d, 0, gfx::tss::ColorArg1, gfx::ta::Texture);
  c.stage(d, 0, gfx::tss::ColorArg2, gfx::ta::Diffuse);
  c.stage(d, 0, gfx::tss::AlphaOp, Value(gfx::TexOp::SelectArg1));
  c.stage(d, 0, gfx::tss::AlphaArg1, gfx::ta::Texture);
  c.stagesUsed = 1;
}

int RenderCameraId() {
  const auto& entries = core::Modules().cameras;
  // When the camera module has not supplied the entry, camera 0 is used.
  return entries.getRenderCameraId != nullptr ? entries.getRenderCameraId() : 0;
}

// The camera loop has set the camera's view and projection on the device; a mirror camera's
// view is already reflected there, so culling and distances follow what is drawn.
void ReadCamera(gfx::Device& d) {
  DrawManager& dm = State().draw;
  d.getTransform(gfx::TransformType::View, dm.view);
  d.getTransform(gfx::TransformType::Projection, dm.projection);
  gu::Mat4 inverse;
  // The camera position is the translation row of the inverse view. For a view that cannot be
  // inverted, it is the origin.
  dm.cameraPosition = gu::MatrixInverse(dm.view, &inverse) ? gu::Vec3{inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]}
                                                             : gu::Vec3{};
  // A reflected view turns every triangle's winding round, so its front faces are clockwise.
  dm.defaultCull = Value(gu::MatrixDeterminant(dm.view) < 0 ? gfx::Cull::Cw : gfx::Cull::Ccw);
  // The six planes of the view volume from the combined matrix's columns (depth 0 to 1).
  const gu::Mat4 m = dm.view * dm.projection;
  // With row vectors, each plane is a column of view * projection. The six are left, right, top,
  // bottom, near (z itself, as depth starts at 0) and far. Each is normalised so that a plane's
  // value at a point is a distance in world units.
  auto column = [&m](int c) { return gu::Plane{m.m[0][c], m.m[1][c], m.m[2][c], m.m[3][c]}; };
  auto combine = [](gu::Plane a, gu::Plane b, float s) { return gu::Plane{a.a + s * b.a, a.b + s * b.b, a.c + s * b.c, a.d + s * b.d}; };
  const gu::Plane x = column(0), y = column(1), z = column(2), w = column(3);
  const gu::Plane planes[6] = {combine(w, x, 1), combine(w, x, -1), combine(w, y, -1), combine(w, y, 1), z,
                               combine(w, z, -1)};
  for (int i = 0; i < 6; ++i) dm.frustum[i] = gu::PlaneNormalize(planes[i]);
}

std::vector<int>& DrawOrder() {
  // `LastDrawOrder` reads this list. Each object drawn appends its id, including objects whose
  // meshes later draw nothing.
  static std::vector<int> order;
  return order;
}

void DrawObject(gfx::Device& d, ObjectRecord& object) {
  // The world matrix is updated before the visibility test, so a hidden object's placement stays
  // current.
  UpdateWorld(object);
  if (!object.flags.visible) return;
  // An instance draws its master's frames and meshes with its own placement.
  ObjectRecord& source = object.source();
  if (source.meshes.empty()) return;
  DrawOrder().push_back(object.id);
  const gu::Mat4& world = object.placement.world;
  const bool instance = object.master != nullptr;
  const bool instanceColour = instance && object.dataBlock.size() >= 4;
  // The first four bytes of an instance's data block are sent as the texture factor, which
  // `ApplyStages` routes into stage 0.
  if (instanceColour) {
    std::uint32_t colour;
    std::memcpy(&colour, object.dataBlock.data(), 4);
    Cache().render(d, gfx::rs::TextureFactor, colour);
  }
  for (FrameRecord* frame : source.frames) {
    if (!frame->mesh) continue;
    // An instance can hide a master frame by a 0 at the frame's index. Frames past the end of the
    // list are drawn.
    if (instance && static_cast<std::size_t>(frame->index) < object.frameVisibility.size() &&
        object.frameVisibility[static_cast<std::size_t>(frame->index)] == 0) {
      continue;
    }
    // When the frame's combined matrix is identity, the object's world matrix is used as it is,
    // without a product. Otherwise, the frame's own transform is applied before the object's.
    d.setTransform(gfx::TransformType::World, gu::IsIdentity(frame->combined) ? world : frame->combined * world);
    DrawMesh(d, *frame->mesh, instanceColour);
  }
}

}  // namespace zarvo::basic3d
