// The arithmetic every span loop shares, so the fast paths and the general ones give the same
// bytes: 8-bit channel products rounded to nearest, bilinear weights in 1/256 steps, and the
// fixed-point steppers for texture coordinates and colours.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace zarvo::platform::gfx {

// x / 255 rounded to nearest, saturated at 255 (x up to 2 x 255 x 255).
inline std::uint32_t Div255(std::uint32_t x) {
  if (x > 65025) x = 65025;
  x += 128;
  return (x + (x >> 8)) >> 8;
}
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) { return Div255(a * b); }

inline std::uint32_t Channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }
inline std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// One-dimensional lerp of two 8-bit channels by f/256, rounded.
inline std::uint32_t Lerp256(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  return (a * (256 - f) + b * f + 128) >> 8;
}
// Bilinear blend of four texels: across by fu, then down by fv (both 0..255), each step
// Lerp256 per channel. Sixteen-bit lanes hold every intermediate exactly.
inline std::uint32_t Bilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                              std::uint32_t fu, std::uint32_t fv) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  // Lanes 0..3: the top pair's channels, lanes 4..7: the bottom pair's.
  const __m128i left = _mm_unpacklo_epi8(_mm_setr_epi32(static_cast<int>(t00), static_cast<int>(t01), 0, 0), zero);
  const __m128i right = _mm_unpacklo_epi8(_mm_setr_epi32(static_cast<int>(t10), static_cast<int>(t11), 0, 0), zero);
  const __m128i across = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<short>(256 - fu))),
                                  _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(fu)))),
                    half),
      8);
  const __m128i down = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(across, _mm_set1_epi16(static_cast<short>(256 - fv))),
                                  _mm_mullo_epi16(_mm_srli_si128(across, 8), _mm_set1_epi16(static_cast<short>(fv)))),
                    half),
      8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, zero)));
}

// Mul255 of each channel of two colours.
inline std::uint32_t Modulate4(std::uint32_t a, std::uint32_t b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i p = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero),
                                    _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero));
  const __m128i q = _mm_mulhi_epu16(_mm_add_epi16(p, _mm_set1_epi16(128)), _mm_set1_epi16(257));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, zero)));
}

// A channel of a perspective-interpolated attribute: its plane's value times w, rounded to
// nearest and limited to 0..255 (NaN gives 0).
inline std::uint32_t PerspectiveChannel(double value, double w) {
  const double c = std::floor(value * w + 0.5);
  return static_cast<std::uint32_t>(c > 0 ? (c < 255 ? c : 255) : 0);
}

// The specular colour added to a colour's red, green and blue, each at most 255.
inline std::uint32_t AddColour(std::uint32_t colour, std::uint32_t specular) {
  const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(colour)),
                                    _mm_cvtsi32_si128(static_cast<int>(specular & 0x00FFFFFFu)));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
}

// Fog: red, green and blue move from the fog colour (factor 0) to the colour (factor 255);
// alpha stays.
inline std::uint32_t Fog(std::uint32_t colour, std::uint32_t factor, std::uint32_t fogColour) {
  std::uint32_t out = colour & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= Div255(Channel(colour, shift) * factor + Channel(fogColour, shift) * (255 - factor)) << shift;
  }
  return out;
}

// Texture coordinates are kept in texels with the texel centres at whole numbers
// (u * size - 0.5), so bits 8..15 are the bilinear weight and point sampling rounds to the
// nearest centre.

// A value along a span: start + i * step, in 16.16 fixed point.
struct Stepper {
  std::int64_t start = 0, step = 0;
  std::int64_t at(int i) const { return start + step * i; }
};

// Doubles beyond this are clamped before conversion, so no conversion overflows.
constexpr double kFixedLimit = 2147483648.0;  // 2^31: fixed values stay within 2^47
inline std::int64_t ToFixed(double v) {
  if (!(v > -kFixedLimit)) v = -kFixedLimit;  // also NaN
  if (v > kFixedLimit) v = kFixedLimit;
  // Nearest: floor(v * 65536 + 0.5), exact by truncation within these bounds (no library call).
  const double d = v * 65536.0 + 0.5;
  const auto truncated = static_cast<std::int64_t>(d);
  return static_cast<double>(truncated) > d ? truncated - 1 : truncated;
}

// A texel coordinate over the screen in 16.16 fixed point, exact integer steps from a reference
// pixel inside the primitive: at(x, y) = ref + dx * (x - xr) + dy * (y - yr).
struct TexelPlane {
  std::int64_t ref = 0, dx = 0, dy = 0;
  int xr = 0, yr = 0;
  std::int64_t at(int x, int y) const { return ref + dx * (x - xr) + dy * (y - yr); }
  Stepper row(int x0, int y) const { return {at(x0, y), dx}; }
};
// value(x, y) = a + dx * x + dy * y in texture units; size the level's edge in texels. Rates
// beyond 2^20 texels per pixel (nonsense input) become a constant coordinate, which keeps every
// product within 64 bits for pixels and reference points within 2^25 of each other.
// The reference value alone (for a plane moved with its steps unchanged).
inline std::int64_t TexelPlaneRef(double a, double dx, double dy, int size, int xr, int yr) {
  return ToFixed((a + dx * xr + dy * yr) * size - 0.5);
}
inline TexelPlane MakeTexelPlane(double a, double dx, double dy, int size, int xr, int yr) {
  constexpr std::int64_t kMaxStep = std::int64_t{1} << 36;
  TexelPlane p{TexelPlaneRef(a, dx, dy, size, xr, yr), ToFixed(dx * size), ToFixed(dy * size), xr, yr};
  if (p.dx > kMaxStep || p.dx < -kMaxStep || p.dy > kMaxStep || p.dy < -kMaxStep) p.dx = p.dy = 0;
  return p;
}

// The whole pixel near a primitive's inside point that its texel planes are measured from
// (0 for points far out or not numbers), so steps stay small.
inline int ReferencePixel(double v) { return v > -1e7 && v < 1e7 ? static_cast<int>(v) : 0; }

// A colour channel 0..255.
inline Stepper ColourStepper(double valueAtStart, double stepPerPixel) {
  return {ToFixed(valueAtStart), ToFixed(stepPerPixel)};
}
inline std::uint32_t ColourAt(const Stepper& s, int i) {
  std::int64_t v = (s.at(i) + 32768) >> 16;
  return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace zarvo::platform::gfx
