#include "platform/gfx/rasterise.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvo::platform::gfx {
namespace {

constexpr int kSubBits = 8;
constexpr std::int64_t kOne = 1 << kSubBits;

// Nearest 1/256 pixel (callers keep |v| within the guard band, or pass NaN, which gives an
// unspecified value they discard).
std::int64_t Fixed(float v) {
  const double d = static_cast<double>(v) * kOne + 0.5;
  if (!(d > -4e18 && d < 4e18)) return 0;
  const auto truncated = static_cast<std::int64_t>(d);  // rounded down below (no call to floor)
  return static_cast<double>(truncated) > d ? truncated - 1 : truncated;
}

// ceil(n / d) for d > 0.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }
// floor(n / d) for d > 0.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
// The same with its remainder (0 <= r < d), by a floating-point estimate where the numbers
// allow one (much quicker than a 64-bit division) corrected to the exact quotient.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d, std::int64_t& r) {
  constexpr std::int64_t kExact = std::int64_t{1} << 50;
  std::int64_t q;
  if (n > -kExact && n < kExact && d < kExact) {
    q = static_cast<std::int64_t>(std::floor(static_cast<double>(n) / static_cast<double>(d)));
    r = n - q * d;
    if (r < 0) {
      --q, r += d;
    } else if (r >= d) {
      ++q, r -= d;
    }
    return q;
  }
  q = FloorDiv(n, d);
  r = n - q * d;
  return q;
}

struct FixedPoint {
  std::int64_t x, y;
};

// An edge's first pixel centre at or after it (1/256 pixels) on each row centre from a first
// row on: ceil((p0.x dy + (yf - p0.y)(p1.x - p0.x)) / (dy 256)), stepped row after row by exact
// integer quotient and remainder (one division at the start, not one per row). Used for both
// sides: left edges include that pixel, right edges stop before it.
class EdgeWalk {
 public:
  EdgeWalk(const FixedPoint& p0, const FixedPoint& p1, std::int64_t yf) : d_((p1.y - p0.y) * kOne) {
    const std::int64_t n = p0.x * (p1.y - p0.y) + (yf - p0.y) * (p1.x - p0.x);
    q_ = FloorDiv(n, d_, r_);
    sq_ = FloorDiv(kOne * (p1.x - p0.x), d_, sr_);
  }
  std::int64_t column() const { return q_ + (r_ > 0); }  // ceil(n / d)
  void next() {
    q_ += sq_;
    r_ += sr_;
    if (r_ >= d_) r_ -= d_, ++q_;
  }

 private:
  std::int64_t d_, q_, r_, sq_, sr_;
};

void EmitSpan(const Rect& clip, int y, std::int64_t x0, std::int64_t x1, SpanFn fn, void* context) {
  x0 = std::max<std::int64_t>(x0, clip.left);
  x1 = std::min<std::int64_t>(x1, clip.right);
  if (x0 < x1) fn(context, y, static_cast<int>(x0), static_cast<int>(x1));
}

// Rows whose centres lie in [top, bottom) of 1/256 pixels, limited to the clip rectangle.
std::pair<int, int> RowRange(std::int64_t top, std::int64_t bottom, const Rect& clip) {
  std::int64_t first = std::max<std::int64_t>(CeilDiv(top, kOne), clip.top);
  std::int64_t end = std::min<std::int64_t>(CeilDiv(bottom, kOne), clip.bottom);
  return {static_cast<int>(first), static_cast<int>(std::max(first, end))};
}

}  // namespace

bool InGuardBand(const ScreenVertex& v) {
  return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand;  // false for NaN
}

float Snap(float coordinate) { return static_cast<float>(static_cast<double>(Fixed(coordinate)) / kOne); }

void RasteriseTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Rect& clip,
                       SpanFn fn, void* context) {
  if (!InGuardBand(a) || !InGuardBand(b) || !InGuardBand(c) || clip.empty()) return;
  FixedPoint p[3] = {{Fixed(a.x), Fixed(a.y)}, {Fixed(b.x), Fixed(b.y)}, {Fixed(c.x), Fixed(c.y)}};
  std::sort(p, p + 3, [](const FixedPoint& l, const FixedPoint& r) { return l.y < r.y; });
  const std::int64_t cross = (p[2].x - p[0].x) * (p[1].y - p[0].y) - (p[1].x - p[0].x) * (p[2].y - p[0].y);
  if (cross == 0) return;
  const bool longEdgeOnLeft = cross < 0;  // the middle vertex lies right of the long edge
  auto [first, end] = RowRange(p[0].y, p[2].y, clip);
  if (first >= end) return;
  const std::int64_t firstRow = std::int64_t{first} * kOne;
  EdgeWalk longEdge(p[0], p[2], firstRow);
  // The short side: the upper edge until the middle vertex's row, then the lower one.
  const bool upper = firstRow < p[1].y;
  EdgeWalk shortEdge = upper ? EdgeWalk(p[0], p[1], firstRow) : EdgeWalk(p[1], p[2], firstRow);
  bool onUpper = upper;
  for (int y = first; y < end; ++y) {
    const std::int64_t yf = std::int64_t{y} * kOne;
    if (onUpper && yf >= p[1].y) {
      shortEdge = EdgeWalk(p[1], p[2], yf);
      onUpper = false;
    }
    const std::int64_t longX = longEdge.column(), shortX = shortEdge.column();
    if (longEdgeOnLeft) {
      EmitSpan(clip, y, longX, shortX, fn, context);
    } else {
      EmitSpan(clip, y, shortX, longX, fn, context);
    }
    longEdge.next();
    shortEdge.next();
  }
}

