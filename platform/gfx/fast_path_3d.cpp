// Fused span loops for the common 3D case: perspective triangles into a 32-bit target with a
// 24-bit depth buffer, stage 0 alone as a product of texel, diffuse colour and constants (the
// engine's texture x diffuse, texture alone, colour alone), point, bilinear or trilinear
// sampling with wrap or clamp, specular added, fog, opaque or source-alpha blending. The depth
// test runs first and only visible pixels are shaded. Every step is the general loops'
// arithmetic (interpolate.h, pixel_math.h), so both give the same bytes; tests compare them.
#include <emmintrin.h>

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

// ---- Shading two pixels at a time ---------------------------------------------------------------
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

struct ShadeInputs {
  const std::uint32_t *texel, *diffuse, *specular, *fog;
  const std::uint8_t* pass;  // null: every pixel
  std::uint32_t* const* dest;
  int n;
};

template <bool Specular, bool Fogged, bool BlendAlpha>
void ShadePixels(const Pipeline& pipe, const ShadeInputs& in) {
  const ChannelForms& f = pipe.forms;
  const __m128i xTexel = Lanes(f.xTexel), xDiffuse = Lanes(f.xDiffuse), xConstant = Lanes(f.xConstant);
  const __m128i yDiffuse = Lanes(f.yDiffuse), yConstant = Lanes(f.yConstant);
  const __m128i fogColour = Lanes(pipe.fogColour & 0x00FFFFFFu), top = _mm_set1_epi16(255);
  for (int i = 0; i < in.n; i += 2) {
    const bool two = i + 1 < in.n;
    const int j = two ? i + 1 : i;  // a lone last pixel fills both halves
    const __m128i t = Widen(in.texel[i], in.texel[j]), d = Widen(in.diffuse[i], in.diffuse[j]);
    const __m128i x = _mm_or_si128(_mm_or_si128(_mm_and_si128(t, xTexel), _mm_and_si128(d, xDiffuse)), xConstant);
    const __m128i y = _mm_or_si128(_mm_and_si128(d, yDiffuse), yConstant);
    __m128i c = Div255x8(_mm_mullo_epi16(x, y));
    if constexpr (Specular) c = _mm_min_epi16(_mm_add_epi16(c, Widen(in.specular[i], in.specular[j])), top);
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
    if (!in.pass || in.pass[i]) *in.dest[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed));
    if (two && (!in.pass || in.pass[j])) *in.dest[j] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)));
  }
}

// The depth test of gathered pixels against a D24 buffer (depth in the upper 24 bits); `pass`
// gets the survivors. Returns how many survive.
template <bool Write>
int DepthTest(const PrimitiveJob& job, const PixelList& at, std::uint8_t* pass) {
  const Pipeline& pipe = *job.pipe;
  std::uint32_t values[kSpanMax];
  PixelDepths(job.prim.attr[kZ], 24, at, values);
  const std::uint32_t when = pipe.depthCompare;  // bit 0: nearer passes, bit 1: equal, bit 2: farther
  int live = 0;
  for (int i = 0; i < at.n; ++i) {
    auto* word = reinterpret_cast<std::uint32_t*>(pipe.depth->row(at.y[i])) + at.x[i];
    const std::uint32_t value = values[i], stored = *word >> 8;
    const std::uint32_t outcome = value < stored ? 1u : value == stored ? 2u : 4u;
    const bool ok = (when & outcome) != 0;
    pass[i] = ok;
    live += ok;
    if constexpr (Write) {
      if (ok) *word = (*word & 0xFFu) | value << 8;
    }
  }
  return live;
}

// Shades the gathered pixels of the job's primitive.
template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Run3d(const PrimitiveJob& job, const PixelList& at) {
  const Pipeline& pipe = *job.pipe;
  const Primitive& p = job.prim;
  const int n = at.n;
  std::uint8_t pass[kSpanMax];
  if constexpr (D != Depth::Off) {
    if (DepthTest<D == Depth::TestWrite>(job, at, pass) == 0) return;
  }
  double w[kSpanMax];
  PixelReciprocals(p.attr[kRhw], at, w);
  std::uint32_t diffuse[kSpanMax], specular[kSpanMax], fog[kSpanMax];
  if (p.constantColour) {
    std::fill(diffuse, diffuse + n, p.colour);
  } else {
    PixelChannels(&p.attr[kBlue], 4, at, w, diffuse);
  }
  if constexpr (Specular) PixelChannels(&p.attr[kSpecBlue], 3, at, w, specular);
  if constexpr (Fogged) PixelChannels(&p.attr[kFog], 1, at, w, fog);
  const StageLevels& lv = job.stage[0];
  std::uint32_t texel[kSpanMax];
  if constexpr (T != Tex::None) {
    std::int64_t s[2][kSpanMax], t[2][kSpanMax];
    const Plane &u = p.attr[TexAttr(0, 0)], &v = p.attr[TexAttr(0, 1)];
    for (int level = 0; level < (Mip ? 2 : 1); ++level) {
      PixelTexels(u, v, lv.level[level].width, lv.level[level].height, at, w, s[level], t[level]);
    }
    const auto weight = static_cast<std::uint32_t>(lv.mipWeight);
    for (int i = 0; i < n; ++i) {
      if constexpr (D != Depth::Off) {
        if (!pass[i]) {
          texel[i] = 0;  // hidden: shaded alongside its neighbour, never written
          continue;
        }
      }
      texel[i] = Sample<T, Wrap>(lv.level[0], s[0][i], t[0][i]);
      if constexpr (Mip) texel[i] = MipBlend(texel[i], Sample<T, Wrap>(lv.level[1], s[1][i], t[1][i]), weight);
    }
  }
  std::uint32_t* dest[kSpanMax];
  for (int i = 0; i < n; ++i) dest[i] = reinterpret_cast<std::uint32_t*>(pipe.target->row(at.y[i])) + at.x[i];
  ShadePixels<Specular, Fogged, BlendAlpha>(
      pipe, {T != Tex::None ? texel : pipe.whiteRow, diffuse, specular, fog, D != Depth::Off ? pass : nullptr, dest, n});
}

// Spans of small primitives are short: their pixels are gathered across rows and shaded
// kSpanMax at a time.
template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Gather3d(const PrimitiveJob& job, int y, int x0, int n) {
  PixelList& at = *job.gathered;
  while (n > 0) {
    const int take = std::min(n, kSpanMax - at.n);
    for (int i = 0; i < take; ++i) {
      at.x[at.n + i] = x0 + i;
      at.y[at.n + i] = y;
    }
    at.n += take;
    x0 += take;
    n -= take;
    if (at.n == kSpanMax) {
      Run3d<T, Wrap, Mip, D, BlendAlpha, Specular, Fogged>(job, at);
      at.n = 0;
    }
  }
}

template <Tex T, bool Wrap, bool Mip, Depth D, bool BlendAlpha, bool Specular, bool Fogged>
void Finish3d(const PrimitiveJob& job) {
  PixelList& at = *job.gathered;
  if (at.n == 0) return;
  Run3d<T, Wrap, Mip, D, BlendAlpha, Specular, Fogged>(job, at);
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
