// Perspective-correct attributes at a list of pixels: w from the 1/w plane, colour channels and
// texel coordinates from their planes times w, and depth values. The general span loops (one
// row at a time) and the fused 3D loops (pixels of several rows of one primitive) both call
// these, so they agree to the bit; four pixels are computed at once where the processor has
// AVX2, with the same double-precision operations in the same order as one at a time.
#pragma once

#include <cstdint>

#include "platform/gfx/span.h"

namespace zarvo::platform::gfx {

// The loops run in groups of four: entries from n on (up to the next multiple of four) may be
// read and written, so every array holds kSpanMax entries.

// w[i] = 1 / rhw(x[i], y[i]).
void PixelReciprocals(const Plane& rhw, const PixelList& at, double* w);
// `channels` 8-bit channels from consecutive planes, packed from the low byte:
// PerspectiveChannel(plane(x[i], y[i]), w[i]).
void PixelChannels(const Plane* planes, int channels, const PixelList& at, const double* w, std::uint32_t* out);
// Texel coordinates (16.16, texel centres at whole numbers) of a level of width x height:
// ToFixed(u(x[i], y[i]) * w[i] * width - 0.5), and the same for v.
void PixelTexels(const Plane& u, const Plane& v, int width, int height, const PixelList& at, const double* w,
                 std::int64_t* s, std::int64_t* t);
// Depth values of `bits` bits (at most 24): QuantiseDepth(float(z(x[i], y[i])), bits), the
// values the depth tests compare.
void PixelDepths(const Plane& z, int bits, const PixelList& at, std::uint32_t* out);
// The same for the pixels x0 .. x0 + n - 1 of row y (n at most kSpanMax).
void SpanDepths(const Plane& z, int bits, int y, int x0, int n, std::uint32_t* out);

}  // namespace zarvo::platform::gfx
