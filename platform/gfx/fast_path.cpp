// Fused span loops for the common 2D cases: stage 0 alone with a constant diffuse colour, point
// or bilinear sampling with wrap or clamp, opaque or source-alpha blending into a 32-bit target,
// no tests. Each channel is texel x mul / 255 + add, with the same rounding as the general
// loops (pixel_math.h), so both give the same bytes; tests compare them. The rows are shaded
// with SSE2, AVX2 or AVX-512, whichever is the widest the processor has.
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

enum class Tex { None, Point, Linear };

// Per channel: the texel (mul 255, add 0), a constant (mul 0, add c) or texel x c (mul c, add 0).
struct Form {
  bool texel;
  std::uint32_t value;  // the constant, or the multiplier
};

bool ArgForm(std::uint32_t arg, std::uint32_t diffuse, std::uint32_t tfactor, bool textured, int shift, Form& out) {
  if (arg & ~ta::SelectMask) return false;
  switch (arg) {
    case ta::Texture:
      out = textured ? Form{true, 255} : Form{false, 255};
      return true;
    case ta::Diffuse:
    case ta::Current: out = {false, Channel(diffuse, shift)}; return true;
    case ta::TFactor: out = {false, Channel(tfactor, shift)}; return true;
    default: return false;
  }
}

bool OpForm(TexOp op, const std::uint32_t* args, std::uint32_t diffuse, std::uint32_t tfactor, bool textured,
            int shift, Form& out) {
  Form a, b;
  if (!ArgForm(args[1], diffuse, tfactor, textured, shift, a) || !ArgForm(args[2], diffuse, tfactor, textured, shift, b)) {
    return false;
  }
  switch (op) {
    case TexOp::SelectArg1: out = a; return true;
    case TexOp::SelectArg2: out = b; return true;
    case TexOp::Modulate:
      if (a.texel && b.texel) return false;
      if (!a.texel && !b.texel) {
        out = {false, Mul255(a.value, b.value)};
      } else {
        out = {true, a.texel ? b.value : a.value};
      }
      return true;
    default: return false;
  }
}

// Texels of the span: a pointer into the texture when they lie there one to one, else sampled
// into `out`.
template <Tex T, bool Wrap>
const std::uint32_t* FetchTexels(const PrimitiveJob& job, int y, int x0, int n, std::uint32_t* out) {
  const TexelView& view = job.stage[0].level[0];
  const Stepper s = job.stage[0].s[0].row(x0, y), t = job.stage[0].t[0].row(x0, y);
  const int w = view.width, h = view.height;
  auto wrapX = [&](std::int64_t i) { return static_cast<int>(Wrap ? (i & (w - 1)) : std::clamp<std::int64_t>(i, 0, w - 1)); };
  auto wrapY = [&](std::int64_t i) { return static_cast<int>(Wrap ? (i & (h - 1)) : std::clamp<std::int64_t>(i, 0, h - 1)); };
  auto texel = [&](int x, int yy) { return view.texels[static_cast<std::ptrdiff_t>(yy) * view.pitch + x]; };
  // Texel centres one to one along the row: a straight copy (point and linear agree there).
  if (s.step == 65536 && t.step == 0 && (s.start & 0xFFFF) == 0 && (t.start & 0xFFFF) == 0) {
    const std::int64_t first = s.start >> 16;
    if (first >= 0 && first + n <= w) {
      return &view.texels[static_cast<std::ptrdiff_t>(wrapY(t.start >> 16)) * view.pitch + first];
    }
  }
  for (int i = 0; i < n; ++i) {
    const std::int64_t si = s.at(i), ti = t.at(i);
    if constexpr (T == Tex::Linear) {
      const std::int64_t sx = si >> 16, ty = ti >> 16;
      const int x0i = wrapX(sx), x1i = wrapX(sx + 1), y0i = wrapY(ty), y1i = wrapY(ty + 1);
      out[i] = Bilinear(texel(x0i, y0i), texel(x1i, y0i), texel(x0i, y1i), texel(x1i, y1i),
                        static_cast<std::uint32_t>((si >> 8) & 0xFF), static_cast<std::uint32_t>((ti >> 8) & 0xFF));
    } else {
      out[i] = texel(wrapX((si + 32768) >> 16), wrapY((ti + 32768) >> 16));
    }
  }
  return out;
}

