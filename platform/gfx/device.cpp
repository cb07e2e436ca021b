// The device: creation, resources, targets, states and frame calls.
#include "platform/gfx/device.h"

#include <cstring>

#include "platform/gfx/pipeline.h"
#include "platform/gfx/present_target.h"
#include "platform/gfx/state_block.h"

namespace zarvo::platform::gfx {
namespace {

// Smallest power of two not below v, capped at 1 << 30 so the shift cannot overflow an int; v of 1
// or less gives 1. For example, 100 steps through 1, 2, 4, ..., 64, 128 and returns 128.
int RoundUpPow2(int v) {
  int p = 1;
  while (p < v && p < (1 << 30)) p <<= 1;
  return p;
}

// Stores the created object, possibly null, and returns Ok when it exists, otherwise the code the
// creating call wrote into result. The creating call runs as an argument before Hand reads result.
template <class T>
Result Hand(T* object, const Result& result, T** out) {  // result by reference: set by the call that made `object`
  *out = object;
  return object ? Result::Ok : result;
}

}  // namespace

GammaRamp GammaRamp::identity() {
  GammaRamp g;
  // For example, entry 0 is 0, entry 128 is 32896 and entry 255 is 65535, the full 16-bit range.
  for (int i = 0; i < 256; ++i) g.red[i] = g.green[i] = g.blue[i] = static_cast<std::uint16_t>(i * 257);
  return g;
}

// Edges below 1 count as 1. Rounding always happens first, then the caps' maximum clamps each
// edge, and a square-only device takes the larger edge for both: 100 x 60 becomes 128 x 64, then
// 128 x 128.
void RoundTextureSize(const Caps& caps, int& width, int& height) {
  width = RoundUpPow2(width < 1 ? 1 : width);
  height = RoundUpPow2(height < 1 ? 1 : height);
  if (width > caps.maxTextureWidth) width = caps.maxTextureWidth;
  if (height > caps.maxTextureHeight) height = caps.maxTextureHeight;
  if (caps.textureCaps & texcaps::SquareOnly) width = height = width > height ? width : height;
}

// ---- Creation -------------------------------------------------------------------------------------

Device::Device(Graphics* graphics, const Caps& caps, const PresentParams& params, std::uint64_t epoch)
    : graphics_(graphics),
      caps_(caps),
      params_(params),
      epoch_(epoch),
      pipeline_(std::make_unique<Pipeline>()),
      vertexSetup_(std::make_unique<VertexSetup>()),
      batch_(std::make_unique<DrawBatch>()),
      running_(std::make_unique<DrawBatch>()),
      runningPipeline_(std::make_unique<Pipeline>()) {}

// Collected draws are finished before the batches, pipelines and targets they use are released.
Device::~Device() { flushDraws(); }

// Makes the back buffer and, if asked, an auto depth-stencil surface of the same size, then binds
// both, sets a full-size viewport and defaults the states. On any failure the creation's result is
// returned and the targets stay unbound.
Result Device::init() {
  Result result = Result::InvalidCall;
  SurfaceDesc desc{params_.backBufferFormat, ResourceType::Surface, usage::RenderTarget, Pool::Default,
                   params_.backBufferWidth, params_.backBufferHeight};
  backBuffer_ = Ref<Surface>::adopt(
      Surface::create(desc, (params_.flags & presentflag::LockableBackBuffer) != 0, nullptr, result));
  if (!backBuffer_) return result;
  if (params_.enableAutoDepthStencil) {
    desc.format = params_.autoDepthStencilFormat;
    desc.usage = usage::DepthStencil;
    // A non-depth format for the auto depth buffer fails before any depth surface is made.
    if (!IsDepthFormat(desc.format)) return Result::InvalidCall;
    autoDepth_ = Ref<Surface>::adopt(Surface::create(desc, false, nullptr, result));
    if (!autoDepth_) return result;
  }
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepth_;
  // desc still holds the back-buffer size, since only its format and usage were changed for the
  // depth surface.
  viewport_ = {0, 0, static_cast<std::uint32_t>(desc.width), static_cast<std::uint32_t>(desc.height), 0.0f, 1.0f};
  // The defaults depend on whether an auto depth buffer exists.
  state_.setDefaults(autoDepth_.get() != nullptr);
  return Result::Ok;
}

bool Device::lost() const { return graphics_->isLost(epoch_); }

Result Device::testCooperativeLevel() const {
  if (!lost()) return Result::Ok;
  // While lost: DeviceLost as long as the loss lasts, DeviceNotReset once it has ended.
  return graphics_->lossOngoing() ? Result::DeviceLost : Result::DeviceNotReset;
}

void Device::forceGeneralPath(bool on) {
  // Everything is marked changed before the switch, so the next draw derives its pipeline anew
  // under the new setting.
  changed(dirty::All);
  forceGeneral_ = on;
}

// Setters call this before storing the new value. That way, a pixel change hands the collected
// draws over while the old states they were collected under are still in place; other bits only
// mark dirty.
void Device::changed(std::uint32_t bits) {
  if (bits & dirty::Pixel) runCollected();
  markDirty(bits);
}

// ---- Frame ----------------------------------------------------------------------------------------

Result Device::beginScene() {
  // A second beginScene without endScene fails; the flag only pairs the two calls.
  if (inScene_) return Result::InvalidCall;
  inScene_ = true;
  return Result::Ok;
}

Result Device::endScene() {
  if (!inScene_) return Result::InvalidCall;
  inScene_ = false;
  return Result::Ok;
}

void Device::setGammaRamp(const GammaRamp& ramp) { gamma_ = ramp; }

// ---- Information ----------------------------------------------------------------------------------

Result Device::getGraphics(Graphics** out) {
  if (!out) return Result::InvalidCall;
  *out = graphics_.share();
  return Result::Ok;
}

Result Device::getBackBuffer(int index, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = index == 0 ? backBuffer_.share() : nullptr;
  return *out ? Result::Ok : Result::InvalidCall;
}

Result Device::getRenderTarget(int index, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = index == 0 ? renderTarget_.share() : nullptr;
  return *out ? Result::Ok : Result::InvalidCall;
}

Result Device::getDepthStencilSurface(Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = depthStencil_.share();
  // With no depth surface bound, out is null and NotAvailable is returned.
  return *out ? Result::Ok : Result::NotAvailable;
}

// ---- Resources ------------------------------------------------------------------------------------

Result Device::createTexture(int width, int height, int levels, std::uint32_t use, Format format, Pool pool,
                             Texture** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  int w = width, h = height;
  RoundTextureSize(caps_, w, h);
  // The wanted size must already be what the device would pick. With a 512 maximum, 100 x 64
  // rounds to 128 x 64 and fails, while 128 x 64 passes.
  if (width <= 0 || height <= 0 || w != width || h != height) return Result::InvalidCall;  // sizes as the caps say
  // The format is checked on adapter 0 against the back-buffer format with the requested usage.
  if (graphics_->checkDeviceFormat(0, caps_.deviceType, params_.backBufferFormat, use, ResourceType::Texture,
                                    format) != Result::Ok) {
    return Result::InvalidCall;
  }
  Result result = Result::InvalidCall;
  // One face for a plain texture; the cube path passes 6.
  return Hand(Texture::create(width, height, levels, 1, use, format, pool, result), result, out);
}

Result Device::createCubeTexture(int edge, int levels, std::uint32_t use, Format format, Pool pool, Texture** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  int w = edge, h = edge;
  RoundTextureSize(caps_, w, h);
  if (edge <= 0 || w != edge || h != edge) return Result::InvalidCall;
  if (graphics_->checkDeviceFormat(0, caps_.deviceType, params_.backBufferFormat, use, ResourceType::CubeTexture,
                                   format) != Result::Ok) {
    return Result::InvalidCall;
  }
  Result result = Result::InvalidCall;
  return Hand(Texture::create(edge, edge, levels, 6, use, format, pool, result), result, out);
}

Result Device::createRenderTarget(int width, int height, Format format, int multiSample, int /*quality*/,
                                  bool lockable, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  // Only non-multisampled surfaces are made; quality is ignored.
  if (multiSample != 0) return Result::NotAvailable;
  if (graphics_->checkDeviceFormat(0, caps_.deviceType, params_.backBufferFormat, usage::RenderTarget,
                                   ResourceType::Surface, format) != Result::Ok) {
    return Result::InvalidCall;
  }
  Result result = Result::InvalidCall;
  // Render targets always go into the default pool, whatever the caller wants.
  const SurfaceDesc desc{format, ResourceType::Surface, usage::RenderTarget, Pool::Default, width, height};
  return Hand(Surface::create(desc, lockable, nullptr, result), result, out);
}

Result Device::createDepthStencilSurface(int width, int height, Format format, int multiSample, int /*quality*/,
                                         bool /*discard*/, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (multiSample != 0) return Result::NotAvailable;
  if (graphics_->checkDeviceFormat(0, caps_.deviceType, params_.backBufferFormat, usage::DepthStencil,
                                   ResourceType::Surface, format) != Result::Ok) {
    return Result::InvalidCall;
  }
  Result result = Result::InvalidCall;
  const SurfaceDesc desc{format, ResourceType::Surface, usage::DepthStencil, Pool::Default, width, height};
  return Hand(Surface::create(desc, false, nullptr, result), result, out);
}

Result Device::createOffscreenPlainSurface(int width, int height, Format format, Pool pool, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  // Depth formats and the managed pool are refused; a plain surface is always created lockable.
  if (IsDepthFormat(format) || pool == Pool::Managed) return Result::InvalidCall;
  Result result = Result::InvalidCall;
  const SurfaceDesc desc{format, ResourceType::Surface, 0, pool, width, height};
  return Hand(Surface::create(desc, true, nullptr, result), result, out);
}

Result Device::createVertexBuffer(std::uint32_t length, std::uint32_t use, std::uint32_t code, Pool pool,
                                  Buffer** out) {
  // Unlike the texture and surface creators, out is not cleared first; Hand sets it on success and
  // failure alike.
  if (!out) return Result::InvalidCall;
  Result result = Result::InvalidCall;
  return Hand(Buffer::create({ResourceType::VertexBuffer, length, use, code, Format::Unknown, pool}, result), result,
              out);
}

Result Device::createIndexBuffer(std::uint32_t length, std::uint32_t use, Format format, Pool pool, Buffer** out) {
  if (!out) return Result::InvalidCall;
  Result result = Result::InvalidCall;
  return Hand(Buffer::create({ResourceType::IndexBuffer, length, use, 0, format, pool}, result), result, out);
}

// ---- Targets and viewport -------------------------------------------------------------------------

Result Device::setRenderTarget(int index, Surface* surface) {
  // Only target 0 exists, and the surface must have been created with render-target usage.
  if (index != 0 || !surface || !(surface->desc().usage & usage::RenderTarget)) return Result::InvalidCall;
  // Marked before the swap, so draws collected for the old target are handed over while it is
  // still bound.
  changed(dirty::Target | dirty::Viewport);
  renderTarget_ = surface;
  viewport_ = {0, 0, static_cast<std::uint32_t>(surface->width()), static_cast<std::uint32_t>(surface->height()),
               0.0f, 1.0f};
  return Result::Ok;
}

Result Device::setDepthStencilSurface(Surface* surface) {
  if (surface && !IsDepthFormat(surface->format())) return Result::InvalidCall;
  changed(dirty::Target);
  depthStencil_ = surface;
  return Result::Ok;
}

Result Device::setViewport(const Viewport& vp) {
  // While recording, the viewport is stored in the block without the checks below, and the device
  // is untouched.
  if (recording_) {
    recording_->impl_->recordViewport(vp);
    return Result::Ok;
  }
  // Edges are summed in 64 bits so x + width cannot wrap: x = 4000000000 with width = 500000000
  // gives 4500000000, beyond any target, not a small wrapped value.
  const std::uint64_t right = std::uint64_t{vp.x} + vp.width, bottom = std::uint64_t{vp.y} + vp.height;
  // The negated depth test also rejects NaN minZ or maxZ, since every comparison with NaN is
  // false.
  if (!renderTarget_ || right > static_cast<std::uint64_t>(renderTarget_->width()) ||
      bottom > static_cast<std::uint64_t>(renderTarget_->height()) || !(vp.minZ >= 0.0f && vp.maxZ <= 1.0f)) {
    return Result::InvalidCall;
  }
  // Byte comparison: an identical viewport changes nothing and leaves the collected draws alone.
  if (std::memcmp(&vp, &viewport_, sizeof vp) != 0) {
    changed(dirty::Viewport);
    viewport_ = vp;
  }
  return Result::Ok;
}

// ---- States ---------------------------------------------------------------------------------------

Result Device::setRenderState(std::uint32_t code, std::uint32_t value) {
  // The code is range-checked before recording, so a block never holds an out-of-range render
  // state.
  if (code >= rs::kCount) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordRender(code, value);
    return Result::Ok;
  }
  if (state_.render[code] != value) {
    // IsVertexState decides which dirty bit the change marks, and changed hands draws over only
    // for pixel bits.
    changed(IsVertexState(code) ? dirty::VertexState : dirty::RenderState);
    state_.render[code] = value;
  }
  return Result::Ok;
}

