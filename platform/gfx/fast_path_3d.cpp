// Fused span loops for the common 3D case: perspective triangles into a 32-bit target with a
// 24-bit depth buffer, stage 0 alone as a product of texel, diffuse colour and constants (the
// engine's texture x diffuse, texture alone, colour alone), point, bilinear or trilinear
// sampling with wrap or clamp, specular added, fog, opaque or source-alpha blending. The depth
// test runs first and only visible pixels are shaded. Every step is the general loops'
// arithmetic (interpolate.h, pixel_math.h), so both give the same bytes; tests compare them.
#include <immintrin.h>

#include <algorithm>

#include "platform/gfx/interpolate.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

enum class Tex { None, Point, Linear };
enum class Depth { Off, Test, TestWrite };

// ---- Stage 0 as a product per channel ----------------------------------------------------------------

enum class Factor { Texel, Diffuse, Constant };

// The factors of one channel's operation; false for what the product form cannot express.
bool ChannelFactors(TexOp op, const std::uint32_t* args, bool textured, std::uint32_t tfactor, int shift,
                    Factor* factors, std::uint32_t* values, int& count) {
  int picked[2];
  switch (op) {
    case TexOp::SelectArg1: picked[0] = 1, count = 1; break;
    case TexOp::SelectArg2: picked[0] = 2, count = 1; break;
    case TexOp::Modulate: picked[0] = 1, picked[1] = 2, count = 2; break;
    default: return false;
  }
  for (int i = 0; i < count; ++i) {
    const std::uint32_t arg = args[picked[i]];
    values[i] = 255;
    switch (arg) {
      case ta::Texture: factors[i] = textured ? Factor::Texel : Factor::Constant; break;
      case ta::Diffuse:
      case ta::Current: factors[i] = Factor::Diffuse; break;  // current is the diffuse colour at stage 0
      case ta::TFactor: factors[i] = Factor::Constant, values[i] = Channel(tfactor, shift); break;
      default: return false;  // modifiers and other sources
    }
  }
  return true;
}

// Places one channel's factors into X and Y (X: texel, diffuse or constant; Y: diffuse or
// constant). A channel that is the product of two texels or two diffuse values does not fit.
bool PlaceChannel(const Factor* factors, const std::uint32_t* values, int count, int shift, ChannelForms& f) {
  int texels = 0, diffuse = 0;
  std::uint32_t constants[2] = {255, 255};
  int constantCount = 0;
  for (int i = 0; i < count; ++i) {
    if (factors[i] == Factor::Texel) ++texels;
    if (factors[i] == Factor::Diffuse) ++diffuse;
    if (factors[i] == Factor::Constant) constants[constantCount++] = values[i];
  }
  if (texels > 1 || diffuse > 1) return false;
  const std::uint32_t byte = 0xFFu << shift;
  if (texels) {
    f.xTexel |= byte;
  } else if (diffuse) {
    f.xDiffuse |= byte;
  } else {
    f.xConstant |= constants[--constantCount] << shift;
  }
  if (texels && diffuse) {
    f.yDiffuse |= byte;
  } else {
    f.yConstant |= (constantCount > 0 ? constants[0] : 255u) << shift;
  }
  return true;
}

}  // namespace

bool FastStageForms(const Pipeline& pipe, ChannelForms& f) {
  f = {};
  if (pipe.stageCount == 0) {
    f.xDiffuse = 0xFFFFFFFF;
    f.yConstant = 0xFFFFFFFF;
    return true;
  }
  const StageSetup& st = pipe.stage[0];
  for (int shift = 0; shift < 32; shift += 8) {
    const bool alpha = shift == 24;
    Factor factors[2];
    std::uint32_t values[2];
    int count = 0;
    if (!ChannelFactors(alpha ? st.alphaOp : st.colourOp, alpha ? st.alphaArg : st.colourArg, st.texture != nullptr,
                        pipe.tfactor, shift, factors, values, count) ||
        !PlaceChannel(factors, values, count, shift, f)) {
      return false;
    }
  }
  return true;
}

