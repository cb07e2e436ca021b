// Pixel access: locking, reading and writing single pixels in the image's own format,
// translucency, and the raw pixel copies memblocks make of images.
#include <algorithm>
#include <cstring>

#include "image/state_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::image {
namespace {

namespace gu = platform::gfxutil;

// The locked image's pixel (x, y) inside the picture, or null (with the reason shown when the
// image is not locked).
std::uint8_t* LockedPixel(int image, int x, int y, const char* notLocked, gfx::Format& format) {
  // A missing image gives null with no message; only an existing but unlocked image shows the
  // caller's text.
  ImageRecord* record = Find(image);
  if (record == nullptr) return nullptr;
  if (!record->locked) {
    ShowRuntimeError(notLocked);
    return nullptr;
  }
  // The format comes from the texture, while lockBits and lockPitch are the ones LockImage stored.
  format = record->texture->format();
  // Bounds are the picture's size, not the texture's, so the padding of a rounded-up texture
  // cannot be reached. Formats gfx::IsConvertible rejects also give null.
  if (!gfx::IsConvertible(format) || x < 0 || y < 0 || x >= record->width || y >= record->height) return nullptr;
  // Example: pitch 512 in a 32-bit format, pixel (3, 2) is 2 * 512 + 3 * 4 = 1036 bytes past
  // lockBits.
  return record->lockBits + static_cast<std::ptrdiff_t>(y) * record->lockPitch + x * (gfx::FormatBits(format) / 8);
}

// Only 16 and 32 map to a format; any other depth gives Unknown, which makes SetImageData do
// nothing.
gfx::Format FormatForDepth(int depth) {
  if (depth == 16) return gfx::Format::A1R5G5B5;
  if (depth == 32) return gfx::Format::A8R8G8B8;
  return gfx::Format::Unknown;
}

}  // namespace

// Missing covers no record, a record without a texture, and a level 0 whose description cannot be
// read.
ImageRead ReadImageData(int image, const std::function<std::uint8_t*(const ImageData& shape)>& place) {
  const ImageRecord* record = Find(image);
  gfx::SurfaceDesc desc;
  if (record == nullptr || !record->texture || record->texture->getLevelDesc(0, desc) != gfx::Result::Ok) {
    return ImageRead::Missing;
  }
  // The copy covers the smaller of the picture and level 0. Example: a 100 x 60 picture in a 128 x
  // 64 texture copies 100 x 60.
  const int width = std::min(record->width, desc.width), height = std::min(record->height, desc.height);
  // Bytes per pixel come from the stored depth. A depth below 8 gives 0 and the image counts as
  // unreadable.
  const int bytesPerPixel = record->depth / 8;
  gu::SurfaceLock lock(record->texture->level(0, 0), gfx::lock::ReadOnly);
  // Every check runs before place is called, so the caller is only asked for memory when the copy
  // can go ahead.
  if (!lock.ok() || bytesPerPixel == 0 || !gfx::IsConvertible(desc.format) || width <= 0 || height <= 0) {
    return ImageRead::Unreadable;
  }
  ImageData shape;
  shape.width = width;
  shape.height = height;
  shape.depth = record->depth;
  std::uint8_t* into = place(shape);
  if (into == nullptr) return ImageRead::NoPlace;
  // Destination rows are tightly packed while source rows advance by the lock's pitch. Example:
  // 100 pixels at 32 bits gives 400 bytes per destination row, even when the pitch is 512.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  for (int y = 0; y < height; ++y) {
    std::memcpy(into + rowBytes * y, lock.view().bits + static_cast<std::ptrdiff_t>(y) * lock.view().pitch, rowBytes);
  }
  return ImageRead::Copied;
}

// The lambda sizes out.pixels to width * height * bytes per pixel (100 x 60 x 4 = 24000) and hands
// back its storage for the copy.
bool GetImageData(int image, ImageData& out) {
  out = {};
  const ImageRead read = ReadImageData(image, [&out](const ImageData& shape) {
    out.width = shape.width;
    out.height = shape.height;
    out.depth = shape.depth;
    out.pixels.resize(static_cast<std::size_t>(shape.width) * shape.height * (shape.depth / 8));
    return out.pixels.data();
  });
  // Only Unreadable sets lockFailed, and every result except Missing returns true.
  out.lockFailed = read == ImageRead::Unreadable;
  return read != ImageRead::Missing;
}

