// Validation: derives the pipeline (the loops and their constants) from the states, once per
// draw after a state changed.
#include <algorithm>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

TexFilter Filter(std::uint32_t v) { return v <= 3 ? static_cast<TexFilter>(v) : TexFilter::Linear; }
TexAddress Address(std::uint32_t v) { return v >= 1 && v <= 5 ? static_cast<TexAddress>(v) : TexAddress::Wrap; }
bool Linear(TexFilter f) { return f == TexFilter::Linear || f == TexFilter::Anisotropic; }

void SetupStage(const DeviceState& s, Texture* texture, int k, StageSetup& st) {
  const auto& ts = s.stage[k];
  const auto& sm = s.sampler[k];
  st.colourOp = static_cast<TexOp>(ts[tss::ColorOp]);
  st.alphaOp = static_cast<TexOp>(ts[tss::AlphaOp]);
  st.colourArg[0] = ts[tss::ColorArg0];
  st.colourArg[1] = ts[tss::ColorArg1];
  st.colourArg[2] = ts[tss::ColorArg2];
  st.alphaArg[0] = ts[tss::AlphaArg0];
  st.alphaArg[1] = ts[tss::AlphaArg1];
  st.alphaArg[2] = ts[tss::AlphaArg2];
  st.colourFn = PickOp(st.colourOp);
  st.alphaFn = PickOp(st.alphaOp);
  st.texture = texture;
  st.mag = Filter(sm[ss::MagFilter]);
  st.min = Filter(sm[ss::MinFilter]);
  st.mip = Filter(sm[ss::MipFilter]);
  st.addressU = Address(sm[ss::AddressU]);
  st.addressV = Address(sm[ss::AddressV]);
  st.border = sm[ss::BorderColor];
  st.lodBias = BitsFloat(sm[ss::MipMapLodBias]);
  if (!(st.lodBias > -64.0f && st.lodBias < 64.0f)) st.lodBias = 0.0f;  // also NaN
  st.maxMipLevel = static_cast<int>(std::min<std::uint32_t>(sm[ss::MaxMipLevel], 32));
  st.magFn = PickSampler(Linear(st.mag), st.addressU, st.addressV);
  st.minFn = PickSampler(Linear(st.min), st.addressU, st.addressV);
}

void SetupBlend(const DeviceState& s, Format target, Pipeline& p) {
  const auto& r = s.render;
  auto src = static_cast<Blend>(r[rs::SrcBlend]), dst = static_cast<Blend>(r[rs::DestBlend]);
  if (src == Blend::BothSrcAlpha) src = Blend::SrcAlpha, dst = Blend::InvSrcAlpha;
  if (src == Blend::BothInvSrcAlpha) src = Blend::InvSrcAlpha, dst = Blend::SrcAlpha;
  auto op = static_cast<BlendOp>(r[rs::BlendOp]);
  if (op < BlendOp::Add || op > BlendOp::Max) op = BlendOp::Add;
  BlendSetup& b = p.blend;
  b.enabled = r[rs::AlphaBlendEnable] != 0 && !BlendIsReplace(src, dst, op);
  b.srcFactor = PickFactor(src);
  b.dstFactor = PickFactor(dst);
  b.op = op;
  b.constant = r[rs::BlendFactor];
  const std::uint32_t cw = r[rs::ColorWriteEnable];
  b.writeMask = (cw & 1 ? 0x00FF0000u : 0) | (cw & 2 ? 0x0000FF00u : 0) | (cw & 4 ? 0x000000FFu : 0) |
                (cw & 8 ? 0xFF000000u : 0);
  b.format = target;
  p.blendAlpha = b.enabled && src == Blend::SrcAlpha && dst == Blend::InvSrcAlpha && op == BlendOp::Add;
}

bool FastEligible(const Pipeline& p) {
  const Format f = p.blend.format;
  if (p.forceGeneral || (f != Format::A8R8G8B8 && f != Format::X8R8G8B8)) return false;
  if (p.alphaTest || p.depthTest || p.stageCount > 1 || p.blend.writeMask != 0xFFFFFFFF) return false;
  if (p.blend.enabled && !p.blendAlpha) return false;
  if (p.stageCount == 1 && p.stage[0].texture) {
    const StageSetup& st = p.stage[0];
    if (st.addressU != st.addressV) return false;
    if (st.addressU != TexAddress::Wrap && st.addressU != TexAddress::Clamp) return false;
  }
  return true;
}

}  // namespace

void Validate(const ValidateInput& in, Pipeline& p) {
  const DeviceState& s = *in.state;
  const auto& r = s.render;
  p.target = in.target;
  p.depth = in.depth;
  p.forceGeneral = in.forceGeneral;
  const Viewport& vp = *in.viewport;
  p.clip = Intersect(Rect{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.x + vp.width),
                          static_cast<int>(vp.y + vp.height)},
                     in.target->bounds());
  p.stageCount = 0;
  for (int k = 0; k < kDrawnStages; ++k) {
    if (static_cast<TexOp>(s.stage[k][tss::ColorOp]) == TexOp::Disable) break;
    SetupStage(s, in.textures[k], k, p.stage[k]);
    p.stageCount = k + 1;
  }
  p.tfactor = r[rs::TextureFactor];
  std::fill(std::begin(p.tfactorRow), std::end(p.tfactorRow), p.tfactor);
  std::fill(std::begin(p.whiteRow), std::end(p.whiteRow), 0xFFFFFFFFu);
  std::fill(std::begin(p.zeroRow), std::end(p.zeroRow), 0u);
  p.alphaTest = r[rs::AlphaTestEnable] ? PickAlphaTest(static_cast<Cmp>(r[rs::AlphaFunc])) : nullptr;
  p.alphaRef = r[rs::AlphaRef] & 0xFF;
  p.depthTest = nullptr;
  if (r[rs::ZEnable] && in.depth) {
    p.depthTest = PickDepthTest(in.depth->format(), static_cast<Cmp>(r[rs::ZFunc]), r[rs::ZWriteEnable] != 0);
    if (p.depthTest) p.clip = Intersect(p.clip, in.depth->bounds());  // never past the depth buffer
  }
  SetupBlend(s, in.target->format(), p);
  p.orMask = in.target->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  p.cull = static_cast<Cull>(r[rs::CullMode]);
  p.fill = static_cast<Fill>(r[rs::FillMode]);
  p.flat = static_cast<Shade>(r[rs::ShadeMode]) == Shade::Flat;
  const float size = BitsFloat(r[rs::PointSize]);
  p.pointSize = size > 1.0f && size <= 256.0f ? size : 1.0f;  // NaN and nonsense draw one pixel
  p.pointSprite = r[rs::PointSpriteEnable] != 0;
  p.fastEligible = FastEligible(p);
}

}  // namespace zarvo::platform::gfx
