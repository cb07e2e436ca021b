// Coverage and texel mapping: which pixels primitives cover and which texels they show.
#include <cmath>
#include <limits>

#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

std::uint32_t Texel(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 7) << 16 | static_cast<std::uint32_t>(y * 5) << 8 | 0x33; }

class Rasterise : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device->clear(0, nullptr, clear::Target, kBlack, 1.0f, 0);
  }
  // Draws with blending ONE + ONE, so a pixel drawn twice shows twice the colour.
  void additive() {
    spriteStates(true, false);
    device->setRenderState(rs::SrcBlend, static_cast<std::uint32_t>(Blend::One));
    device->setRenderState(rs::DestBlend, static_cast<std::uint32_t>(Blend::One));
    device->setTexture(0, nullptr);
  }
  void triangles(std::vector<TexVertex> v) {
    device->setFvf(kTexVertexFvf);
    ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleList, static_cast<std::uint32_t>(v.size() / 3), v.data(),
                                      sizeof(TexVertex)),
              Result::Ok);
  }
};

// The sprite and text modules' half-pixel offset lands texel centres on pixel centres, for
// every filter and for the fast and general loops alike.
TEST_F(Rasterise, QuadFromMinusHalfCoversExactly32By32AndMapsTexelsOneToOne) {
  Texture* texture = makeTexture(32, 32, Format::A8R8G8B8, Texel);
  for (bool general : {false, true}) {
    for (bool linear : {false, true}) {
      device->forceGeneralPath(general);
      device->clear(0, nullptr, clear::Target, kBlack, 1.0f, 0);
      spriteStates(false, linear);
      device->setTexture(0, texture);
      ASSERT_EQ(quad(-0.5f, -0.5f, 31.5f, 31.5f), Result::Ok);
      int wrong = 0;
      for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 33; ++x) {
          const std::uint32_t want = x < 32 && y < 32 ? Texel(x, y) : kBlack;
          wrong += (pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF);
        }
      }
      EXPECT_EQ(wrong, 0) << "general " << general << " linear " << linear;
      EXPECT_EQ(countNot(kBlack), 32 * 32);
    }
  }
  texture->release();
}

TEST_F(Rasterise, TopLeftRuleSplitsASquareBetweenTwoTrianglesWithoutOverlap) {
  additive();
  const std::uint32_t c = 0xFF000040;
  // Centres on the diagonal x + y = 4 belong to the second triangle (its left edge).
  triangles({{0, 0, 0, 1, c, 0, 0}, {4, 0, 0, 1, c, 0, 0}, {0, 4, 0, 1, c, 0, 0}});
  EXPECT_EQ(countNot(kBlack), 10);
  triangles({{4, 0, 0, 1, c, 0, 0}, {4, 4, 0, 1, c, 0, 0}, {0, 4, 0, 1, c, 0, 0}});
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel(x, y) & 0xFF, x < 4 && y < 4 ? 0x40u : 0u) << x << "," << y;
  }
}

TEST_F(Rasterise, SharedEdgesOfAFanAreDrawnOnce) {
  additive();
  // Eight triangles around an off-grid centre, edges at every slope.
  const float cx = 20.3f, cy = 17.7f;
  const float ring[9][2] = {{3, 2}, {20, 1.5f}, {38, 3}, {39, 18}, {37.5f, 35}, {21, 37}, {2.5f, 36}, {1, 19}, {3, 2}};
  std::vector<TexVertex> v;
  for (int i = 0; i < 8; ++i) {
    v.push_back({cx, cy, 0, 1, 0xFF000040, 0, 0});
    v.push_back({ring[i][0], ring[i][1], 0, 1, 0xFF000040, 0, 0});
    v.push_back({ring[i + 1][0], ring[i + 1][1], 0, 1, 0xFF000040, 0, 0});
  }
  device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
  triangles(v);
  int twice = 0, once = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      const std::uint32_t b = pixel(x, y) & 0xFF;
      twice += b > 0x40;
      once += b == 0x40;
    }
  }
  EXPECT_EQ(twice, 0);
  EXPECT_GT(once, 900);
}

