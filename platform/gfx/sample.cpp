// Sampling: texel coordinates along a span, addressing (wrap, mirror, clamp, border, mirror
// once) and point or bilinear filtering of 32-bit texels. Texture sizes are powers of two.
#include <algorithm>
#include <cmath>

#include "platform/gfx/interpolate.h"
#include "platform/gfx/pixel_math.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// A texel index within [0, size), or -1 for the border colour.
template <TexAddress A>
inline int Address(std::int64_t i, int size) {
  // Sizes are powers of two, so masking with size - 1 wraps negative indices too: with size 8, i =
  // -1 gives 7.
  if constexpr (A == TexAddress::Wrap) {
    return static_cast<int>(i & (size - 1));
  } else if constexpr (A == TexAddress::Mirror) {
    // The pattern repeats every 2 * size texels, and the second half counts back down: with size
    // 4, i = 5 gives 2 and i = -1 gives 0.
    const int m = static_cast<int>(i & (2 * size - 1));
    return m < size ? m : 2 * size - 1 - m;
  } else if constexpr (A == TexAddress::Border) {
    // The -1 makes Fetch return the border colour.
    return i >= 0 && i < size ? static_cast<int>(i) : -1;
  } else {
    // Clamp and any other mode not listed above end here; MirrorOnce first reflects negatives once
    // (-1 to 0, -2 to 1) and then clamps.
    if constexpr (A == TexAddress::MirrorOnce) i = i < 0 ? -i - 1 : i;
    return static_cast<int>(i < 0 ? 0 : i >= size ? size - 1 : i);
  }
}

inline std::uint32_t Fetch(const TexelView& view, int x, int y, std::uint32_t border) {
  // Only Border addressing yields a negative index, and either axis being negative sets the sign
  // bit of the OR.
  if ((x | y) < 0) return border;
  return view.texels[static_cast<std::ptrdiff_t>(y) * view.pitch + x];
}

template <bool Linear, TexAddress U, TexAddress V>
void Sample(const TexelView& view, const std::int64_t* s, const std::int64_t* t, int n, std::uint32_t border,
            std::uint32_t* out) {
  // s and t carry 16 fractional bits per texel.
  for (int i = 0; i < n; ++i) {
    if constexpr (Linear) {
      // The integer part picks the top-left texel of the 2x2 footprint, and each neighbour is
      // addressed on its own so wrapping works per texel; the weights are the top 8 fraction bits,
      // e.g. s = 2.5 gives texel 2 and weight 128.
      const std::int64_t si = s[i] >> 16, ti = t[i] >> 16;
      const int x0 = Address<U>(si, view.width), x1 = Address<U>(si + 1, view.width);
      const int y0 = Address<V>(ti, view.height), y1 = Address<V>(ti + 1, view.height);
      out[i] = Bilinear(Fetch(view, x0, y0, border), Fetch(view, x1, y0, border), Fetch(view, x0, y1, border),
                        Fetch(view, x1, y1, border), static_cast<std::uint32_t>((s[i] >> 8) & 0xFF),
                        static_cast<std::uint32_t>((t[i] >> 8) & 0xFF));
    } else {
      // Adding half a texel before the shift rounds to the nearest texel: 2.5 gives 3, 2.49 gives
      // 2.
      out[i] = Fetch(view, Address<U>((s[i] + 32768) >> 16, view.width), Address<V>((t[i] + 32768) >> 16, view.height),
                     border);
    }
  }
}

// Wrap is the default, so it also covers any unlisted value.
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

// Returns one of 50 specialised loops, so no per-texel branch is taken on filter or addressing
// mode.
SampleFn PickSampler(bool linear, TexAddress u, TexAddress v) {
  return linear ? PickU<true>(u, v) : PickU<false>(u, v);
}

void TexelCoordinates(const PrimitiveJob& job, const Fragments& f, int k, int level, std::int64_t* s,
                      std::int64_t* t) {
  // The n fragments are treated as consecutive pixels of row y starting at x0.
  const int y = f.at.y[0], x0 = f.at.x[0], n = f.at.n;
  const Primitive& p = job.prim;
  const StageLevels& lv = job.stage[k];
  const bool projected = job.pipe->stage[k].projected;
  // Affine and unprojected: the per-level texel planes are stepped along the row without any
  // division.
  if (!p.perspective && !projected) {
    const Stepper su = lv.s[level].row(x0, y), sv = lv.t[level].row(x0, y);
    for (int i = 0; i < n; ++i) {
      s[i] = su.at(i);
      t[i] = sv.at(i);
    }
    return;
  }
  const Plane &pu = p.attr[TexAttr(k, 0)], &pv = p.attr[TexAttr(k, 1)];
  const int width = lv.level[level].width, height = lv.level[level].height;
  // Perspective: the planes hold coordinates times 1/w, and the per-pixel w in f.w undoes that.
  if (!projected) {
    PixelTexels(pu, pv, width, height, f.at, f.w, s, t);
    return;
  }
  // Projected coordinates divide by q (the 1/w of perspective cancels out).
  double q[kSpanMax];
  PixelReciprocals(p.attr[TexAttr(k, 3)], f.at, q);
  PixelTexels(pu, pv, width, height, f.at, q, s, t);
}

CubeTexel CubeFaceOf(double x, double y, double z) {
  // Faces are numbered +x, -x, +y, -y, +z, -z; ties go to x, then y. For (2, 1, -1): face 0, u =
  // 0.75, v = 0.25.
  const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  // The major axis picks the face; the other two, over it, give the place on the face.
  double sc, tc, ma;
  int face;
  if (ax >= ay && ax >= az) {
    face = x >= 0 ? 0 : 1, ma = ax, sc = x >= 0 ? -z : z, tc = -y;
  } else if (ay >= az) {
    face = y >= 0 ? 2 : 3, ma = ay, sc = x, tc = y >= 0 ? z : -z;
  } else {
    face = z >= 0 ? 4 : 5, ma = az, sc = z >= 0 ? x : -x, tc = -y;
  }
  if (!(ma > 0)) return {0, 0.5, 0.5};  // no direction (or not a number): the middle of a face
  return {face, (sc / ma + 1) / 2, (tc / ma + 1) / 2};
}

void SampleCube(const PrimitiveJob& job, const Fragments& f, int k, std::uint32_t* out) {
  const int y = f.at.y[0], x0 = f.at.x[0], n = f.at.n;
  const Primitive& p = job.prim;
  const StageSetup& st = job.pipe->stage[k];
  const StageLevels& lv = job.stage[k];
  // A single level is sampled: maxMipLevel clamped to the texture's levels.
  const int level = std::clamp(st.maxMipLevel, 0, st.texture->levelCount() - 1);
  const Plane &ps = p.attr[TexAttr(k, 0)], &pt = p.attr[TexAttr(k, 1)], &pr = p.attr[TexAttr(k, 2)];
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i, w = p.perspective ? f.w[i] : 1.0;
    const CubeTexel c = CubeFaceOf(ps.at(x, y) * w, pt.at(x, y) * w, pr.at(x, y) * w);
    const TexelView view = st.texture->level(c.face, level)->texels();
    // Subtracting half a texel puts texel centres on whole coordinates before the conversion.
    const std::int64_t s = ToFixed(c.u * view.width - 0.5), t = ToFixed(c.v * view.height - 0.5);
    // Called one pixel at a time because neighbouring pixels may fall on different faces.
    lv.fn(view, &s, &t, 1, st.border, out + i);
  }
}

}  // namespace zarvo::platform::gfx