namespace {

// ---- The loop -----------------------------------------------------------------------------------

template <bool Wrap>
inline int Address(std::int64_t i, int size) {
  if constexpr (Wrap) {
    return static_cast<int>(i & (size - 1));
  } else {
    return static_cast<int>(i < 0 ? 0 : i >= size ? size - 1 : i);
  }
}

template <Tex T, bool Wrap>
inline std::uint32_t Sample(const TexelView& view, std::int64_t s, std::int64_t t) {
  auto texel = [&](int x, int y) { return view.texels[static_cast<std::ptrdiff_t>(y) * view.pitch + x]; };
  if constexpr (T == Tex::Linear) {
    const std::int64_t si = s >> 16, ti = t >> 16;
    const int x0 = Address<Wrap>(si, view.width), x1 = Address<Wrap>(si + 1, view.width);
    const int y0 = Address<Wrap>(ti, view.height), y1 = Address<Wrap>(ti + 1, view.height);
    return Bilinear(texel(x0, y0), texel(x1, y0), texel(x0, y1), texel(x1, y1),
                    static_cast<std::uint32_t>((s >> 8) & 0xFF), static_cast<std::uint32_t>((t >> 8) & 0xFF));
  } else {
    return texel(Address<Wrap>((s + 32768) >> 16, view.width), Address<Wrap>((t + 32768) >> 16, view.height));
  }
}

// Two mip levels' texels mixed by weight / 256 per channel (Lerp256, as the general loops).
inline std::uint32_t MipBlend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
  const __m128i b16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero);
  const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a16, _mm_set1_epi16(static_cast<short>(256 - weight))),
                                    _mm_mullo_epi16(b16, _mm_set1_epi16(static_cast<short>(weight))));
  const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}

// ---- Shading two pixels at a time (SSE2) ----------------------------------------------------------
// Every channel in a 16-bit lane; each step is the general loops' arithmetic: Mul255 and Div255
// as ((x + 128) * 257) >> 16, the specular sum saturated at 255.

inline __m128i Div255x8(__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257)); }
inline __m128i Widen(std::uint32_t a, std::uint32_t b) {
  return _mm_unpacklo_epi8(_mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), 0, 0), _mm_setzero_si128());
}
inline __m128i Lanes(std::uint32_t argb) { return Widen(argb, argb); }
// One value per pixel in its colour lanes, `alpha` in its alpha lane.
inline __m128i PerPixel(std::uint32_t a, std::uint32_t b, short alpha) {
  return _mm_setr_epi16(static_cast<short>(a), static_cast<short>(a), static_cast<short>(a), alpha,
                        static_cast<short>(b), static_cast<short>(b), static_cast<short>(b), alpha);
}

// The interpolated inputs of the gathered pixels, and where each is written.
struct ShadeInputs {
  const std::uint32_t *diffuse, *specular, *fog;  // specular: null when it adds nothing
  std::uint32_t* dest[kSpanMax];
  int n;
};

template <bool Fogged, bool BlendAlpha>
void ShadePixels(const Pipeline& pipe, const std::uint32_t* texel, const ShadeInputs& in) {
  const ChannelForms& f = pipe.forms;
  const __m128i xTexel = Lanes(f.xTexel), xDiffuse = Lanes(f.xDiffuse), xConstant = Lanes(f.xConstant);
  const __m128i yDiffuse = Lanes(f.yDiffuse), yConstant = Lanes(f.yConstant);
  const __m128i fogColour = Lanes(pipe.fogColour & 0x00FFFFFFu), top = _mm_set1_epi16(255);
  for (int i = 0; i < in.n; i += 2) {
    const bool two = i + 1 < in.n;
    const int j = two ? i + 1 : i;  // a lone last pixel fills both halves
    const __m128i t = Widen(texel[i], texel[j]), d = Widen(in.diffuse[i], in.diffuse[j]);
    const __m128i x = _mm_or_si128(_mm_or_si128(_mm_and_si128(t, xTexel), _mm_and_si128(d, xDiffuse)), xConstant);
    const __m128i y = _mm_or_si128(_mm_and_si128(d, yDiffuse), yConstant);
    __m128i c = Div255x8(_mm_mullo_epi16(x, y));
    if (in.specular) c = _mm_min_epi16(_mm_add_epi16(c, Widen(in.specular[i], in.specular[j])), top);
    if constexpr (Fogged) {
      const __m128i factor = PerPixel(in.fog[i], in.fog[j], 255);
      c = Div255x8(_mm_add_epi16(_mm_mullo_epi16(c, factor), _mm_mullo_epi16(fogColour, _mm_sub_epi16(top, factor))));
    }
    if constexpr (BlendAlpha) {
      const __m128i old = Widen(*in.dest[i], *in.dest[j]);
      __m128i a = _mm_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3));
      a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
      c = Div255x8(_mm_add_epi16(_mm_mullo_epi16(c, a), _mm_mullo_epi16(old, _mm_sub_epi16(top, a))));
    }
    const __m128i packed = _mm_or_si128(_mm_packus_epi16(c, c), _mm_set1_epi32(static_cast<int>(pipe.orMask)));
    *in.dest[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    if (two) *in.dest[j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
  }
}