TEST_F(Rasterise, LinesDrawFromTheStartUpToButNotIncludingTheEnd) {
  device->setTexture(0, nullptr);
  device->setFvf(kColourVertexFvf);
  struct Case {
    float x0, y0, x1, y1;
    int count;
    int firstX, firstY, lastX, lastY;
  };
  for (Case c : {Case{0, 5, 10, 5, 10, 0, 5, 9, 5}, Case{10, 5, 0, 5, 10, 10, 5, 1, 5},
                 Case{3, 1, 3, 9, 8, 3, 1, 3, 8}, Case{0, 0, 8, 8, 8, 0, 0, 7, 7},
                 Case{0, 0, 8, 2, 8, 0, 0, 7, 2}}) {
    device->clear(0, nullptr, clear::Target, kBlack, 1.0f, 0);
    ColourVertex v[2] = {{c.x0, c.y0, 0, 1, 0xFFFFFFFF}, {c.x1, c.y1, 0, 1, 0xFFFFFFFF}};
    ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::LineList, 1, v, sizeof(ColourVertex)), Result::Ok);
    EXPECT_EQ(countNot(kBlack), c.count) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    EXPECT_EQ(pixel(c.firstX, c.firstY), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(c.lastX, c.lastY), 0xFFFFFFFFu);
  }
}

TEST_F(Rasterise, PointsCoverThePixelUnderThemAndGrowWithPointSize) {
  device->setTexture(0, nullptr);
  device->setFvf(kColourVertexFvf);
  ColourVertex p[2] = {{5, 5, 0, 1, 0xFFFFFFFF}, {20.4f, 9.6f, 0, 1, 0xFFFFFFFF}};
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::PointList, 2, p, sizeof(ColourVertex)), Result::Ok);
  EXPECT_EQ(countNot(kBlack), 2);
  EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(pixel(20, 10), 0xFFFFFFFFu);
  device->setRenderState(rs::PointSize, FloatBits(4.0f));
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::PointList, 1, p, sizeof(ColourVertex)), Result::Ok);
  EXPECT_EQ(countNot(kBlack), 17);  // 3..6 x 3..6 around (5, 5), plus the other point
}

// Pixels halfway between two screen positions take the perspective-correct texture coordinate,
// not the screen-space average.
TEST_F(Rasterise, AttributesArePerspectiveCorrectFromOneOverW) {
  Texture* stripes = makeTexture(64, 1, Format::A8R8G8B8, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 4); });
  spriteStates(false, false);
  device->setSamplerState(0, ss::AddressU, static_cast<std::uint32_t>(TexAddress::Clamp));
  device->setTexture(0, stripes);
  // The left edge is 3 times nearer (1/w = 3) than the right one (1/w = 1).
  TexVertex v[4] = {{-0.5f, -0.5f, 0, 3, 0xFFFFFFFF, 0, 0}, {63.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                    {-0.5f, 3.5f, 0, 3, 0xFFFFFFFF, 0, 1}, {63.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  device->setFvf(kTexVertexFvf);
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, v, sizeof(TexVertex)), Result::Ok);
  // Pixel 32 sits at screen fraction f = 32.5 / 64: u = f / ((1 - f) * 3 + f) = 0.2559, texel 16
  // (value 64), where interpolating u on the screen would give texel 32.
  EXPECT_EQ(pixel(32, 1) & 0xFF, 64u);
  stripes->release();
}

// Absurd coordinates draw nothing and nothing outside the target: NaN, infinities, positions
// far beyond the screen (a sprite parked at -1,000,000).
TEST_F(Rasterise, NonFiniteAndFarCoordinatesDrawNothing) {
  spriteStates(false, false);
  device->setTexture(0, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(quad(nan, 0, 10, 10), Result::Ok);
  EXPECT_EQ(quad(0, 0, inf, 10), Result::Ok);
  EXPECT_EQ(quad(-1000000, -1000000, -999968, -999968), Result::Ok);
  EXPECT_EQ(quad(-3e9f, -3e9f, 3e9f, 3e9f), Result::Ok);
  EXPECT_EQ(countNot(kBlack), 0);
  // A quad mostly off the target draws only its visible part.
  EXPECT_EQ(quad(-100.5f, 60.5f, 1000.5f, 2000.5f), Result::Ok);
  EXPECT_EQ(countNot(kBlack), 64 * 3);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
