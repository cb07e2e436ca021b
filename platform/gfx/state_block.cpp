#include "platform/gfx/state_block.h"

namespace zarvo::platform::gfx {

StateBlock::StateBlock(Device* device) : device_(device), impl_(std::make_unique<Impl>()) {}
StateBlock::~StateBlock() = default;

Result StateBlock::apply() {
  Device& d = *device_.get();
  const Impl& b = *impl_;
  for (std::size_t code = 0; code < b.render.size(); ++code) {
    if (b.render[code]) d.setRenderState(static_cast<std::uint32_t>(code), b.values.render[code]);
  }
  for (std::size_t i = 0; i < b.stage.size(); ++i) {
    const int s = static_cast<int>(i / tss::kCount), code = static_cast<int>(i % tss::kCount);
    if (b.stage[i]) d.setTextureStageState(s, static_cast<std::uint32_t>(code), b.values.stage[s][code]);
  }
  for (std::size_t i = 0; i < b.sampler.size(); ++i) {
    const int s = static_cast<int>(i / ss::kCount), code = static_cast<int>(i % ss::kCount);
    if (b.sampler[i]) d.setSamplerState(s, static_cast<std::uint32_t>(code), b.values.sampler[s][code]);
  }
  for (int s = 0; s < kMaxSamplers; ++s) {
    if (b.texture[s]) d.setTexture(s, b.textures[s].get());
  }
  if (b.fvf) d.setFvf(b.fvfValue);
  if (b.stream) d.setStreamSource(0, b.streamBuffer.get(), b.streamOffset, b.streamStride);
  if (b.indices) d.setIndices(b.indexBuffer.get());
  if (b.viewport) d.setViewport(b.viewportValue);
  return Result::Ok;
}

Result StateBlock::capture() {
  const Device& d = *device_.get();
  Impl& b = *impl_;
  for (std::size_t code = 0; code < b.render.size(); ++code) {
    if (b.render[code]) b.values.render[code] = d.state_.render[code];
  }
  for (std::size_t i = 0; i < b.stage.size(); ++i) {
    const int s = static_cast<int>(i / tss::kCount), code = static_cast<int>(i % tss::kCount);
    if (b.stage[i]) b.values.stage[s][code] = d.state_.stage[s][code];
  }
  for (std::size_t i = 0; i < b.sampler.size(); ++i) {
    const int s = static_cast<int>(i / ss::kCount), code = static_cast<int>(i % ss::kCount);
    if (b.sampler[i]) b.values.sampler[s][code] = d.state_.sampler[s][code];
  }
  for (int s = 0; s < kMaxSamplers; ++s) {
    if (b.texture[s]) b.textures[s] = d.textures_[s];
  }
  if (b.fvf) b.fvfValue = d.fvf_;
  if (b.stream) b.streamBuffer = d.stream_, b.streamOffset = d.streamOffset_, b.streamStride = d.streamStride_;
  if (b.indices) b.indexBuffer = d.indices_;
  if (b.viewport) b.viewportValue = d.viewport_;
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
