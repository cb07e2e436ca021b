// Texture-stage operations: each stage combines up to three arguments per channel into the
// current colour; colour and alpha have their own operation.
#include <algorithm>

#include "platform/gfx/pixel_math.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Clamps signed channel results to 0..255: AddSigned of 200 and 100 gives 172, and Subtract of 100
// and 200 gives 0.
inline std::uint32_t Sat(std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

// One channel of an operation: x1, x2, x0 are the arguments' channel, alpha the blending alpha,
// a1 the first argument's alpha.
template <TexOp Op>
inline std::uint32_t Channel1(std::uint32_t x0, std::uint32_t x1, std::uint32_t x2, std::uint32_t alpha,
                              std::uint32_t a1) {
  // Signed copies let the signed operations go below zero before Sat clamps them.
  const auto i1 = static_cast<std::int32_t>(x1), i2 = static_cast<std::int32_t>(x2);
  switch (Op) {
    case TexOp::SelectArg1: return x1;
    case TexOp::SelectArg2: return x2;
    case TexOp::Modulate: return Mul255(x1, x2);
    case TexOp::Modulate2x: return std::min(255u, 2 * Mul255(x1, x2));
    case TexOp::Modulate4x: return std::min(255u, 4 * Mul255(x1, x2));
    // Unsigned sums are capped at 255, so 200 + 100 gives 255.
    case TexOp::Add: return std::min(255u, x1 + x2);
    case TexOp::AddSigned: return Sat(i1 + i2 - 128);
    case TexOp::AddSigned2x: return Sat(2 * (i1 + i2 - 128));
    case TexOp::Subtract: return Sat(i1 - i2);
    case TexOp::AddSmooth: return std::min(255u, x1 + x2 - Mul255(x1, x2));
    case TexOp::BlendDiffuseAlpha:
    case TexOp::BlendTextureAlpha:
    case TexOp::BlendFactorAlpha:
    // All four blends share one formula; they differ only in which row the caller passes as
    // alphaFrom.
    case TexOp::BlendCurrentAlpha: return Div255(x1 * alpha + x2 * (255 - alpha));
    case TexOp::BlendTextureAlphaPm: return std::min(255u, x1 + Mul255(x2, 255 - alpha));
    // a1, the first argument's alpha, scales or is added to every channel alike, alpha included.
    case TexOp::ModulateAlphaAddColor: return std::min(255u, x1 + Mul255(a1, x2));
    case TexOp::ModulateColorAddAlpha: return std::min(255u, Mul255(x1, x2) + a1);
    case TexOp::ModulateInvAlphaAddColor: return std::min(255u, x1 + Mul255(255 - a1, x2));
    case TexOp::ModulateInvColorAddAlpha: return std::min(255u, Mul255(255 - x1, x2) + a1);
    case TexOp::MultiplyAdd: return std::min(255u, x0 + Mul255(x1, x2));
    // x0, the first of the three arguments, is the interpolation weight for each channel.
    case TexOp::Lerp: return Div255(x0 * x1 + (255 - x0) * x2);
    default: return x1;  // SelectArg1 stands in for operations without a meaning here
  }
}

// Runs one operation over n pixels, a channel at a time from the lowest byte up. Only the bits set
// in keep are written, so a colour pass and an alpha pass can share one output row.
template <TexOp Op>
void Apply(const OpInputs& in, std::uint32_t* out, int n, std::uint32_t keep) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t v0 = in.arg[0][i], v1 = in.arg[1][i], v2 = in.arg[2][i];
    // alpha comes from the top byte of alphaFrom and a1 from the top byte of the first argument,
    // once per pixel.
    const std::uint32_t alpha = in.alphaFrom[i] >> 24, a1 = v1 >> 24;
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      r |= Channel1<Op>(Channel(v0, shift), Channel(v1, shift), Channel(v2, shift), alpha, a1) << shift;
    }
    out[i] = (out[i] & ~keep) | (r & keep);
  }
}

// Modulate handles a whole pixel through Modulate4 instead of working a channel at a time.
template <>
void Apply<TexOp::Modulate>(const OpInputs& in, std::uint32_t* out, int n, std::uint32_t keep) {
  for (int i = 0; i < n; ++i) out[i] = (out[i] & ~keep) | (Modulate4(in.arg[1][i], in.arg[2][i]) & keep);
}

