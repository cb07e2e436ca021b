/*
 * Answers questions about the device's numeric render states and sets a new device's defaults. It
 * says which render states only affect vertex processing, reads the fog settings out of the render
 * states, and maps transform types to storage slots. setDefaults first zeroes every render, stage
 * and sampler state and then writes the nonzero defaults. It ends by marking everything dirty, so
 * the next draw validates the whole state.
 */
#include "platform/gfx/state.h"

#include "platform/gfxutil/matrix.h"

namespace zarvo::platform::gfx {

// The listed codes leave the per-pixel pipeline alone. Every other code counts as a pixel state,
// including codes no enum names. The fog distances and density are listed here, but FogTableMode
// and FogColor are not.
bool IsVertexState(std::uint32_t code) {
  switch (code) {
    case rs::CullMode: case rs::FillMode: case rs::FogStart: case rs::FogEnd: case rs::FogDensity: case rs::RangeFogEnable:
    case rs::Clipping: case rs::Lighting: case rs::Ambient: case rs::FogVertexMode: case rs::ColorVertex:
    case rs::LocalViewer: case rs::NormalizeNormals: case rs::DiffuseMaterialSource:
    case rs::SpecularMaterialSource: case rs::AmbientMaterialSource: case rs::EmissiveMaterialSource:
    case rs::VertexBlend: case rs::ClipPlaneEnable: case rs::PointSize: case rs::PointSizeMin:
    case rs::PointScaleEnable: case rs::PointScaleA: case rs::PointScaleB: case rs::PointScaleC:
    case rs::PointSizeMax: case rs::IndexedVertexBlendEnable: case rs::TweenFactor:
      return true;
    default:
      return false;
  }
}

// table is true only when FogTableMode is Exp, Exp2 or Linear, and then that mode wins over
// FogVertexMode. For example, table mode 0 with vertex mode Linear gives table false and mode
// Linear. A chosen mode above Linear becomes None.
FogFormula FogFormulaOf(const std::array<std::uint32_t, rs::kCount>& r, bool& table) {
  const auto tableMode = static_cast<FogMode>(r[rs::FogTableMode]), vertexMode = static_cast<FogMode>(r[rs::FogVertexMode]);
  table = tableMode >= FogMode::Exp && tableMode <= FogMode::Linear;
  FogFormula f;
  f.mode = table ? tableMode : vertexMode;
  if (f.mode > FogMode::Linear) f.mode = FogMode::None;
  // The fog distances and density are held in the render states as float bit patterns.
  f.start = BitsFloat(r[rs::FogStart]);
  f.end = BitsFloat(r[rs::FogEnd]);
  f.density = BitsFloat(r[rs::FogDensity]);
  return f;
}

// Texture0 to Texture7 (codes 16 to 23) map in order onto the eight texture slots, so code 18
// gives kTexture0 + 2. Any other unlisted code, such as 4 or 24, gives -1.
int TransformSlotOf(TransformType type) {
  const auto code = static_cast<std::uint32_t>(type);
  switch (type) {
    case TransformType::World: return kWorld;
    case TransformType::View: return kView;
    case TransformType::Projection: return kProjection;
    default:
      if (code >= static_cast<std::uint32_t>(TransformType::Texture0) &&
          code <= static_cast<std::uint32_t>(TransformType::Texture7)) {
        return kTexture0 + static_cast<int>(code - static_cast<std::uint32_t>(TransformType::Texture0));
      }
      return -1;
  }
}

void DeviceState::setDefaults(bool hasDepth) {
  // Zeroing first means that any render state not named below starts at 0.
  render.fill(0);
  auto set = [this](std::uint32_t code, std::uint32_t value) { render[code] = value; };
  set(rs::ZEnable, hasDepth ? 1 : 0);
  set(rs::FillMode, static_cast<std::uint32_t>(Fill::Solid));
  set(rs::ShadeMode, static_cast<std::uint32_t>(Shade::Gouraud));
  set(rs::ZWriteEnable, 1);
  set(rs::LastPixel, 1);
  set(rs::SrcBlend, static_cast<std::uint32_t>(Blend::One));
  set(rs::DestBlend, static_cast<std::uint32_t>(Blend::Zero));
  set(rs::CullMode, static_cast<std::uint32_t>(Cull::Ccw));
  set(rs::ZFunc, static_cast<std::uint32_t>(Cmp::LessEqual));
  set(rs::AlphaFunc, static_cast<std::uint32_t>(Cmp::Always));
  set(rs::FogEnd, FloatBits(1.0f));
  set(rs::FogDensity, FloatBits(1.0f));
  // Value 1 is StencilOp::Keep, for both the clockwise and the counter-clockwise stencil faces.
  for (std::uint32_t code : {rs::StencilFail, rs::StencilZFail, rs::StencilPass, rs::CcwStencilFail,
                             rs::CcwStencilZFail, rs::CcwStencilPass}) {
    set(code, 1);  // keep
  }
  set(rs::StencilFunc, static_cast<std::uint32_t>(Cmp::Always));
  set(rs::CcwStencilFunc, static_cast<std::uint32_t>(Cmp::Always));
  set(rs::StencilMask, 0xFFFFFFFF);
  set(rs::StencilWriteMask, 0xFFFFFFFF);
  set(rs::TextureFactor, 0xFFFFFFFF);
  set(rs::Clipping, 1);
  set(rs::Lighting, 1);
  set(rs::ColorVertex, 1);
  set(rs::LocalViewer, 1);
  set(rs::DiffuseMaterialSource, 1);   // vertex colour 1
  set(rs::SpecularMaterialSource, 2);  // vertex colour 2
  set(rs::PointSize, FloatBits(1.0f));
  set(rs::PointSizeMin, FloatBits(1.0f));
  set(rs::PointSizeMax, FloatBits(64.0f));
  set(rs::PointScaleA, FloatBits(1.0f));
  set(rs::MultisampleAntialias, 1);
  set(rs::MultisampleMask, 0xFFFFFFFF);
  for (std::uint32_t code : {rs::ColorWriteEnable, rs::ColorWriteEnable1, rs::ColorWriteEnable2,
                             rs::ColorWriteEnable3}) {
    set(code, 0xF);
  }
  set(rs::BlendOp, static_cast<std::uint32_t>(BlendOp::Add));
  set(rs::BlendFactor, 0xFFFFFFFF);
  set(rs::SrcBlendAlpha, static_cast<std::uint32_t>(Blend::One));
  set(rs::DestBlendAlpha, static_cast<std::uint32_t>(Blend::Zero));
  set(rs::BlendOpAlpha, static_cast<std::uint32_t>(BlendOp::Add));

  // Stage 0 modulates the texture with the current colour and takes its alpha from the texture;
  // every later stage starts disabled. Each stage reads coordinate set k, and its third arguments
  // and result point at Current.
  for (int k = 0; k < kMaxStages; ++k) {
    auto& st = stage[k];
    st.fill(0);
    st[tss::ColorOp] = static_cast<std::uint32_t>(k == 0 ? TexOp::Modulate : TexOp::Disable);
    st[tss::ColorArg1] = ta::Texture;
    st[tss::ColorArg2] = ta::Current;
    st[tss::AlphaOp] = static_cast<std::uint32_t>(k == 0 ? TexOp::SelectArg1 : TexOp::Disable);
    st[tss::AlphaArg1] = ta::Texture;
    st[tss::AlphaArg2] = ta::Current;
    st[tss::TexCoordIndex] = static_cast<std::uint32_t>(k);
    st[tss::ColorArg0] = st[tss::AlphaArg0] = st[tss::ResultArg] = ta::Current;
  }
  // All 16 samplers start wrapping on every axis, point-filtered, with no mip filtering and
  // anisotropy 1.
  for (auto& sm : sampler) {
    sm.fill(0);
    sm[ss::AddressU] = sm[ss::AddressV] = sm[ss::AddressW] = static_cast<std::uint32_t>(TexAddress::Wrap);
    sm[ss::MagFilter] = sm[ss::MinFilter] = static_cast<std::uint32_t>(TexFilter::Point);
    sm[ss::MipFilter] = static_cast<std::uint32_t>(TexFilter::None);
    sm[ss::MaxAnisotropy] = 1;
  }
  // Every transform slot, including the eight texture slots, starts as the identity. All lights
  // are removed, and dirtyBits All forces a full validation before the next draw.
  transform.fill(gfxutil::MatrixIdentity());
  material = {};
  clipPlane.fill({});
  lights.clear();
  dirtyBits = dirty::All;
}

}  // namespace zarvo::platform::gfx