// Samples and shades the gathered pixels two at a time.
template <Tex T, bool Wrap, bool Mip, bool Fogged, bool BlendAlpha>
void SampleAndShadeSse2(const PrimitiveJob& job, const std::int64_t (*s)[kSpanMax], const std::int64_t (*t)[kSpanMax],
                        const ShadeInputs& in) {
  const StageLevels& lv = job.stage[0];
  const std::uint32_t* texel = job.pipe->whiteRow;
  std::uint32_t sampled[kSpanMax];
  if constexpr (T != Tex::None) {
    const auto weight = static_cast<std::uint32_t>(lv.mipWeight);
    for (int i = 0; i < in.n; ++i) {
      sampled[i] = Sample<T, Wrap>(lv.level[0], s[0][i], t[0][i]);
      if constexpr (Mip) sampled[i] = MipBlend(sampled[i], Sample<T, Wrap>(lv.level[1], s[1][i], t[1][i]), weight);
    }
    texel = sampled;
  }
  ShadePixels<Fogged, BlendAlpha>(*job.pipe, texel, in);
}

// ---- Sampling and shading four pixels at a time (AVX2) -----------------------------------------------
// The same arithmetic with four pixels' channels in the sixteen 16-bit lanes of one register:
// texel addresses and bilinear weights from the 16.16 coordinates.

#define ZARVO_AVX2 __attribute__((target("avx2")))

// Edges up to this many texels: addresses and their products with the pitch stay in 32 bits.
constexpr int kAvx2MaxEdge = 16384;

ZARVO_AVX2 inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
// Four ARGB words as sixteen 16-bit channels.
ZARVO_AVX2 inline __m256i Widen4(__m128i words) { return _mm256_cvtepu8_epi16(words); }
ZARVO_AVX2 inline __m256i Lanes16(std::uint32_t argb) { return Widen4(_mm_set1_epi32(static_cast<int>(argb))); }
// Four values 0..255 (one per 32-bit lane), each repeated over its pixel's four channels.
ZARVO_AVX2 inline __m256i Spread(__m128i values) { return Widen4(_mm_mullo_epi32(values, _mm_set1_epi32(0x01010101))); }
// The low 32 bits of four 64-bit lanes.
ZARVO_AVX2 inline __m128i Narrow(__m256i v) {
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)));
}
// (a * (256 - f) + b * f + 128) >> 8 per lane: Lerp256.
ZARVO_AVX2 inline __m256i Lerp16(__m256i a, __m256i b, __m256i f) {
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), f)),
                                       _mm256_mullo_epi16(b, f));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// Whole texel coordinates (coordinate >> 16) of four 16.16 values, as 32-bit integers. Values
// are first limited to +-2^20 texels, which changes no address of an edge up to kAvx2MaxEdge.
ZARVO_AVX2 inline __m128i Whole(__m256i c) {
  const __m256i limit = _mm256_set1_epi64x(std::int64_t{1} << 36);
  const __m256i low = _mm256_sub_epi64(_mm256_setzero_si256(), limit);
  c = _mm256_blendv_epi8(c, limit, _mm256_cmpgt_epi64(c, limit));
  c = _mm256_blendv_epi8(c, low, _mm256_cmpgt_epi64(low, c));
  return Narrow(_mm256_srli_epi64(c, 16));  // the low 32 bits of the arithmetic shift
}