// Dot product of the two arguments as signed vectors, in every channel.
void DotProduct(const OpInputs& in, std::uint32_t* out, int n, std::uint32_t keep) {
  // Sums (c1 - 128) * (c2 - 128) over the three low channels and leaves alpha out.
  for (int i = 0; i < n; ++i) {
    std::int32_t sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      sum += (static_cast<std::int32_t>(Channel(in.arg[1][i], shift)) - 128) *
             (static_cast<std::int32_t>(Channel(in.arg[2][i], shift)) - 128);
    }
    // Two white pixels give 3 * 127 * 127 = 48387, and times 4 over 255 that is 759, clamped to
    // 255. An argument at 128 in every channel gives 0.
    const std::uint32_t v = Sat(sum * 4 / 255);
    // The result is copied into all four bytes before keep selects which of them are written.
    out[i] = (out[i] & ~keep) | (v * 0x01010101u & keep);
  }
}

// The current colour passes unchanged (DISABLE of alpha with colour enabled).
void Keep(const OpInputs&, std::uint32_t*, int, std::uint32_t) {}

}  // namespace

OpFn PickOp(TexOp op) {
  switch (op) {
    // Disable leaves the output row untouched.
    case TexOp::Disable: return Keep;
    case TexOp::SelectArg2: return Apply<TexOp::SelectArg2>;
    case TexOp::Modulate: return Apply<TexOp::Modulate>;
    case TexOp::Modulate2x: return Apply<TexOp::Modulate2x>;
    case TexOp::Modulate4x: return Apply<TexOp::Modulate4x>;
    case TexOp::Add: return Apply<TexOp::Add>;
    case TexOp::AddSigned: return Apply<TexOp::AddSigned>;
    case TexOp::AddSigned2x: return Apply<TexOp::AddSigned2x>;
    case TexOp::Subtract: return Apply<TexOp::Subtract>;
    case TexOp::AddSmooth: return Apply<TexOp::AddSmooth>;
    case TexOp::BlendDiffuseAlpha: return Apply<TexOp::BlendDiffuseAlpha>;
    case TexOp::BlendTextureAlpha: return Apply<TexOp::BlendTextureAlpha>;
    case TexOp::BlendFactorAlpha: return Apply<TexOp::BlendFactorAlpha>;
    case TexOp::BlendCurrentAlpha: return Apply<TexOp::BlendCurrentAlpha>;
    case TexOp::BlendTextureAlphaPm: return Apply<TexOp::BlendTextureAlphaPm>;
    case TexOp::ModulateAlphaAddColor: return Apply<TexOp::ModulateAlphaAddColor>;
    case TexOp::ModulateColorAddAlpha: return Apply<TexOp::ModulateColorAddAlpha>;
    case TexOp::ModulateInvAlphaAddColor: return Apply<TexOp::ModulateInvAlphaAddColor>;
    case TexOp::ModulateInvColorAddAlpha: return Apply<TexOp::ModulateInvColorAddAlpha>;
    case TexOp::DotProduct3: return DotProduct;
    case TexOp::MultiplyAdd: return Apply<TexOp::MultiplyAdd>;
    case TexOp::Lerp: return Apply<TexOp::Lerp>;
    // Operations not listed fall back to SelectArg1.
    default: return Apply<TexOp::SelectArg1>;
  }
}

// Maps an argument code to its source row. With neither modifier, the row itself is returned.
// Otherwise the modified values are written to scratch, which needs room for n pixels, and scratch
// is returned.
const std::uint32_t* ResolveArg(std::uint32_t arg, const ArgRows& rows, std::uint32_t* scratch, int n) {
  const std::uint32_t* src;
  switch (arg & ta::SelectMask) {
    case ta::Diffuse: src = rows.diffuse; break;
    case ta::Current: src = rows.current; break;
    case ta::Texture: src = rows.texel; break;
    case ta::TFactor:
    case ta::Constant: src = rows.tfactor; break;
    case ta::Specular: src = rows.specular; break;
    case ta::Temp: src = rows.temp; break;
    // Unknown selectors read the zero row.
    default: src = rows.zero; break;
  }
  if ((arg & (ta::Complement | ta::AlphaReplicate)) == 0) return src;
  // XOR with all ones complements each byte, so x becomes 255 - x.
  const std::uint32_t invert = (arg & ta::Complement) ? 0xFFFFFFFFu : 0;
  if (arg & ta::AlphaReplicate) {
    // Alpha replicate copies the top byte into all four bytes before the complement: 0x80123456
    // becomes 0x80808080, or 0x7F7F7F7F when complemented.
    for (int i = 0; i < n; ++i) scratch[i] = ((src[i] >> 24) * 0x01010101u) ^ invert;
  } else {
    for (int i = 0; i < n; ++i) scratch[i] = src[i] ^ invert;
  }
  return scratch;
}

}  // namespace zarvo::platform::gfx

