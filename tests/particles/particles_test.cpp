// Emitters: fountain motion (floor, fading, sparks, the 2,048 limit, emissions per frame),
// trails and their chunked writes, blending settings, weather boxes, bad input, and one
// advance per frame however many cameras draw.
#include <cmath>

#include "tests/matrix/terrain_fixture.h"

namespace zarvo::testing {
namespace {

using ParticlesTest = TerrainTest;

void Step(particles::Emitter& e, int frames) {
  for (int i = 0; i < frames; ++i) {
    particles::UpdateFountain(e);
    particles::EmitFountain(e);
  }
}

int Sparks(const particles::Emitter& e) {
  int n = 0;
  for (const particles::Particle& p : e.live) n += p.spark ? 1 : 0;
  return n;
}

// A particle placed by hand, moving with `velocity` and never moved by an update.
particles::Particle Resting(gu::Vec3 position, gu::Vec3 velocity) {
  particles::Particle p;
  p.position = position;
  p.velocity = velocity;
  return p;
}

// A new emitter built with size 10 and scale 2 takes both numbers directly (flushSize 10,
// placement scale 2), while discardSize and vertexBase both start at 50 and the vertex store's
// length is 50 × 16.
TEST_F(ParticlesTest, MakeParticlesStartsWithTheDocumentedValues) {
  MakeParticles(1, 0, 10, 2);
  ASSERT_EQ(TakeError(), 0);
  const particles::Emitter& e = Emitter(1);
  EXPECT_EQ(e.flushSize, 10);
  EXPECT_EQ(e.discardSize, 50);
  EXPECT_EQ(e.vertexBase, 50);
  EXPECT_EQ(e.vertices->length(), 50u * 16);
  EXPECT_EQ(e.maximum, 2048);
  EXPECT_FLOAT_EQ(e.placement.scale.x, 2);
  EXPECT_EQ(ParticlesExist(1), 1);
}

TEST_F(ParticlesTest, BadNumbersAndSizesReportTheirCodes) {
  MakeParticles(1, 0, 10, 1);
  struct Case {
    void (*make)();
    int code;
  };
  // Each lambda captures nothing, so it converts to the plain function pointer in Case. Id 0 and
  // the existing id 1 fail with their own codes. Sizes of zero, below zero, 1 << 30 or
  // 2,000,000,000 all give 7105. A missing emitter gives 7102 when setting its speed but 7008 when
  // positioning it.
  const Case cases[] = {
      {[] { MakeParticles(0, 0, 10, 1); }, 7104},
      {[] { MakeParticles(1, 0, 10, 1); }, 7101},
      {[] { MakeParticles(2, 0, 0, 1); }, 7105},
      {[] { MakeParticles(2, 0, -3, 1); }, 7105},
      {[] { MakeParticles(2, 0, 1 << 30, 1); }, 7105},
      {[] { MakeSnowParticles(2, 0, 0, 0, 0, 0, 1, 1, 1); }, 7105},
      {[] { MakeFireParticles(2, 0, 2000000000, 0, 0, 0, 1, 1, 1); }, 7105},
      {[] { SetParticleSpeed(3, 1); }, 7102},
      {[] { PositionParticles(3, 0, 0, 0); }, 7008},
  };
  for (const Case& c : cases) {
    // The error is taken straight after each call, so each case sees only the code its own call
    // left.
    c.make();
    EXPECT_EQ(TakeError(), c.code);
  }
  // None of the failed attempts on id 2 left an emitter behind.
  EXPECT_EQ(ParticlesExist(2), 0);
}

TEST_F(ParticlesTest, WithTheFloorOffParticlesFadeOutWithoutSparks) {
  MakeParticles(1, 0, 10, 1);
  SetParticleFloor(1, 0);
  particles::Emitter& e = Emitter(1);
  Step(e, 1);
  // With emissions at 0 after the first frame, only that frame's batch of 4 stays live. At 0.00125
  // a frame, fade reaches 0 near frame 800: all 4 remain after 791 frames and none after 811.
  SetParticleEmissions(1, 0);
  // Fade falls by 0.25 x 0.005 a frame from 1: about 800 frames.
  Step(e, 790);
  EXPECT_EQ(e.live.size(), 4u);
  EXPECT_EQ(Sparks(e), 0);
  Step(e, 20);
  EXPECT_TRUE(e.live.empty());
  EXPECT_EQ(e.count, 0);
}

TEST_F(ParticlesTest, CountStopsAtTheLimitAndSparksAreNotCounted) {
  MakeParticles(1, 0, 10, 1);
  SetParticleEmissions(1, 500);
  particles::Emitter& e = Emitter(1);
  int sawSparks = 0;
  // At 500 a frame the limit is passed within a few frames. Checking every frame shows count never
  // goes above 2048, and live always equals count plus sparks.
  for (int frame = 0; frame < 400; ++frame) {
    Step(e, 1);
    ASSERT_LE(e.count, 2048);
    ASSERT_EQ(e.count + Sparks(e), static_cast<int>(e.live.size()));
    sawSparks = std::max(sawSparks, Sparks(e));
  }
  EXPECT_EQ(e.count, 2048);
  EXPECT_GT(sawSparks, 0);  // particles fell through the floor
}

TEST_F(ParticlesTest, EmissionsPerFrame) {
  MakeParticles(1, 0, 10, 1);
  particles::Emitter& e = Emitter(1);
  Step(e, 1);
  EXPECT_EQ(e.count, 4);
  SetParticleEmissions(1, 9);
  Step(e, 1);
  EXPECT_EQ(e.count, 13);
}

TEST_F(ParticlesTest, TrailsHaveTwoPointsAtRestAndEightAtSpeedFive) {
  MakeParticles(1, 0, 16, 1);
  particles::Emitter& e = Emitter(1);
  // The first particle rests at (1, 2, 3) and the second moves at 5 along x from the origin. Only
  // the trail lengths depend on their speeds.
  e.live = {Resting({1, 2, 3}, {0, 0, 0}), Resting({0, 0, 0}, {5, 0, 0})};
  View({0, 0, -10}, {0, 0, 0});
  particles::DrawFountain(*device(), e);
  ASSERT_EQ(e.vertexBase, 0);  // the first chunk after the start wraps to 0
  const auto* v = reinterpret_cast<const particles::PointVertex*>(e.vertices->bytes());
  EXPECT_EQ(v[0].x, 1);
  EXPECT_EQ(v[1].x, 1);  // two coincident points
  EXPECT_EQ(v[1].z, 3);
  // Vertices 0 and 1 belong to the resting particle. Vertices 2 to 9 are the moving particle's
  // eight points, at x = 0, -0.025, ... -0.175.
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(v[2 + k].x, -0.025f * static_cast<float>(k), 1e-6) << "point " << k;  // behind the motion
  }
}

TEST_F(ParticlesTest, ChunksAreFlushedPerVertex) {
  // The frequency is used as both the emitter id and its flush size. Three moving particles give
  // 24 points, so a draw call is expected every `frequency` vertices: 24, 12 and 8 calls.
  for (int frequency : {1, 2, 3}) {
    MakeParticles(frequency, 0, frequency, 1);
    particles::Emitter& e = Emitter(frequency);
    e.live.assign(3, Resting({0, 0, 0}, {5, 0, 0}));  // 24 points
    View({0, 0, -10}, {0, 0, 0});
    const std::uint64_t before = device()->drawCallCount();
    particles::DrawFountain(*device(), e);
    EXPECT_EQ(device()->drawCallCount() - before, static_cast<std::uint64_t>((24 + frequency - 1) / frequency))
        << "frequency " << frequency;
  }
}

TEST_F(ParticlesTest, FadedColourBlendsTowardsTheFadeColour) {
  particles::Particle p;
  p.colour = {1, 0, 0.5f, 1};
  p.fadeColour = {0, 1, 0.5f, 1};
  p.fade = 0.25f;
  // A fade of 0.25 weights colour by 0.25 and fadeColour by 0.75. That gives red 0.25 → 0x40,
  // green 0.75 → 0xBF and blue 0.5 → 0x80, with alpha 0xFF.
  EXPECT_EQ(particles::FadedColour(p), 0xFF40BF80u);  // 0.25, 0.75, 0.5
  p.fade = NAN;
  EXPECT_EQ(particles::FadedColour(p), 0u);
}

TEST_F(ParticlesTest, GhostPercentOutsideItsRangeChangesNothing) {
  MakeParticles(1, 0, 10, 1);
  // With a percent of 150, both mode and percent stay at -1; a percent of 40 in the next call is
  // stored.
  GhostParticlesOn(1, 2, 150);
  EXPECT_EQ(Emitter(1).ghostMode, -1);
  EXPECT_EQ(Emitter(1).ghostPercent, -1);
  GhostParticlesOn(1, 2, 40);
  EXPECT_EQ(Emitter(1).ghostPercent, 40);
  GhostParticlesOff(1);
  EXPECT_FALSE(Emitter(1).ghost);
}

TEST_F(ParticlesTest, SnowFlakesLiveAboveMinusFiveWhateverTheBoxHeight) {
  MakeSnowParticles(1, 0, 500, 0, 0, 0, 10, 10, 10);
  particles::Emitter& e = Emitter(1);
  EXPECT_EQ(e.weather->flakes.size(), 500u);
  // 200 steps of 0.1 s at 4,000 flakes a second. The y bounds are checked on every flake left
  // afterwards.
  for (int frame = 0; frame < 200; ++frame) particles::UpdateWeather(e, 0.1f, 4000);
  for (const particles::Flake& f : e.weather->flakes) {
    EXPECT_GT(f.position.y, -5);
    EXPECT_LE(f.position.y, 5);
  }
  // The emitter sits at 0 - 10 / 4 = -2.5.
  EXPECT_FLOAT_EQ(ParticlesPositionY(1), -2.5f);  // y - height / 4
}

TEST_F(ParticlesTest, WarmUpLeavesTheBoxAsFullAsItStays) {
  // 4,000 flakes a second living 10 / 4.5 to 10 / 1.5 s: about 14,000 in the box at any time.
  MakeSnowParticles(1, 0, 100000, 0, 0, 0, 10, 10, 10);
  particles::Emitter& e = Emitter(1);
  const double warm = static_cast<double>(e.weather->flakes.size());
  EXPECT_GT(warm, 12000);
  EXPECT_LT(warm, 18000);
  for (int step = 0; step < 100; ++step) particles::UpdateWeather(e, 0.1f, 4000);
  // After a further 10 simulated seconds, the count stays within 5% of the warmed-up count.
  EXPECT_NEAR(static_cast<double>(e.weather->flakes.size()), warm, warm * 0.05);
  // A small box fills at once and stays full.
  MakeSnowParticles(2, 0, 300, 0, 0, 0, 10, 10, 10);
  EXPECT_EQ(Emitter(2).weather->flakes.size(), 300u);
}

TEST_F(ParticlesTest, SnowLightsOnlyPixelsItsFlakesCanReach) {
  Solid(1, 4, 0xFFFFFFFF);
  MakeSnowParticles(1, 1, 2000, 0, 0, 0, 4, 4, 4);  // placed at y = -1, flakes from y = 2 down to -5
  View({0, 0, -40}, {0, 0, 0});
  DrawFrame();
  const Picture picture = snapshot();
  // Flakes start within x, z -2..2 and fall at 1.5 to 4.5 units a second, so they live at most
  // 7 / 1.5 s, drifting up to 1.2 units a second sideways; each is 0.08 wide and tall.
  const float drift = 1.2f * 7 / 1.5f;
  float left = 640, right = 0, top = 480, bottom = 0;
  // The eight corners of the reachable box, widened by the flake size of 0.08, are projected.
  // Their screen bounds, plus a 2-pixel margin for rounding, give the rectangle that must hold
  // every lit pixel.
  for (float x : {-2 - drift, 2.08f + drift}) {
    for (float y : {-6.08f, 1.0f}) {
      for (float z : {-2 - drift, 2 + drift}) {
        const gu::Vec3 s = Screen({x, y, z});
        left = std::min(left, s.x), right = std::max(right, s.x);
        top = std::min(top, s.y), bottom = std::max(bottom, s.y);
      }
    }
  }
  const int inside = picture.countNot(0, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right) + 2,
                                      static_cast<int>(bottom) + 2);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(picture.countNot(0), inside) << left << " " << top << " " << right << " " << bottom;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t c = picture.at(x, y);
      if (c != 0) {
        // The image is solid white, so any lit pixel must be exactly white, with no other colour.
        ASSERT_EQ(c, 0xFFFFFFu) << x << ", " << y;
      }
    }
  }
}