Rect RectPixels(float left, float top, float right, float bottom, const Rect& clip) {
  ScreenVertex corners[2];
  corners[0].x = left, corners[0].y = top, corners[1].x = right, corners[1].y = bottom;
  if (!InGuardBand(corners[0]) || !InGuardBand(corners[1]) || clip.empty()) return {};
  const auto edge = [](float v) { return CeilDiv(Fixed(v), kOne); };
  const Rect pixels{static_cast<int>(edge(left)), static_cast<int>(edge(top)), static_cast<int>(edge(right)),
                    static_cast<int>(edge(bottom))};
  return Intersect(pixels, clip);
}

void RasteriseRect(float left, float top, float right, float bottom, const Rect& clip, SpanFn fn, void* context) {
  const Rect r = RectPixels(left, top, right, bottom, clip);
  for (int y = r.top; y < r.bottom; ++y) fn(context, y, r.left, r.right);
}

void RasteriseLine(const ScreenVertex& a, const ScreenVertex& b, const Rect& clip, SpanFn fn, void* context) {
  if (!InGuardBand(a) || !InGuardBand(b) || clip.empty()) return;
  FixedPoint s{Fixed(a.x), Fixed(a.y)}, e{Fixed(b.x), Fixed(b.y)};
  const bool xMajor = std::llabs(e.x - s.x) >= std::llabs(e.y - s.y);
  if (!xMajor) {  // walk along y: swap the axes here and back when emitting
    std::swap(s.x, s.y);
    std::swap(e.x, e.y);
  }
  const std::int64_t d = e.x - s.x;
  if (d == 0) return;
  const int step = d > 0 ? 1 : -1;
  // Major-axis centres from the start up to, not including, the end.
  std::int64_t first, last;
  if (d > 0) {
    first = CeilDiv(s.x, kOne);
    last = CeilDiv(e.x, kOne) - 1;
  } else {
    first = FloorDiv(s.x, kOne);
    last = FloorDiv(e.x, kOne) + 1;
  }
  const Rect major = xMajor ? clip : Rect{clip.top, clip.left, clip.bottom, clip.right};
  // Keep the walk within the clip rectangle along the major axis.
  if (d > 0) {
    first = std::max<std::int64_t>(first, major.left);
    last = std::min<std::int64_t>(last, major.right - 1);
  } else {
    first = std::min<std::int64_t>(first, major.right - 1);
    last = std::max<std::int64_t>(last, major.left);
  }
  const std::int64_t dd = d > 0 ? d : -d, dy = e.y - s.y;
  const std::int64_t sx = d > 0 ? s.x : -s.x;  // positions along the walk direction
  int runStart = 0, runEnd = 0, runRow = 0;
  bool inRun = false;
  auto flush = [&]() {
    if (!inRun) return;
    if (xMajor) {
      EmitSpan(clip, runRow, std::min(runStart, runEnd), std::max(runStart, runEnd) + 1, fn, context);
    } else {
      for (int y = std::min(runStart, runEnd); y <= std::max(runStart, runEnd); ++y) {
        EmitSpan(clip, y, runRow, runRow + 1, fn, context);
      }
    }
    inRun = false;
  };
  for (std::int64_t m = first; d > 0 ? m <= last : m >= last; m += step) {
    // Minor coordinate at this centre, in 1/256 pixels, rounded to the nearest row centre.
    const std::int64_t along = (d > 0 ? m * kOne : -m * kOne) - sx;
    const std::int64_t num = s.y * dd + along * dy;
    const std::int64_t row = FloorDiv(num + dd * (kOne / 2), dd * kOne);
    if (row < major.top || row >= major.bottom) {
      flush();
      continue;
    }
    const int mi = static_cast<int>(m), ri = static_cast<int>(row);
    if (inRun && ri == runRow && xMajor) {
      runEnd = mi;
    } else {
      flush();
      inRun = true;
      runStart = runEnd = mi;
      runRow = ri;
    }
    if (!xMajor) flush();
  }
  flush();
}

}  // namespace zarvo::platform::gfx
