/*
 * Replays and refreshes a state block. apply pushes each recorded state from the block onto its
 * device through the device's setters. capture copies the device's current values back into the
 * block for the same recorded states. Both walk the Impl flags in the same order and touch only
 * entries whose flag is set, so a block that recorded three render states changes exactly those
 * three. Stage and sampler flags are flat bitsets indexed stage * count + code, decoded here by
 * division and remainder. Lights are keyed by index and carry separate flags for the light value
 * and for its enabling.
 */
#include "platform/gfx/state_block.h"

namespace zarvo::platform::gfx {

// A new block has every flag clear, so apply and capture do nothing until the Impl record methods
// mark states.
StateBlock::StateBlock(Device* device) : device_(device), impl_(std::make_unique<Impl>()) {}
StateBlock::~StateBlock() = default;

Result StateBlock::apply() {
  Device& d = *device_.get();
  const Impl& b = *impl_;
  for (std::size_t code = 0; code < b.render.size(); ++code) {
    if (b.render[code]) d.setRenderState(static_cast<std::uint32_t>(code), b.values.render[code]);
  }
  for (std::size_t i = 0; i < b.stage.size(); ++i) {
    // Flat index i splits back into stage i / tss::kCount and code i % tss::kCount, the inverse of
    // the s * tss::kCount + code used when recording.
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
  // At most one of fvf and declaration is set, because recording either one clears the other, so
  // only the kind recorded last is applied.
  if (b.fvf) d.setFvf(b.fvfValue);
  if (b.declaration) d.setVertexDeclaration(b.declarationValue.get());
  for (int s = 0; s < kMaxStreams; ++s) {
    const Impl::StreamValue& v = b.streams[static_cast<std::size_t>(s)];
    if (b.stream[static_cast<std::size_t>(s)]) d.setStreamSource(s, v.buffer.get(), v.offset, v.stride);
  }
  if (b.indices) d.setIndices(b.indexBuffer.get());
  if (b.viewport) d.setViewport(b.viewportValue);
  for (std::size_t slot = 0; slot < b.transform.size(); ++slot) {
    // The transform is written straight into the device state and the transform dirty flag is
    // raised; both halves of the comma expression run only for recorded slots.
    if (b.transform[slot]) d.state_.transform[slot] = b.values.transform[slot], d.markDirty(dirty::Transform);
  }
  if (b.material) d.setMaterial(b.values.material);
  for (int i = 0; i < kMaxClipPlanes; ++i) {
    if (b.clipPlane[static_cast<std::size_t>(i)]) d.setClipPlane(i, b.values.clipPlane[static_cast<std::size_t>(i)]);
  }
  for (const auto& [index, record] : b.lights) {
    // at cannot miss here, because recording a light or its enabling always creates the entry in
    // both lights and values.lights.
    const LightSlot& slot = b.values.lights.at(index);
    if (record.set) d.setLight(index, slot.light);
    if (record.enableSet) d.lightEnable(index, slot.enabled);
  }
  // Nothing in this method reports a failure; every path returns Ok.
  return Result::Ok;
}

// Only recorded entries are refreshed. Unrecorded values in the block keep what they held, and no
// flag is added or cleared.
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
    // These are Ref copies, so the block holds the device's current texture, declaration and
    // buffers.
    if (b.texture[s]) b.textures[s] = d.textures_[s];
  }
  if (b.fvf) b.fvfValue = d.fvf_;
  if (b.declaration) b.declarationValue = d.declaration_;
  for (int s = 0; s < kMaxStreams; ++s) {
    const Device::Stream& from = d.streams_[static_cast<std::size_t>(s)];
    if (b.stream[static_cast<std::size_t>(s)]) b.streams[static_cast<std::size_t>(s)] = {from.buffer, from.offset, from.stride};
  }
  if (b.indices) b.indexBuffer = d.indices_;
  if (b.viewport) b.viewportValue = d.viewport_;
  for (std::size_t slot = 0; slot < b.transform.size(); ++slot) {
    if (b.transform[slot]) b.values.transform[slot] = d.state_.transform[slot];
  }
  if (b.material) b.values.material = d.state_.material;
  for (std::size_t i = 0; i < b.clipPlane.size(); ++i) {
    if (b.clipPlane[i]) b.values.clipPlane[i] = d.state_.clipPlane[i];
  }
  for (const auto& [index, record] : b.lights) {
    const auto found = d.state_.lights.find(index);
    // A light the device has never set reads as a default LightSlot, so capture records that
    // default.
    const LightSlot current = found != d.state_.lights.end() ? found->second : LightSlot{};
    LightSlot& kept = b.values.lights[index];
    if (record.set) kept.light = current.light;
    if (record.enableSet) kept.enabled = current.enabled;
  }
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
