// Many random transformed draws around the view volume under random states: positions near
// and far, some not numbers, infinite or huge; every fill mode, stencil, fog, clip planes,
// generated coordinates, point sprites. The sanitizer build watches every access; here each
// draw must succeed and leave the pixels outside the viewport untouched.
#include <limits>
#include <random>

#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

// Drives 400 random draws through a 48 x 40 software device and checks that they stay inside the
// viewport. Each pass calls RandomStates for render, texture and sampler states and a world
// transform. It then picks a vertex format and primitive type, fills 24 vertices with coordinate()
// values and requires drawPrimitiveUp to return Ok. The fixed seed makes the same draws repeat on
// every run, so a failure can be found again by its draw index. Afterwards every pixel outside the
// viewport must still hold the clear colour, and more than 200 must differ from it.
struct Random {
  std::mt19937 rng{20240611};
  float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  // n must be above zero; the modulo gives a small bias, which these tests can bear.
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }
  // True with odd 1 in `in`: chance(3) passes about one draw in three.
  bool chance(int in) { return below(static_cast<std::uint32_t>(in)) == 0; }
  // A coordinate: mostly in view, now and then not a number, infinite or huge.
  float coordinate() {
    // Cases 0 to 3 each come one time in 40, so about nine coordinates in ten stay in -25..25.
    switch (below(40)) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return real(-1e30f, 1e30f);
      case 3: return real(-1e6f, 1e6f);
      default: return real(-25, 25);
    }
  }
};

void RandomStates(Device& d, Random& r, Texture* texture, Texture* cube) {
  d.setRenderState(rs::Lighting, r.below(2));
  d.setRenderState(rs::SpecularEnable, r.below(2));
  d.setRenderState(rs::FogEnable, r.below(2));
  d.setRenderState(rs::FogVertexMode, r.below(4));
  d.setRenderState(rs::FogStart, FloatBits(r.real(0, 20)));
  d.setRenderState(rs::FogEnd, FloatBits(r.real(0, 40)));
  d.setRenderState(rs::FillMode, 1 + r.below(3));
  d.setRenderState(rs::ShadeMode, 1 + r.below(2));
  d.setRenderState(rs::CullMode, 1 + r.below(3));
  d.setRenderState(rs::ZFunc, 1 + r.below(8));
  d.setRenderState(rs::ZWriteEnable, r.below(2));
  d.setRenderState(rs::StencilEnable, r.below(2));
  d.setRenderState(rs::TwoSidedStencilMode, r.below(2));
  d.setRenderState(rs::StencilFunc, 1 + r.below(8));
  d.setRenderState(rs::StencilPass, 1 + r.below(8));
  d.setRenderState(rs::StencilFail, 1 + r.below(8));
  d.setRenderState(rs::CcwStencilPass, 1 + r.below(8));
  d.setRenderState(rs::AlphaBlendEnable, r.below(2));
  d.setRenderState(rs::AlphaTestEnable, r.below(2));
  d.setRenderState(rs::DepthBias, FloatBits(r.real(-0.01f, 0.01f)));
  // Any subset of the six plane bits. Only one plane is set per call, so the others keep the
  // values of earlier draws.
  d.setRenderState(rs::ClipPlaneEnable, r.below(64));
  d.setClipPlane(static_cast<int>(r.below(6)), {r.real(-1, 1), r.real(-1, 1), r.real(-1, 1), r.real(-5, 5)});
  d.setRenderState(rs::PointSpriteEnable, r.below(2));
  d.setRenderState(rs::PointScaleEnable, r.below(2));
  d.setRenderState(rs::PointSize, FloatBits(r.real(0, 80)));
  d.setTexture(0, r.chance(3) ? nullptr : texture);
  d.setTexture(1, r.chance(2) ? cube : texture);
  d.setTextureStageState(1, tss::ColorOp, r.chance(2) ? 1 : 4);
  d.setTextureStageState(0, tss::TexCoordIndex, r.below(5) << 16 | r.below(2));
  d.setTextureStageState(1, tss::TexCoordIndex, r.below(5) << 16 | r.below(3));
  d.setTextureStageState(0, tss::TextureTransformFlags, r.below(5) | (r.below(2) << 8));
  d.setSamplerState(0, ss::MinFilter, r.below(3));
  d.setSamplerState(0, ss::MipFilter, r.below(3));
  // A z shift of -5..15 against the near plane of 0.5 puts some geometry behind the eye and some
  // across the near plane.
  d.setTransform(TransformType::World, gfxutil::MatrixRotationYawPitchRoll(r.real(-3, 3), r.real(-3, 3), 0) *
                                           gfxutil::MatrixTranslation(r.real(-5, 5), r.real(-5, 5), r.real(-5, 15)));
}

