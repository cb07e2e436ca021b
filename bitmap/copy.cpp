// Copies between bitmaps. The device copies when the rectangles are equally wide and both lie
// inside their bitmaps; every other copy goes pixel by pixel on the locked surfaces, each
// destination pixel taking the source pixel its position maps to, and leaves out the pixels
// that fall outside either bitmap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/state_internal.h"
#include "display/device_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::bitmap {
namespace {

namespace gfxutil = platform::gfxutil;

// A run of positions along one axis. Lengths are 64-bit: a rectangle from INT_MIN to INT_MAX
// is as wide as 2^32 - 1.
struct Span {
  std::int64_t first = 0, length = 0;
  std::int64_t end() const { return first + length; }
};

// A rectangle as a program gives it: left, top inside; right, bottom outside.
struct Block {
  Span x, y;
  bool empty() const { return x.length <= 0 || y.length <= 0; }
  bool inside(const gfx::Rect& area) const {
    return x.first >= area.left && y.first >= area.top && x.end() <= area.right && y.end() <= area.bottom;
  }
  // Only for blocks inside a bitmap, whose edges fit an int.
  gfx::Rect rect() const {
    return {static_cast<int>(x.first), static_cast<int>(y.first), static_cast<int>(x.end()), static_cast<int>(y.end())};
  }
};

Block BlockOf(int left, int top, int right, int bottom) {
  return {{left, std::int64_t{right} - left}, {top, std::int64_t{bottom} - top}};
}

// The destination positions of `dest` inside [0, destLimit), from `first` on, and the source
// position each takes: source.first + trunc(i x source.length / dest.length) for the i-th
// position of the span, or -1 where that lies outside [0, sourceLimit).
struct SpanMap {
  int first = 0;
  std::vector<int> source;
};

SpanMap MapSpan(Span dest, int destLimit, Span source, int sourceLimit) {
  SpanMap map;
  const std::int64_t from = std::max<std::int64_t>(dest.first, 0), to = std::min<std::int64_t>(dest.end(), destLimit);
  map.first = static_cast<int>(from);
  for (std::int64_t d = from; d < to; ++d) {
    // Both factors are below 2^32, so the product fits 64 unsigned bits exactly.
    const auto step = static_cast<std::uint64_t>(d - dest.first) * static_cast<std::uint64_t>(source.length) /
                      static_cast<std::uint64_t>(dest.length);
    const std::int64_t s = source.first + static_cast<std::int64_t>(step);
    map.source.push_back(s >= 0 && s < sourceLimit ? static_cast<int>(s) : -1);
  }
  return map;
}

// Pixels the same format copy as they are; others convert through 0xAARRGGBB.
void CopyPixels(gfx::Surface& from, const gfx::Rect& fromArea, const Block& source, gfx::Surface& to,
                const gfx::Rect& toArea, const Block& dest) {
  const SpanMap columns = MapSpan(dest.x, toArea.right, source.x, fromArea.right);
  const SpanMap rows = MapSpan(dest.y, toArea.bottom, source.y, fromArea.bottom);
  if (columns.source.empty() || rows.source.empty()) return;
  const gfxutil::SurfaceLock reading(&from, gfx::lock::ReadOnly);
  const gfxutil::SurfaceLock writing(&to, 0);
  if (!reading.ok() || !writing.ok()) return;
  const gfxutil::SurfaceView& in = reading.view();
  const gfxutil::SurfaceView& out = writing.view();
  const int inBytes = gfx::FormatBits(in.format) / 8, outBytes = gfx::FormatBits(out.format) / 8;
  const bool sameFormat = in.format == out.format;
  for (std::size_t j = 0; j < rows.source.size(); ++j) {
    if (rows.source[j] < 0) continue;
    const std::uint8_t* inRow = in.bits + static_cast<std::ptrdiff_t>(rows.source[j]) * in.pitch;
    std::uint8_t* outRow = out.bits + static_cast<std::ptrdiff_t>(rows.first + static_cast<int>(j)) * out.pitch;
    for (std::size_t i = 0; i < columns.source.size(); ++i) {
      if (columns.source[i] < 0) continue;
      const std::uint8_t* pixel = inRow + static_cast<std::ptrdiff_t>(columns.source[i]) * inBytes;
      std::uint8_t* target = outRow + static_cast<std::ptrdiff_t>(columns.first + static_cast<int>(i)) * outBytes;
      if (sameFormat) {
        std::memcpy(target, pixel, static_cast<std::size_t>(inBytes));
      } else {
        gfx::WriteArgb(out.format, target, gfx::ReadArgb(in.format, pixel));
      }
    }
  }
}

// A lockable copy of a whole surface, so one surface can be read and written in one copy.
gfx::Ref<gfx::Surface> CopyOf(gfx::Device& device, gfx::Surface& surface) {
  gfx::Surface* copy = nullptr;
  if (device.createRenderTarget(surface.width(), surface.height(), surface.format(), 0, 0, true, &copy) !=
      gfx::Result::Ok) {
    return {};
  }
  auto held = gfx::Ref<gfx::Surface>::adopt(copy);
  if (device.stretchRect(&surface, nullptr, copy, nullptr, gfx::StretchFilter::None) != gfx::Result::Ok) return {};
  return held;
}

void Copy(int fromNumber, const Block& source, int toNumber, const Block& dest) {
  const Bitmap* from = Find(fromNumber);
  if (from == nullptr) return;
  const Bitmap* to = Find(toNumber);
  gfx::Device* device = display::CurrentDevice();
  if (to == nullptr || device == nullptr || source.empty() || dest.empty()) return;
  gfx::Surface* in = SurfaceOf(fromNumber, *from);
  gfx::Surface* out = SurfaceOf(toNumber, *to);
  if (in == nullptr || out == nullptr) return;
  const gfx::Rect fromArea = AreaOf(fromNumber, *from), toArea = AreaOf(toNumber, *to);
  if (source.x.length == dest.x.length && source.inside(fromArea) && dest.inside(toArea)) {
    // The device copies within one surface as if through a temporary one.
    const gfx::Rect sourceRect = source.rect(), destRect = dest.rect();
    device->stretchRect(in, &sourceRect, out, &destRect, gfx::StretchFilter::None);
    return;
  }
  gfx::Ref<gfx::Surface> copy;
  if (in == out) {
    copy = CopyOf(*device, *in);
    if (!copy) return;
    in = copy.get();
  }
  CopyPixels(*in, fromArea, source, *out, toArea, dest);
}

}  // namespace
}  // namespace zarvo::bitmap

namespace zarvo {

void CopyBitmap(int from, int to) {
  const bitmap::Bitmap* source = bitmap::Find(from);
  if (source == nullptr) return;
  const bitmap::Bitmap* dest = bitmap::Find(to);
  if (dest == nullptr || from == to) return;
  const int width = std::min(source->width, dest->width), height = std::min(source->height, dest->height);
  const bitmap::Block block = bitmap::BlockOf(0, 0, width, height);
  bitmap::Copy(from, block, to, block);
}

void CopyBitmapArea(int from, int left, int top, int right, int bottom, int to, int toLeft, int toTop, int toRight,
                    int toBottom) {
  bitmap::Copy(from, bitmap::BlockOf(left, top, right, bottom), to, bitmap::BlockOf(toLeft, toTop, toRight, toBottom));
}

}  // namespace zarvo