// x / 255 rounded, on 16-bit lanes holding at most 255 x 255: ((x + 128) * 257) >> 16 equals
// Div255's (v + (v >> 8)) >> 8 for v = x + 128.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Alpha of each pixel in all four 16-bit lanes of that pixel.
inline __m128i SpreadAlpha(__m128i px16) {
  __m128i a = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
}

template <bool Identity, bool BlendAlpha>
inline __m128i ShadeTwo(__m128i src16, __m128i dst16, __m128i mul16, __m128i add16) {
  if constexpr (!Identity) src16 = _mm_add_epi16(Div255x8(_mm_mullo_epi16(src16, mul16)), add16);
  if constexpr (BlendAlpha) {
    const __m128i a = SpreadAlpha(src16);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    src16 = Div255x8(_mm_add_epi16(_mm_mullo_epi16(src16, a), _mm_mullo_epi16(dst16, ia)));
  }
  return src16;
}

// The colour transform and blend of n pixels, written over `row`; and of the next rows - 1
// rows (one call for a rectangle keeps the constants in registers).
struct RowShade {
  const std::uint32_t* src;
  std::uint32_t* row;
  int n;
  std::uint32_t mul, add, orMask;
  int rows = 1;
  std::ptrdiff_t srcPitch = 0, rowPitch = 0;  // in bytes

  // Row y of the source and of the target.
  template <class T>
  static T* Advance(T* p, std::ptrdiff_t pitch, int y) {
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(p) + pitch * y);
  }
  const std::uint32_t* srcRow(int y) const { return Advance(src, srcPitch, y); }
  std::uint32_t* targetRow(int y) const { return Advance(row, rowPitch, y); }
};

template <bool Identity, bool BlendAlpha>
void ShadeRowSse2(const RowShade& r) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i mul16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(r.mul)), zero);
  const __m128i add16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(r.add)), zero);
  const __m128i orMask = _mm_set1_epi32(static_cast<int>(r.orMask));
  for (int y = 0; y < r.rows; ++y) {
    const std::uint32_t* src = r.srcRow(y);
    std::uint32_t* row = r.targetRow(y);
    int i = 0;
    for (; i + 4 <= r.n; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      __m128i d = zero;
      if constexpr (BlendAlpha) d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
      const __m128i lo = ShadeTwo<Identity, BlendAlpha>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mul16, add16);
      const __m128i hi = ShadeTwo<Identity, BlendAlpha>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mul16, add16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_packus_epi16(lo, hi), orMask));
    }
    for (; i < r.n; ++i) {
      const __m128i s = _mm_cvtsi32_si128(static_cast<int>(src[i]));
      const __m128i d = _mm_cvtsi32_si128(static_cast<int>(row[i]));
      const __m128i v = ShadeTwo<Identity, BlendAlpha>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mul16, add16);
      row[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero))) | r.orMask;
    }
  }
}

// The same arithmetic eight pixels at a time, for processors with AVX2.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

template <bool Identity, bool BlendAlpha>
__attribute__((target("avx2"))) inline __m256i ShadeFour(__m256i src16, __m256i dst16, __m256i mul16, __m256i add16) {
  if constexpr (!Identity) src16 = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(src16, mul16)), add16);
  if constexpr (BlendAlpha) {
    // Each pixel's alpha (byte 6 of its four 16-bit lanes) into all four lanes.
    const __m256i spread = _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1,  //
                                            6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1);
    const __m256i a = _mm256_shuffle_epi8(src16, spread);
    const __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi16(255));
    src16 = Div255x16(_mm256_add_epi16(_mm256_mullo_epi16(src16, a), _mm256_mullo_epi16(dst16, ia)));
  }
  return src16;
}

template <bool Identity, bool BlendAlpha>
__attribute__((target("avx2"))) void ShadeRowAvx2(const RowShade& r) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i mul16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(r.mul)), zero);
  const __m256i add16 = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(r.add)), zero);
  const __m256i orMask = _mm256_set1_epi32(static_cast<int>(r.orMask));
  const int whole = r.n & ~7;
  for (int y = 0; y < r.rows; ++y) {
    const std::uint32_t* src = r.srcRow(y);
    std::uint32_t* row = r.targetRow(y);
    for (int i = 0; i < whole; i += 8) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      __m256i d = zero;
      if constexpr (BlendAlpha) d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
      const __m256i lo = ShadeFour<Identity, BlendAlpha>(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), mul16, add16);
      const __m256i hi = ShadeFour<Identity, BlendAlpha>(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), mul16, add16);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), orMask));
    }
  }
  if (whole < r.n) {
    ShadeRowSse2<Identity, BlendAlpha>(
        {r.src + whole, r.row + whole, r.n - whole, r.mul, r.add, r.orMask, r.rows, r.srcPitch, r.rowPitch});
  }
}