TEST_F(ParticlesTest, EmittersKeepDrawingWhenTheirImageGoesAway) {
  Solid(1, 4, 0xFFFFFFFF);
  MakeParticles(1, 1, 10, 1);
  MakeSnowParticles(2, 1, 100, 0, 0, 0, 4, 4, 4);
  View({0, 0, -20}, {0, 0, 0});
  // The image both emitters were made with is deleted before any frame is drawn, yet five frames
  // still light pixels.
  DeleteImage(1);
  for (int frame = 0; frame < 5; ++frame) DrawFrame();
  EXPECT_GT(snapshot().countNot(0), 0);
}

TEST_F(ParticlesTest, HugeAndNotANumberValuesDrawWithoutHarm) {
  // NaN, infinite and huge values, for both kinds of emitter. The test checks only that 20 frames
  // draw and that the count limit still holds.
  MakeParticles(1, 0, 7, NAN);
  SetParticleGravity(1, INFINITY);
  SetParticleVelocity(1, 1e38f);
  SetParticleChaos(1, NAN);
  SetParticleLife(1, 1e30f);
  MakeSnowParticles(2, 0, 50, NAN, 1e38f, 0, INFINITY, NAN, -5);
  View({0, 0, -20}, {0, 0, 0});
  for (int frame = 0; frame < 20; ++frame) DrawFrame();
  EXPECT_LE(Emitter(1).count, 2048);
}

TEST_F(ParticlesTest, EachEmitterHasItsOwnRandomNumbers) {
  // Reseeding with 7 and drawing the same value again shows that creating and stepping emitters
  // takes nothing from the shared generator.
  Randomize(7);
  const int expected = Rnd(1000);
  Randomize(7);
  MakeParticles(1, 0, 10, 1);
  MakeSnowParticles(2, 0, 100, 0, 0, 0, 4, 4, 4);
  Step(Emitter(1), 5);
  EXPECT_EQ(Rnd(1000), expected);
  // The same id repeats the same particles.
  const gu::Vec3 first = Emitter(1).live[0].startVelocity;
  // Deleting and remaking id 1 gives the same first start velocity, so an emitter's numbers repeat
  // for the same id.
  DeleteParticles(1);
  MakeParticles(1, 0, 10, 1);
  Step(Emitter(1), 1);
  EXPECT_EQ(Emitter(1).live[0].startVelocity.y, first.y);
}

}  // namespace
}  // namespace zarvo::testing
