// Fog factors at known distances, the depth test's ordering and compare functions, depth bias
// and the viewport's depth range.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class FogDepth : public SceneTest {
 protected:
  // A red point at world (x, 0, z) on a black background; its pixel.
  std::uint32_t redPoint(float x, float z) {
    clear();
    const std::vector<ColourPoint> v = {{x, 0, z, 0xFFFF0000}};
    EXPECT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, v, 1), Result::Ok);
    return at(x, 0);
  }
  void fog(FogMode mode, float start, float end, float density = 1) {
    device->setRenderState(rs::FogEnable, 1);
    device->setRenderState(rs::FogColor, 0x0000FF);
    device->setRenderState(rs::FogVertexMode, static_cast<std::uint32_t>(mode));
    device->setRenderState(rs::FogStart, FloatBits(start));
    device->setRenderState(rs::FogEnd, FloatBits(end));
    device->setRenderState(rs::FogDensity, FloatBits(density));
  }
  // Red over the fog colour blue with factor f (1: no fog).
  static std::uint32_t Fogged(double f) {
    const auto red = static_cast<std::uint32_t>(f * 255 + 0.5);
    return red << 16 | (255 - red);
  }
};

// Linear fog: none at the start distance, all fog colour at the end, linear between; exp and
// exp2 fall with e^-(density d) and e^-(density d)^2.
TEST_F(FogDepth, FogFactorsAtStartAndEndDistances) {
  fog(FogMode::Linear, 10, 20);
  EXPECT_EQ(redPoint(0, 10), 0xFF0000u);
  EXPECT_TRUE(Near(redPoint(0, 15), Fogged(0.5)));
  EXPECT_EQ(redPoint(0, 20), 0x0000FFu);
  EXPECT_EQ(redPoint(0, 30), 0x0000FFu);
  EXPECT_EQ(redPoint(0, 5), 0xFF0000u);
  fog(FogMode::Exp, 0, 0, 0.1f);
  EXPECT_TRUE(Near(redPoint(0, 5), Fogged(std::exp(-0.5))));
  fog(FogMode::Exp2, 0, 0, 0.1f);
  EXPECT_TRUE(Near(redPoint(0, 5), Fogged(std::exp(-0.25))));
  // Fog off: the colour as it is.
  device->setRenderState(rs::FogEnable, 0);
  EXPECT_EQ(redPoint(0, 30), 0xFF0000u);
}

// Range fog measures the distance from the eye, not the depth; table fog uses the depth too.
TEST_F(FogDepth, RangeAndTableFog) {
  fog(FogMode::Linear, 10, 20);
  EXPECT_EQ(redPoint(20, 10), 0xFF0000u);
  device->setRenderState(rs::RangeFogEnable, 1);
  EXPECT_EQ(redPoint(20, 10), 0x0000FFu);  // 22.4 from the eye
  device->setRenderState(rs::RangeFogEnable, 0);
  device->setRenderState(rs::FogVertexMode, 0);
  device->setRenderState(rs::FogTableMode, static_cast<std::uint32_t>(FogMode::Linear));
  EXPECT_TRUE(Near(redPoint(0, 15), Fogged(0.5)));
}

// Screen-space vertices carry their own fog factor in the specular colour's alpha.
TEST_F(FogDepth, ScreenVerticesTakeFogFromSpecularAlpha) {
  fog(FogMode::Linear, 10, 20);
  struct V {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
  };
  const std::vector<V> v = {{10, 10, 0.5f, 1, 0xFFFF0000, 0x80000000}};
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, fvf::XyzRhw | fvf::Diffuse | fvf::Specular, v, 1), Result::Ok);
  EXPECT_TRUE(Near(pixel(10, 10) & 0xFFFFFF, Fogged(128 / 255.0)));
}

// Two overlapping quads: the nearer one shows, whichever is drawn first.
TEST_F(FogDepth, NearerTriangleWinsInEitherOrder) {
  for (bool nearFirst : {true, false}) {
    clear();
    for (int i = 0; i < 2; ++i) {
      const bool drawNear = (i == 0) == nearFirst;
      ASSERT_EQ(drawQuad(drawNear ? -10 : -4, -10, drawNear ? 4 : 10, 10, drawNear ? 10.0f : 20.0f,
                         drawNear ? 0xFFFF0000 : 0xFF00FF00),
                Result::Ok);
    }
    EXPECT_EQ(at(0, 0), 0xFF0000u) << "near first " << nearFirst;
    EXPECT_EQ(at(-8, 0), 0xFF0000u);
    EXPECT_EQ(at(8, 0), 0x00FF00u);
  }
}

