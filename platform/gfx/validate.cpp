// Validation: derives the pipeline (the loops and their constants) from the states, once per
// draw after a state changed.
#include <algorithm>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Raw values 0 to 3 are cast straight to TexFilter and anything larger becomes Linear; Address
// accepts only 1 to 5 and maps everything else, 0 included, to Wrap.
TexFilter Filter(std::uint32_t v) { return v <= 3 ? static_cast<TexFilter>(v) : TexFilter::Linear; }
TexAddress Address(std::uint32_t v) { return v >= 1 && v <= 5 ? static_cast<TexAddress>(v) : TexAddress::Wrap; }
// Anisotropic counts as linear, so it gets the same sampler loop as Linear.
bool Linear(TexFilter f) { return f == TexFilter::Linear || f == TexFilter::Anisotropic; }
// Only 1 to 8 are cast; 0 and anything above 8 become Keep.
StencilOp Op(std::uint32_t v) { return v >= 1 && v <= 8 ? static_cast<StencilOp>(v) : StencilOp::Keep; }

// Copies the texture-stage and sampler states of stage k into st and picks its combine functions
// and sampler loops from them.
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
  // Only the select bits of the result argument count, so modifier bits do not stop a stage
  // writing to the temporary register.
  st.toTemp = (ts[tss::ResultArg] & ta::SelectMask) == ta::Temp;
  st.texture = texture;
  st.cube = texture && texture->isCube();
  const std::uint32_t flags = ts[tss::TextureTransformFlags];
  // The projected flag alone is not enough: with a coordinate count of 0 the stage stays
  // unprojected.
  st.projected = (flags & ttf::Projected) && (flags & ttf::CountMask) != 0;
  st.mag = Filter(sm[ss::MagFilter]);
  st.min = Filter(sm[ss::MinFilter]);
  st.mip = Filter(sm[ss::MipFilter]);
  st.addressU = Address(sm[ss::AddressU]);
  st.addressV = Address(sm[ss::AddressV]);
  st.border = sm[ss::BorderColor];
  st.lodBias = BitsFloat(sm[ss::MipMapLodBias]);
  if (!(st.lodBias > -64.0f && st.lodBias < 64.0f)) st.lodBias = 0.0f;  // also NaN
  // Capped at 32, so a MaxMipLevel of 100 becomes 32.
  st.maxMipLevel = static_cast<int>(std::min<std::uint32_t>(sm[ss::MaxMipLevel], 32));
  // The sampler choice depends only on linear or not and on the U and V address modes; the mip
  // filter, border and bias are read later from st.
  st.magFn = PickSampler(Linear(st.mag), st.addressU, st.addressV);
  st.minFn = PickSampler(Linear(st.min), st.addressU, st.addressV);
}

// The Both modes also override the destination blend: BothSrcAlpha gives SrcAlpha with InvSrcAlpha
// whatever DestBlend holds.
void SetupBlend(const DeviceState& s, Format target, Pipeline& p) {
  const auto& r = s.render;
  auto src = static_cast<Blend>(r[rs::SrcBlend]), dst = static_cast<Blend>(r[rs::DestBlend]);
  if (src == Blend::BothSrcAlpha) src = Blend::SrcAlpha, dst = Blend::InvSrcAlpha;
  if (src == Blend::BothInvSrcAlpha) src = Blend::InvSrcAlpha, dst = Blend::SrcAlpha;
  auto op = static_cast<BlendOp>(r[rs::BlendOp]);
  if (op < BlendOp::Add || op > BlendOp::Max) op = BlendOp::Add;
  BlendSetup& b = p.blend;
  // Blending that would only replace the target is switched off here, so later stages see it as
  // plain writes.
  b.enabled = r[rs::AlphaBlendEnable] != 0 && !BlendIsReplace(src, dst, op);
  b.srcFactor = PickFactor(src);
  b.dstFactor = PickFactor(dst);
  b.op = op;
  b.constant = r[rs::BlendFactor];
  const std::uint32_t cw = r[rs::ColorWriteEnable];
  // ColorWriteEnable bits 1, 2, 4 and 8 map to the red, green, blue and alpha bytes of an ARGB
  // pixel; for example cw = 7 gives 0x00FFFFFF, which leaves alpha unwritten.
  b.writeMask = (cw & 1 ? 0x00FF0000u : 0) | (cw & 2 ? 0x0000FF00u : 0) | (cw & 4 ? 0x000000FFu : 0) |
                (cw & 8 ? 0xFF000000u : 0);
  b.format = target;
  // Marks the standard source-over blend, which PlainTarget still accepts.
  p.blendAlpha = b.enabled && src == Blend::SrcAlpha && dst == Blend::InvSrcAlpha && op == BlendOp::Add;
}