void SetImageData(int image, int width, int height, int depth, const std::uint8_t* pixels, std::size_t bytes) {
  const gfx::Format format = FormatForDepth(depth);
  // An unsupported depth or a size of zero or less returns before the image is touched or the
  // change hook runs.
  if (format == gfx::Format::Unknown || width <= 0 || height <= 0) return;
  const ImageRecord* record = Find(image);
  // The image is re-created when it is missing or its shape differs. Create removes the old image,
  // so release listeners hear of it. Otherwise the existing texture is refilled in place.
  if (record == nullptr || record->width != width || record->height != height || record->depth != depth) {
    if (Create(image, width, height, 0, format, gfx::Pool::Managed) == nullptr) return;
    record = Find(image);
  }
  gfx::SurfaceDesc desc;
  record->texture->getLevelDesc(0, desc);
  // Lock flags 0 make the lock writable.
  gu::SurfaceLock lock(record->texture->level(0, 0), 0);
  if (lock.ok() && pixels != nullptr) {
    // Rows as long as both the source rows and the texture's rows allow, while the data lasts.
    const std::size_t sourceRow = static_cast<std::size_t>(width) * (depth / 8);
    // Example: 300-pixel source rows at 32 bits are 1200 bytes; into a 256-wide texture only 1024
    // bytes of each row are copied.
    const std::size_t copied = std::min(sourceRow, static_cast<std::size_t>(desc.width) * (depth / 8));
    // Rows stop at whichever runs out first: the source height, the texture height or the data.
    // Example: 100 rows of 400 bytes with only 30000 bytes copies 75 rows.
    const int rows = static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(height),
                                                             static_cast<std::size_t>(desc.height), bytes / sourceRow}));
    for (int y = 0; y < rows; ++y) {
      std::memcpy(lock.view().bits + static_cast<std::ptrdiff_t>(y) * lock.view().pitch, pixels + sourceRow * y, copied);
    }
  }
  // The hook runs even when the lock failed or pixels was null. After a re-creation it runs twice,
  // since Create also notifies.
  NotifyChanged();
}

}  // namespace zarvo::image

namespace zarvo {

using image::Find;
namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// A missing image or one without a texture is ignored silently. The whole of level 0 is locked,
// and the pitch and bits are kept for LockedPixel until UnlockImage or Remove.
void LockImage(int image) {
  image::ImageRecord* record = Find(image);
  if (record == nullptr || !record->texture) return;
  if (record->locked) return ShowRuntimeError("Failed to lock image for image library as it's already locked");
  gfx::LockedRect locked;
  if (record->texture->lockRect(0, locked, nullptr, 0) != gfx::Result::Ok) {
    return ShowRuntimeError("Failed to lock image for image library");
  }
  record->locked = true;
  record->lockPitch = locked.pitch;
  record->lockBits = static_cast<std::uint8_t*>(locked.bits);
}

// An unlocked or missing image is ignored. Clearing lockBits makes later pixel calls show their
// not-locked message.
void UnlockImage(int image) {
  image::ImageRecord* record = Find(image);
  if (record == nullptr || !record->locked) return;
  record->texture->unlockRect(0);
  record->locked = false;
  record->lockPitch = 0;
  record->lockBits = nullptr;
}

// Parameters come as (y, x) and are passed to LockedPixel as (x, y). Each channel keeps its low 8
// bits, so red 300 writes 44.
void WriteImagePixel(int image, int y, int x, int alpha, int red, int green, int blue) {
  gfx::Format format;
  std::uint8_t* pixel =
      image::LockedPixel(image, x, y, "Unable to modify texture data for image library as it isn't locked", format);
  if (pixel == nullptr) return;
  const auto channel = [](int v, int shift) { return (static_cast<std::uint32_t>(v) & 0xFF) << shift; };
  gfx::WriteArgb(format, pixel, channel(alpha, 24) | channel(red, 16) | channel(green, 8) | channel(blue, 0));
}

// Any null output pointer makes the call do nothing. On failure the outputs keep their old values,
// and alpha is read but not returned.
void ReadImagePixel(int image, int y, int x, int* red, int* green, int* blue) {
  if (red == nullptr || green == nullptr || blue == nullptr) return;
  gfx::Format format;
  const std::uint8_t* pixel =
      image::LockedPixel(image, x, y, "Unable to get texture data for image library as it isn't locked", format);
  if (pixel == nullptr) return;
  const std::uint32_t argb = gfx::ReadArgb(format, pixel);
  *red = static_cast<int>((argb >> 16) & 0xFF);
  *green = static_cast<int>((argb >> 8) & 0xFF);
  *blue = static_cast<int>(argb & 0xFF);
}

// This locks level 0 by itself rather than through LockImage, and walks only the part inside both
// the picture and the lock's view.
void SetImageTranslucency(int image, int alpha) {
  const image::ImageRecord* record = Find(image);
  if (record == nullptr || !record->texture) return;
  const gfx::Format format = record->texture->format();
  gu::SurfaceLock lock(record->texture->level(0, 0), 0);
  if (!lock.ok()) return ShowRuntimeError("Failed to lock texture in translucency for image library");
  if (!gfx::IsConvertible(format)) return;
  const int bytes = gfx::FormatBits(format) / 8;
  // Alpha keeps its low 8 bits in the top byte: 128 gives 0x80000000, and 0x1FF gives 0xFF000000.
  const std::uint32_t top = (static_cast<std::uint32_t>(alpha) & 0xFF) << 24;
  static constexpr std::uint8_t kZero[4] = {};
  const int width = std::min(record->width, lock.view().width), height = std::min(record->height, lock.view().height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* pixel = lock.view().bits + static_cast<std::ptrdiff_t>(y) * lock.view().pitch;
    for (int x = 0; x < width; ++x, pixel += bytes) {
      if (std::memcmp(pixel, kZero, bytes) == 0) continue;  // empty pixels stay empty
      // Colour bits are kept and only alpha is replaced. A black pixel with alpha, such as
      // 0xFF000000, is not all-zero bytes, so it is changed too.
      gfx::WriteArgb(format, pixel, (gfx::ReadArgb(format, pixel) & 0x00FFFFFF) | top);
    }
  }
}

}  // namespace zarvo