template <bool Wrap>
ZARVO_AVX2 inline __m128i Address4(__m128i i, int size) {
  if constexpr (Wrap) {
    return _mm_and_si128(i, _mm_set1_epi32(size - 1));
  } else {
    return _mm_min_epi32(_mm_max_epi32(i, _mm_setzero_si128()), _mm_set1_epi32(size - 1));
  }
}

// Four texels by plain loads (quicker than a gather on many processors).
ZARVO_AVX2 inline __m256i Fetch4(const TexelView& view, __m128i x, __m128i y) {
  alignas(16) std::int32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_add_epi32(_mm_mullo_epi32(y, _mm_set1_epi32(view.pitch)), x));
  const std::uint32_t* t = view.texels;
  return Widen4(_mm_setr_epi32(static_cast<int>(t[index[0]]), static_cast<int>(t[index[1]]),
                               static_cast<int>(t[index[2]]), static_cast<int>(t[index[3]])));
}

// Four pixels' texels of one level (Sample's arithmetic), as 16-bit channels.
template <Tex T, bool Wrap>
ZARVO_AVX2 inline __m256i Sample4(const TexelView& view, const std::int64_t* s, const std::int64_t* t) {
  const __m256i s4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i t4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t));
  if constexpr (T == Tex::Linear) {
    const __m128i si = Whole(s4), ti = Whole(t4), one = _mm_set1_epi32(1);
    const __m128i x0 = Address4<Wrap>(si, view.width), x1 = Address4<Wrap>(_mm_add_epi32(si, one), view.width);
    const __m128i y0 = Address4<Wrap>(ti, view.height), y1 = Address4<Wrap>(_mm_add_epi32(ti, one), view.height);
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m256i fu = Spread(_mm_and_si128(Narrow(_mm256_srli_epi64(s4, 8)), byte));
    const __m256i fv = Spread(_mm_and_si128(Narrow(_mm256_srli_epi64(t4, 8)), byte));
    const __m256i top = Lerp16(Fetch4(view, x0, y0), Fetch4(view, x1, y0), fu);
    const __m256i bottom = Lerp16(Fetch4(view, x0, y1), Fetch4(view, x1, y1), fu);
    return Lerp16(top, bottom, fv);
  } else {
    const __m256i half = _mm256_set1_epi64x(32768);
    return Fetch4(view, Address4<Wrap>(Whole(_mm256_add_epi64(s4, half)), view.width),
                  Address4<Wrap>(Whole(_mm256_add_epi64(t4, half)), view.height));
  }
}

