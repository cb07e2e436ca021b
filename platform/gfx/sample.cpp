// Sampling: texel coordinates along a span, addressing (wrap, mirror, clamp, border, mirror
// once) and point or bilinear filtering of 32-bit texels. Texture sizes are powers of two.
#include <cmath>

#include "platform/gfx/pixel_math.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// A texel index within [0, size), or -1 for the border colour.
template <TexAddress A>
inline int Address(std::int64_t i, int size) {
  if constexpr (A == TexAddress::Wrap) {
    return static_cast<int>(i & (size - 1));
  } else if constexpr (A == TexAddress::Mirror) {
    const int m = static_cast<int>(i & (2 * size - 1));
    return m < size ? m : 2 * size - 1 - m;
  } else if constexpr (A == TexAddress::Border) {
    return i >= 0 && i < size ? static_cast<int>(i) : -1;
  } else {
    if constexpr (A == TexAddress::MirrorOnce) i = i < 0 ? -i - 1 : i;
    return static_cast<int>(i < 0 ? 0 : i >= size ? size - 1 : i);
  }
}

inline std::uint32_t Fetch(const TexelView& view, int x, int y, std::uint32_t border) {
  if ((x | y) < 0) return border;
  return view.texels[static_cast<std::ptrdiff_t>(y) * view.pitch + x];
}

template <bool Linear, TexAddress U, TexAddress V>
void Sample(const TexelView& view, const std::int64_t* s, const std::int64_t* t, int n, std::uint32_t border,
            std::uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    if constexpr (Linear) {
      const std::int64_t si = s[i] >> 16, ti = t[i] >> 16;
      const int x0 = Address<U>(si, view.width), x1 = Address<U>(si + 1, view.width);
      const int y0 = Address<V>(ti, view.height), y1 = Address<V>(ti + 1, view.height);
      out[i] = Bilinear(Fetch(view, x0, y0, border), Fetch(view, x1, y0, border), Fetch(view, x0, y1, border),
                        Fetch(view, x1, y1, border), static_cast<std::uint32_t>((s[i] >> 8) & 0xFF),
                        static_cast<std::uint32_t>((t[i] >> 8) & 0xFF));
    } else {
      out[i] = Fetch(view, Address<U>((s[i] + 32768) >> 16, view.width), Address<V>((t[i] + 32768) >> 16, view.height),
                     border);
    }
  }
}

template <bool Linear, TexAddress U>
SampleFn PickV(TexAddress v) {
  switch (v) {
    case TexAddress::Mirror: return Sample<Linear, U, TexAddress::Mirror>;
    case TexAddress::Clamp: return Sample<Linear, U, TexAddress::Clamp>;
    case TexAddress::Border: return Sample<Linear, U, TexAddress::Border>;
    case TexAddress::MirrorOnce: return Sample<Linear, U, TexAddress::MirrorOnce>;
    default: return Sample<Linear, U, TexAddress::Wrap>;
  }
}

template <bool Linear>
SampleFn PickU(TexAddress u, TexAddress v) {
  switch (u) {
    case TexAddress::Mirror: return PickV<Linear, TexAddress::Mirror>(v);
    case TexAddress::Clamp: return PickV<Linear, TexAddress::Clamp>(v);
    case TexAddress::Border: return PickV<Linear, TexAddress::Border>(v);
    case TexAddress::MirrorOnce: return PickV<Linear, TexAddress::MirrorOnce>(v);
    default: return PickV<Linear, TexAddress::Wrap>(v);
  }
}

}  // namespace

SampleFn PickSampler(bool linear, TexAddress u, TexAddress v) {
  return linear ? PickU<true>(u, v) : PickU<false>(u, v);
}

void TexelCoordinates(const PrimitiveJob& job, int k, int level, int y, int x0, int n, std::int64_t* s,
                      std::int64_t* t) {
  const Primitive& p = job.prim;
  const StageLevels& lv = job.stage[k];
  if (!p.perspective) {
    const Stepper su = lv.s[level].row(x0, y), sv = lv.t[level].row(x0, y);
    for (int i = 0; i < n; ++i) {
      s[i] = su.at(i);
      t[i] = sv.at(i);
    }
    return;
  }
  const Plane &pu = p.attr[kU], &pv = p.attr[kV], &pw = p.attr[kRhw];
  const int width = lv.level[level].width, height = lv.level[level].height;
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i, w = 1.0 / pw.at(x, y);
    s[i] = ToFixed(pu.at(x, y) * w * width - 0.5);
    t[i] = ToFixed(pv.at(x, y) * w * height - 0.5);
  }
}

}  // namespace zarvo::platform::gfx
