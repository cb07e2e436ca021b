/*
 * Checks the gfxutil vector helpers against hand-worked values: arithmetic and products,
 * normalisation (including the zero vector), straight, barycentric, Catmull-Rom and Hermite
 * interpolation, and transforms of row vectors by 4 x 4 matrices. Most checks are exact equality,
 * which holds only because every expected value is representable in single precision. The final
 * test drives the strided array transforms over interleaved vertex data and compares each result
 * with the single-vector transform, so both forms must stay consistent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfxutil/maths.h"
#include "tests/maths/near.h"

namespace zarvo::platform::gfxutil {
namespace {

TEST(VectorMaths, ArithmeticAndProducts) {
  EXPECT_EQ((Vec3{1, 2, 3} + Vec3{4, 5, 6}), (Vec3{5, 7, 9}));
  EXPECT_EQ((Vec2{1, 2} - Vec2{4, 6}), (Vec2{-3, -4}));
  EXPECT_EQ((Vec4{1, 2, 3, 4} * 0.5f), (Vec4{0.5f, 1, 1.5f, 2}));
  EXPECT_EQ(Minimize(Vec3{1, 5, -2}, Vec3{3, 0, -2}), (Vec3{1, 0, -2}));
  EXPECT_EQ(Maximize(Vec3{1, 5, -2}, Vec3{3, 0, -2}), (Vec3{3, 5, -2}));
  // 1*5 + 2*6 + 3*7 + 4*8 = 5 + 12 + 21 + 32 = 70.
  EXPECT_EQ(Dot(Vec4{1, 2, 3, 4}, Vec4{5, 6, 7, 8}), 70.0f);
  EXPECT_EQ(Cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}), (Vec3{0, 0, 1}));
  // Component by component: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  EXPECT_EQ(Cross(Vec3{1, 2, 3}, Vec3{4, 5, 6}), (Vec3{-3, 6, -3}));
  // Ccw is the z of the 2D cross product, x1*y2 - y1*x2: 1*1 - 0*0 = 1 here, and 2*5 - 3*4 = -2 on
  // the next line.
  EXPECT_EQ(Ccw(Vec2{1, 0}, Vec2{0, 1}), 1.0f);
  EXPECT_EQ(Ccw(Vec2{2, 3}, Vec2{4, 5}), -2.0f);
  EXPECT_EQ(Length(Vec2{3, 4}), 5.0f);
  // sqrt(4 + 9 + 36) = sqrt(49) = 7, exact in float.
  EXPECT_EQ(Length(Vec3{2, 3, 6}), 7.0f);
  EXPECT_EQ(LengthSq(Vec4{1, 1, 1, 1}), 4.0f);
}

TEST(VectorMaths, NormalizeGivesUnitLengthAndZeroForZero) {
  // (3, 4) / 5 = (0.6, 0.8).
  EXPECT_EQ(Normalize(Vec2{3, 4}), (Vec2{0.6f, 0.8f}));
  EXPECT_EQ(Normalize(Vec4{0, 0, 0, -2}), (Vec4{0, 0, 0, -1}));
  EXPECT_TRUE(Near(Length(Normalize(Vec3{1, -7, 2.5f})), 1.0f));
  // The zero vector comes back as zero rather than as a division by zero.
  EXPECT_EQ(Normalize(Vec3{}), Vec3{});
  // A vector whose squared length underflows has length 0 in single precision too.
  EXPECT_EQ(Normalize(Vec3{1e-30f, 0, 0}), Vec3{});
}

TEST(VectorMaths, InterpolationHitsItsEndpoints) {
  const Vec3 a{1, 2, 3}, b{5, 10, -3};
  EXPECT_EQ(Lerp(a, b, 0), a);
  EXPECT_EQ(Lerp(a, b, 1), b);
  // a + 0.25 (b - a) = (1 + 1, 2 + 2, 3 - 1.5).
  EXPECT_EQ(Lerp(a, b, 0.25f), (Vec3{2, 4, 1.5f}));

  const Vec2 v1{0, 0}, v2{1, 0}, v3{0, 1};
  EXPECT_EQ(BaryCentric(v1, v2, v3, 0, 0), v1);
  EXPECT_EQ(BaryCentric(v1, v2, v3, 1, 0), v2);
  EXPECT_EQ(BaryCentric(v1, v2, v3, 0, 1), v3);
  // v1 + f (v2 - v1) + g (v3 - v1) with this right-angled triangle reduces to (f, g).
  EXPECT_EQ(BaryCentric(v1, v2, v3, 0.25f, 0.5f), (Vec2{0.25f, 0.5f}));
}

TEST(VectorMaths, CatmullRomPassesThroughTheInnerPoints) {
  // x = t^2 and y = t at t = 0..3: the spline reproduces both, so halfway is (2.25, 1.5).
  const Vec3 p0{0, 0, 7}, p1{1, 1, -3}, p2{4, 2, 11}, p3{9, 3, 2};
  EXPECT_EQ(CatmullRom(p0, p1, p2, p3, 0), p1);
  EXPECT_EQ(CatmullRom(p0, p1, p2, p3, 1), p2);
  const Vec3 half = CatmullRom(p0, p1, p2, p3, 0.5f);
  EXPECT_EQ(half.x, 2.25f);
  EXPECT_EQ(half.y, 1.5f);
  // The Vec4 overload is checked only at its endpoints.
  const Vec4 q0{1, 2, 3, 4}, q1{5, 6, 7, 8}, q2{-1, -2, -3, -4}, q3{0, 0, 0, 0};
  EXPECT_EQ(CatmullRom(q0, q1, q2, q3, 0), q1);
  EXPECT_EQ(CatmullRom(q0, q1, q2, q3, 1), q2);
}

TEST(VectorMaths, HermiteFollowsPositionsAndTangents) {
  const Vec2 from{0, 0}, to{1, 0}, along{1, 0}, still{0, 0};
  EXPECT_EQ(Hermite(from, along, to, along, 0), from);
  EXPECT_EQ(Hermite(from, along, to, along, 1), to);
  // Tangents equal to the chord give uniform motion; zero tangents ease in and out.
  EXPECT_EQ(Hermite(from, along, to, along, 0.25f), (Vec2{0.25f, 0}));
  // With zero tangents the weight is 3s^2 - 2s^3, which is 0.75 - 0.25 = 0.5 at s = 0.5.
  EXPECT_EQ(Hermite(from, still, to, still, 0.5f), (Vec2{0.5f, 0}));
  EXPECT_EQ(Hermite(from, still, to, still, 0.25f), (Vec2{0.15625f, 0}));  // 3s^2 - 2s^3
}

TEST(VectorMaths, TransformsAreRowVectorTimesMatrix) {
  // Row vectors apply the left matrix first: scale by (2, 3, 4), then translate by (1, 2, 3).
  const Mat4 m = MatrixScaling(2, 3, 4) * MatrixTranslation(1, 2, 3);
  // (1, 1, 1) scales to (2, 3, 4), then moves to (3, 5, 7).
  EXPECT_EQ(TransformCoord(Vec3{1, 1, 1}, m), (Vec3{3, 5, 7}));
  // Normals ignore the translation row, so only the scale shows.
  EXPECT_EQ(TransformNormal(Vec3{1, 1, 1}, m), (Vec3{2, 3, 4}));
  EXPECT_EQ(Transform(Vec3{1, 1, 1}, m), (Vec4{3, 5, 7, 1}));
  EXPECT_EQ(TransformCoord(Vec2{1, 1}, m), (Vec2{3, 5}));
  EXPECT_EQ(TransformNormal(Vec2{1, 1}, m), (Vec2{2, 3}));
  // A Vec2 is taken as (x, y, 0, 1), so z picks up the translation alone: (2, 3, 0) + (1, 2, 3).
  EXPECT_EQ(Transform(Vec2{1, 1}, m), (Vec4{3, 5, 3, 1}));
  // w = 0 drops the translation; w = 2 on the next line adds it twice: (2, 3, 4) + 2 (1, 2, 3) =
  // (4, 7, 10).
  EXPECT_EQ(Transform(Vec4{1, 1, 1, 0}, m), (Vec4{2, 3, 4, 0}));
  EXPECT_EQ(Transform(Vec4{1, 1, 1, 2}, m), (Vec4{4, 7, 10, 2}));
}

TEST(VectorMaths, TransformCoordDividesByW) {
  Mat4 m = MatrixIdentity();
  // An identity with m[3][3] = 2 leaves x, y, z alone and makes w = 2, so the divide halves each
  // component.
  m.m[3][3] = 2;
  EXPECT_EQ(TransformCoord(Vec3{2, 4, 6}, m), (Vec3{1, 2, 3}));
  EXPECT_EQ(TransformCoord(Vec2{2, 4}, m), (Vec2{1, 2}));
  // A point on w = 0 has no finite image: infinities, and NaN where the component is 0 too.
  m.m[3][3] = 0;
  const Vec3 v = TransformCoord(Vec3{1, 0, -1}, m);
  EXPECT_EQ(v.x, std::numeric_limits<float>::infinity());
  // 0 / 0 gives NaN, while the nonzero components become signed infinities.
  EXPECT_TRUE(std::isnan(v.y));
  EXPECT_EQ(v.z, -std::numeric_limits<float>::infinity());
}

TEST(VectorMaths, ArrayTransformsFollowTheStride) {
  struct Vertex {
    Vec3 position;
    Vec3 normal;
    float u, v;
  };
  // A rotation is used so that x, y and z all mix and a stride error would show.
  const Mat4 m = MatrixRotationY(0.5f) * MatrixTranslation(1, 2, 3);
  std::vector<Vertex> vertices;
  // u and v stay 9 so that any write past a vector's 12 bytes would be caught.
  for (int i = 0; i < 5; ++i) vertices.push_back({{float(i), 1, 2}, {0, 1, float(i)}, 9, 9});
  const std::vector<Vertex> before = vertices;
  // Transformed in place with a stride of a whole vertex; a count of 4 leaves the fifth vertex for
  // the check below.
  TransformCoordArray(&vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 4, m);
  TransformNormalArray(&vertices[0].normal, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex), 4, m);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vertices[i].position, TransformCoord(before[i].position, m));
    EXPECT_EQ(vertices[i].normal, TransformNormal(before[i].normal, m));
    EXPECT_EQ(vertices[i].u, 9);
  }
  EXPECT_EQ(vertices[4].position, before[4].position);  // past the count: untouched

  std::vector<Vec3> packed(2);
  // Input and output strides may differ: this reads interleaved vertices from the untouched copy
  // and writes packed Vec3s.
  TransformCoordArray(packed.data(), sizeof(Vec3), &before[0].position, sizeof(Vertex), 2, m);
  EXPECT_EQ(packed[1], TransformCoord(before[1].position, m));
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
