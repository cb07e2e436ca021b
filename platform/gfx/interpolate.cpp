/*
 * Evaluates planes at lists of pixels, or along one span, giving reciprocals of rhw,
 * perspective-corrected 8-bit channels packed four to a word, 16.16 fixed-point texel coordinates
 * and quantised depths. PixelReciprocals fills w first; PixelChannels and PixelTexels multiply
 * each plane by it. Each entry point calls either an AVX2 routine that handles four pixels per
 * step or a scalar one, chosen once from the CPU's AVX2 support.
 */
#include "platform/gfx/interpolate.h"

#include <immintrin.h>

#include "platform/gfx/pipeline.h"
#include "platform/gfx/pixel_math.h"

namespace zarvo::platform::gfx {
namespace {

// The AVX2 loops handle whole groups of four, reading and writing up to the next multiple of four
// past n, so buffers of kSpanMax entries must allow that without rounding past their end.
static_assert(kSpanMax % 4 == 0);

// ---- One pixel at a time ----------------------------------------------------------------------------

inline double At(const Plane& p, const PixelList& l, int i) { return p.at(l.x[i], l.y[i]); }

void ReciprocalsScalar(const Plane& rhw, const PixelList& at, double* w) {
  // w is the weight multiplied into every channel and texel coordinate.
  for (int i = 0; i < at.n; ++i) w[i] = 1.0 / At(rhw, at, i);
}

void ChannelsScalar(const Plane* planes, int channels, const PixelList& at, const double* w, std::uint32_t* out) {
  for (int i = 0; i < at.n; ++i) {
    std::uint32_t v = 0;
    // Channel k lands in byte k.
    for (int k = 0; k < channels; ++k) v |= PerspectiveChannel(At(planes[k], at, i), w[i]) << (8 * k);
    out[i] = v;
  }
}

void TexelsScalar(const Plane& u, const Plane& v, int width, int height, const PixelList& at, const double* w,
                  std::int64_t* s, std::int64_t* t) {
  for (int i = 0; i < at.n; ++i) {
    // The - 0.5 centres texels on whole numbers: u 0.625 with width 4 gives 2.5 - 0.5 = 2, which
    // is 131072 in 16.16.
    s[i] = ToFixed(At(u, at, i) * w[i] * width - 0.5);
    t[i] = ToFixed(At(v, at, i) * w[i] * height - 0.5);
  }
}

void DepthsScalar(const Plane& z, int bits, const PixelList& at, std::uint32_t* out) {
  // Narrowed to float before quantising; DepthsAvx2 repeats that conversion.
  for (int i = 0; i < at.n; ++i) out[i] = QuantiseDepth(static_cast<float>(At(z, at, i)), bits);
}

// ---- Four pixels at a time (AVX2) -------------------------------------------------------------------
// Each lane does exactly what the scalar code does: plane.at is (a + dx * x) + dy * y.

struct Where {
  __m256d x, y;
};
__attribute__((target("avx2"))) inline Where Load(const PixelList& l, int i) {
  // Reads four 32-bit coordinates from each array, entries i to i + 3.
  return {_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.x + i))),
          _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(l.y + i)))};
}

__attribute__((target("avx2"))) inline __m256d At(const Plane& p, const Where& w) {
  return _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(p.a), _mm256_mul_pd(_mm256_set1_pd(p.dx), w.x)),
                       _mm256_mul_pd(_mm256_set1_pd(p.dy), w.y));
}

// ToFixed of four values: limited to +-2^31, then floor(v * 65536 + 0.5) as 64-bit integers
// (exact through the 2^52 + 2^51 bias, since the values are whole and below 2^48).
__attribute__((target("avx2"))) inline __m256i Fixed(__m256d v) {
  const __m256d limit = _mm256_set1_pd(kFixedLimit);
  v = _mm256_max_pd(v, _mm256_sub_pd(_mm256_setzero_pd(), limit));  // NaN takes the second operand: -limit
  v = _mm256_min_pd(v, limit);
  // floor(x + 0.5) rounds halves upward: 1.25 gives 81920, and -0.00001 gives -1.
  v = _mm256_floor_pd(_mm256_add_pd(_mm256_mul_pd(v, _mm256_set1_pd(65536.0)), _mm256_set1_pd(0.5)));
  const __m256d bias = _mm256_set1_pd(6755399441055744.0);  // 2^52 + 2^51
  // The bias puts the whole number in the low mantissa bits; subtracting bit patterns leaves it,
  // negatives included: -1.0 gives -65536.
  return _mm256_sub_epi64(_mm256_castpd_si256(_mm256_add_pd(v, bias)), _mm256_castpd_si256(bias));
}

__attribute__((target("avx2"))) void ReciprocalsAvx2(const Plane& rhw, const PixelList& at, double* w) {
  // A true division, not the approximate reciprocal instruction, so w matches the scalar 1.0 /
  // value.
  for (int i = 0; i < at.n; i += 4) _mm256_storeu_pd(w + i, _mm256_div_pd(_mm256_set1_pd(1.0), At(rhw, Load(at, i))));
}