TEST(Robustness, RandomTransformedDrawsStayInsideTheViewport) {
  DeviceRig rig;
  rig.makeDevice(Format::X8R8G8B8, true, 48, 40);
  Device& d = *rig.device;
  Texture* texture = rig.makeTexture(8, 8, Format::A8R8G8B8, [](int x, int y) { return 0xFF000000u | (x * 30) << 8 | y * 30; }, 0);
  Texture* cube = nullptr;
  ASSERT_EQ(d.createCubeTexture(4, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube), Result::Ok);
  // 0x123456 is the colour that later marks an untouched pixel.
  ASSERT_EQ(d.clear(0, nullptr, clear::Target | clear::ZBuffer | clear::Stencil, 0xFF123456, 1, 0), Result::Ok);
  ASSERT_EQ(d.setViewport({8, 6, 32, 28, 0, 1}), Result::Ok);
  d.setTransform(TransformType::Projection, gfxutil::MatrixPerspectiveFovLH(1.2f, 32 / 28.0f, 0.5f, 60));
  Light lamp;
  lamp.type = LightType::Spot;
  lamp.position = {0, 2, -2};
  lamp.range = 30;
  lamp.attenuation0 = 1;
  lamp.theta = 0.5f;
  lamp.phi = 1.0f;
  lamp.falloff = 1;
  d.setLight(3, lamp);
  d.lightEnable(3, true);
  Random r;
  const std::uint32_t formats[] = {kLitFvf, kNormalFvf, kColourPointFvf, fvf::Xyz | fvf::PSize | fvf::Diffuse,
                                   fvf::Xyz | fvf::Normal | (2u << fvf::TexCountShift) | (1u << 18)};
  for (int draw = 0; draw < 400; ++draw) {
    RandomStates(d, r, texture, cube);
    const std::uint32_t code = formats[r.below(5)];
    // The stride is in bytes, and every component is 4 bytes, so stride / 4 floats make one
    // vertex.
    const int stride = DescribeFvf(code).extent[0];
    std::vector<float> vertices(static_cast<std::size_t>(stride / 4) * 24);
    for (float& v : vertices) v = r.coordinate();
    if (code == kLitFvf) {  // colours: keep them colours
      // A LitVertex is 9 floats with the colour at index 6. Random bits there stay an arbitrary
      // colour rather than a coordinate's bit pattern.
      for (std::size_t i = 6; i < vertices.size(); i += 9) vertices[i] = BitsFloat(static_cast<std::uint32_t>(r.rng()));
    }
    d.setFvf(code);
    const auto type = static_cast<PrimitiveType>(1 + r.below(6));
    // Indexed by type, with slot 0 unused. Each count reads at most the 24 vertices: 24 singles,
    // 12 pairs, 8 triples, or 23 and 22 from strips of 24.
    const std::uint32_t counts[] = {0, 24, 12, 23, 8, 22, 22};
    ASSERT_EQ(d.drawPrimitiveUp(type, counts[static_cast<int>(type)], vertices.data(), static_cast<std::uint32_t>(stride)),
              Result::Ok)
        << "draw " << draw;
  }
  // Outside the viewport nothing changed.
  Surface* back = rig.backBuffer();
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 48; ++x) {
      // The viewport covers x 8..39 and y 6..33, that is 8 + 32 and 6 + 28.
      if (x >= 8 && x < 40 && y >= 6 && y < 34) continue;
      ASSERT_EQ(DeviceRig::Pixel(back, x, y) & 0xFFFFFF, 0x123456u) << x << ", " << y;
    }
  }
  EXPECT_GT(rig.countNot(0x123456), 200);  // and inside, something was drawn
  texture->release();
  cube->release();
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
