// Blending and writing: source and destination factors per channel, the blend operation, the
// colour write mask, and the store into the target's format.
#include <algorithm>
#include <cstring>

#include "platform/gfx/format.h"
#include "platform/gfx/pixel_math.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Copies the alpha byte into all four channel bytes, so one factor word scales every channel by
// alpha: 0x80123456 gives 0x80808080.
inline std::uint32_t AlphaAll(std::uint32_t argb) { return (argb >> 24) * 0x01010101u; }

// Computes one factor word per pixel, channel for channel like the colours it scales. F is a
// template argument, so each instantiation keeps only its own case instead of switching per pixel.
template <Blend F>
void Factor(const std::uint32_t* src, const std::uint32_t* dst, std::uint32_t constant, std::uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t s = src[i], d = dst[i];
    std::uint32_t f;
    switch (F) {
      case Blend::Zero: f = 0; break;
      case Blend::One: f = 0xFFFFFFFF; break;
      case Blend::SrcColor: f = s; break;
      case Blend::InvSrcColor: f = ~s; break;
      case Blend::SrcAlpha: f = AlphaAll(s); break;
      case Blend::InvSrcAlpha: f = ~AlphaAll(s); break;
      case Blend::DestAlpha: f = AlphaAll(d); break;
      case Blend::InvDestAlpha: f = ~AlphaAll(d); break;
      case Blend::DestColor: f = d; break;
      case Blend::InvDestColor: f = ~d; break;
      case Blend::SrcAlphaSat: {
        // The colour channels get min(source alpha, 255 minus destination alpha) while alpha gets
        // 0xFF. Source alpha 200 over destination alpha 100 gives min(200, 155) = 155, so the
        // factor is 0xFF9B9B9B.
        const std::uint32_t v = std::min(s >> 24, 255 - (d >> 24));
        f = 0xFF000000u | v * 0x010101u;
        break;
      }
      case Blend::BlendFactor: f = constant; break;
      case Blend::InvBlendFactor: f = ~constant; break;
      default: f = 0xFFFFFFFF; break;
    }
    out[i] = f;
  }
}

// Combines all four bytes, alpha included, from products of colour byte and factor byte passed
// through Div255. Subtract and RevSubtract stop at 0 instead of wrapping the unsigned difference,
// and Min and Max ignore both factors.
template <BlendOp Op>
void Combine(const std::uint32_t* s, const std::uint32_t* sf, const std::uint32_t* d, const std::uint32_t* df,
             std::uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t cs = Channel(s[i], shift), cd = Channel(d[i], shift);
      const std::uint32_t ps = cs * Channel(sf[i], shift), pd = cd * Channel(df[i], shift);
      std::uint32_t v;
      switch (Op) {
        case BlendOp::Subtract: v = ps > pd ? Div255(ps - pd) : 0; break;
        case BlendOp::RevSubtract: v = pd > ps ? Div255(pd - ps) : 0; break;
        case BlendOp::Min: v = std::min(cs, cd); break;
        case BlendOp::Max: v = std::max(cs, cd); break;
        default: v = Div255(ps + pd); break;
      }
      r |= v << shift;
    }
    out[i] = r;
  }
}

using CombineFn = void (*)(const std::uint32_t*, const std::uint32_t*, const std::uint32_t*, const std::uint32_t*,
                           std::uint32_t*, int);
// Operations not listed fall back to Add.
CombineFn PickCombine(BlendOp op) {
  switch (op) {
    case BlendOp::Subtract: return Combine<BlendOp::Subtract>;
    case BlendOp::RevSubtract: return Combine<BlendOp::RevSubtract>;
    case BlendOp::Min: return Combine<BlendOp::Min>;
    case BlendOp::Max: return Combine<BlendOp::Max>;
    default: return Combine<BlendOp::Add>;
  }
}

}  // namespace

// Maps a blend factor to its Factor instantiation once per setup rather than per pixel; values not
// listed, One among them, get the One factor.
FactorFn PickFactor(Blend f) {
  switch (f) {
    case Blend::Zero: return Factor<Blend::Zero>;
    case Blend::SrcColor: return Factor<Blend::SrcColor>;
    case Blend::InvSrcColor: return Factor<Blend::InvSrcColor>;
    case Blend::SrcAlpha: return Factor<Blend::SrcAlpha>;
    case Blend::InvSrcAlpha: return Factor<Blend::InvSrcAlpha>;
    case Blend::DestAlpha: return Factor<Blend::DestAlpha>;
    case Blend::InvDestAlpha: return Factor<Blend::InvDestAlpha>;
    case Blend::DestColor: return Factor<Blend::DestColor>;
    case Blend::InvDestColor: return Factor<Blend::InvDestColor>;
    case Blend::SrcAlphaSat: return Factor<Blend::SrcAlphaSat>;
    case Blend::BlendFactor: return Factor<Blend::BlendFactor>;
    case Blend::InvBlendFactor: return Factor<Blend::InvBlendFactor>;
    default: return Factor<Blend::One>;
  }
}

// True only for Add with One over Zero, the setup whose result is the source colour itself, so
// blending can be treated as a plain write.
bool BlendIsReplace(Blend src, Blend dst, BlendOp op) {
  return op == BlendOp::Add && src == Blend::One && dst == Blend::Zero;
}

void BlendAndWrite(const BlendSetup& b, std::uint8_t* row, const std::uint32_t* colour, const std::uint8_t* mask,
                   int n) {
  std::uint32_t dst[kSpanMax], out[kSpanMax];
  // The destination row is read only when blending or a partial write mask needs its pixels. n
  // must not exceed kSpanMax, the size of these stack arrays.
  const bool needDst = b.enabled || b.writeMask != 0xFFFFFFFF;
  if (needDst) RowToArgb(b.format, row, dst, n);
  const std::uint32_t* result = colour;
  if (b.enabled) {
    std::uint32_t sf[kSpanMax], df[kSpanMax];
    b.srcFactor(colour, dst, b.constant, sf, n);
    b.dstFactor(colour, dst, b.constant, df, n);
    PickCombine(b.op)(colour, sf, dst, df, out, n);
    result = out;
  }
  if (b.writeMask != 0xFFFFFFFF) {
    // Bits set in writeMask come from the new colour and the others keep the destination: mask
    // 0x00FFFFFF leaves the stored alpha untouched.
    for (int i = 0; i < n; ++i) out[i] = (result[i] & b.writeMask) | (dst[i] & ~b.writeMask);
    result = out;
  }
  // 32-bit targets are stored as whole words, and X8R8G8B8 forces its unused top byte to 0xFF. In
  // both paths, pixels whose byte in mask is zero keep their old contents.
  if (b.format == Format::A8R8G8B8 || b.format == Format::X8R8G8B8) {
    const std::uint32_t orMask = b.format == Format::X8R8G8B8 ? 0xFF000000u : 0;
    auto* words = reinterpret_cast<std::uint32_t*>(row);
    for (int i = 0; i < n; ++i) {
      if (mask[i]) words[i] = result[i] | orMask;
    }
    return;
  }
  // Other formats convert each pixel through WriteArgb, FormatBits/8 bytes apart.
  const int bytes = FormatBits(b.format) / 8;
  for (int i = 0; i < n; ++i) {
    if (mask[i]) WriteArgb(b.format, row + i * bytes, result[i]);
  }
}

}  // namespace zarvo::platform::gfx