__attribute__((target("avx2"))) void ChannelsAvx2(const Plane* planes, int channels, const PixelList& at,
                                                  const double* w, std::uint32_t* out) {
  const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd(), top = _mm256_set1_pd(255.0);
  for (int i = 0; i < at.n; i += 4) {
    const Where where = Load(at, i);
    const __m256d wi = _mm256_loadu_pd(w + i);
    __m128i packed = _mm_setzero_si128();
    for (int k = 0; k < channels; ++k) {
      // Rounded to nearest and clamped to 0..255, so truncation to int32 is exact and fits one
      // byte.
      __m256d c = _mm256_floor_pd(_mm256_add_pd(_mm256_mul_pd(At(planes[k], where), wi), half));
      c = _mm256_min_pd(_mm256_max_pd(c, zero), top);  // NaN takes the second operand: 0
      // Shift 8 * k places channel k in byte k, as ChannelsScalar does.
      packed = _mm_or_si128(packed, _mm_slli_epi32(_mm256_cvttpd_epi32(c), 8 * k));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
}

__attribute__((target("avx2"))) void TexelsAvx2(const Plane& u, const Plane& v, int width, int height,
                                                const PixelList& at, const double* w, std::int64_t* s,
                                                std::int64_t* t) {
  const __m256d half = _mm256_set1_pd(0.5), wide = _mm256_set1_pd(width), high = _mm256_set1_pd(height);
  for (int i = 0; i < at.n; i += 4) {
    const Where where = Load(at, i);
    const __m256d wi = _mm256_loadu_pd(w + i);
    // Same centre offset as TexelsScalar; Fixed gives four 64-bit values per array step.
    const __m256d su = _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(At(u, where), wi), wide), half);
    const __m256d tv = _mm256_sub_pd(_mm256_mul_pd(_mm256_mul_pd(At(v, where), wi), high), half);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i), Fixed(su));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), Fixed(tv));
  }
}

__attribute__((target("avx2"))) void DepthsAvx2(const Plane& z, int bits, const PixelList& at, std::uint32_t* out) {
  const __m256d max = _mm256_set1_pd(static_cast<double>((std::uint64_t{1} << bits) - 1)), half = _mm256_set1_pd(0.5);
  for (int i = 0; i < at.n; i += 4) {
    __m128 v = _mm256_cvtpd_ps(At(z, Load(at, i)));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));  // NaN takes the second operand: 0
    // Scaled in double by 2^bits - 1, then 0.5 added before truncation: with 24 bits, z 0.5 gives
    // 8388607.5 + 0.5, stored as 8388608.
    const __m256d scaled = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(v), max), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvttpd_epi32(scaled));
  }
}

__attribute__((target("avx2"))) void SpanDepthsAvx2(const Plane& z, int bits, int y, int x0, int n,
                                                    std::uint32_t* out) {
  const __m256d max = _mm256_set1_pd(static_cast<double>((std::uint64_t{1} << bits) - 1)), half = _mm256_set1_pd(0.5);
  const __m256d row = _mm256_set1_pd(y);
  for (int i = 0; i < n; i += 4) {
    // Columns x0 + i to x0 + i + 3 of row y, so no pixel list is needed.
    const __m256d column = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(x0 + i), _mm_setr_epi32(0, 1, 2, 3)));
    __m128 v = _mm256_cvtpd_ps(At(z, Where{column, row}));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));  // NaN takes the second operand: 0
    const __m256d scaled = _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(v), max), half);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_cvttpd_epi32(scaled));
  }
}

void SpanDepthsScalar(const Plane& z, int bits, int y, int x0, int n, std::uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = QuantiseDepth(static_cast<float>(z.at(x0 + i, y)), bits);
}

// Evaluated once at static initialisation; the avx2 target attribute confines AVX2 instructions to
// those functions, which run only when this is true.
const bool kAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

// Run before PixelChannels and PixelTexels on the same list, since both read w.
void PixelReciprocals(const Plane& rhw, const PixelList& at, double* w) {
  (kAvx2 ? ReciprocalsAvx2 : ReciprocalsScalar)(rhw, at, w);
}

void PixelChannels(const Plane* planes, int channels, const PixelList& at, const double* w, std::uint32_t* out) {
  (kAvx2 ? ChannelsAvx2 : ChannelsScalar)(planes, channels, at, w, out);
}

void PixelTexels(const Plane& u, const Plane& v, int width, int height, const PixelList& at, const double* w,
                 std::int64_t* s, std::int64_t* t) {
  (kAvx2 ? TexelsAvx2 : TexelsScalar)(u, v, width, height, at, w, s, t);
}

void PixelDepths(const Plane& z, int bits, const PixelList& at, std::uint32_t* out) {
  (kAvx2 ? DepthsAvx2 : DepthsScalar)(z, bits, at, out);
}

void SpanDepths(const Plane& z, int bits, int y, int x0, int n, std::uint32_t* out) {
  (kAvx2 ? SpanDepthsAvx2 : SpanDepthsScalar)(z, bits, y, x0, n, out);
}

}  // namespace zarvo::platform::gfx