// Out-of-range codes read as 0 rather than failing; the other state getters do the same.
std::uint32_t Device::renderState(std::uint32_t code) const { return code < rs::kCount ? state_.render[code] : 0; }

Result Device::setTextureStageState(int stage, std::uint32_t code, std::uint32_t value) {
  if (stage < 0 || stage >= kMaxStages || code >= tss::kCount) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordStage(stage, code, value);
    return Result::Ok;
  }
  if (state_.stage[stage][code] != value) {
    changed(dirty::StageState);
    state_.stage[stage][code] = value;
  }
  return Result::Ok;
}

std::uint32_t Device::textureStageState(int stage, std::uint32_t code) const {
  return stage >= 0 && stage < kMaxStages && code < tss::kCount ? state_.stage[stage][code] : 0;
}

Result Device::setSamplerState(int sampler, std::uint32_t code, std::uint32_t value) {
  if (sampler < 0 || sampler >= kMaxSamplers || code >= ss::kCount) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordSampler(sampler, code, value);
    return Result::Ok;
  }
  if (state_.sampler[sampler][code] != value) {
    changed(dirty::SamplerState);
    state_.sampler[sampler][code] = value;
  }
  return Result::Ok;
}

std::uint32_t Device::samplerState(int sampler, std::uint32_t code) const {
  return sampler >= 0 && sampler < kMaxSamplers && code < ss::kCount ? state_.sampler[sampler][code] : 0;
}

