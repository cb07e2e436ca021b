/*
 * Owns one surface's pixel storage. create checks the size and format, then allocates zeroed
 * storage with a padded row pitch. lock hands out a pointer into that storage for one rectangle
 * and allows a single lock at a time; unlock ends it. Unlocking a write lock raises the version,
 * and texels compares that version with the one it last decoded, so the ARGB copy is rebuilt only
 * after writes. Locks and texels first run pending draws, so they see the pixels of every queued
 * draw.
 */
#include "platform/gfx/surface.h"

#include <new>

#include "platform/gfx/dxt.h"

namespace zarvo::platform::gfx {
namespace {

// Rows are padded past a multiple of 16 bytes: aligned rows for the span loops, and a pitch
// that differs from width x bytes per pixel, so callers that ignore the pitch fail visibly.
int PaddedPitch(Format format, int width) {
  const int bytes = RowBytes(format, width);
  if (IsCompressed(format)) return bytes;
  // Uncompressed rows round up to 16 bytes and then add 16: a 40-byte row gets (55 / 16) * 16 + 16
  // = 64, and a 48-byte row also gets 64.
  return (bytes + 15) / 16 * 16 + 16;
}

bool Lockable(Format format, bool lockable) {
  if (!IsDepthFormat(format)) return lockable;
  // Any depth format other than D16Lockable is made unlockable, whatever the caller asked for.
  return format == Format::D16Lockable;  // the only depth format with a defined memory layout
}

}  // namespace

Surface::Surface(const SurfaceDesc& desc, bool lockable, Resource* container)
    : Resource(container), desc_(desc), lockable_(Lockable(desc.format, lockable)) {}

Surface* Surface::create(const SurfaceDesc& desc, bool lockable, Resource* container, Result& result) {
  // Every early return leaves InvalidCall unless it sets OutOfMemory itself.
  result = Result::InvalidCall;
  if (desc.width <= 0 || desc.height <= 0 || desc.width > kMaxSurfaceEdge || desc.height > kMaxSurfaceEdge) {
    return nullptr;
  }
  if (FormatBits(desc.format) == 0) return nullptr;
  const int pitch = PaddedPitch(desc.format, desc.width);
  // The product is taken in 64 bits, so edges up to kMaxSurfaceEdge cannot overflow int before the
  // kMaxSurfaceBytes test.
  const std::int64_t bytes = std::int64_t{pitch} * StorageRows(desc.format, desc.height);
  if (bytes > kMaxSurfaceBytes) {
    result = Result::OutOfMemory;
    return nullptr;
  }
  // Value-initialised, so new surfaces start all zero; nothrow turns a failed allocation into a
  // null check instead of an exception.
  std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]());
  if (!storage) {
    result = Result::OutOfMemory;
    return nullptr;
  }
  auto* surface = new Surface(desc, lockable, container);
  surface->pitch_ = pitch;
  surface->storage_ = std::move(storage);
  result = Result::Ok;
  return surface;
}

Result Surface::lock(LockedRect& out, const Rect* rect, std::uint32_t flags) {
  out = {};
  // A second lock before unlock fails, as does any lock of a surface made unlockable.
  if (locked_ || !lockable_) return Result::InvalidCall;
  FlushPendingDraws();
  Rect r = rect ? *rect : bounds();
  // Rectangles are checked against the surface edges, with right and bottom exclusive; an empty
  // rectangle is refused.
  if (r.left < 0 || r.top < 0 || r.right > desc_.width || r.bottom > desc_.height || r.empty()) {
    return Result::InvalidCall;
  }
  int offset;
  if (IsCompressed(desc_.format)) {
    if (r.left % 4 || r.top % 4) return Result::InvalidCall;  // blocks are locked whole
    // Offsets count rows of 4 x 4 blocks: a rectangle with top 8 starts two block rows, 2 * pitch_
    // bytes, down.
    offset = (r.top / 4) * pitch_ + RowBytes(desc_.format, r.left);
  } else {
    offset = r.top * pitch_ + r.left * (FormatBits(desc_.format) / 8);
  }
  locked_ = true;
  // Only a lock without ReadOnly counts as a write when it is unlocked.
  lockedForWrite_ = (flags & lock::ReadOnly) == 0;
  out.pitch = pitch_;
  out.bits = storage_.get() + offset;
  return Result::Ok;
}

Result Surface::unlock() {
  if (!locked_) return Result::InvalidCall;
  locked_ = false;
  if (lockedForWrite_) markWritten();
  return Result::Ok;
}

TexelView Surface::texels() {
  FlushPendingDraws();
  if (desc_.format == Format::A8R8G8B8) {
    // A8R8G8B8 storage is returned as it is, with the byte pitch divided by 4 to count texels.
    return {reinterpret_cast<const std::uint32_t*>(storage_.get()), pitch_ / 4, desc_.width, desc_.height};
  }
  const int w = desc_.width, h = desc_.height;
  // version_ starts at 1 and decodedVersion_ at 0, so the first call always decodes.
  if (decodedVersion_ != version_) {
    decoded_.resize(static_cast<std::size_t>(w) * h);
    if (IsCompressed(desc_.format)) {
      DecodeDxt(desc_.format, storage_.get(), pitch_, w, h, decoded_.data(), w);
    } else if (IsConvertible(desc_.format)) {
      for (int y = 0; y < h; ++y) RowToArgb(desc_.format, row(y), decoded_.data() + static_cast<std::size_t>(y) * w, w);
    } else {
      // Formats with no conversion read as all-zero texels.
      std::fill(decoded_.begin(), decoded_.end(), 0u);
    }
    decodedVersion_ = version_;
  }
  return {decoded_.data(), w, w, h};
}

}  // namespace zarvo::platform::gfx
