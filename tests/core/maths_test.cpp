/*
 * Checks the engine's maths helpers against the C library. The degree-based trigonometry converts
 * with fixed single-precision factors. Int truncates toward zero and saturates. Angles wrap into
 * [0, 360). The file also covers easing, movement along an angle and the seeded random generator.
 * Expected values are computed with the same factors and formulas, so most comparisons are exact.
 */
#include "core/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace zarvo {
namespace {

TEST(CoreMaths, DegreeTrigonometryUsesTheSinglePrecisionFactor) {
  EXPECT_EQ(Sin(90), 1.0f);  // the factor is slightly off pi/180, but rounds back to 1
  EXPECT_EQ(Cos(0), 1.0f);
  // Degrees go to radians with the float-rounded factor 0.01745329238474369, and the inverse
  // functions go back with 57.2957763671875. An exact pi/180 would break these exact comparisons.
  EXPECT_EQ(Tan(45), static_cast<float>(std::tan(45 * 0.01745329238474369)));
  EXPECT_EQ(Cos(60), static_cast<float>(std::cos(60 * 0.01745329238474369)));
  EXPECT_EQ(HSin(90), static_cast<float>(std::sinh(90 * 0.01745329238474369)));
  EXPECT_EQ(Acos(0), static_cast<float>(std::acos(0.0) * 57.2957763671875));
  EXPECT_EQ(Asin(1), static_cast<float>(std::asin(1.0) * 57.2957763671875));
  EXPECT_EQ(AtanFull(1, -1), static_cast<float>(std::atan2(1.0, -1.0) * 57.2957763671875));
  // The Rad variants take or return radians directly and use no factor.
  EXPECT_EQ(SinRad(0.5f), static_cast<float>(std::sin(0.5)));
  EXPECT_EQ(AtanFullRad(-1, -1), static_cast<float>(std::atan2(-1.0, -1.0)));
}

TEST(CoreMaths, PlainFunctions) {
  EXPECT_EQ(Sqrt(16), 4.0f);
  EXPECT_EQ(Abs(-2.5f), 2.5f);
  EXPECT_EQ(Ceil(1.2f), 2.0f);
  EXPECT_EQ(Floor(-1.2f), -2.0f);
  EXPECT_EQ(Pow(2, 10), 1024.0f);
  EXPECT_EQ(Exp(0), 1.0f);
}

TEST(CoreMaths, IntTruncatesTowardZeroAndNeverOverflows) {
  struct Case {
    float in;
    int out;
  };
  // Values beyond the int range clamp to INT32_MAX or INT32_MIN, and NaN gives 0.
  for (Case c : {Case{-2.7f, -2}, Case{2.7f, 2}, Case{0.0f, 0}, Case{1e20f, 2147483647},
                 Case{-1e20f, -2147483647 - 1}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_EQ(Int(c.in), c.out) << c.in;
  }
}

TEST(CoreMaths, WrapAngle) {
  struct Case {
    float in;
    float out;
  };
  // Tracing the cases: -30 + 360 = 330, 725 - 720 = 5, and -720.5 + 1080 = 359.5. The 3e9 cases
  // follow the float fmod remainder, mirrored from 360 when negative.
  for (Case c : {Case{-30, 330}, Case{725, 5}, Case{360, 0}, Case{0, 0}, Case{-360, 0}, Case{-720.5f, 359.5f},
                 Case{359.5f, 359.5f}, Case{3e9f, std::fmod(3e9f, 360.0f)}, Case{-3e9f, 360 - std::fmod(3e9f, 360.0f)}}) {
    EXPECT_FLOAT_EQ(WrapAngle(c.in), c.out) << c.in;
  }
  // Non-finite angles cannot be wrapped: 0.
  EXPECT_EQ(WrapAngle(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(WrapAngle(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(WrapAngle(-std::numeric_limits<float>::infinity()), 0.0f);
  // A tiny negative angle lands a hair below 360, which is 360 as a float: that is angle 0.
  float wrapped = WrapAngle(-1e-6f);
  EXPECT_GE(wrapped, 0.0f);
  EXPECT_LT(wrapped, 360.0f);
}

TEST(CoreMaths, EasingMovesAlongTheShorterArc) {
  // The first argument is the target and the second the current angle. From 350 toward 10, the
  // short arc is +20; half of it lands on 360, which wraps to 0. From 0 toward 90 at speed 3, the
  // step is 90 / 3 = 30.
  EXPECT_FLOAT_EQ(EaseAngle(10, 350, 2), 0);
  EXPECT_FLOAT_EQ(EaseAngle(350, 10, 2), 0);
  EXPECT_FLOAT_EQ(EaseAngle(90, 0, 3), 30);
  EXPECT_FLOAT_EQ(EaseAngle(90, 0, 0.1f), 90);  // speed below 1 counts as 1
  // At speed 0.5, EaseValue reaches the target in one step, following the same floor of 1 as
  // EaseAngle.
  EXPECT_FLOAT_EQ(EaseValue(10, 0, 0.5f), 10);
  EXPECT_FLOAT_EQ(EaseValue(10, 0, 4), 2.5f);
}

TEST(CoreMaths, AdvanceAlongAnAngle) {
  // At 90 degrees, x gains sin(90) * 2 = 2 and y falls by 2. At 0 degrees, z gains cos(0) * 2 = 2.
  EXPECT_FLOAT_EQ(AdvanceX(1, 90, 2), 3);
  EXPECT_FLOAT_EQ(AdvanceY(1, 90, 2), -1);
  EXPECT_FLOAT_EQ(AdvanceZ(1, 0, 2), 3);
}

// The generator's sequence from seed 1: state = state * 214013 + 2531011, draw = bits 16..30.
TEST(CoreMaths, RandomGeneratorSequence) {
  Randomize(1);
  std::uint32_t state = 1;
  for (int i = 0; i < 5; ++i) {
    state = state * 214013u + 2531011u;
    int draw = static_cast<int>((state >> 16) & 0x7FFF);
    // Rnd(10) is the draw modulo 11, so its results span 0 to 10 inclusive.
    EXPECT_EQ(Rnd(10), draw % 11);
  }
  Randomize(1);
  EXPECT_EQ(Rnd(10), 41 % 11);  // the first draw from seed 1 is 41
}

TEST(CoreMaths, RndRanges) {
  // A range of 0 or below always gives 0.
  EXPECT_EQ(Rnd(0), 0);
  EXPECT_EQ(Rnd(-5), 0);
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) seen.insert(Rnd(1));
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
  // Each result stays within 0 to range inclusive, even when the range is the whole positive int
  // range.
  for (int range : {7, 99, 5000, 2147483647}) {
    for (int i = 0; i < 100; ++i) {
      int r = Rnd(range);
      ASSERT_GE(r, 0);
      ASSERT_LE(r, range);
    }
  }
  // Larger ranges sum scaled draws: from seed 1 the four draws are known.
  Randomize(1);
  std::uint32_t state = 1;
  long long expected = 0;
  // For the largest range, Rnd sums four successive draws weighted 1000, 100, 10 and 1, then
  // reduces the sum modulo 2^31. The loop replays the same four states from seed 1.
  for (int scale : {1000, 100, 10, 1}) {
    state = state * 214013u + 2531011u;
    expected += static_cast<long long>((state >> 16) & 0x7FFF) * scale;
  }
  EXPECT_EQ(Rnd(2147483647), static_cast<int>(expected % 2147483648LL));
}

}  // namespace
}  // namespace zarvo