TEST_F(FogDepth, EveryDepthCompareFunction) {
  struct Case {
    Cmp func;
    bool nearer, same, farther;  // whether a second quad at those depths is drawn
  };
  for (Case c : {Case{Cmp::Never, false, false, false}, Case{Cmp::Less, true, false, false},
                 Case{Cmp::Equal, false, true, false}, Case{Cmp::LessEqual, true, true, false},
                 Case{Cmp::Greater, false, false, true}, Case{Cmp::NotEqual, true, false, true},
                 Case{Cmp::GreaterEqual, false, true, true}, Case{Cmp::Always, true, true, true}}) {
    int i = 0;
    for (float z : {10.0f, 15.0f, 20.0f}) {
      clear();
      device->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(Cmp::LessEqual));
      ASSERT_EQ(drawQuad(-10, -10, 10, 10, 15, 0xFFFF0000), Result::Ok);
      device->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(c.func));
      ASSERT_EQ(drawQuad(-10, -10, 10, 10, z, 0xFF00FF00), Result::Ok);
      const bool want = i == 0 ? c.nearer : i == 1 ? c.same : c.farther;
      EXPECT_EQ(at(0, 0) == 0x00FF00u, want) << "func " << static_cast<int>(c.func) << " z " << z;
      ++i;
    }
  }
}

// Depth writes off leave the buffer as it was; depth bias moves a coplanar quad in front.
TEST_F(FogDepth, DepthWriteAndBias) {
  device->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(Cmp::Less));
  device->setRenderState(rs::ZWriteEnable, 0);
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 10, 0xFFFF0000), Result::Ok);
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 20, 0xFF00FF00), Result::Ok);
  EXPECT_EQ(at(0, 0), 0x00FF00u);  // the first quad left no depth behind
  device->setRenderState(rs::ZWriteEnable, 1);
  clear();
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 15, 0xFFFF0000), Result::Ok);
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 15, 0xFF00FF00), Result::Ok);
  EXPECT_EQ(at(0, 0), 0xFF0000u);  // equal depth fails LESS
  device->setRenderState(rs::DepthBias, FloatBits(-0.001f));
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 15, 0xFF0000FF), Result::Ok);
  EXPECT_EQ(at(0, 0), 0x0000FFu);
  // Slope-scaled bias follows the depth's steepness: a tilted quad drawn twice passes with it.
  device->setRenderState(rs::DepthBias, 0);
  clear();
  const std::vector<LitVertex> tilted = {{-10, 10, 10, 0, 0, -1, 0xFFFF0000, 0, 0},
                                         {10, 10, 30, 0, 0, -1, 0xFFFF0000, 0, 0},
                                         {-10, -10, 10, 0, 0, -1, 0xFFFF0000, 0, 0},
                                         {10, -10, 30, 0, 0, -1, 0xFFFF0000, 0, 0}};
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, tilted, 2), Result::Ok);
  std::vector<LitVertex> again = tilted;
  for (LitVertex& v : again) v.colour = 0xFF00FF00;
  device->setRenderState(rs::SlopeScaleDepthBias, FloatBits(-1.0f));
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, again, 2), Result::Ok);
  EXPECT_EQ(at(5, 0), 0x00FF00u);
}

// The viewport's MinZ and MaxZ squeeze transformed depth into their range.
TEST_F(FogDepth, ViewportDepthRange) {
  ASSERT_EQ(device->setViewport({0, 0, 64, 64, 0.5f, 1.0f}), Result::Ok);
  clear();
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 10, 0xFFFF0000), Result::Ok);  // depth 0.5 + 0.0991 / 2
  struct V {
    float x, y, z, rhw;
    std::uint32_t colour;
  };
  auto screenQuad = [&](float z) {
    const std::vector<V> v = {{20, 20, z, 1, 0xFF00FF00}, {44, 20, z, 1, 0xFF00FF00}, {20, 44, z, 1, 0xFF00FF00},
                              {44, 44, z, 1, 0xFF00FF00}};
    EXPECT_EQ(draw(PrimitiveType::TriangleStrip, fvf::XyzRhw | fvf::Diffuse, v, 2), Result::Ok);
  };
  screenQuad(0.56f);
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  screenQuad(0.54f);
  EXPECT_EQ(at(0, 0), 0x00FF00u);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
