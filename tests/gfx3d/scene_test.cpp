// A whole scene drawn headless: a textured floor and cubes lit by a directional and a point
// light, with linear fog and a depth buffer, through a 90-degree camera at the origin. Checked
// at analytic points: the sky, a face lit at 45 degrees, a face hidden behind it, a cube beyond
// the fog's end, and the floor under vertex fog and under table fog.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

constexpr std::uint32_t kSky = 0x203040, kFog = 0x606060, kTexel = 0x4080C0;

// x * y / 255 rounded, per channel (texture times lit colour).
std::uint32_t Modulated(std::uint32_t colour, int level) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= static_cast<std::uint32_t>((ChannelOf(colour, shift) * level + 127) / 255) << shift;
  }
  return out;
}

TEST(Scene, LitTexturedFoggedAndDepthTested) {
  DeviceRig rig;
  rig.makeDevice(Format::X8R8G8B8, true, 160, 120);
  Device& d = *rig.device;
  Texture* texture = rig.makeTexture(8, 8, Format::A8R8G8B8, [](int, int) { return 0xFF000000u | kTexel; }, 0);
  d.setTexture(0, texture);
  for (std::uint32_t f : {ss::MagFilter, ss::MinFilter, ss::MipFilter}) {
    d.setSamplerState(0, f, static_cast<std::uint32_t>(TexFilter::Linear));
  }
  d.setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
  d.setRenderState(rs::Lighting, 1);
  d.setRenderState(rs::Ambient, 0);
  d.setMaterial({Grey(1), Grey(1), {}, {}, 0});
  Light sun;  // down and away at 45 degrees: every face turned to the camera, and the floor, get cos 45
  sun.direction = {0, -1, 1};
  d.setLight(0, sun);
  d.lightEnable(0, true);
  Light lamp;  // a warm light near the far left cube only
  lamp.type = LightType::Point;
  lamp.position = {-8, 0, 14};
  lamp.diffuse = {1, 0.6f, 0.2f, 0};
  lamp.range = 4;
  lamp.attenuation0 = 1;
  d.setLight(1, lamp);
  d.lightEnable(1, true);
  d.setRenderState(rs::FogEnable, 1);
  d.setRenderState(rs::FogColor, kFog);
  d.setRenderState(rs::FogVertexMode, static_cast<std::uint32_t>(FogMode::Linear));
  d.setRenderState(rs::FogStart, FloatBits(20));
  d.setRenderState(rs::FogEnd, FloatBits(40));
  d.setTransform(TransformType::Projection, gfxutil::MatrixPerspectiveFovLH(kPi / 2, 4 / 3.0f, 1, 100));
  ASSERT_EQ(d.clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000 | kSky, 1, 0), Result::Ok);

  d.setFvf(kLitFvf);
  const std::vector<LitVertex> floor = {{-200, -2, 200, 0, 1, 0, 0xFFFFFFFF, 0, 40},
                                        {200, -2, 200, 0, 1, 0, 0xFFFFFFFF, 40, 40},
                                        {-200, -2, 0.5f, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                        {200, -2, 0.5f, 0, 1, 0, 0xFFFFFFFF, 40, 0}};
  ASSERT_EQ(d.drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, floor.data(), sizeof(LitVertex)), Result::Ok);
  const std::vector<LitVertex> cube = Cube();
  auto drawCube = [&](Vec3 at, float scale) {
    d.setTransform(TransformType::World,
                   gfxutil::MatrixScaling(scale, scale, scale) * gfxutil::MatrixTranslation(at.x, at.y, at.z));
    ASSERT_EQ(d.drawPrimitiveUp(PrimitiveType::TriangleList, 12, cube.data(), sizeof(LitVertex)), Result::Ok);
  };
  drawCube({0, 0, 6}, 1);        // front face at depth 5 over pixels 68..91 x 48..71
  drawCube({1.5f, 0, 9}, 1.5f);  // partly behind it
  drawCube({30, 0, 55}, 5);      // beyond the fog's end, around pixel (116, 60)
  drawCube({-8, 0, 14}, 1);      // in the lamp's light

  const std::uint32_t lit = Modulated(kTexel, 180);  // cos 45 of full light: 180
  EXPECT_EQ(rig.pixel(5, 5) & 0xFFFFFF, kSky);
  EXPECT_TRUE(Near(rig.pixel(80, 60) & 0xFFFFFF, lit));
  EXPECT_TRUE(Near(rig.pixel(88, 60) & 0xFFFFFF, lit));  // the nearer cube hides the one behind
  // The one behind shows beside it; its normals, scaled by 1.5 and not normalised, light it
  // two thirds as much.
  EXPECT_TRUE(Near(rig.pixel(97, 60) & 0xFFFFFF, Modulated(kTexel, 120)));
  EXPECT_EQ(rig.pixel(116, 60) & 0xFFFFFF, kFog);
  // The floor at depth 30 (row 64). Vertex fog interpolates the vertices' factors, 1 at depth
  // 0.5 and 0 (clamped) at depth 200: 1 - 29.5 / 199.5 there. Table fog computes the factor per
  // pixel: one half.
  auto fogged = [&](double factor) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const double c = ChannelOf(lit, shift) * factor + ChannelOf(kFog, shift) * (1 - factor);
      out |= static_cast<std::uint32_t>(c + 0.5) << shift;
    }
    return out;
  };
  EXPECT_TRUE(Near(rig.pixel(20, 64) & 0xFFFFFF, fogged(1 - 29.5 / 199.5), 3));
  d.setRenderState(rs::FogTableMode, static_cast<std::uint32_t>(FogMode::Linear));
  d.setTransform(TransformType::World, gfxutil::MatrixIdentity());
  ASSERT_EQ(d.clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF000000 | kSky, 1, 0), Result::Ok);
  ASSERT_EQ(d.drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, floor.data(), sizeof(LitVertex)), Result::Ok);
  EXPECT_TRUE(Near(rig.pixel(20, 64) & 0xFFFFFF, fogged(0.5), 3));
  texture->release();
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