// And sixteen at a time with AVX-512 (byte and word instructions), the row's last pixels under a
// mask.
#define ZARVO_AVX512 __attribute__((target("avx512f,avx512bw")))
ZARVO_AVX512 inline __m512i Div255x32(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

template <bool Identity, bool BlendAlpha>
ZARVO_AVX512 inline __m512i ShadeEight(__m512i src16, __m512i dst16, __m512i mul16, __m512i add16) {
  if constexpr (!Identity) src16 = _mm512_add_epi16(Div255x32(_mm512_mullo_epi16(src16, mul16)), add16);
  if constexpr (BlendAlpha) {
    // Each pixel's alpha (byte 6 of its four 16-bit lanes) into all four lanes, per 128-bit lane.
    // Bytes 6, -1, 6, -1, ... 14, -1 as four words, highest first.
    constexpr int kLow = static_cast<int>(0xFF06FF06u), kHigh = static_cast<int>(0xFF0EFF0Eu);
    const __m512i spread = _mm512_set4_epi32(kHigh, kHigh, kLow, kLow);
    const __m512i a = _mm512_shuffle_epi8(src16, spread);
    const __m512i ia = _mm512_xor_si512(a, _mm512_set1_epi16(255));
    src16 = Div255x32(_mm512_add_epi16(_mm512_mullo_epi16(src16, a), _mm512_mullo_epi16(dst16, ia)));
  }
  return src16;
}

template <bool Identity, bool BlendAlpha>
ZARVO_AVX512 void ShadeRowAvx512(const RowShade& r) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i mul16 = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(r.mul)), zero);
  const __m512i add16 = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(r.add)), zero);
  const __m512i orMask = _mm512_set1_epi32(static_cast<int>(r.orMask));
  for (int y = 0; y < r.rows; ++y) {
    const std::uint32_t* src = r.srcRow(y);
    std::uint32_t* row = r.targetRow(y);
    for (int i = 0; i < r.n; i += 16) {
      const int left = r.n - i;
      const auto mask = static_cast<__mmask16>(left >= 16 ? 0xFFFF : (1u << left) - 1);
      const __m512i s = _mm512_maskz_loadu_epi32(mask, src + i);
      __m512i d = zero;
      if constexpr (BlendAlpha) d = _mm512_maskz_loadu_epi32(mask, row + i);
      const __m512i lo = ShadeEight<Identity, BlendAlpha>(_mm512_unpacklo_epi8(s, zero), _mm512_unpacklo_epi8(d, zero), mul16, add16);
      const __m512i hi = ShadeEight<Identity, BlendAlpha>(_mm512_unpackhi_epi8(s, zero), _mm512_unpackhi_epi8(d, zero), mul16, add16);
      _mm512_mask_storeu_epi32(row + i, mask, _mm512_or_si512(_mm512_packus_epi16(lo, hi), orMask));
    }
  }
}
#undef ZARVO_AVX512

std::atomic<int> g_simdLimit{512};  // the widest vectors in bits the loops may use (tests lower it)

using ShadeRowFn = void (*)(const RowShade&);
// The widest loop the processor runs, asked once.
template <bool Identity, bool BlendAlpha>
ShadeRowFn PickShadeRow() {
  static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const int limit = g_simdLimit.load(std::memory_order_relaxed);
  if (avx512 && limit >= 512) return ShadeRowAvx512<Identity, BlendAlpha>;
  return avx2 && limit >= 256 ? ShadeRowAvx2<Identity, BlendAlpha> : ShadeRowSse2<Identity, BlendAlpha>;
}

template <Tex T, bool Wrap, bool Identity, bool BlendAlpha>
void FastSpan(const PrimitiveJob& job, int y, int x0, int n) {
  const Pipeline& pipe = *job.pipe;
  alignas(32) std::uint32_t buffer[kSpanMax];
  const std::uint32_t* src = buffer;
  if constexpr (T == Tex::None) {
    std::fill(buffer, buffer + n, job.add);  // every channel constant
  } else {
    src = FetchTexels<T, Wrap>(job, y, x0, n, buffer);
  }
  constexpr bool kIdentity = Identity || T == Tex::None;
  PickShadeRow<kIdentity, BlendAlpha>()({src, reinterpret_cast<std::uint32_t*>(pipe.target->row(y)) + x0, n, job.mul, T == Tex::None ? 0 : job.add,
         pipe.orMask});
}

