// Whole-bitmap effects worked in memory on the locked surface: mirror, flip, fade and blur.
// Fade and blur work on each colour channel in its own width (5 bits of red in R5G6B5, 8 in
// A8R8G8B8), as the surface's format lays the channels out.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/state_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::bitmap {
namespace {

namespace gfxutil = platform::gfxutil;
using gfx::Format;

// ---- Pixel layouts ------------------------------------------------------------------------------

struct Channel {
  int shift = 0, bits = 0;  // bits 0: the format has no such channel
  std::uint32_t mask() const { return bits == 0 ? 0 : ((1u << bits) - 1) << shift; }
  std::uint32_t get(std::uint32_t pixel) const { return (pixel & mask()) >> shift; }
  std::uint32_t put(std::uint32_t pixel, std::uint32_t value) const { return (pixel & ~mask()) | (value << shift & mask()); }
};

// The channels of a packed pixel: red, green, blue, then alpha or the unused bits, which
// together cover every bit of the pixel.
struct Layout {
  int bytes = 0;
  std::array<Channel, 4> channels;
  static constexpr int kColourChannels = 3;
};

// Every format the device draws into.
std::optional<Layout> LayoutOf(Format format) {
  switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8: return Layout{4, {{{16, 8}, {8, 8}, {0, 8}, {24, 8}}}};
    case Format::R8G8B8: return Layout{3, {{{16, 8}, {8, 8}, {0, 8}, {0, 0}}}};
    case Format::R5G6B5: return Layout{2, {{{11, 5}, {5, 6}, {0, 5}, {0, 0}}}};
    case Format::X1R5G5B5:
    case Format::A1R5G5B5: return Layout{2, {{{10, 5}, {5, 5}, {0, 5}, {15, 1}}}};
    case Format::A4R4G4B4:
    case Format::X4R4G4B4: return Layout{2, {{{8, 4}, {4, 4}, {0, 4}, {12, 4}}}};
    case Format::A8R3G3B2: return Layout{2, {{{5, 3}, {2, 3}, {0, 2}, {8, 8}}}};
    case Format::R3G3B2: return Layout{1, {{{5, 3}, {2, 3}, {0, 2}, {0, 0}}}};
    case Format::A2B10G10R10: return Layout{4, {{{0, 10}, {10, 10}, {20, 10}, {30, 2}}}};
    default: return std::nullopt;
  }
}

std::uint32_t LoadPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

void StorePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- The locked bitmap --------------------------------------------------------------------------

// The bitmap's area of its surface, locked for the length of a scope.
class LockedBitmap {
 public:
  LockedBitmap(int number, const Bitmap& bitmap)
      : area_(AreaOf(number, bitmap)), lock_(SurfaceOf(number, bitmap), 0) {}
  bool ok() const { return lock_.ok() && !area_.empty(); }
  int width() const { return area_.width(); }
  int height() const { return area_.height(); }
  int bytes() const { return gfx::FormatBits(lock_.view().format) / 8; }
  Format format() const { return lock_.view().format; }
  std::uint8_t* row(int y) const { return lock_.view().bits + static_cast<std::ptrdiff_t>(y) * lock_.view().pitch; }

 private:
  gfx::Rect area_;
  gfxutil::SurfaceLock lock_;
};

// ---- Blur ---------------------------------------------------------------------------------------

// The box of offsets lo..hi around position i, cut to [0, n): its first and its end.
struct Window {
  int first, end;
};
Window WindowAt(int i, int n, int lo, int hi) { return {std::max(0, i + lo), std::min(n, i + hi + 1)}; }

