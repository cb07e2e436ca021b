/*
 * Checks the gfxutil 4x4 matrix helpers against hand-worked values: products, transpose, the
 * identity test, determinant and inverse, rotations, reflection, look-at and projection builders,
 * viewport projection, decomposition and Euler angles. Matrices are written row by row through
 * Rows. The expected values follow a row-vector convention, where translation sits in the bottom
 * row and a product applies its left factor first. Exact results use EXPECT_EQ, which compares bit
 * for bit. The rest use Near with a tolerance that suits the arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfxutil/maths.h"
#include "tests/maths/near.h"

namespace zarvo::platform::gfxutil {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Fills m[row][column] in reading order, so each Rows(...) literal looks like the printed matrix.
Mat4 Rows(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3) {
  return {{{r0.x, r0.y, r0.z, r0.w}, {r1.x, r1.y, r1.z, r1.w}, {r2.x, r2.y, r2.z, r2.w}, {r3.x, r3.y, r3.z, r3.w}}};
}

TEST(MatrixMaths, ProductAppliesTheLeftMatrixFirst) {
  const Mat4 t = MatrixTranslation(1, 2, 3), s = MatrixScaling(2, 2, 2);
  // The translation lands in the bottom row. The origin through t*s is first moved to (1, 2, 3),
  // then doubled to (2, 4, 6).
  EXPECT_EQ(t * s, Rows({2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {2, 4, 6, 1}));
  EXPECT_EQ(TransformCoord(Vec3{}, t * s), (Vec3{2, 4, 6}));  // moved, then scaled
  EXPECT_EQ(TransformCoord(Vec3{}, s * t), (Vec3{1, 2, 3}));  // scaled, then moved
  const Mat4 general = Rows({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16});
  EXPECT_EQ(MatrixIdentity() * general, general);
  EXPECT_EQ(general * MatrixIdentity(), general);
  // The first element is row 0 times column 0: 1*1 + 2*5 + 3*9 + 4*13 = 90.
  EXPECT_EQ(general * general,
            Rows({90, 100, 110, 120}, {202, 228, 254, 280}, {314, 356, 398, 440}, {426, 484, 542, 600}));
  EXPECT_EQ(MatrixTranspose(general), Rows({1, 5, 9, 13}, {2, 6, 10, 14}, {3, 7, 11, 15}, {4, 8, 12, 16}));
  EXPECT_EQ(general + general, general * 2.0f);
  EXPECT_EQ(general - general, Mat4{});
}

TEST(MatrixMaths, IdentityTestIsExact) {
  EXPECT_TRUE(IsIdentity(MatrixIdentity()));
  EXPECT_FALSE(IsIdentity(Mat4{}));
  Mat4 m = MatrixIdentity();
  m.m[2][1] = -0.0f;
  EXPECT_TRUE(IsIdentity(m));  // -0 is zero
  // 1.0000001f is the next float above 1, so IsIdentity rejects even the smallest difference.
  m.m[3][3] = 1.0000001f;
  EXPECT_FALSE(IsIdentity(m));
}

TEST(MatrixMaths, DeterminantAndInverse) {
  float det = 0;
  Mat4 out = Mat4{};
  ASSERT_TRUE(MatrixInverse(MatrixIdentity(), &out, &det));
  EXPECT_EQ(det, 1.0f);
  EXPECT_EQ(out, MatrixIdentity());

  ASSERT_TRUE(MatrixInverse(MatrixScaling(2, 4, 8), &out, &det));
  // det = 2 * 4 * 8 = 64, and the inverse scales by the reciprocals.
  EXPECT_EQ(det, 64.0f);
  EXPECT_EQ(out, MatrixScaling(0.5f, 0.25f, 0.125f));

  // A rotation followed by a translation: its inverse moves back, then turns back.
  const Mat4 rt = MatrixRotationY(0.7f) * MatrixTranslation(3, -2, 5);
  ASSERT_TRUE(MatrixInverse(rt, &out, &det));
  // A rotation followed by a translation keeps volume, so its determinant is 1.
  EXPECT_TRUE(Near(det, 1.0f));
  EXPECT_TRUE(Near(out, MatrixTranslation(-3, 2, -5) * MatrixRotationY(-0.7f), 4e-6f));
  EXPECT_TRUE(Near(rt * out, MatrixIdentity()));
  EXPECT_TRUE(Near(out * rt, MatrixIdentity()));

  // A projective matrix, inverted in place.
  const Mat4 projection = MatrixPerspectiveFovLH(1.0f, 1.5f, 0.5f, 50);
  Mat4 inverse = projection;
  // The input and output are the same matrix here, and the determinant pointer is left out.
  ASSERT_TRUE(MatrixInverse(inverse, &inverse));
  EXPECT_TRUE(Near(projection * inverse, MatrixIdentity(), 1e-5f));
  // The bottom row does not change this determinant, so it is 2 * 3 * 4 = 24.
  EXPECT_TRUE(Near(MatrixDeterminant(Rows({2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {7, 8, 9, 1})), 24.0f));

  // A dense matrix with no zero element: unit lower-triangular (det 1) times upper-triangular
  // (det 2 * 4 * 3 * 0.5 = 12).
  const Mat4 lower = Rows({1, 0, 0, 0}, {2, 1, 0, 0}, {-1, 3, 1, 0}, {4, -2, 5, 1});
  const Mat4 upper = Rows({2, 3, 1, 5}, {0, 4, 2, 1}, {0, 0, 3, 7}, {0, 0, 0, 0.5f});
  const Mat4 dense = lower * upper;
  ASSERT_TRUE(MatrixInverse(dense, &out, &det));
  EXPECT_TRUE(Near(det, 12.0f, 1e-4f));
  EXPECT_TRUE(Near(dense * out, MatrixIdentity(), 1e-4f));
  EXPECT_TRUE(Near(out * dense, MatrixIdentity(), 1e-4f));
}

TEST(MatrixMaths, SingularInverseReportsFailureAndLeavesTheOutput) {
  const Mat4 flat = MatrixScaling(1, 0, 1);  // squashes y: no inverse
  const Mat4 repeated = Rows({1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 0}, {0, 0, 0, 1});
  // Each singular case (a zero scale, two equal rows, the zero matrix) must report det 0 and leave
  // the output as it was.
  for (const Mat4& singular : {flat, repeated, Mat4{}}) {
    Mat4 out = MatrixTranslation(9, 9, 9);
    float det = 5;
    EXPECT_FALSE(MatrixInverse(singular, &out, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out, MatrixTranslation(9, 9, 9));
  }
}

TEST(MatrixMaths, RotationsTurnTheAxes) {
  struct Case {
    Mat4 rotation;
    Vec3 from, to;
  };
  const float third = 2 * kPi / 3;
  const Case cases[] = {
      {MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
      {MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
      {MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
      {MatrixRotationAxis({0, 0, 2}, kPi / 2), {1, 0, 0}, {0, 1, 0}},  // the axis is normalised
      {MatrixRotationAxis({1, 1, 1}, third), {1, 0, 0}, {0, 1, 0}},   // a third turn cycles the axes
      {MatrixRotationAxis({1, 1, 1}, third), {0, 1, 0}, {0, 0, 1}},
      {MatrixRotationAxis({1, 1, 1}, third), {0, 0, 1}, {1, 0, 0}},
      {MatrixRotationYawPitchRoll(kPi / 2, 0, 0), {0, 0, 1}, {1, 0, 0}},
      {MatrixRotationYawPitchRoll(0, kPi / 2, 0), {0, 1, 0}, {0, 0, 1}},
      {MatrixRotationYawPitchRoll(0, 0, kPi / 2), {1, 0, 0}, {0, 1, 0}},
      // Roll, then pitch, then yaw: pitch lifts y onto z, yaw then turns z onto x.
      {MatrixRotationYawPitchRoll(kPi / 2, kPi / 2, 0), {0, 1, 0}, {1, 0, 0}},
      {MatrixRotationYawPitchRoll(0, kPi / 2, kPi / 2), {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Near(TransformNormal(c.from, c.rotation), c.to)) << c.from;
  // An axis along +x matches RotationX, and an axis along -y matches RotationY with the angle
  // negated.
  EXPECT_TRUE(Near(MatrixRotationAxis({1, 0, 0}, 0.3f), MatrixRotationX(0.3f)));
  EXPECT_TRUE(Near(MatrixRotationAxis({0, -1, 0}, 0.3f), MatrixRotationY(-0.3f)));
}

TEST(MatrixMaths, ReflectionMirrorsAcrossTheNormalisedPlane) {
  EXPECT_EQ(MatrixReflect({0, 1, 0, 0}), MatrixScaling(1, -1, 1));
  // The plane (0, 2, 0, -4) is 2y - 4 = 0. The point (1, 5, 1) lies 3 above it and lands 3 below
  // at y = -1, while a point on the plane stays put.
  const Mat4 m = MatrixReflect({0, 2, 0, -4});  // y = 2
  EXPECT_EQ(TransformCoord(Vec3{1, 5, 1}, m), (Vec3{1, -1, 1}));
  EXPECT_EQ(TransformCoord(Vec3{3, 2, -7}, m), (Vec3{3, 2, -7}));
  const Mat4 slanted = MatrixReflect({1, 1, 0, 0});  // x = -y swaps and negates x and y
  // The normal (1, 1, 0) is scaled to unit length. (1, 0, 5) lies 1/sqrt(2) from the plane, so it
  // moves twice that distance along the normal, by (-1, -1, 0), to (0, -1, 5).
  EXPECT_TRUE(Near(TransformCoord(Vec3{1, 0, 5}, slanted), Vec3{0, -1, 5}));
}

TEST(MatrixMaths, LookAtMovesTheEyeToTheOriginFacingZ) {
  const Vec3 eye{0, 0, -5}, at{0, 0, 0}, up{0, 1, 0};
  // Looking from (0, 0, -5) along +z with y up only needs the eye moved to the origin.
  EXPECT_EQ(MatrixLookAtLH(eye, at, up), MatrixTranslation(0, 0, 5));
  // Right-handed: the camera looks down -z, so x and z flip.
  const Mat4 rh = MatrixLookAtRH(eye, at, up);
  EXPECT_TRUE(Near(rh, Rows({-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, -5, 1})));
  EXPECT_EQ(TransformCoord(at, rh), (Vec3{0, 0, -5}));

  // Eye (1, 2, 3) looking along (3, 4, 0) with z up: right is (-0.8, 0.6, 0).
  const Vec3 eye2{1, 2, 3}, at2{4, 6, 3}, up2{0, 0, 1};
  const Mat4 lh = MatrixLookAtLH(eye2, at2, up2);
  // The eye goes to the origin, the target 5 ahead on z, up onto y and right onto x. The
  // right-handed view sends the target to z = -5 and right to -x.
  EXPECT_TRUE(Near(TransformCoord(eye2, lh), Vec3{0, 0, 0}));
  EXPECT_TRUE(Near(TransformCoord(at2, lh), Vec3{0, 0, 5}, 4e-6f));
  EXPECT_TRUE(Near(TransformCoord(eye2 + Vec3{0, 0, 1}, lh), Vec3{0, 1, 0}));
  EXPECT_TRUE(Near(TransformCoord(eye2 + Vec3{-0.8f, 0.6f, 0}, lh), Vec3{1, 0, 0}));
  const Mat4 rh2 = MatrixLookAtRH(eye2, at2, up2);
  EXPECT_TRUE(Near(TransformCoord(at2, rh2), Vec3{0, 0, -5}, 4e-6f));
  EXPECT_TRUE(Near(TransformCoord(eye2 + Vec3{-0.8f, 0.6f, 0}, rh2), Vec3{-1, 0, 0}));
}

TEST(MatrixMaths, ProjectionBuilders) {
  struct Case {
    const char* name;
    Mat4 built, expected;
  };
  const Case cases[] = {
      // fov 90 degrees: y scale cot(45) = 1, x scale 1 / aspect; depth zf / (zf - zn).
      {"PerspectiveFovLH", MatrixPerspectiveFovLH(kPi / 2, 2, 1, 101),
       Rows({0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0})},
      {"PerspectiveFovRH", MatrixPerspectiveFovRH(kPi / 2, 2, 1, 101),
       Rows({0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.01f, -1}, {0, 0, -1.01f, 0})},
      // fov 60 degrees: cot(30) = sqrt(3).
      {"PerspectiveFovLH 60", MatrixPerspectiveFovLH(kPi / 3, 1, 2, 10),
       Rows({1.7320508f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, 1.25f, 1}, {0, 0, -2.5f, 0})},
      {"PerspectiveLH", MatrixPerspectiveLH(4, 2, 2, 10),
       Rows({1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.25f, 1}, {0, 0, -2.5f, 0})},
      {"PerspectiveRH", MatrixPerspectiveRH(4, 2, 2, 10),
       Rows({1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -1.25f, -1}, {0, 0, -2.5f, 0})},
      {"OrthoLH", MatrixOrthoLH(4, 2, 1, 5), Rows({0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, -0.25f, 1})},
      {"OrthoRH", MatrixOrthoRH(4, 2, 1, 5), Rows({0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -0.25f, 0}, {0, 0, -0.25f, 1})},
      // A 640 x 480 pixel space with y down.
      {"OrthoOffCenterLH", MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1),
       Rows({1 / 320.0f, 0, 0, 0}, {0, -1 / 240.0f, 0, 0}, {0, 0, 1, 0}, {-1, 1, 0, 1})},
      {"OrthoOffCenterRH", MatrixOrthoOffCenterRH(0, 640, 480, 0, 0, 1),
       Rows({1 / 320.0f, 0, 0, 0}, {0, -1 / 240.0f, 0, 0}, {0, 0, -1, 0}, {-1, 1, 0, 1})},
  };
  // Orthographic terms: 2 / 4 = 0.5, 2 / 2 = 1, 1 / (5 - 1) = 0.25 and -1 / 4 = -0.25. Off-centre
  // over 0..640, the x scale is 2 / 640 = 1 / 320 with an offset of -1.
  for (const Case& c : cases) EXPECT_TRUE(Near(c.built, c.expected)) << c.name;

  // The view volume maps onto x, y in [-1, 1] and z in [0, 1].
  EXPECT_TRUE(Near(TransformCoord(Vec3{2, 1, 2}, MatrixPerspectiveLH(4, 2, 2, 10)), Vec3{1, 1, 0}));
  // (2, 1, 2) sits on the near plane: x = 2 * 1 / 2 = 1 and z = (2 * 1.25 - 2.5) / 2 = 0. (-10, 5,
  // 10) sits on the far plane: z = (12.5 - 2.5) / 10 = 1.
  EXPECT_TRUE(Near(TransformCoord(Vec3{-10, 5, 10}, MatrixPerspectiveLH(4, 2, 2, 10)), Vec3{-1, 1, 1}));
  EXPECT_TRUE(Near(TransformCoord(Vec3{0, 0, -101}, MatrixPerspectiveFovRH(kPi / 2, 2, 1, 101)), Vec3{0, 0, 1}));
  EXPECT_TRUE(Near(TransformCoord(Vec3{-2, -1, 1}, MatrixOrthoLH(4, 2, 1, 5)), Vec3{-1, -1, 0}));
  EXPECT_TRUE(Near(TransformCoord(Vec3{0, 0, -5}, MatrixOrthoRH(4, 2, 1, 5)), Vec3{0, 0, 1}));
  // x = 640 maps to 640 / 320 - 1 = 1, and y = 480 maps to -480 / 240 + 1 = -1, so the bottom of
  // the pixel space is -1.
  EXPECT_TRUE(Near(TransformCoord(Vec3{640, 480, 0}, MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1)), Vec3{1, -1, 0}));
  // Centred orthographic matrices hold true zeros, not -0 (matrices compare bit for bit).
  for (const Mat4& m : {MatrixOrthoLH(4, 2, 1, 5), MatrixOrthoRH(4, 2, 1, 5)}) {
    // signbit tells -0 from 0, which == cannot.
    EXPECT_FALSE(std::signbit(m.m[3][0]) || std::signbit(m.m[3][1]));
  }
}

TEST(MatrixMaths, ProjectAndUnprojectThroughAViewport) {
  const Mat4 world = MatrixIdentity();
  const Mat4 view = MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
  const Mat4 projection = MatrixPerspectiveFovLH(kPi / 2, 640.0f / 480.0f, 1, 100);
  const Viewport screen{0, 0, 640, 480, 0, 1};
  // Five units ahead: depth (5 - 1) * 100 / 99 / 5 = 80 / 99; x = 0.75 / 5 of the half width.
  EXPECT_TRUE(Near(Project({0, 0, 0}, screen, projection, view, world), Vec3{320, 240, 80 / 99.0f}));
  // For x, 0.15 of the 320-pixel half width past the centre gives 368. For y, 1 / 5 = 0.2 of 240
  // above the centre gives 192, since screen y grows downward.
  EXPECT_TRUE(Near(Project({1, 0, 0}, screen, projection, view, world), Vec3{368, 240, 80 / 99.0f}, 4e-5f));
  EXPECT_TRUE(Near(Project({0, 1, 0}, screen, projection, view, world), Vec3{320, 192, 80 / 99.0f}, 4e-5f));
  const Viewport inset{10, 20, 100, 50, 0.5f, 1};
  // The viewport fields act as x, y, width, height and a depth range. The centre is (10 + 50, 20 +
  // 25), and the depth is 0.5 + 0.5 * 80 / 99.
  EXPECT_TRUE(Near(Project({0, 0, 0}, inset, projection, view, world), Vec3{60, 45, 0.5f + 40 / 99.0f}));

  Vec3 back{};
  ASSERT_TRUE(Unproject({368, 240, 80 / 99.0f}, screen, projection, view, world, &back));
  EXPECT_TRUE(Near(back, Vec3{1, 0, 0}, 1e-4f));
  ASSERT_TRUE(Unproject({60, 45, 0.5f + 40 / 99.0f}, inset, projection, view, world, &back));
  EXPECT_TRUE(Near(back, Vec3{0, 0, 0}, 1e-4f));
  back = {7, 7, 7};
  // A zero world matrix cannot be inverted, so Unproject fails and leaves back untouched.
  EXPECT_FALSE(Unproject({1, 1, 1}, screen, projection, view, Mat4{}, &back));
  EXPECT_EQ(back, (Vec3{7, 7, 7}));
}

TEST(MatrixMaths, DecomposeSplitsScaleRotationAndTranslation) {
  const Quat q = QuatRotationAxis({1, 2, 3}, 0.8f);
  Vec3 scale, translation;
  Quat rotation;
  // The matrix is built as scale, then rotation, then translation. q and -q give the same
  // rotation, so either sign passes.
  ASSERT_TRUE(MatrixDecompose(MatrixScaling(2, 3, 4) * MatrixRotationQuaternion(q) * MatrixTranslation(5, 6, 7),
                              &scale, &rotation, &translation));
  EXPECT_TRUE(Near(scale, Vec3{2, 3, 4}, 4e-6f));
  EXPECT_TRUE(Near(rotation, q) || Near(rotation, -q)) << rotation;
  EXPECT_EQ(translation, (Vec3{5, 6, 7}));

  // A mirror keeps a proper rotation and shows up as a negative x scale.
  ASSERT_TRUE(MatrixDecompose(MatrixScaling(-2, 3, 4) * MatrixRotationQuaternion(q), &scale, &rotation, &translation));
  EXPECT_TRUE(Near(scale, Vec3{-2, 3, 4}, 4e-6f));
  EXPECT_TRUE(Near(rotation, q) || Near(rotation, -q)) << rotation;

  scale = {9, 9, 9};
  // A zero y scale makes the matrix singular, so decomposing fails and scale keeps its old value.
  EXPECT_FALSE(MatrixDecompose(MatrixScaling(1, 0, 1), &scale, &rotation, &translation));
  EXPECT_EQ(scale, (Vec3{9, 9, 9}));
}

TEST(MatrixMaths, EulerAnglesRebuildTheRotation) {
  // Applies X, then Y, then Z in row-vector order.
  auto build = [](Vec3 a) { return MatrixRotationX(a.x) * MatrixRotationY(a.y) * MatrixRotationZ(a.z); };
  for (Vec3 angles : {Vec3{0.3f, -0.5f, 1.2f}, Vec3{-2.5f, 1.0f, 3.0f}, Vec3{0, 0, 0}, Vec3{3.1f, -1.5f, -0.2f}}) {
    EXPECT_TRUE(Near(EulerAnglesXYZ(build(angles)), angles, 1e-5f)) << angles;
  }
  // Gimbal lock at y = +-90 degrees: only x - z (or x + z) is defined; z is reported as 0.
  const Vec3 up = EulerAnglesXYZ(build({0.3f, kPi / 2, 0.2f}));
  // At +90 degrees, x - z = 0.3 - 0.2 = 0.1. At -90 degrees, x + z = 0.3 + 0.2 = 0.5. Either way,
  // rebuilding gives back the same matrix.
  EXPECT_TRUE(Near(up, Vec3{0.1f, kPi / 2, 0}, 1e-5f)) << up;
  EXPECT_TRUE(Near(build(up), build({0.3f, kPi / 2, 0.2f}), 1e-5f));
  const Vec3 down = EulerAnglesXYZ(build({0.3f, -kPi / 2, 0.2f}));
  EXPECT_TRUE(Near(down, Vec3{0.5f, -kPi / 2, 0}, 1e-5f)) << down;
  EXPECT_TRUE(Near(build(down), build({0.3f, -kPi / 2, 0.2f}), 1e-5f));
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