template <Tex T, bool Wrap, bool Mip, bool Fogged, bool BlendAlpha>
ZARVO_AVX2 void SampleAndShadeAvx2(const PrimitiveJob& job, const std::int64_t (*s)[kSpanMax],
                                   const std::int64_t (*t)[kSpanMax], const ShadeInputs& in) {
  const Pipeline& pipe = *job.pipe;
  const StageLevels& lv = job.stage[0];
  const ChannelForms& f = pipe.forms;
  const __m256i xTexel = Lanes16(f.xTexel), xDiffuse = Lanes16(f.xDiffuse), xConstant = Lanes16(f.xConstant);
  const __m256i yDiffuse = Lanes16(f.yDiffuse), yConstant = Lanes16(f.yConstant);
  const __m256i fogColour = Lanes16(pipe.fogColour & 0x00FFFFFFu), top = _mm256_set1_epi16(255);
  const __m256i mipWeight = _mm256_set1_epi16(static_cast<short>(lv.mipWeight));
  const __m128i orMask = _mm_set1_epi32(static_cast<int>(pipe.orMask));
  for (int i = 0; i < in.n; i += 4) {
    __m256i texel = top;
    if constexpr (T != Tex::None) {
      texel = Sample4<T, Wrap>(lv.level[0], s[0] + i, t[0] + i);
      if constexpr (Mip) texel = Lerp16(texel, Sample4<T, Wrap>(lv.level[1], s[1] + i, t[1] + i), mipWeight);
    }
    const __m256i d = Widen4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.diffuse + i)));
    const __m256i x = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(texel, xTexel), _mm256_and_si256(d, xDiffuse)),
                                      xConstant);
    const __m256i y = _mm256_or_si256(_mm256_and_si256(d, yDiffuse), yConstant);
    __m256i c = Div255x16(_mm256_mullo_epi16(x, y));
    if (in.specular) {
      const __m256i sp = Widen4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.specular + i)));
      c = _mm256_min_epi16(_mm256_add_epi16(c, sp), top);
    }
    if constexpr (Fogged) {
      // The factor in the colour lanes, 255 in the alpha lane.
      const __m128i fog = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.fog + i));
      const __m256i factor = Widen4(_mm_or_si128(_mm_mullo_epi32(fog, _mm_set1_epi32(0x00010101)),
                                                 _mm_set1_epi32(static_cast<int>(0xFF000000u))));
      c = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(c, factor),
                                     _mm256_mullo_epi16(fogColour, _mm256_sub_epi16(top, factor))));
    }
    const int count = std::min(4, in.n - i);
    if constexpr (BlendAlpha) {
      auto old = [&](int k) { return static_cast<int>(*in.dest[i + std::min(k, count - 1)]); };
      const __m256i before = Widen4(_mm_setr_epi32(old(0), old(1), old(2), old(3)));
      const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(c, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
      c = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(c, a), _mm256_mullo_epi16(before, _mm256_sub_epi16(top, a))));
    }
    // Per 128-bit half: pixels 0, 1 and 2, 3 as bytes; then the two halves' low words together.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(c, c), _MM_SHUFFLE(3, 1, 2, 0));
    alignas(16) std::uint32_t out[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm256_castsi256_si128(packed), orMask));
    for (int k = 0; k < count; ++k) *in.dest[i + k] = out[k];
  }
}

const bool kAvx2 = __builtin_cpu_supports("avx2");

// ---- Depth first, then the survivors --------------------------------------------------------------

// The depth test of pixel i of a span against its word of a D24 buffer (depth in the upper 24
// bits); a survivor is appended to `at`.
template <bool Write>
inline void DepthPixel(std::uint32_t when, std::uint32_t value, std::uint32_t& word, int x, int y, PixelList& at) {
  const std::uint32_t stored = word >> 8;
  const std::uint32_t outcome = value < stored ? 1u : value == stored ? 2u : 4u;
  if (!(when & outcome)) return;
  if constexpr (Write) word = (word & 0xFFu) | value << 8;
  at.x[at.n] = x, at.y[at.n] = y, ++at.n;
}

// The depth test of pixels x0 .. x0 + n - 1 of row y, one at a time.
template <bool Write>
void DepthSpanScalar(const Pipeline& pipe, const Plane& z, int y, int x0, int n, PixelList& at) {
  std::uint32_t values[kSpanMax];
  SpanDepths(z, 24, y, x0, n, values);
  auto* row = reinterpret_cast<std::uint32_t*>(pipe.depth->row(y)) + x0;
  for (int i = 0; i < n; ++i) DepthPixel<Write>(pipe.depthCompare, values[i], row[i], x0 + i, y, at);
}

