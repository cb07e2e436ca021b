// What a state block holds: which states were recorded, and their values.
#pragma once

#include <bitset>
#include <map>

#include "platform/gfx/device.h"

namespace zarvo::platform::gfx {

// Two halves: flags naming which states a block recorded, and the values to replay. Each record
// method sets a flag and its value together, so a value means something only where its flag is
// set.
struct StateBlock::Impl {
  std::bitset<rs::kCount> render;
  // One bit per stage and code, at index stage * tss::kCount + code; the sampler bitset uses the
  // same layout with ss::kCount.
  std::bitset<kMaxStages * tss::kCount> stage;
  std::bitset<kMaxSamplers * ss::kCount> sampler;
  std::bitset<kMaxSamplers> texture;
  std::bitset<kTransformSlots> transform;
  std::bitset<kMaxClipPlanes> clipPlane;
  std::bitset<kMaxStreams> stream;
  bool fvf = false, declaration = false, indices = false, viewport = false, material = false;
  // A whole device state used as value storage; apply reads and capture writes only the entries
  // whose flag is set.
  DeviceState values;
  std::array<Ref<Texture>, kMaxSamplers> textures;
  std::uint32_t fvfValue = 0;
  Ref<VertexDeclaration> declarationValue;
  struct StreamValue {
    Ref<Buffer> buffer;
    std::uint32_t offset = 0, stride = 0;
  };
  std::array<StreamValue, kMaxStreams> streams;
  Ref<Buffer> indexBuffer;
  Viewport viewportValue;
  // Lights recorded: whether their values and whether their enabling were set.
  struct LightRecord {
    bool set = false, enableSet = false;
  };
  // Ordered by light index, so apply and capture visit lights in ascending index.
  std::map<std::uint32_t, LightRecord> lights;

  void recordRender(std::uint32_t code, std::uint32_t value) {
    render.set(code);
    values.render[code] = value;
  }
  void recordStage(int s, std::uint32_t code, std::uint32_t value) {
    stage.set(static_cast<std::size_t>(s) * tss::kCount + code);
    values.stage[s][code] = value;
  }
  void recordSampler(int s, std::uint32_t code, std::uint32_t value) {
    sampler.set(static_cast<std::size_t>(s) * ss::kCount + code);
    values.sampler[s][code] = value;
  }
  void recordTexture(int s, Texture* t) {
    texture.set(s);
    textures[s] = t;
  }
  // FVF and vertex declaration exclude each other: recording one clears the other's flag, so the
  // later call wins.
  void recordFvf(std::uint32_t code) {
    fvf = true;
    declaration = false;
    fvfValue = code;
  }
  void recordDeclaration(VertexDeclaration* d) {
    declaration = true;
    fvf = false;
    declarationValue = d;
  }
  void recordStream(int s, Buffer* b, std::uint32_t offset, std::uint32_t stride) {
    stream.set(static_cast<std::size_t>(s));
    streams[static_cast<std::size_t>(s)] = {b, offset, stride};
  }
  void recordIndices(Buffer* b) {
    indices = true;
    indexBuffer = b;
  }
  void recordViewport(const Viewport& vp) {
    viewport = true;
    viewportValue = vp;
  }
  void recordTransform(int slot, const gfxutil::Mat4& m) {
    transform.set(static_cast<std::size_t>(slot));
    values.transform[static_cast<std::size_t>(slot)] = m;
  }
  void recordMaterial(const Material& m) {
    material = true;
    values.material = m;
  }
  void recordClipPlane(int index, const gfxutil::Plane& p) {
    clipPlane.set(static_cast<std::size_t>(index));
    values.clipPlane[static_cast<std::size_t>(index)] = p;
  }
  // recordLight and recordLightEnable set separate flags, so a block can replay a light's values
  // without changing whether it is enabled, or the reverse.
  void recordLight(std::uint32_t index, const Light& l) {
    lights[index].set = true;
    values.lights[index].light = l;
  }
  void recordLightEnable(std::uint32_t index, bool on) {
    lights[index].enableSet = true;
    values.lights[index].enabled = on;
  }
};

}  // namespace zarvo::platform::gfx