Result Device::setTexture(int stage, Texture* texture) {
  // Texture slots are bounded by the sampler count, not the stage count.
  if (stage < 0 || stage >= kMaxSamplers) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordTexture(stage, texture);
    return Result::Ok;
  }
  // Pointers are compared, so rebinding the same texture costs nothing.
  if (textures_[stage].get() != texture) {
    changed(dirty::Texture);
    textures_[stage] = texture;
  }
  return Result::Ok;
}

Texture* Device::texture(int stage) const {
  return stage >= 0 && stage < kMaxSamplers ? textures_[stage].get() : nullptr;
}

Result Device::setFvf(std::uint32_t code) {
  if (recording_) {
    recording_->impl_->recordFvf(code);
    return Result::Ok;
  }
  // A bound declaration forces the update even when the code matches fvf_, because setting an FVF
  // must clear it. Only markDirty is called here, without the handover that changed performs.
  if (code != fvf_ || declaration_) {
    fvf_ = code;
    fvfLayout_ = DescribeFvf(code);
    declaration_ = Ref<VertexDeclaration>();
    markDirty(dirty::VertexFormat);
  }
  return Result::Ok;
}

Result Device::createVertexDeclaration(const VertexElement* elements, VertexDeclaration** out) {
  if (!out) return Result::InvalidCall;
  Result result = Result::InvalidCall;
  return Hand(VertexDeclaration::create(elements, result), result, out);
}