// The same eight pixels at a time, and the last few one at a time. Words are read and written
// whole (a failing pixel's word is written back unchanged): rows belong to one thread.
template <bool Write>
ZARVO_AVX2 void DepthSpanAvx2(const Pipeline& pipe, const Plane& z, int y, int x0, int n, PixelList& at) {
  alignas(32) std::uint32_t values[kSpanMax];
  SpanDepths(z, 24, y, x0, n, values);
  const std::uint32_t when = pipe.depthCompare;  // bit 0: nearer passes, bit 1: equal, bit 2: farther
  const __m256i nearer = _mm256_set1_epi32(when & 1 ? -1 : 0), equal = _mm256_set1_epi32(when & 2 ? -1 : 0);
  const __m256i farther = _mm256_set1_epi32(when & 4 ? -1 : 0);
  auto* row = reinterpret_cast<std::uint32_t*>(pipe.depth->row(y)) + x0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    auto* at8 = reinterpret_cast<__m256i*>(row + i);
    const __m256i words = _mm256_loadu_si256(at8);
    // The values were stored four at a time: read them so, which lets the stores forward.
    const __m256i value = _mm256_setr_m128i(_mm_load_si128(reinterpret_cast<const __m128i*>(values + i)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(values + i + 4)));
    const __m256i stored = _mm256_srli_epi32(words, 8);
    const __m256i pass = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(stored, value), nearer),
                                                         _mm256_and_si256(_mm256_cmpeq_epi32(stored, value), equal)),
                                         _mm256_and_si256(_mm256_cmpgt_epi32(value, stored), farther));
    auto bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
    if (bits == 0) continue;
    if constexpr (Write) {
      const __m256i written = _mm256_or_si256(_mm256_and_si256(words, _mm256_set1_epi32(0xFF)), _mm256_slli_epi32(value, 8));
      _mm256_storeu_si256(at8, _mm256_blendv_epi8(words, written, pass));
    }
    for (; bits; bits &= bits - 1) at.x[at.n] = x0 + i + __builtin_ctz(bits), at.y[at.n] = y, ++at.n;
  }
  for (; i < n; ++i) DepthPixel<Write>(when, values[i], row[i], x0 + i, y, at);
}

// Shades the gathered pixels of the job's primitive (all of which passed the depth test).
template <Tex T, bool Wrap, bool Mip, bool BlendAlpha, bool Specular, bool Fogged>
void Run3d(const PrimitiveJob& job, const PixelList& at) {
  const Pipeline& pipe = *job.pipe;
  const Primitive& p = job.prim;
  const int n = at.n;
  double w[kSpanMax];
  PixelReciprocals(p.attr[kRhw], at, w);
  ShadeInputs in;
  in.n = n;
  std::uint32_t diffuse[kSpanMax], specular[kSpanMax], fog[kSpanMax];
  if (p.constantColour) {
    std::fill(diffuse, diffuse + ((n + 3) & ~3), p.colour);
  } else {
    // Alpha is not needed when the target's alpha is set regardless and nothing blends.
    PixelChannels(&p.attr[kBlue], !BlendAlpha && (pipe.orMask >> 24) == 0xFF ? 3 : 4, at, w, diffuse);
  }
  in.diffuse = diffuse;
  in.specular = nullptr;  // nothing to add when the vertices have none
  if (Specular && !p.zeroSpecular) {
    PixelChannels(&p.attr[kSpecBlue], 3, at, w, specular);
    in.specular = specular;
  }
  if constexpr (Fogged) PixelChannels(&p.attr[kFog], 1, at, w, fog);
  in.fog = fog;
  const StageLevels& lv = job.stage[0];
  std::int64_t s[2][kSpanMax], t[2][kSpanMax];
  if constexpr (T != Tex::None) {
    const Plane &u = p.attr[TexAttr(0, 0)], &v = p.attr[TexAttr(0, 1)];
    for (int level = 0; level < (Mip ? 2 : 1); ++level) {
      PixelTexels(u, v, lv.level[level].width, lv.level[level].height, at, w, s[level], t[level]);
    }
  }
  for (int i = 0; i < n; ++i) in.dest[i] = reinterpret_cast<std::uint32_t*>(pipe.target->row(at.y[i])) + at.x[i];
  const bool small = lv.level[0].width <= kAvx2MaxEdge && lv.level[0].height <= kAvx2MaxEdge;
  if (kAvx2 && (T == Tex::None || small)) {
    SampleAndShadeAvx2<T, Wrap, Mip, Fogged, BlendAlpha>(job, s, t, in);
  } else {
    SampleAndShadeSse2<T, Wrap, Mip, Fogged, BlendAlpha>(job, s, t, in);
  }
}