// Depth and stencil: the test loops, their tables and the depth bias.
void SetupDepthStencil(const DeviceState& s, Surface* depth, Pipeline& p) {
  const auto& r = s.render;
  // These two fields are reset first, so every early return leaves no depth test and no stencil.
  p.depthTest = nullptr;
  p.stencil = false;
  if (!depth) return;
  const int stencilBits = StencilBits(depth->format());
  // Stencil stays off when the depth format has no stencil bits, even if StencilEnable is set.
  p.stencil = r[rs::StencilEnable] != 0 && stencilBits > 0;
  const bool depthOn = r[rs::ZEnable] != 0;
  if (!depthOn && !p.stencil) return;
  // With depth off but stencil on, the depth compare is Always, so the same loop still runs the
  // stencil test.
  const Cmp func = depthOn ? static_cast<Cmp>(r[rs::ZFunc]) : Cmp::Always;
  p.depthWrites = depthOn && r[rs::ZWriteEnable] != 0;
  p.depthTest = PickDepthTest(depth->format(), func, p.depthWrites, p.stencil);
  // The compare codes minus one are their outcome bits (less 1, equal 2, greater 4).
  const auto code = static_cast<std::uint32_t>(func);
  // Any code outside 1 to 7 gives 7, meaning all three outcome bits are set and every depth
  // comparison passes.
  p.depthCompare = code >= 1 && code <= 7 ? code - 1 : 7;
  // When no loop exists for this format and function, the clip, depth bits, stencil tables and
  // biases are left as they were.
  if (!p.depthTest) return;
  p.clip = Intersect(p.clip, depth->bounds());  // never past the depth buffer
  p.depthBits = DepthBits(depth->format());
  if (p.stencil) {
    const StencilStates front{static_cast<Cmp>(r[rs::StencilFunc]), Op(r[rs::StencilFail]), Op(r[rs::StencilZFail]),
                              Op(r[rs::StencilPass])};
    const StencilStates back = r[rs::TwoSidedStencilMode]
                                   ? StencilStates{static_cast<Cmp>(r[rs::CcwStencilFunc]), Op(r[rs::CcwStencilFail]),
                                                   Op(r[rs::CcwStencilZFail]), Op(r[rs::CcwStencilPass])}
                                   : front;
    BuildStencil(front, r[rs::StencilRef], r[rs::StencilMask], r[rs::StencilWriteMask], stencilBits, p.stencilFront);
    BuildStencil(back, r[rs::StencilRef], r[rs::StencilMask], r[rs::StencilWriteMask], stencilBits, p.stencilBack);
  }
  // Any bias outside ±1e6 is treated as 0.
  auto finite = [](float v) { return v > -1e6f && v < 1e6f ? v : 0.0f; };  // also NaN
  p.depthBias = finite(BitsFloat(r[rs::DepthBias]));
  p.slopeBias = finite(BitsFloat(r[rs::SlopeScaleDepthBias]));
}

// Scans only the drawn stages and compares only the select bits of each argument, so modifiers
// such as complement still count as specular.
bool UsesSpecularArgument(const Pipeline& p) {
  for (int k = 0; k < p.stageCount; ++k) {
    for (std::uint32_t arg : {p.stage[k].colourArg[0], p.stage[k].colourArg[1], p.stage[k].colourArg[2],
                              p.stage[k].alphaArg[0], p.stage[k].alphaArg[1], p.stage[k].alphaArg[2]}) {
      if ((arg & ta::SelectMask) == ta::Specular) return true;
    }
  }
  return false;
}

// Builds the ordered list of per-vertex attributes the rasteriser interpolates: four diffuse
// channels, then three specular channels when needed, fog, then u and v for each textured stage,
// plus w for cube maps and q for projected stages. One projected cube stage with fog and no
// specular gives 4 + 1 + 4 = 9.
void ListAttributes(Pipeline& p) {
  p.attrCount = 0;
  auto add = [&p](int a) { p.attrs[p.attrCount++] = static_cast<std::uint8_t>(a); };
  for (int a = kBlue; a <= kAlpha; ++a) add(a);
  p.specularRow = p.specularAdd || UsesSpecularArgument(p);
  if (p.specularRow) {
    for (int a = kSpecBlue; a <= kSpecRed; ++a) add(a);
  }
  if (p.fog) add(kFog);
  for (int k = 0; k < p.stageCount; ++k) {
    const StageSetup& st = p.stage[k];
    if (!st.texture) continue;
    add(TexAttr(k, 0));
    add(TexAttr(k, 1));
    if (st.cube) add(TexAttr(k, 2));
    if (st.projected) add(TexAttr(k, 3));
  }
}

