// The draw manager's steps shared by its files: the state cache that sets a device state only
// when it changes, the buffer pools, and drawing one object.
#pragma once

#include <bitset>

#include "basic3d/state_internal.h"

namespace zarvo::basic3d {

// Device states as last set by the manager. Each setter compares with the cached value and
// calls the device only on a change; reset() forgets everything (the start of a draw).
class DeviceStateCache {
 public:
  void reset() {
    renderKnown_.reset();
    stageKnown_.reset();
    samplerKnown_.reset();
    textureKnown_.reset();
    stream_ = nullptr;
    indices_ = nullptr;
    fvfKnown_ = false;
    material_ = nullptr;
  }
  void render(gfx::Device& d, std::uint32_t state, std::uint32_t value);
  void stage(gfx::Device& d, int stage, std::uint32_t state, std::uint32_t value);
  void sampler(gfx::Device& d, int sampler, std::uint32_t state, std::uint32_t value);
  void texture(gfx::Device& d, int stage, gfx::Texture* texture);
  // The vertex and index buffers, and the vertex format: the code, or with code 0 the declaration.
  void streams(gfx::Device& d, gfx::Buffer* vertices, std::uint32_t stride, gfx::Buffer* indices, std::uint32_t fvf,
               gfx::VertexDeclaration* declaration);
  // The material of `owner` (null: the white default) unless it is the one set.
  void material(gfx::Device& d, const void* owner, const gfx::Material& material);
  // A texture the image store let go of must never be compared with again.
  void forgetTexture(const gfx::Texture* texture);
  std::uint32_t renderValue(std::uint32_t state) const { return render_[state]; }
  // Device calls made through the cache since the module started (tests read them): states
  // (render, stage, sampler, material, texture), textures alone, and vertex input (buffers, format).
  std::uint64_t calls() const { return calls_; }
  std::uint64_t textureBinds() const { return textureBinds_; }
  std::uint64_t inputCalls() const { return inputCalls_; }
  int stagesUsed = 0;  // stages the last mesh drew with

 private:
  static constexpr int kStageStates = gfx::tss::kCount, kSamplerStates = gfx::ss::kCount;
  std::array<std::uint32_t, gfx::rs::kCount> render_{};
  std::bitset<gfx::rs::kCount> renderKnown_;
  std::array<std::uint32_t, gfx::kMaxStages * kStageStates> stage_{};
  std::bitset<gfx::kMaxStages * kStageStates> stageKnown_;
  std::array<std::uint32_t, gfx::kMaxStages * kSamplerStates> sampler_{};
  std::bitset<gfx::kMaxStages * kSamplerStates> samplerKnown_;
  std::array<gfx::Texture*, gfx::kMaxStages> texture_{};
  std::bitset<gfx::kMaxStages> textureKnown_;
  gfx::Buffer* stream_ = nullptr;
  gfx::Buffer* indices_ = nullptr;
  std::uint32_t fvf_ = 0;
  gfx::VertexDeclaration* declaration_ = nullptr;
  bool fvfKnown_ = false;
  const void* material_ = nullptr;
  std::uint64_t calls_ = 0, textureBinds_ = 0, inputCalls_ = 0;
};
DeviceStateCache& Cache();

// ---- Pools (pools.cpp) ------------------------------------------------------------------------------
// Places the mesh in a shared buffer of its format; false when it cannot be drawn (no vertices,
// too many primitives, no buffer to be had).
bool AddMeshToPools(MeshRecord& mesh);
// Copies a changed mesh's vertices and indices into its place again.
void UploadMesh(MeshRecord& mesh);

// ---- Drawing (draw.cpp) ----------------------------------------------------------------------------
// The states every draw starts from.
void ApplyDefaultStates(gfx::Device& d);
void DrawObject(gfx::Device& d, ObjectRecord& object);
// The camera being drawn: its number (0 without a camera module), and the view, projection
// and eye position the camera loop set on the device.
int RenderCameraId();
void ReadCamera(gfx::Device& d);
// Objects drawn since the camera's pass began, in order (tests read it).
std::vector<int>& DrawOrder();

}  // namespace zarvo::basic3d