// Spans of small primitives are short: their pixels are depth-tested row by row and those that
// pass gathered across rows, to be shaded kSpanMax at a time.
template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Gather3d(const PrimitiveJob& job, int y, int x0, int n) {
  PixelList& at = *job.gathered;
  const Pipeline& pipe = *job.pipe;
  while (n > 0) {
    const int take = std::min(n, kSpanMax - at.n);
    if constexpr (D == Depth::Off) {
      for (int i = 0; i < take; ++i) at.x[at.n + i] = x0 + i, at.y[at.n + i] = y;
      at.n += take;
    } else if (kAvx2) {
      DepthSpanAvx2<D == Depth::TestWrite>(pipe, job.prim.attr[kZ], y, x0, take, at);
    } else {
      DepthSpanScalar<D == Depth::TestWrite>(pipe, job.prim.attr[kZ], y, x0, take, at);
    }
    x0 += take;
    n -= take;
    if (at.n == kSpanMax) {
      Run3d<T, Wrap, Mip, BlendAlpha, Specular, Fogged>(job, at);
      at.n = 0;
    }
  }
}

template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Finish3d(const PrimitiveJob& job) {
  PixelList& at = *job.gathered;
  if (at.n == 0) return;
  Run3d<T, Wrap, Mip, BlendAlpha, Specular, Fogged>(job, at);
  at.n = 0;
}

template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Set(PrimitiveJob& job) {
  job.fast = Gather3d<T, Wrap, Mip, D, BlendAlpha, Specular, Fogged>;
  job.finish = Finish3d<T, Wrap, Mip, D, BlendAlpha, Specular, Fogged>;
}

// ---- Choosing the loop ------------------------------------------------------------------------------

using Setter = void (*)(PrimitiveJob&);
template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular>
Setter PickFog(bool fog) {
  return fog ? Set<T, Wrap, Mip, D, BlendAlpha, Specular, true> : Set<T, Wrap, Mip, D, BlendAlpha, Specular, false>;
}
template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha>
Setter PickSpecular(bool specular, bool fog) {
  return specular ? PickFog<T, Wrap, Mip, D, BlendAlpha, true>(fog) : PickFog<T, Wrap, Mip, D, BlendAlpha, false>(fog);
}
template <Tex T, bool Wrap, bool Mip, Depth D>
Setter PickBlend(bool blend, bool specular, bool fog) {
  return blend ? PickSpecular<T, Wrap, Mip, D, true>(specular, fog) : PickSpecular<T, Wrap, Mip, D, false>(specular, fog);
}
template <Tex T, bool Wrap, bool Mip>
Setter PickDepth(Depth depth, bool blend, bool specular, bool fog) {
  switch (depth) {
    case Depth::Off: return PickBlend<T, Wrap, Mip, Depth::Off>(blend, specular, fog);
    case Depth::Test: return PickBlend<T, Wrap, Mip, Depth::Test>(blend, specular, fog);
    default: return PickBlend<T, Wrap, Mip, Depth::TestWrite>(blend, specular, fog);
  }
}
template <Tex T>
Setter PickSampling(bool wrap, bool mip, Depth depth, bool blend, bool specular, bool fog) {
  if (wrap) return mip ? PickDepth<T, true, true>(depth, blend, specular, fog) : PickDepth<T, true, false>(depth, blend, specular, fog);
  return mip ? PickDepth<T, false, true>(depth, blend, specular, fog) : PickDepth<T, false, false>(depth, blend, specular, fog);
}

}  // namespace

void PickFastSpan3d(PrimitiveJob& job) {
  const Pipeline& pipe = *job.pipe;
  if (!job.prim.perspective) return;
  const Depth depth = !pipe.depthTest ? Depth::Off : pipe.depthWrites ? Depth::TestWrite : Depth::Test;
  const bool blend = pipe.blendAlpha, specular = pipe.specularAdd, fog = pipe.fog;
  if (pipe.forms.xTexel == 0) return PickDepth<Tex::None, true, false>(depth, blend, specular, fog)(job);
  const StageLevels& lv = job.stage[0];
  const bool wrap = pipe.stage[0].addressU == TexAddress::Wrap;
  const Setter set = lv.linear ? PickSampling<Tex::Linear>(wrap, lv.twoLevels, depth, blend, specular, fog)
                               : PickSampling<Tex::Point>(wrap, lv.twoLevels, depth, blend, specular, fog);
  set(job);
}

}  // namespace zarvo::platform::gfx
