// Surfaces: a rectangle of pixels in one format with a row pitch. Stand-alone surfaces are
// render targets, depth-stencil surfaces and offscreen plain surfaces; texture levels and cube
// faces are surfaces that count their references on their texture.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/format.h"
#include "platform/gfx/resource.h"
#include "platform/gfx/state.h"

namespace zarvo::platform::gfx {

struct SurfaceDesc {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Surface;
  std::uint32_t usage = 0;
  Pool pool = Pool::Default;
  int width = 0, height = 0;
};

struct LockedRect {
  int pitch = 0;           // bytes from one row to the next
  void* bits = nullptr;    // the locked rectangle's first pixel
};

// 32-bit ARGB texels of a surface for the sampler and the copy paths.
struct TexelView {
  const std::uint32_t* texels = nullptr;
  int pitch = 0;  // in texels
  int width = 0, height = 0;
};

class Surface : public Resource {
 public:
  // Makes the storage; null with `result` set when the size or memory is refused.
  static Surface* create(const SurfaceDesc& desc, bool lockable, Resource* container, Result& result);

  // ---- What programs call ----
  SurfaceDesc desc() const { return desc_; }
  Result lock(LockedRect& out, const Rect* rect, std::uint32_t flags);
  Result unlock();
  bool isLocked() const { return locked_; }

  // ---- What the device uses ----
  int width() const { return desc_.width; }
  int height() const { return desc_.height; }
  Format format() const { return desc_.format; }
  int pitch() const { return pitch_; }
  std::uint8_t* bits() { return storage_.get(); }
  const std::uint8_t* bits() const { return storage_.get(); }
  std::uint8_t* row(int y) { return storage_.get() + static_cast<std::ptrdiff_t>(y) * pitch_; }
  Rect bounds() const { return {0, 0, desc_.width, desc_.height}; }
  // Called after the device wrote the pixels, so the sampling copy is refreshed before use.
  void markWritten() { ++version_; }
  // The pixels as ARGB texels: the storage itself for A8R8G8B8, else a decoded copy kept up to
  // date with every write (DXT blocks, 16-bit and 8-bit formats, X8R8G8B8 with alpha 255).
  TexelView texels();

 private:
  Surface(const SurfaceDesc& desc, bool lockable, Resource* container);
  friend class Texture;

  SurfaceDesc desc_;
  bool lockable_;
  bool locked_ = false;
  bool lockedForWrite_ = false;
  int pitch_ = 0;
  std::unique_ptr<std::uint8_t[]> storage_;
  std::uint64_t version_ = 1;
  std::uint64_t decodedVersion_ = 0;
  std::vector<std::uint32_t> decoded_;
};

// Runs the draws a device has collected and not yet drawn (see Device::flushDraws): every
// read or write of pixels outside the draw path (locks, copies, sampling) calls it first.
void FlushPendingDraws();

// Largest edge and total size the device accepts for one surface.
constexpr int kMaxSurfaceEdge = 16384;
constexpr std::int64_t kMaxSurfaceBytes = std::int64_t{1} << 30;

}  // namespace zarvo::platform::gfx
