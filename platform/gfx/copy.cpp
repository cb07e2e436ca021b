// Clears, fills and copies between surfaces.
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Accepts a rectangle only when it is non-empty and lies wholly within the surface; callers refuse
// rather than clip one that does not.
bool Inside(const Rect& r, const Surface& s) {
  return !r.empty() && r.left >= 0 && r.top >= 0 && r.right <= s.width() && r.bottom <= s.height();
}

// 32-bit pixels, in whole aligned cache lines where the processor has 64-byte stores, else with
// the C library's 32-bit fill (wmemset: wchar_t is 32 bits on the systems this builds for).
__attribute__((target("avx512f"))) void FillRow32Avx512(std::uint32_t* row, std::size_t count, std::uint32_t value) {
  // Writes single words until the address is 64-byte aligned, then sixteen words per aligned
  // store, then the tail. A row starting 8 bytes below a line boundary takes two single stores
  // first.
  std::size_t i = 0;
  for (; i < count && (reinterpret_cast<std::uintptr_t>(row + i) & 63) != 0; ++i) row[i] = value;
  const __m512i v = _mm512_set1_epi32(static_cast<int>(value));
  for (; i + 16 <= count; i += 16) _mm512_store_si512(row + i, v);
  for (; i < count; ++i) row[i] = value;
}

void FillRow32(std::uint32_t* row, std::size_t count, std::uint32_t value) {
  // The processor check runs once, on the first call.
  static const bool wide = __builtin_cpu_supports("avx512f");
  if (wide) {
    FillRow32Avx512(row, count, value);
    return;
  }
  static_assert(sizeof(wchar_t) == 4);
  // wmemset writes count 32-bit units, which is count pixels.
  std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(value), count);
}

// Fills a rectangle of a colour surface with one colour (converted to its format once).
void FillColour(Surface& s, const Rect& r, std::uint32_t argb) {
  const int bytes = FormatBits(s.format()) / 8;
  // The colour is converted into this buffer once and then copied to every position.
  std::uint8_t pixel[8] = {};
  WriteArgb(s.format(), pixel, argb);
  if (bytes == 4 && r.left == 0 && r.right == s.width()) {
    // Whole rows: one fill over them and the padding between them (a full-screen clear).
    std::uint32_t v;
    std::memcpy(&v, pixel, 4);
    // The count runs from the first pixel of the top row to the last pixel of the bottom row,
    // padding in between included. A 1920 x 1080 surface with a 7680-byte pitch gives 1079 x 1920
    // + 1920 words.
    const auto words = static_cast<std::size_t>(r.height() - 1) * (s.pitch() / 4) + static_cast<std::size_t>(r.width());
    FillRow32(reinterpret_cast<std::uint32_t*>(s.row(r.top)), words, v);
    s.markWritten();
    return;
  }
  // Partial rows are filled from r.left one row at a time: a 32-bit fill, a 16-bit fill_n, or a
  // byte copy per pixel for other sizes.
  for (int y = r.top; y < r.bottom; ++y) {
    std::uint8_t* row = s.row(y) + static_cast<std::ptrdiff_t>(r.left) * bytes;
    if (bytes == 4) {
      std::uint32_t v;
      std::memcpy(&v, pixel, 4);
      FillRow32(reinterpret_cast<std::uint32_t*>(row), static_cast<std::size_t>(r.width()), v);
    } else if (bytes == 2) {
      std::uint16_t v;
      std::memcpy(&v, pixel, 2);
      std::fill_n(reinterpret_cast<std::uint16_t*>(row), r.width(), v);
    } else {
      for (int x = 0; x < r.width(); ++x) std::memcpy(row + x * bytes, pixel, static_cast<std::size_t>(bytes));
    }
  }
  s.markWritten();
}

// Copies a rectangle between surfaces of one format, row by row; handles overlap in one surface.
void CopyRows(Surface& src, const Rect& r, Surface& dst, int x, int y) {
  const int bytes = FormatBits(src.format()) / 8;
  const std::size_t length = static_cast<std::size_t>(r.width()) * bytes;
  // Within one surface, a destination below the source would overwrite source rows not yet read,
  // so rows go bottom up; overlap inside a row is left to memmove.
  const bool upwards = &src == &dst && y > r.top;  // copy bottom rows first so none is overwritten early
  for (int i = 0; i < r.height(); ++i) {
    const int row = upwards ? r.height() - 1 - i : i;
    std::memmove(dst.row(y + row) + static_cast<std::ptrdiff_t>(x) * bytes,
                 src.row(r.top + row) + static_cast<std::ptrdiff_t>(r.left) * bytes, length);
  }
  dst.markWritten();
}