// A whole rectangle: rows read straight from the texture when it maps one to one inside it.
template <Tex T, bool Wrap, bool Identity, bool BlendAlpha>
void FastRect(const PrimitiveJob& job, const Rect& r) {
  const Pipeline& pipe = *job.pipe;
  if constexpr (T != Tex::None) {
    const TexelPlane &sp = job.stage[0].s[0], &tp = job.stage[0].t[0];
    const TexelView& view = job.stage[0].level[0];
    const std::int64_t s0 = sp.at(r.left, r.top), t0 = tp.at(r.left, r.top);
    if (sp.dx == 65536 && sp.dy == 0 && tp.dx == 0 && tp.dy == 65536 && ((s0 | t0) & 0xFFFF) == 0 && s0 >= 0 &&
        t0 >= 0 && (s0 >> 16) + r.width() <= view.width && (t0 >> 16) + r.height() <= view.height) {
      const std::uint32_t* src = &view.texels[(t0 >> 16) * view.pitch + (s0 >> 16)];
      PickShadeRow<Identity, BlendAlpha>()({src, reinterpret_cast<std::uint32_t*>(pipe.target->row(r.top)) + r.left, r.width(), job.mul, job.add,
             pipe.orMask, r.height(), static_cast<std::ptrdiff_t>(view.pitch) * 4, pipe.target->pitch()});
      return;
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; x += kSpanMax) FastSpan<T, Wrap, Identity, BlendAlpha>(job, y, x, std::min(kSpanMax, r.right - x));
  }
}

template <Tex T, bool Wrap, bool Identity, bool BlendAlpha>
void Set(PrimitiveJob& job) {
  job.fast = FastSpan<T, Wrap, Identity, BlendAlpha>;
  job.fastRect = FastRect<T, Wrap, Identity, BlendAlpha>;
}

template <Tex T, bool Wrap>
void PickBlend(PrimitiveJob& job, bool identity, bool blend) {
  if (identity) return blend ? Set<T, Wrap, true, true>(job) : Set<T, Wrap, true, false>(job);
  return blend ? Set<T, Wrap, false, true>(job) : Set<T, Wrap, false, false>(job);
}

}  // namespace

void LimitFastSimd(int bits) { g_simdLimit.store(bits, std::memory_order_relaxed); }

void PickFastSpan(PrimitiveJob& job) {
  const Pipeline& pipe = *job.pipe;
  const Primitive& p = job.prim;
  if (pipe.forceGeneral || p.perspective || !p.constantColour) return;
  const StageSetup& st = pipe.stage[0];
  const bool textured = pipe.stageCount > 0 && st.texture != nullptr;
  if (textured && job.stage[0].twoLevels) return;
  // The per-channel transform of the texel.
  std::uint32_t mul = 0, add = 0;
  bool usesTexel = false;
  for (int shift = 0; shift < 32; shift += 8) {
    Form form{false, Channel(p.colour, shift)};  // no stages: the diffuse colour
    if (pipe.stageCount > 0) {
      const bool alpha = shift == 24;
      if (!OpForm(alpha ? st.alphaOp : st.colourOp, alpha ? st.alphaArg : st.colourArg, p.colour, pipe.tfactor,
                  textured, shift, form)) {
        return;
      }
    }
    usesTexel |= form.texel;
    mul |= (form.texel ? form.value : 0) << shift;
    add |= (form.texel ? 0 : form.value) << shift;
  }
  job.mul = mul;
  job.add = add;
  const bool blend = pipe.blendAlpha;
  if (!usesTexel) return PickBlend<Tex::None, false>(job, true, blend);
  const bool identity = mul == 0xFFFFFFFF && add == 0;
  const bool wrap = st.addressU == TexAddress::Wrap;
  if (job.stage[0].linear) {
    return wrap ? PickBlend<Tex::Linear, true>(job, identity, blend) : PickBlend<Tex::Linear, false>(job, identity, blend);
  }
  return wrap ? PickBlend<Tex::Point, true>(job, identity, blend) : PickBlend<Tex::Point, false>(job, identity, blend);
}

}  // namespace zarvo::platform::gfx
