// Perspective-correct attributes along a span: w from the 1/w plane, colour channels and
// texel coordinates from their planes times w. The general and the fused span loops both call
// these, so they agree to the bit; several pixels are computed at once where the processor
// has AVX2, with the same double-precision operations in the same order as one at a time.
// Arrays hold kSpanMax entries; entries from n on may be overwritten.
#pragma once

#include <cstdint>

#include "platform/gfx/span.h"

namespace zarvo::platform::gfx {

// w[i] = 1 / rhw(x0 + i, y).
void SpanReciprocals(const Plane& rhw, int y, int x0, int n, double* w);
// `channels` 8-bit channels from consecutive planes, packed from the low byte:
// PerspectiveChannel(plane(x0 + i, y), w[i]).
void SpanChannels(const Plane* planes, int channels, int y, int x0, int n, const double* w, std::uint32_t* out);
// Texel coordinates (16.16, texel centres at whole numbers) of a level of width x height:
// ToFixed(u(x0 + i, y) * w[i] * width - 0.5), and the same for v.
// Depth values of `bits` bits (at most 24): QuantiseDepth(float(z(x0 + i, y)), bits), the value
// the depth tests compare.
void SpanDepths(const Plane& z, int bits, int y, int x0, int n, std::uint32_t* out);
void SpanTexels(const Plane& u, const Plane& v, int width, int height, int y, int x0, int n, const double* w,
                std::int64_t* s, std::int64_t* t);

}  // namespace zarvo::platform::gfx