// Requires a 32-bit ARGB or XRGB target with all four bytes writable, no alpha test, and either no
// blending or the standard alpha blend.
bool PlainTarget(const Pipeline& p) {
  const Format f = p.blend.format;
  return !p.forceGeneral && (f == Format::A8R8G8B8 || f == Format::X8R8G8B8) && p.blend.writeMask == 0xFFFFFFFF &&
         (!p.blend.enabled || p.blendAlpha) && !p.alphaTest;
}

bool PlainStage(const StageSetup& st) {
  if (st.cube || st.projected || st.toTemp) return false;
  // An untextured stage is plain once it is not cube, projected or writing to the temporary
  // register.
  if (!st.texture) return true;
  // U and V must use the same mode, and that mode must be Wrap or Clamp.
  if (st.addressU != st.addressV) return false;
  return st.addressU == TexAddress::Wrap || st.addressU == TexAddress::Clamp;
}

// The 2D path takes no depth test, no fog and no specular, and at most one plain stage.
bool FastEligible(const Pipeline& p) {
  return PlainTarget(p) && !p.depthTest && p.stageCount <= 1 && !p.fog && !p.specularAdd &&
         (p.stageCount == 0 || PlainStage(p.stage[0]));
}

bool Fast3dEligible(const Pipeline& p) {
  // The 3D path still allows fog (but not per-pixel fog) and specular, but not stencil or flat
  // shading.
  if (!PlainTarget(p) || p.stencil || p.stageCount > 1 || p.flat || p.pixelFog) return false;
  // A depth test is allowed only on a 24-bit depth buffer.
  if (p.depthTest && p.depthBits != 24) return false;
  return p.stageCount == 0 || PlainStage(p.stage[0]);
}

}  // namespace

// Stops at the first stage whose colour op is Disable, so later stages are never drawn even if
// they are set up; the result is at most kMaxStages.
int DrawnStageCount(const DeviceState& s) {
  int count = 0;
  while (count < kMaxStages && static_cast<TexOp>(s.stage[count][tss::ColorOp]) != TexOp::Disable) ++count;
  return count;
}

// The order matters: stages must be set up before ListAttributes reads them, the viewport clip
// before SetupDepthStencil narrows it, and the blend before the eligibility checks read p.blend.
void Validate(const ValidateInput& in, Pipeline& p) {
  const DeviceState& s = *in.state;
  const auto& r = s.render;
  p.target = in.target;
  p.depth = in.depth;
  p.forceGeneral = in.forceGeneral;
  const Viewport& vp = *in.viewport;
  // Viewport coordinates are truncated to int, and the rectangle from (x, y) to (x + width, y +
  // height) is cut to the target bounds.
  p.clip = Intersect(Rect{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.x + vp.width),
                          static_cast<int>(vp.y + vp.height)},
                     in.target->bounds());
  p.stageCount = DrawnStageCount(s);
  // A null texture pointer leaves the stage untextured, so it adds no texture attributes.
  for (int k = 0; k < p.stageCount; ++k) SetupStage(s, in.textures[k], k, p.stage[k]);
  p.tfactor = r[rs::TextureFactor];
  // These rows repeat one value across a whole span, so a constant argument can be read like any
  // per-pixel row.
  std::fill(std::begin(p.tfactorRow), std::end(p.tfactorRow), p.tfactor);
  std::fill(std::begin(p.whiteRow), std::end(p.whiteRow), 0xFFFFFFFFu);
  std::fill(std::begin(p.zeroRow), std::end(p.zeroRow), 0u);
  p.specularAdd = r[rs::SpecularEnable] != 0;
  p.fog = r[rs::FogEnable] != 0;
  p.pixelFogFormula = FogFormulaOf(r, p.pixelFog);
  // Per-pixel fog is kept only while fog itself is enabled.
  p.pixelFog = p.pixelFog && p.fog;
  p.fogColour = r[rs::FogColor];
  p.alphaTest = r[rs::AlphaTestEnable] ? PickAlphaTest(static_cast<Cmp>(r[rs::AlphaFunc])) : nullptr;
  // Only the low byte of AlphaRef is used.
  p.alphaRef = r[rs::AlphaRef] & 0xFF;
  SetupDepthStencil(s, in.depth, p);
  SetupBlend(s, in.target->format(), p);
  p.orMask = in.target->format() == Format::X8R8G8B8 ? 0xFF000000u : 0;
  p.flat = static_cast<Shade>(r[rs::ShadeMode]) == Shade::Flat;
  p.pointSprite = r[rs::PointSpriteEnable] != 0;
  ListAttributes(p);
  p.fastEligible = FastEligible(p);
  // Because of the short-circuit, FastStageForms runs and fills p.forms only when Fast3dEligible
  // passes.
  p.fast3dEligible = Fast3dEligible(p) && FastStageForms(p, p.forms);
}

}  // namespace zarvo::platform::gfx
