// What a state block holds: which states were recorded, and their values.
#pragma once

#include <bitset>

#include "platform/gfx/device.h"

namespace zarvo::platform::gfx {

struct StateBlock::Impl {
  std::bitset<rs::kCount> render;
  std::bitset<kMaxStages * tss::kCount> stage;
  std::bitset<kMaxSamplers * ss::kCount> sampler;
  std::bitset<kMaxSamplers> texture;
  bool fvf = false, stream = false, indices = false, viewport = false;
  DeviceState values;
  std::array<Ref<Texture>, kMaxSamplers> textures;
  std::uint32_t fvfValue = 0, streamOffset = 0, streamStride = 0;
  Ref<Buffer> streamBuffer, indexBuffer;
  Viewport viewportValue;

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
  void recordFvf(std::uint32_t code) {
    fvf = true;
    fvfValue = code;
  }
  void recordStream(Buffer* b, std::uint32_t offset, std::uint32_t stride) {
    stream = true;
    streamBuffer = b;
    streamOffset = offset;
    streamStride = stride;
  }
  void recordIndices(Buffer* b) {
    indices = true;
    indexBuffer = b;
  }
  void recordViewport(const Viewport& vp) {
    viewport = true;
    viewportValue = vp;
  }
};

}  // namespace zarvo::platform::gfx