// Only formats the conversion routines handle, and never depth formats, can be filled, stretched
// or copied here.
bool Copyable(const Surface& s) { return IsConvertible(s.format()) && !IsDepthFormat(s.format()); }

// A scaled copy through ARGB rows: nearest texel centre (point) or bilinear (linear).
void Resample(Surface& src, const Rect& sr, Surface& dst, const Rect& dr, bool linear) {
  // The source rectangle becomes one ARGB array of sr.width() texels per row, whatever its format.
  std::vector<std::uint32_t> source(static_cast<std::size_t>(sr.width()) * sr.height());
  for (int y = 0; y < sr.height(); ++y) {
    RowToArgb(src.format(), src.row(sr.top + y) + sr.left * (FormatBits(src.format()) / 8),
              &source[static_cast<std::size_t>(y) * sr.width()], sr.width());
  }
  // Reads past the edges repeat the border texels.
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, sr.width() - 1);
    y = std::clamp(y, 0, sr.height() - 1);
    return source[static_cast<std::size_t>(y) * sr.width() + x];
  };
  // Destination pixel centres map to source coordinates: shrinking 640 wide to 320 gives sx = 2,
  // so destination x = 0 samples at u = 1.0.
  const double sx = static_cast<double>(sr.width()) / dr.width(), sy = static_cast<double>(sr.height()) / dr.height();
  std::vector<std::uint32_t> row(static_cast<std::size_t>(dr.width()));
  for (int y = 0; y < dr.height(); ++y) {
    const double v = (y + 0.5) * sy;
    for (int x = 0; x < dr.width(); ++x) {
      const double u = (x + 0.5) * sx;
      if (linear) {
        // The value is used as 16.16 fixed point: the texel index comes from the bits above 16 and
        // an 8-bit weight from the next byte down. Half a texel is taken off first so that weights
        // fall between texel centres, so u = 1.0 becomes texel 0 with weight 128.
        const std::int64_t s = ToFixed(u - 0.5), t = ToFixed(v - 0.5);
        const int x0 = static_cast<int>(s >> 16), y0 = static_cast<int>(t >> 16);
        row[x] = Bilinear(at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1),
                          static_cast<std::uint32_t>((s >> 8) & 0xFF), static_cast<std::uint32_t>((t >> 8) & 0xFF));
      } else {
        // Point sampling truncates u and v, picking the texel whose span contains the centre.
        row[x] = at(static_cast<int>(u), static_cast<int>(v));
      }
    }
    RowFromArgb(dst.format(), row.data(), dst.row(dr.top + y) + dr.left * (FormatBits(dst.format()) / 8), dr.width());
  }
  dst.markWritten();
}

}  // namespace

Result Device::clear(int rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                     std::uint32_t stencil) {
  FlushPendingDraws();  // collected draws reach the pixels first
  // Flags must be non-zero and hold only Target, ZBuffer and Stencil, and a positive count needs a
  // rectangle array.
  if (flags == 0 || (flags & ~(clear::Target | clear::ZBuffer | clear::Stencil)) || rectCount < 0 ||
      (rectCount > 0 && !rects)) {
    return Result::InvalidCall;
  }
  Surface* depth = depthStencil_.get();
  if ((flags & (clear::ZBuffer | clear::Stencil)) && !depth) return Result::InvalidCall;
  // Reached with a null depth surface only when the flags hold no stencil clear, because the check
  // above returns first otherwise. Stencil clears also need a format with stencil bits.
  if ((flags & clear::Stencil) && !HasStencil(depth->format())) return Result::InvalidCall;
  if ((flags & clear::Target) && !renderTarget_) return Result::InvalidCall;
  const Rect view{static_cast<int>(viewport_.x), static_cast<int>(viewport_.y),
                  static_cast<int>(viewport_.x + viewport_.width), static_cast<int>(viewport_.y + viewport_.height)};
  const Rect whole[1] = {view};
  // A count of 0 clears the whole viewport. Each rectangle is cut to the viewport and then to each
  // surface's own bounds, so a clear never writes outside either.
  const Rect* list = rectCount > 0 ? rects : whole;
  const int count = rectCount > 0 ? rectCount : 1;
  for (int i = 0; i < count; ++i) {
    const Rect r = Intersect(list[i], view);
    if (r.empty()) continue;
    if (flags & clear::Target) {
      const Rect t = Intersect(r, renderTarget_->bounds());
      if (!t.empty()) FillColour(*renderTarget_.get(), t, argb);
    }
    if (flags & (clear::ZBuffer | clear::Stencil)) {
      const Rect d = Intersect(r, depth->bounds());
      if (!d.empty()) FillDepth(*depth, d, flags & clear::ZBuffer, z, flags & clear::Stencil, stencil);
    }
  }
  return Result::Ok;
}

