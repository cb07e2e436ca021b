// The fixed-function lighting model at single vertices: a point of one pixel shows exactly the
// colour its vertex was lit with, so each case reads the lighting equation's result directly.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class Lighting : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    device->setRenderState(rs::Lighting, 1);
    device->setRenderState(rs::Ambient, 0);
  }
  // The lit colour of a vertex at world (x, y, z) facing the camera (normal -z).
  std::uint32_t litPoint(float x, float y, float z) {
    clear();
    const std::vector<NormalVertex> v = {{x, y, z, 0, 0, -1}};
    EXPECT_EQ(draw(PrimitiveType::PointList, kNormalFvf, v, 1), Result::Ok);
    return at(x, y);
  }
  static std::uint32_t GreyPixel(double level) {
    const auto c = static_cast<std::uint32_t>(std::clamp(level, 0.0, 1.0) * 255.0 + 0.5);
    return c * 0x010101u;
  }
};

Light Directional(Vec3 direction, ColourValue diffuse = Grey(1)) {
  Light l;
  l.type = LightType::Directional;
  l.direction = direction;
  l.diffuse = diffuse;
  return l;
}

Light PointAt(Vec3 position, float range, float a0, float a1, float a2) {
  Light l;
  l.type = LightType::Point;
  l.position = position;
  l.diffuse = Grey(1);
  l.range = range;
  l.attenuation0 = a0, l.attenuation1 = a1, l.attenuation2 = a2;
  return l;
}

// A white light straight onto the face: material diffuse times light diffuse, plus material
// ambient times the global ambient.
TEST_F(Lighting, FaceLitHeadOnIsDiffuseTimesLightPlusAmbient) {
  device->setRenderState(rs::Ambient, 0xFF101010);
  material({0.4f, 0.2f, 0.6f, 1}, Grey(1));
  light(0, Directional({0, 0, 1}));
  clear();
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kNormalFvf,
                 std::vector<NormalVertex>{{-8, 8, 5, 0, 0, -1}, {8, 8, 5, 0, 0, -1}, {-8, -8, 5, 0, 0, -1},
                                           {8, -8, 5, 0, 0, -1}},
                 2),
            Result::Ok);
  EXPECT_TRUE(Near(pixel(32, 32) & 0xFFFFFF, 0x7643A9));  // (102 + 16, 51 + 16, 153 + 16)
  // Turned away from the light, only the ambient part is left.
  device->setLight(0, Directional({0, 0, -1}));
  EXPECT_TRUE(Near(litPoint(0, 0, 5), 0x101010));
}

// Attenuation 1 / (a0 + a1 d + a2 d^2) with the light module's 1 / (range / 3)^2: one half at
// a third of the range, nothing beyond the range.
TEST_F(Lighting, PointLightAttenuatesToAHalfAtAThirdOfItsRange) {
  material(Grey(1));
  const float range = 30;
  light(1, PointAt({0, 0, 0}, range, 1, 0, 1 / ((range / 3) * (range / 3))));
  EXPECT_TRUE(Near(litPoint(0, 0, range / 3), GreyPixel(0.5)));
  EXPECT_TRUE(Near(litPoint(0, 0, 20), GreyPixel(1 / (1 + 4.0))));
  EXPECT_EQ(litPoint(0, 0, range + 1), 0u);
  // Linear attenuation alone.
  device->setLight(1, PointAt({0, 0, 0}, range, 0, 0.1f, 0));
  EXPECT_TRUE(Near(litPoint(0, 0, 20), GreyPixel(0.5)));
}

// A spot's cone: full light inside theta / 2 of its axis, nothing outside phi / 2, and between
// them (at angle a) ((cos a - cos phi/2) / (cos theta/2 - cos phi/2)) ^ falloff.
TEST_F(Lighting, SpotConeEdges) {
  material(Grey(1));
  Light spot;
  spot.type = LightType::Spot;
  spot.position = {0, 0, -5};  // 10 in front of the points
  spot.direction = {0, 0, 1};
  spot.diffuse = Grey(1);
  spot.range = 1000;
  spot.attenuation0 = 1;
  spot.falloff = 1;
  spot.theta = 40 * kPi / 180;
  spot.phi = 80 * kPi / 180;
  light(0, spot);
  auto expected = [&](float x) {
    const double d = std::sqrt(x * x + 100.0), cosA = 10 / d;  // also the cosine on the face
    const double inner = std::cos(20 * kPi / 180), outer = std::cos(40 * kPi / 180);
    const double cone = cosA > inner ? 1 : cosA <= outer ? 0 : (cosA - outer) / (inner - outer);
    return GreyPixel(cone * cosA);
  };
  EXPECT_TRUE(Near(litPoint(2, 0, 5), expected(2)));    // 11 degrees: inside theta
  EXPECT_TRUE(Near(litPoint(6, 0, 5), expected(6)));    // 31 degrees: between theta and phi
  EXPECT_GT(litPoint(6, 0, 5) & 0xFF, 0u);
  EXPECT_LT(litPoint(6, 0, 5) & 0xFF, litPoint(2, 0, 5) & 0xFF);
  EXPECT_EQ(litPoint(17, 0, 5), 0u);                      // 60 degrees: outside phi
  // A steeper falloff darkens the ring between the cones only.
  spot.falloff = 2;
  device->setLight(0, spot);
  EXPECT_LT(litPoint(6, 0, 5) & 0xFF, expected(6) & 0xFF);
  EXPECT_TRUE(Near(litPoint(2, 0, 5), expected(2)));
}