Result Device::setVertexDeclaration(VertexDeclaration* declaration) {
  if (recording_) {
    recording_->impl_->recordDeclaration(declaration);
    return Result::Ok;
  }
  if (declaration != declaration_.get()) {
    declaration_ = declaration;
    // A null declaration leaves fvf_ as it was; a real one clears it, so only one format source is
    // active.
    if (declaration) fvf_ = 0;
    markDirty(dirty::VertexFormat);
  }
  return Result::Ok;
}

Result Device::setStreamSource(int stream, Buffer* buffer, std::uint32_t offset, std::uint32_t stride) {
  // A null buffer unbinds the stream; a non-null one must be a vertex buffer. Binding marks
  // nothing dirty, and offset and stride are stored as given.
  if (stream < 0 || stream >= kMaxStreams || (buffer && buffer->desc().type != ResourceType::VertexBuffer)) {
    return Result::InvalidCall;
  }
  if (recording_) {
    recording_->impl_->recordStream(stream, buffer, offset, stride);
    return Result::Ok;
  }
  Stream& s = streams_[static_cast<std::size_t>(stream)];
  s.buffer = buffer;
  s.offset = offset;
  s.stride = stride;
  return Result::Ok;
}

Result Device::setIndices(Buffer* indices) {
  if (indices && indices->desc().type != ResourceType::IndexBuffer) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordIndices(indices);
    return Result::Ok;
  }
  indices_ = indices;
  return Result::Ok;
}

