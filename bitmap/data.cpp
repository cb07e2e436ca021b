// A bitmap's pixels as one block of bytes and back: the memblock conversions' services.
#include <algorithm>
#include <cstring>
#include <utility>

#include "bitmap/bitmap_internal.h"
#include "bitmap/state_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::bitmap {
namespace {

namespace gfxutil = platform::gfxutil;
using gfx::Format;

// How `depth`-bit data is read into a surface of `format`: as the surface's own pixels when the
// depths agree, else as A8R8G8B8 or R5G6B5 converted to the surface's format.
Format DataFormat(int depth, Format format) {
  if (gfx::FormatBits(format) == depth) return format;
  return depth == 32 ? Format::A8R8G8B8 : Format::R5G6B5;
}

// The bitmap under `number` ready for width x height pixels of `depth` bits: made again (in a
// format of that depth) when it is missing or differs; the screen is taken as it is.
Bitmap* Receiver(int number, int width, int height, int depth) {
  Bitmap* bitmap = State().bitmaps.find(number);
  if (number == 0 || (bitmap != nullptr && bitmap->width == width && bitmap->height == height &&
                      bitmap->depth == depth)) {
    return bitmap;
  }
  std::optional<Bitmap> made = MakeBitmap(width, height, DataFormat(depth, NewBitmapFormat()));
  return made ? &Store(number, std::move(*made)) : nullptr;
}

}  // namespace

bool ReadBitmapData(int number, const std::function<std::uint8_t*(const BitmapPixels& shape)>& place) {
  const Bitmap* bitmap = Find(number);
  if (bitmap == nullptr) return false;
  const gfx::Rect area = AreaOf(number, *bitmap);
  const gfxutil::SurfaceLock lock(SurfaceOf(number, *bitmap), gfx::lock::ReadOnly);
  if (!lock.ok()) return false;
  const gfxutil::SurfaceView& view = lock.view();
  BitmapPixels shape;
  shape.width = area.width();
  shape.height = area.height();
  shape.depth = gfx::FormatBits(view.format);
  std::uint8_t* into = place(shape);
  if (area.empty()) return true;
  if (into == nullptr) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(area.width()) * (shape.depth / 8);
  for (int y = 0; y < area.height(); ++y) {
    std::memcpy(into + rowBytes * static_cast<std::size_t>(y), view.bits + static_cast<std::ptrdiff_t>(y) * view.pitch,
                rowBytes);
  }
  return true;
}

bool GetBitmapData(int number, BitmapPixels& out) {
  return ReadBitmapData(number, [&out](const BitmapPixels& shape) {
    out.width = shape.width;
    out.height = shape.height;
    out.depth = shape.depth;
    out.bytes.resize(static_cast<std::size_t>(shape.width) * shape.height * (shape.depth / 8));
    return out.bytes.data();
  });
}

bool MakeBitmapFromData(int depth, int number, int width, int height, const void* pixels, std::size_t size) {
  if (!InRange(number, Range::Loadable)) {
    State().errors.report(1001);
    return false;
  }
  // No bitmap is wider or higher than a surface can be, so larger data is refused.
  const auto edgeOk = [](int edge) { return edge >= 1 && edge <= gfx::kMaxSurfaceEdge; };
  if ((depth != 16 && depth != 32) || !edgeOk(width) || !edgeOk(height) || pixels == nullptr ||
      std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) * (depth / 8) > size) {
    return false;
  }
  const Bitmap* bitmap = Receiver(number, width, height, depth);
  if (bitmap == nullptr) return false;
  const gfx::Rect area = AreaOf(number, *bitmap);
  const gfxutil::SurfaceLock lock(SurfaceOf(number, *bitmap), 0);
  if (!lock.ok() || area.empty()) return false;
  const Format format = DataFormat(depth, lock.view().format);
  const gfxutil::ConstSurfaceView data(format, static_cast<const std::uint8_t*>(pixels), width * (depth / 8), width,
                                       height);
  // Without filtering only the overlap of the data and the bitmap is read and written.
  const gfxutil::Rect into{area.left, area.top, area.right, area.bottom};
  return static_cast<bool>(
      gfxutil::LoadSurfaceFromSurface(lock.view(), &into, data, nullptr, gfxutil::Filter::None, gfxutil::kNoColourKey));
}

}  // namespace zarvo::bitmap