// Each channel of each pixel becomes the truncated average of that channel over the box of
// offsets lo..hi in both directions, counting the samples inside the bitmap only. The box sums
// come from a table of the sums over every top-left rectangle.
void BoxAverage(const LockedBitmap& bitmap, const Layout& layout, int lo, int hi) {
  const int w = bitmap.width(), h = bitmap.height();
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[at(x, y)] = LoadPixel(bitmap.row(y) + x * layout.bytes, layout.bytes);
  }
  std::vector<std::uint32_t> blurred(pixels.size(), 0);
  // table[y * (w + 1) + x]: the channel summed over [0, x) x [0, y), modulo 2^32. A box's sum
  // (at most 81 samples of 10 bits) is far below 2^32, so the wrapped differences give it exactly.
  const auto cell = [w](int x, int y) { return static_cast<std::size_t>(y) * (w + 1) + x; };
  std::vector<std::uint32_t> table(static_cast<std::size_t>(w + 1) * (h + 1));
  for (const Channel& channel : layout.channels) {
    if (channel.bits == 0) continue;
    for (int y = 0; y < h; ++y) {
      std::uint32_t row = 0;
      for (int x = 0; x < w; ++x) {
        row += channel.get(pixels[at(x, y)]);
        table[cell(x + 1, y + 1)] = table[cell(x + 1, y)] + row;
      }
    }
    for (int y = 0; y < h; ++y) {
      const Window rows = WindowAt(y, h, lo, hi);
      for (int x = 0; x < w; ++x) {
        const Window columns = WindowAt(x, w, lo, hi);
        const std::uint32_t sum = table[cell(columns.end, rows.end)] - table[cell(columns.first, rows.end)] -
                                  table[cell(columns.end, rows.first)] + table[cell(columns.first, rows.first)];
        const auto count = static_cast<std::uint32_t>((columns.end - columns.first) * (rows.end - rows.first));
        blurred[at(x, y)] = channel.put(blurred[at(x, y)], sum / count);
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) StorePixel(bitmap.row(y) + x * layout.bytes, layout.bytes, blurred[at(x, y)]);
  }
}

}  // namespace
}  // namespace zarvo::bitmap

namespace zarvo {

using bitmap::LockedBitmap;

void MirrorBitmap(int number) {
  bitmap::Bitmap* target = bitmap::Find(number);
  if (target == nullptr) return;
  const LockedBitmap locked(number, *target);
  if (!locked.ok()) return;
  const int bytes = locked.bytes(), w = locked.width();
  for (int y = 0; y < locked.height(); ++y) {
    std::uint8_t* row = locked.row(y);
    for (int x = 0; x < w / 2; ++x) std::swap_ranges(row + x * bytes, row + (x + 1) * bytes, row + (w - 1 - x) * bytes);
  }
  target->mirrored ^= 1;
}

void FlipBitmap(int number) {
  bitmap::Bitmap* target = bitmap::Find(number);
  if (target == nullptr) return;
  const LockedBitmap locked(number, *target);
  if (!locked.ok()) return;
  const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(locked.width()) * locked.bytes();
  const int h = locked.height();
  for (int y = 0; y < h / 2; ++y) std::swap_ranges(locked.row(y), locked.row(y) + rowBytes, locked.row(h - 1 - y));
  target->flipped ^= 1;
}

void FadeBitmap(int number, int percent) {
  bitmap::Bitmap* target = bitmap::Find(number);
  if (target == nullptr || percent < 0 || percent > 100) return;
  const LockedBitmap locked(number, *target);
  const std::optional<bitmap::Layout> layout = bitmap::LayoutOf(locked.format());
  if (!locked.ok() || !layout) return;
  const auto scale = static_cast<std::uint32_t>(percent);
  for (int y = 0; y < locked.height(); ++y) {
    for (int x = 0; x < locked.width(); ++x) {
      std::uint8_t* p = locked.row(y) + x * layout->bytes;
      std::uint32_t pixel = bitmap::LoadPixel(p, layout->bytes);
      for (int c = 0; c < bitmap::Layout::kColourChannels; ++c) {
        const bitmap::Channel& channel = layout->channels[c];
        pixel = channel.put(pixel, channel.get(pixel) * scale / 100);
      }
      bitmap::StorePixel(p, layout->bytes, pixel);
    }
  }
  target->fade = percent;
}

void BlurBitmap(int number, int size) {
  bitmap::Bitmap* target = bitmap::Find(number);
  if (target == nullptr || size > 9) return;
  const LockedBitmap locked(number, *target);
  const std::optional<bitmap::Layout> layout = bitmap::LayoutOf(locked.format());
  if (!locked.ok() || !layout) return;
  // An even size reaches one further up and left than down and right.
  const int lo = size > 1 ? -(size / 2) : 0, hi = size > 1 ? size - size / 2 - 1 : 0;
  bitmap::BoxAverage(locked, *layout, lo, hi);
}

}  // namespace zarvo
