// drawQuads (and a two-triangle strip, which is drawn the same way) gives the pixels that
// drawing each quad as its own indexed strip gives: moved copies of one
// sprite (whose set-up is reused, also at odd sizes and fractional positions), scaled, mirrored,
// tinted, rotated, clipped and off-screen quads, with and without blending, filtering and
// culling, on one core and split over two.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

constexpr int kSize = 256;

std::vector<TexVertex> Quads() {
  std::vector<TexVertex> v;
  auto quad = [&](float x0, float y0, float x1, float y1, std::uint32_t colour = 0xFFFFFFFF, float u0 = 0,
                  float v0 = 0, float u1 = 1, float v1 = 1) {
    for (const TexVertex& q : {TexVertex{x0, y0, 0.5f, 1, colour, u0, v0}, TexVertex{x1, y0, 0.5f, 1, colour, u1, v0},
                               TexVertex{x0, y1, 0.5f, 1, colour, u0, v1}, TexVertex{x1, y1, 0.5f, 1, colour, u1, v1}}) {
      v.push_back(q);
    }
  };
  for (int i = 0; i < 400; ++i) {  // one sprite moved by whole pixels, over the band edge too
    const float x = static_cast<float>((i * 37) % 250 - 10), y = static_cast<float>((i * 23) % 250 - 10);
    quad(x - 0.5f, y - 0.5f, x + 15.5f, y + 15.5f);
  }
  quad(10.25f, 20.75f, 60.5f, 41.0f);                          // fractional edges
  quad(100.5f, 100.5f, 30.5f, 60.5f);                          // mirrored both ways
  quad(200.5f, 150.5f, 160.5f, 190.5f);                        // mirrored across: counter-clockwise
  quad(40, 40, 200, 90, 0x80FF8040u, 0.25f, 0.5f, 0.75f, 1);  // tinted, part of the texture, scaled
  quad(-100, -100, 1000, 20, 0xFFFFFFFFu, 0, 0, 3, 3);         // beyond the target, wrapping
  quad(5000000, 0, 5000100, 100);                              // beyond the guard band
  quad(3, 3, 3, 30);                                           // no area
  const float c = std::cos(0.3f), s = std::sin(0.3f);          // rotated
  for (auto [x, y, u, vv] : {std::array{0.f, 0.f, 0.f, 0.f}, {40, 0, 1, 0}, {0, 40, 0, 1}, {40, 40, 1, 1}}) {
    v.push_back({x * c - y * s + 150, x * s + y * c + 150, 0.5f, 1, 0xFFFFFFFF, u, vv});
  }
  for (int i = 0; i < 200; ++i) {  // an odd size at fractional positions, moved by whole pixels
    const float x = static_cast<float>((i * 29) % 230) + 0.3f, y = static_cast<float>((i * 31) % 230) + 0.15f;
    quad(x, y, x + 13.3f, y + 11.7f, 0xFFFFFFFFu, 0.1f, 0.2f, 0.8f, 0.9f);
  }
  // Quads read as rectangles only when their strip makes one: these go the general way.
  const float nan = std::nanf("");
  quad(20.5f, nan, 40.5f, 60.5f);                                   // not a number
  quad(-0.0f, 0.0f, 12.5f, 12.5f);                                   // a zero of either sign
  v.push_back({60, 60, 0.5f, 1, 0xFFFFFFFF, 0, 0});                  // corners in another order
  v.push_back({60, 90, 0.5f, 1, 0xFFFFFFFF, 0, 1});
  v.push_back({90, 60, 0.5f, 1, 0xFFFFFFFF, 1, 0});
  v.push_back({90, 90, 0.5f, 1, 0xFFFFFFFF, 1, 1});
  quad(70.5f, 10.5f, 100.5f, 40.5f, 0xFF80C0FFu);
  v.back().colour = 0xFF204060u;                                     // one corner tinted: shaded
  quad(110.5f, 10.5f, 140.5f, 40.5f);
  v.back().z = 0.75f;                                                // one corner deeper
  quad(150.5f, 10.5f, 180.5f, 40.5f, 0xFFFFFFFFu, 0, 0, 1, 1);
  v.back().u = 0.5f;                                                 // texture not one plane
  for (int i = 0; i < 400; ++i) {  // the same sprite again after the others
    const float x = static_cast<float>((i * 53) % 240), y = static_cast<float>((i * 71) % 240);
    quad(x - 0.5f, y - 0.5f, x + 15.5f, y + 15.5f, 0xC0FFFFFFu);
  }
  return v;
}

struct Case {
  bool blend, linear, twoCores;
  Cull cull = Cull::None;
};

class QuadBatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(QuadBatchTest, SameAsOneStripPerQuad) {
  const Case c = GetParam();
  const std::vector<TexVertex> quads = Quads();
  std::vector<std::uint32_t> pictures[2];
  for (int batched = 0; batched < 2; ++batched) {
    DeviceRig rig;
    rig.makeDevice(Format::X8R8G8B8, false, kSize, kSize);
    rig.device->useSecondCore(c.twoCores);
    rig.device->clear(0, nullptr, clear::Target, 0xFF203040u, 1, 0);
    Texture* t = rig.makeTexture(16, 16, Format::A8R8G8B8, [](int x, int y) {
      return static_cast<std::uint32_t>((x * 16) ^ (y * 9)) << 24 | static_cast<std::uint32_t>(x * 16) << 16 | y * 16;
    });
    rig.spriteStates(c.blend, c.linear);
    rig.device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(c.cull));
    rig.device->setTexture(0, t);
    rig.device->setFvf(kTexVertexFvf);
    const auto count = static_cast<std::uint32_t>(quads.size() / 4);
    if (batched) {
      ASSERT_EQ(rig.device->drawQuads(quads.data(), count, sizeof(TexVertex)), Result::Ok);
    } else {
      // Through the indexed path, which assembles and merges the strip's triangles itself.
      const std::uint16_t strip[4] = {0, 1, 2, 3};
      for (std::uint32_t q = 0; q < count; ++q) {
        rig.device->drawIndexedPrimitiveUp(PrimitiveType::TriangleStrip, 0, 4, 2, strip, Format::Index16, &quads[q * 4],
                                           sizeof(TexVertex));
        rig.device->flushDraws();  // each set up on its own, never from the quad before
      }
    }
    EXPECT_GT(rig.countNot(0xFF203040u), 1000);  // something is drawn (with Cw only the quad mirrored across)
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) pictures[batched].push_back(rig.pixel(x, y));
    }
    t->release();
  }
  int differing = 0;
  for (std::size_t i = 0; i < pictures[0].size(); ++i) differing += pictures[0][i] != pictures[1][i];
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(States, QuadBatchTest,
                         ::testing::Values(Case{true, false, false}, Case{false, false, false}, Case{true, true, false},
                                           Case{true, false, true}, Case{false, true, true},
                                           Case{true, true, false, Cull::Cw}, Case{true, false, true, Cull::Ccw}));

// A strip of two triangles is drawn as a quad: the same pixels as the indexed strip.
TEST(QuadBatch, TwoTriangleStripMatchesTheIndexedStrip) {
  const std::vector<TexVertex> quads = Quads();
  std::vector<std::uint32_t> pictures[2];
  for (int indexed = 0; indexed < 2; ++indexed) {
    DeviceRig rig;
    rig.makeDevice(Format::X8R8G8B8, false, kSize, kSize);
    rig.device->clear(0, nullptr, clear::Target, 0xFF203040u, 1, 0);
    Texture* t = rig.makeTexture(16, 16, Format::A8R8G8B8, [](int x, int y) {
      return static_cast<std::uint32_t>((x * 16) ^ (y * 9)) << 24 | static_cast<std::uint32_t>(y * 16) << 8 | 0x40u;
    });
    rig.spriteStates(true, false);
    rig.device->setTexture(0, t);
    rig.device->setFvf(kTexVertexFvf);
    const std::uint16_t strip[4] = {0, 1, 2, 3};
    for (std::size_t q = 0; q < quads.size() / 4; ++q) {
      if (indexed) {
        rig.device->drawIndexedPrimitiveUp(PrimitiveType::TriangleStrip, 0, 4, 2, strip, Format::Index16, &quads[q * 4],
                                           sizeof(TexVertex));
      } else {
        ASSERT_EQ(rig.device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, &quads[q * 4], sizeof(TexVertex)),
                  Result::Ok);
      }
    }
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) pictures[indexed].push_back(rig.pixel(x, y));
    }
    t->release();
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(QuadBatch, RefusesWhatDrawCallsRefuse) {
  DeviceRig rig;
  rig.makeDevice(Format::X8R8G8B8, false);
  TexVertex v[4] = {};
  rig.device->setFvf(kTexVertexFvf);
  EXPECT_EQ(rig.device->drawQuads(nullptr, 1, sizeof(TexVertex)), Result::InvalidCall);
  EXPECT_EQ(rig.device->drawQuads(v, 0, sizeof(TexVertex)), Result::InvalidCall);
  EXPECT_EQ(rig.device->drawQuads(v, 1, 8), Result::InvalidCall);
  EXPECT_EQ(rig.device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, nullptr, sizeof(TexVertex)), Result::InvalidCall);
  EXPECT_EQ(rig.device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, v, 8), Result::InvalidCall);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
