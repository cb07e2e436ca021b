/*
 * Checks the gfxutil plane, quaternion and ray-triangle helpers against hand-worked values. A
 * plane is (a, b, c, d), and a point on it gives ax + by + cz + d = 0. Quaternions are compared
 * with Near against their axis-angle or matrix equivalents. Where a quaternion is recovered from a
 * matrix, either sign is accepted, since q and -q give the same rotation. Each failing call is
 * also checked to leave its output as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfxutil/maths.h"
#include "tests/maths/near.h"

namespace zarvo::platform::gfxutil {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(PlaneMaths, ConstructionAndDistances) {
  const Plane ground = PlaneFromPointNormal({0, 2, 0}, {0, 1, 0});  // y = 2
  EXPECT_EQ(ground, (Plane{0, 1, 0, -2}));
  // For (5, 7, 1), the coord form adds d: 7 - 2 = 5. The normal form ignores d: 7. The 4D form
  // scales d by w: 7 - 2 * 0.5 = 6.
  EXPECT_EQ(PlaneDotCoord(ground, {5, 7, 1}), 5.0f);
  EXPECT_EQ(PlaneDotNormal(ground, {5, 7, 1}), 7.0f);
  EXPECT_EQ(PlaneDot(ground, {5, 7, 1, 0.5f}), 6.0f);
  EXPECT_EQ(PlaneFromPointNormal({1, 1, 1}, {0, 0, 3}), (Plane{0, 0, 3, -3}));  // the normal is kept as given

  // Clockwise seen from -z (the front): the unit normal faces the viewer.
  EXPECT_EQ(PlaneFromPoints({0, 0, 3}, {0, 1, 3}, {1, 0, 3}), (Plane{0, 0, -1, 3}));
  // Reversing the winding flips the normal, and three points on one line give no normal at all.
  EXPECT_EQ(PlaneFromPoints({0, 0, 3}, {1, 0, 3}, {0, 1, 3}), (Plane{0, 0, 1, -3}));
  EXPECT_EQ(PlaneNormal(PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2})), Vec3{});  // collinear

  // All four terms are divided by |(0, 3, 4)| = 5. A zero normal gives the all-zero plane.
  EXPECT_EQ(PlaneNormalize({0, 3, 4, 10}), (Plane{0, 0.6f, 0.8f, 2}));
  EXPECT_EQ(PlaneNormalize({0, 0, 0, 5}), Plane{});
}

TEST(PlaneMaths, LineIntersection) {
  const Plane y2{0, 1, 0, -2};
  Vec3 hit;
  ASSERT_TRUE(PlaneIntersectLine(y2, {1, 5, 1}, {3, -1, 1}, &hit));
  // y runs from 5 to -1 and reaches 2 halfway, where x is 2.
  EXPECT_EQ(hit, (Vec3{2, 2, 1}));
  ASSERT_TRUE(PlaneIntersectLine(y2, {0, 0, 0}, {0, 1, 0}, &hit));  // beyond the segment: still the line's point
  EXPECT_EQ(hit, (Vec3{0, 2, 0}));
  hit = {7, 7, 7};
  EXPECT_FALSE(PlaneIntersectLine(y2, {0, 0, 0}, {5, 0, 3}, &hit));  // parallel
  EXPECT_FALSE(PlaneIntersectLine(y2, {1, 1, 1}, {1, 1, 1}, &hit));  // no direction
  // Neither failure touches hit.
  EXPECT_EQ(hit, (Vec3{7, 7, 7}));
}

TEST(QuaternionMaths, AxisAngleMatchesTheMatrixRotation) {
  // For 90 degrees about y, the sine and cosine of 45 degrees are both sqrt(0.5). The axis length
  // of 3 is divided out, and w comes last.
  EXPECT_TRUE(Near(QuatRotationAxis({0, 3, 0}, kPi / 2), Quat{0, std::sqrt(0.5f), 0, std::sqrt(0.5f)}));
  EXPECT_EQ(MatrixRotationQuaternion(QuatIdentity()), MatrixIdentity());
  struct Case {
    Vec3 axis;
    float angle;
  };
  for (Case c : {Case{{1, 0, 0}, 0.4f}, Case{{0, 1, 0}, -1.1f}, Case{{0, 0, 1}, 2.0f}, Case{{1, 2, 3}, 3.0f},
                 Case{{-1, 0.5f, 2}, kPi}}) {
    EXPECT_TRUE(Near(MatrixRotationQuaternion(QuatRotationAxis(c.axis, c.angle)), MatrixRotationAxis(c.axis, c.angle)))
        << c.axis << " " << c.angle;
  }
  EXPECT_TRUE(Near(MatrixRotationQuaternion(QuatRotationYawPitchRoll(0.3f, -0.8f, 1.9f)),
                   MatrixRotationYawPitchRoll(0.3f, -0.8f, 1.9f)));
}

TEST(QuaternionMaths, FromMatrixInEveryBranch) {
  // Small angles take the trace branch; half turns about x, y and z each take their own.
  struct Case {
    Vec3 axis;
    float angle;
  };
  for (Case c : {Case{{1, 2, 3}, 0.5f}, Case{{1, 0, 0}, kPi}, Case{{0, 1, 0}, kPi}, Case{{0, 0, 1}, kPi},
                 Case{{1, 2, 3}, 3.0f}, Case{{-3, 1, 0.5f}, -2.8f}}) {
    const Quat expected = QuatRotationAxis(c.axis, c.angle);
    const Quat q = QuatRotationMatrix(MatrixRotationAxis(c.axis, c.angle));
    EXPECT_TRUE(Near(q, expected, 4e-6f) || Near(q, -expected, 4e-6f)) << q << " vs " << expected;
  }
}

TEST(QuaternionMaths, ProductComposesLikeMatrices) {
  const Quat a = QuatRotationAxis({1, 0, 0}, 0.7f), b = QuatRotationAxis({0, 1, 1}, -1.3f);
  // QuatMultiply(a, b) matches the matrix product with a on the left, so a turns first. A times
  // its conjugate gives the identity.
  EXPECT_TRUE(Near(MatrixRotationQuaternion(QuatMultiply(a, b)), MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b)));
  EXPECT_TRUE(Near(QuatMultiply(a, QuatConjugate(a)), QuatIdentity()));
}

TEST(QuaternionMaths, SlerpMovesAtConstantAngularSpeedAlongTheShortArc) {
  const Quat a = QuatIdentity(), b = QuatRotationAxis({0, 1, 0}, kPi / 2);
  EXPECT_EQ(Slerp(a, b, 0), a);
  EXPECT_TRUE(Near(Slerp(a, b, 1), b));
  EXPECT_TRUE(Near(Slerp(a, b, 0.5f), QuatRotationAxis({0, 1, 0}, kPi / 4)));
  // A quarter of the way gives a quarter of 90 degrees, pi / 8, so the angle grows evenly.
  EXPECT_TRUE(Near(Slerp(a, b, 0.25f), QuatRotationAxis({0, 1, 0}, kPi / 8)));
  // -b is the same rotation: the short way round still passes through 45 degrees.
  EXPECT_TRUE(Near(Slerp(a, -b, 0.5f), QuatRotationAxis({0, 1, 0}, kPi / 4)));
  // Nearly equal rotations interpolate linearly and stay unit length.
  const Quat tiny = QuatRotationAxis({0, 0, 1}, 1e-4f);
  EXPECT_TRUE(Near(Length(Slerp(a, tiny, 0.5f)), 1.0f));
  EXPECT_TRUE(Near(Slerp(a, tiny, 0.5f), QuatRotationAxis({0, 0, 1}, 5e-5f)));
}

TEST(RayTriangle, HitsGiveDistanceAndBarycentricWeights) {
  const Vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
  struct Case {
    const char* name;
    Vec3 origin, direction;
    bool hits;
    TriangleHit expected;
  };
  // The distance is counted in units of the direction, so doubling the direction halves it. u
  // weighs p1 and v weighs p2, so the hit point is p0 + u(p1 - p0) + v(p2 - p0).
  const Case cases[] = {
      {"front", {0.25f, 0.25f, -2}, {0, 0, 1}, true, {2, 0.25f, 0.25f}},
      {"back face", {0.25f, 0.5f, 2}, {0, 0, -1}, true, {2, 0.25f, 0.5f}},
      {"long direction", {0.25f, 0.25f, -2}, {0, 0, 2}, true, {1, 0.25f, 0.25f}},
      {"slanted", {-1, 0.5f, -1}, {1, 0, 1}, true, {1, 0, 0.5f}},
      {"on an edge", {0.5f, 0.5f, -1}, {0, 0, 1}, true, {1, 0.5f, 0.5f}},
      {"on a corner", {0, 0, -1}, {0, 0, 1}, true, {1, 0, 0}},
      {"origin on the triangle", {0.2f, 0.2f, 0}, {0, 0, 1}, true, {0, 0.2f, 0.2f}},
      {"outside", {1, 1, -2}, {0, 0, 1}, false, {}},
      {"outside u", {-0.1f, 0.5f, -2}, {0, 0, 1}, false, {}},
      {"pointing away", {0.25f, 0.25f, -2}, {0, 0, -1}, false, {}},
      {"in the plane", {-1, 0.25f, 0}, {1, 0, 0}, false, {}},
  };
  for (const Case& c : cases) {
    TriangleHit hit{-1, -1, -1};
    // Both faces count as hits, as do edges, corners and an origin lying on the triangle. A hit
    // behind the origin does not count, and neither does a ray in the triangle's plane. A miss
    // must leave hit at its -1 markers.
    EXPECT_EQ(IntersectTriangle(p0, p1, p2, c.origin, c.direction, &hit), c.hits) << c.name;
    const TriangleHit expected = c.hits ? c.expected : TriangleHit{-1, -1, -1};
    EXPECT_TRUE(Near(hit.distance, expected.distance) && Near(hit.u, expected.u) && Near(hit.v, expected.v)) << c.name;
  }
  TriangleHit hit;
  EXPECT_FALSE(IntersectTriangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, -1}, {0, 0, 1}, &hit));  // no area
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