// Specular light (the halfway vector towards the local viewer) is added after texturing when
// specular lighting is on, and is absent when it is off.
TEST_F(Lighting, SpecularHighlightAddsWhenEnabled) {
  material(Grey(0), Grey(0), Grey(1), Grey(0), 8);
  Light l = Directional({0, 0, 1}, Grey(0));
  l.specular = Grey(0.5f);
  light(0, l);
  EXPECT_EQ(litPoint(0, 0, 10), 0u);
  device->setRenderState(rs::SpecularEnable, 1);
  EXPECT_TRUE(Near(litPoint(0, 0, 10), GreyPixel(0.5)));
}

// Material colours come from the vertex colour while colour-vertex is on (the diffuse source
// being colour 1), else from the material; unlit vertices keep their own colour.
TEST_F(Lighting, MaterialSourcesAndUnlitVertices) {
  material({1, 0, 0, 1});
  light(0, Directional({0, 0, 1}));
  const std::vector<LitVertex> green = {{0, 0, 5, 0, 0, -1, 0xFF00FF00, 0, 0}};
  auto drawn = [&] {
    clear();
    EXPECT_EQ(draw(PrimitiveType::PointList, kLitFvf, green, 1), Result::Ok);
    return at(0, 0);
  };
  EXPECT_TRUE(Near(drawn(), 0x00FF00));
  device->setRenderState(rs::ColorVertex, 0);
  EXPECT_TRUE(Near(drawn(), 0xFF0000));
  device->setRenderState(rs::ColorVertex, 1);
  device->setRenderState(rs::DiffuseMaterialSource, static_cast<std::uint32_t>(ColourSource::Material));
  EXPECT_TRUE(Near(drawn(), 0xFF0000));
  device->setRenderState(rs::Lighting, 0);
  EXPECT_EQ(drawn(), 0x00FF00u);
}

// Emissive colour shines without light; normals scaled by the world transform light less
// unless they are normalised.
TEST_F(Lighting, EmissiveAndNormalisedNormals) {
  material(Grey(0), Grey(0), Grey(0), {0, 0, 0.5f, 1});
  EXPECT_TRUE(Near(litPoint(0, 0, 5), 0x000080));
  material(Grey(1));
  light(0, Directional({0, 0, 1}));
  // Scaling space by 2 shrinks normals by 2 (they go through the inverse transpose).
  device->setTransform(TransformType::World, gfxutil::MatrixScaling(2, 2, 2));
  clear();
  const std::vector<NormalVertex> v = {{0, 0, 3, 0, 0, -1}};
  ASSERT_EQ(draw(PrimitiveType::PointList, kNormalFvf, v, 1), Result::Ok);
  EXPECT_TRUE(Near(at(0, 0), GreyPixel(0.5)));
  device->setRenderState(rs::NormalizeNormals, 1);
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, kNormalFvf, v, 1), Result::Ok);
  EXPECT_TRUE(Near(at(0, 0), GreyPixel(1)));
}

// Up to eight enabled lights add up, taken in index order; enabling a light never set gives
// a white directional light along +z; a disabled light gives nothing.
TEST_F(Lighting, EightLightsAtMostAndDefaultLights) {
  material(Grey(1));
  for (std::uint32_t i = 0; i < 9; ++i) light(i * 1000, Directional({0, 0, 1}, Grey(0.1f)));
  EXPECT_TRUE(Near(litPoint(0, 0, 5), GreyPixel(0.8)));
  for (std::uint32_t i = 0; i < 9; ++i) device->lightEnable(i * 1000, false);
  EXPECT_EQ(litPoint(0, 0, 5), 0u);
  ASSERT_EQ(device->lightEnable(22000000, true), Result::Ok);
  Light made;
  ASSERT_EQ(device->getLight(22000000, made), Result::Ok);
  EXPECT_EQ(made.type, LightType::Directional);
  EXPECT_TRUE(Near(litPoint(0, 0, 5), GreyPixel(1)));
  Light missing;
  EXPECT_EQ(device->getLight(7, missing), Result::InvalidCall);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