Result Device::colorFill(Surface* surface, const Rect* rect, std::uint32_t argb) {
  FlushPendingDraws();  // collected draws reach the pixels first
  // Only default-pool surfaces of a copyable format can be filled, and the rectangle is not
  // clipped: one reaching outside is refused.
  if (!surface || !Copyable(*surface) || surface->desc().pool != Pool::Default) return Result::InvalidCall;
  const Rect r = rect ? *rect : surface->bounds();
  if (!Inside(r, *surface)) return Result::InvalidCall;
  FillColour(*surface, r, argb);
  return Result::Ok;
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                           StretchFilter filter) {
  FlushPendingDraws();  // collected draws reach the pixels first
  if (!source || !dest || !Copyable(*source) || !Copyable(*dest)) return Result::InvalidCall;
  if (source->isLocked() || dest->isLocked()) return Result::InvalidCall;
  const Rect sr = sourceRect ? *sourceRect : source->bounds();
  const Rect dr = destRect ? *destRect : dest->bounds();
  if (!Inside(sr, *source) || !Inside(dr, *dest)) return Result::InvalidCall;
  // Equal size and equal format take the row copy; any scaling or format change goes through
  // Resample, the only place the filter matters.
  const bool sameSize = sr.width() == dr.width() && sr.height() == dr.height();
  if (sameSize && source->format() == dest->format()) {
    CopyRows(*source, sr, *dest, dr.left, dr.top);
  } else {
    Resample(*source, sr, *dest, dr, filter == StretchFilter::Linear);  // reads all before writing
  }
  return Result::Ok;
}

Result Device::getRenderTargetData(Surface* renderTarget, Surface* sysmem) {
  FlushPendingDraws();  // collected draws reach the pixels first
  // The system-memory copy must match the render target exactly in format and size, and the whole
  // surface is copied.
  if (!renderTarget || !sysmem || renderTarget->format() != sysmem->format() ||
      renderTarget->width() != sysmem->width() || renderTarget->height() != sysmem->height() ||
      sysmem->desc().pool != Pool::SystemMem || !Copyable(*renderTarget)) {
    return Result::InvalidCall;
  }
  CopyRows(*renderTarget, renderTarget->bounds(), *sysmem, 0, 0);
  return Result::Ok;
}

Result Device::updateSurface(Surface* source, const Rect* sourceRect, Surface* dest, const int* destPoint) {
  FlushPendingDraws();  // collected draws reach the pixels first
  if (!source || !dest || source == dest || source->format() != dest->format() ||
      source->desc().pool != Pool::SystemMem || dest->desc().pool != Pool::Default || !Copyable(*source)) {
    return Result::InvalidCall;
  }
  const Rect sr = sourceRect ? *sourceRect : source->bounds();
  // destPoint holds x then y, and the destination rectangle has the source rectangle's size at
  // that point.
  const int x = destPoint ? destPoint[0] : 0, y = destPoint ? destPoint[1] : 0;
  const Rect dr{x, y, x + sr.width(), y + sr.height()};
  if (!Inside(sr, *source) || !Inside(dr, *dest)) return Result::InvalidCall;
  CopyRows(*source, sr, *dest, x, y);
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