// ---- Transforms, lights, material, clip planes ------------------------------------------------------

Result Device::setTransform(TransformType type, const gfxutil::Mat4& matrix) {
  // A negative slot means a transform type the state has no matrix for.
  const int slot = TransformSlotOf(type);
  if (slot < 0) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordTransform(slot, matrix);
    return Result::Ok;
  }
  gfxutil::Mat4& m = state_.transform[static_cast<std::size_t>(slot)];
  // Byte comparison: an equal matrix costs nothing, though -0.0 and 0.0 differ bytewise and count
  // as a change.
  if (std::memcmp(&m, &matrix, sizeof m) != 0) {
    m = matrix;
    markDirty(dirty::Transform);
  }
  return Result::Ok;
}

Result Device::getTransform(TransformType type, gfxutil::Mat4& out) const {
  const int slot = TransformSlotOf(type);
  if (slot < 0) return Result::InvalidCall;
  out = state_.transform[static_cast<std::size_t>(slot)];
  return Result::Ok;
}

Result Device::setLight(std::uint32_t index, const Light& light) {
  // Only types from Point through Directional are accepted; the index itself is unbounded.
  if (light.type < LightType::Point || light.type > LightType::Directional) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordLight(index, light);
    return Result::Ok;
  }
  // operator[] creates the slot for a new index. A disabled light is stored without marking dirty,
  // since it lights nothing until enabled.
  LightSlot& slot = state_.lights[index];
  if (!(slot.light == light)) {
    slot.light = light;
    if (slot.enabled) markDirty(dirty::Lights);
  }
  return Result::Ok;
}

Result Device::getLight(std::uint32_t index, Light& out) const {
  // find rather than operator[], so a query never creates an entry.
  const auto found = state_.lights.find(index);
  if (found == state_.lights.end()) return Result::InvalidCall;
  out = found->second.light;
  return Result::Ok;
}

Result Device::lightEnable(std::uint32_t index, bool enable) {
  if (recording_) {
    recording_->impl_->recordLightEnable(index, enable);
    return Result::Ok;
  }
  LightSlot& slot = state_.lights[index];  // a new index gets the default light
  if (slot.enabled != enable) {
    slot.enabled = enable;
    markDirty(dirty::Lights);
  }
  return Result::Ok;
}

Result Device::getLightEnable(std::uint32_t index, bool& out) const {
  const auto found = state_.lights.find(index);
  if (found == state_.lights.end()) return Result::InvalidCall;
  out = found->second.enabled;
  return Result::Ok;
}

Result Device::setMaterial(const Material& material) {
  if (recording_) {
    recording_->impl_->recordMaterial(material);
    return Result::Ok;
  }
  if (!(state_.material == material)) {
    state_.material = material;
    markDirty(dirty::Material);
  }
  return Result::Ok;
}

Result Device::setClipPlane(int index, const gfxutil::Plane& plane) {
  // Six planes, index 0..5, as the header states.
  if (index < 0 || index >= kMaxClipPlanes) return Result::InvalidCall;
  if (recording_) {
    recording_->impl_->recordClipPlane(index, plane);
    return Result::Ok;
  }
  gfxutil::Plane& p = state_.clipPlane[static_cast<std::size_t>(index)];
  if (std::memcmp(&p, &plane, sizeof p) != 0) {
    p = plane;
    markDirty(dirty::ClipPlanes);
  }
  return Result::Ok;
}

Result Device::getClipPlane(int index, gfxutil::Plane& out) const {
  if (index < 0 || index >= kMaxClipPlanes) return Result::InvalidCall;
  out = state_.clipPlane[static_cast<std::size_t>(index)];
  return Result::Ok;
}

// ---- State blocks ---------------------------------------------------------------------------------

Result Device::beginStateBlock() {
  // Nesting is refused. While recording_ is set, every recordable setter writes into its impl_
  // instead of the device.
  if (recording_) return Result::InvalidCall;
  recording_ = Ref<StateBlock>::adopt(new StateBlock(this));
  return Result::Ok;
}

Result Device::endStateBlock(StateBlock** out) {
  // The caller gets the block, and clearing recording_ sends later setters back to the device.
  if (!out || !recording_) return Result::InvalidCall;
  *out = recording_.share();
  recording_ = Ref<StateBlock>();
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
