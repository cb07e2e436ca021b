// What the commands compute and where they put it: argument order, in-place results and the
// float edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/vectors/vectors_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfxutil;

using gfx::Mat4;
using gfx::Vec2;
using gfx::Vec3;
using gfx::Vec4;

// The value expected from dividing nonzero components by zero.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class VectorCommands : public testing::VectorsTest {
 protected:
  // Each test must end with no error code and no message box. Tests that cause an error on purpose
  // clear errorSlot themselves.
  void TearDown() override {
    EXPECT_EQ(errorSlot, 0);
    EXPECT_TRUE(Messages().empty());
    VectorsTest::TearDown();
  }
};

TEST_F(VectorCommands, ComponentsAndCopies) {
  CreateVector4(1);
  SetVector4(1, 1, 2, 3, 4);
  // Each component gets its own decimal digit, 1 + 20 + 300 + 4000 = 4321, so a getter that reads
  // the wrong component changes the sum.
  EXPECT_EQ(GetXVector4(1) + 10 * GetYVector4(1) + 100 * GetZVector4(1) + 1000 * GetWVector4(1), 4321.0f);
  CreateVector4(2);
  CopyVector4(2, 1);  // destination first
  EXPECT_EQ(Get<Vec4>(2), (Vec4{1, 2, 3, 4}));
  Put(3, Vec2{5, 6});
  EXPECT_EQ(GetXVector2(3), 5.0f);
  EXPECT_EQ(GetYVector2(3), 6.0f);
}

TEST_F(VectorCommands, ArithmeticKeepsTheArgumentOrder) {
  Put(1, Vec3{1, 2, 3});
  Put(2, Vec3{10, 20, 30});
  CreateVector3(3);
  // The result is the first operand minus the second: (1 - 10, 2 - 20, 3 - 30).
  SubtractVector3(3, 1, 2);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{-9, -18, -27}));
  // (-9 + 10, -18 + 20, -27 + 30) = (1, 2, 3).
  AddVector3(3, 3, 2);  // the result may be an input
  EXPECT_EQ(Get<Vec3>(3), (Vec3{1, 2, 3}));
  // The second argument is a scalar here: (1, 2, 3) times 2.
  MultiplyVector3(3, 2);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{2, 4, 6}));
  // Scales vector 2 into vector 3: (10, 20, 30) × 0.5 = (5, 10, 15).
  ScaleVector3(3, 2, 0.5f);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{5, 10, 15}));
  // Vector 2 is 10 times vector 1, so their cross product is zero.
  CrossProductVector3(3, 1, 2);  // parallel
  EXPECT_EQ(Get<Vec3>(3), Vec3{});
  Put(4, Vec3{0, 1, 0});
  Put(5, Vec3{0, 0, 1});
  // y × z = x.
  CrossProductVector3(3, 4, 5);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{1, 0, 0}));
  // 1·10 + 2·20 + 3·30 = 140.
  EXPECT_EQ(DotProductVector3(1, 2), 140.0f);

  Put(6, Vec2{1, 5});
  Put(7, Vec2{3, 0});
  CreateVector2(8);
  // The larger value of each component: max(1, 3) = 3 and max(5, 0) = 5.
  MaximizeVector2(8, 6, 7);
  EXPECT_EQ(Get<Vec2>(8), (Vec2{3, 5}));
  MinimizeVector2(8, 6, 7);
  EXPECT_EQ(Get<Vec2>(8), (Vec2{1, 0}));
  EXPECT_EQ(GetCCWVector2(7, 6), 15.0f);  // a.x b.y - a.y b.x with a = (3, 0)
  // 1·3 + 5·0 = 3.
  EXPECT_EQ(DotProductVector2(6, 7), 3.0f);

  Put(9, Vec4{1, 2, 3, 4});
  DivideVector4(9, 4);
  EXPECT_EQ(Get<Vec4>(9), (Vec4{0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(VectorCommands, DivisionByZeroStoresInfinities) {
  Put(1, Vec2{1, -2});
  // 1 / 0 gives +infinity and -2 / 0 gives -infinity.
  DivideVector2(1, 0);
  EXPECT_EQ(Get<Vec2>(1), (Vec2{kInfinity, -kInfinity}));
  Put(2, gfx::MatrixIdentity());
  DivideMatrix(2, 0);
  EXPECT_EQ(Get<Mat4>(2).m[0][0], kInfinity);
  EXPECT_TRUE(std::isnan(Get<Mat4>(2).m[0][1]));  // 0 times infinity
}

TEST_F(VectorCommands, LengthsAndNormals) {
  Put(1, Vec3{2, 3, 6});
  // √(4 + 9 + 36) = √49 = 7.
  EXPECT_EQ(GetLengthVector3(1), 7.0f);
  EXPECT_EQ(GetLengthSquaredVector3(1), 49.0f);
  Put(2, Vec4{0, 0, 3, 4});
  EXPECT_EQ(GetLengthVector4(2), 5.0f);
  // Vector 2 is a Vector4, so both Vector2 queries give 0.
  EXPECT_EQ(GetLengthSquaredVector2(2) + GetLengthVector2(2), 0.0f);  // wrong kind: 0, 0
  // Cleared so that TearDown's zero check covers only the rest of the test.
  errorSlot = 0;
  CreateVector4(3);
  NormalizeVector4(3, 2);
  // (0, 0, 3, 4) / 5.
  EXPECT_EQ(Get<Vec4>(3), (Vec4{0, 0, 0.6f, 0.8f}));
  Put(4, Vec2{});
  // A zero vector normalizes to zero and not to NaN.
  NormalizeVector2(4, 4);
  EXPECT_EQ(Get<Vec2>(4), Vec2{});
}

TEST_F(VectorCommands, EqualityOfVectorsIsFloatEqualityOfMatricesIsBitEquality) {
  Put(1, Vec2{0, 0});
  Put(2, Vec2{-0.0f, 0});
  // -0 and +0 compare equal as floats.
  EXPECT_EQ(IsEqualVector2(1, 2), 1);
  EXPECT_EQ(IsNotEqualVector2(1, 2), 0);
  Put(3, Vec3{1, 2, 3});
  Put(4, Vec3{1, 2, 3.5f});
  EXPECT_EQ(IsEqualVector3(3, 4), 0);
  EXPECT_EQ(IsNotEqualVector3(3, 4), 1);
  Put(5, Vec4{std::nanf(""), 0, 0, 0});
  EXPECT_EQ(IsEqualVector4(5, 5), 0);  // NaN equals nothing, itself included
  EXPECT_EQ(IsNotEqualVector4(5, 5), 1);

  CreateMatrix(6);
  CreateMatrix(7);
  EXPECT_EQ(IsEqualMatrix(6, 7), 1);
  // A newly created matrix is not the identity (see IdentityAndInverse).
  MultiplyMatrix(7, -1.0f);  // every element becomes -0
  // The bits of -0 differ from those of +0, so the matrices are unequal even though every element
  // compares equal as a float.
  EXPECT_EQ(IsEqualMatrix(6, 7), 0);
  EXPECT_EQ(IsNotEqualMatrix(6, 7), 1);
  EXPECT_EQ(IsEqualMatrix(7, 7), 1);
}

TEST_F(VectorCommands, InterpolationRoles) {
  Put(1, Vec3{0, 0, 0});
  Put(2, Vec3{4, 8, 12});
  Put(3, Vec3{0, 4, 0});
  Put(4, Vec3{9, 9, 9});
  CreateVector3(9);
  // 0 + 0.25 × (4, 8, 12) = (1, 2, 3).
  LinearInterpolationVector3(9, 1, 2, 0.25f);
  EXPECT_EQ(Get<Vec3>(9), (Vec3{1, 2, 3}));
  // f = 0.5 and g = 0.25: 0.5 × (4, 8, 12) + 0.25 × (0, 4, 0) = (2, 5, 6).
  GetBaryCentricCoordinatesVector3(9, 1, 2, 3, 0.5f, 0.25f);  // a + f (b - a) + g (c - a)
  EXPECT_EQ(Get<Vec3>(9), (Vec3{2, 5, 6}));
  CatmullRomVector3(9, 1, 2, 3, 4, 0);  // through b at 0 and c at 1
  EXPECT_EQ(Get<Vec3>(9), (Vec3{4, 8, 12}));
  CatmullRomVector3(9, 1, 2, 3, 4, 1);
  EXPECT_EQ(Get<Vec3>(9), (Vec3{0, 4, 0}));
  // Hermite: a = first position, b = first tangent, c = second position, d = second tangent.
  Put(5, Vec2{0, 0});
  Put(6, Vec2{0, 0});
  Put(7, Vec2{1, 2});
  Put(8, Vec2{0, 0});
  CreateVector2(10);
  // With zero tangents, the midpoint weights both positions by 0.5: 0.5 × (1, 2).
  HermiteVector2(10, 5, 6, 7, 8, 0.5f);
  EXPECT_EQ(Get<Vec2>(10), (Vec2{0.5f, 1}));
  // The start-tangent weight at t = 0.5 is t³ - 2t² + t = 0.125, so 0.125 × (1, 2).
  HermiteVector2(10, 5, 7, 6, 8, 0.5f);  // tangent (1, 2) at the start, from 0 back to 0
  EXPECT_EQ(Get<Vec2>(10), (Vec2{0.125f, 0.25f}));

  Put(11, Vec4{0, 0, 0, 0});
  Put(12, Vec4{2, 2, 2, 2});
  CreateVector4(13);
  LinearInterpolationVector4(13, 11, 12, 0.5f);
  EXPECT_EQ(Get<Vec4>(13), (Vec4{1, 1, 1, 1}));
}

TEST_F(VectorCommands, TransformsByStoredMatrices) {
  // Row vectors are scaled first and then translated: (1·2 + 1, 1·3 + 2, 1·4 + 3) = (3, 5, 7).
  Put(1, gfx::MatrixScaling(2, 3, 4) * gfx::MatrixTranslation(1, 2, 3));
  Put(2, Vec3{1, 1, 1});
  CreateVector3(3);
  // The argument order is result, vector, matrix.
  TransformVectorCoordinates3(3, 2, 1);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{3, 5, 7}));
  // The normal transform drops the translation, leaving only the scaling (2, 3, 4).
  TransformVectorNormalCoordinates3(3, 2, 1);
  EXPECT_EQ(Get<Vec3>(3), (Vec3{2, 3, 4}));
  TransformVectorCoordinates3(2, 2, 1);  // in place
  EXPECT_EQ(Get<Vec3>(2), (Vec3{3, 5, 7}));
  Put(4, Vec2{1, 1});
  // In two dimensions: (2 + 1, 3 + 2).
  TransformVectorCoordinates2(4, 4, 1);
  EXPECT_EQ(Get<Vec2>(4), (Vec2{3, 5}));
  Put(5, Vec4{1, 1, 1, 0});
  TransformVectorCoordinates4(5, 5, 1);  // no divide: w = 0 stays a direction
  EXPECT_EQ(Get<Vec4>(5), (Vec4{2, 3, 4, 0}));
}

TEST_F(VectorCommands, MatrixProductsAllowTheResultAsAnOperand) {
  const Mat4 t = gfx::MatrixTranslation(1, 2, 3), s = gfx::MatrixScaling(2, 2, 2);
  Put(1, t);
  Put(2, s);
  MultiplyMatrix(1, 1, 2);  // result = a
  // t * s: the first operand is the left factor of the product.
  EXPECT_EQ(Get<Mat4>(1), t * s);
  Put(1, t);
  MultiplyMatrix(2, 1, 2);  // result = b
  EXPECT_EQ(Get<Mat4>(2), t * s);
  Put(2, s);
  MultiplyMatrix(1, 1, 1);  // a x a
  EXPECT_EQ(Get<Mat4>(1), t * t);

  Put(3, t);
  // Adding s and then subtracting it gives back t exactly, because these values are exact in
  // float.
  AddMatrix(3, 3, 2);
  EXPECT_EQ(Get<Mat4>(3), t + s);
  SubtractMatrix(3, 3, 2);
  EXPECT_EQ(Get<Mat4>(3), t);
  MultiplyMatrix(3, 2.0f);
  EXPECT_EQ(Get<Mat4>(3), t + t);
  DivideMatrix(3, 2);
  EXPECT_EQ(Get<Mat4>(3), t);
  CreateMatrix(4);
  // Unlike CopyVector4 above, the source comes first here.
  CopyMatrix(3, 4);  // source first
  EXPECT_EQ(Get<Mat4>(4), t);
  TransposeMatrix(4, 4);
  EXPECT_EQ(Get<Mat4>(4), gfx::MatrixTranspose(t));
}

TEST_F(VectorCommands, IdentityAndInverse) {
  CreateMatrix(1);
  // A newly created matrix is not the identity.
  EXPECT_EQ(IsIdentityMatrix(1), 0);
  SetIdentityMatrix(1);
  EXPECT_EQ(IsIdentityMatrix(1), 1);
  CreateMatrix(2);
  // The argument order is result, then source. The return value is 1 for the identity, the
  // determinant (see the comment on singular matrices below).
  EXPECT_EQ(InverseMatrix(2, 1), 1.0f);
  EXPECT_EQ(IsIdentityMatrix(2), 1);

  Put(3, gfx::MatrixRotationY(0.7f) * gfx::MatrixTranslation(3, -2, 5));
  // Rotation and translation keep the volume, so the determinant is 1 up to rounding.
  EXPECT_NEAR(InverseMatrix(2, 3), 1.0f, 1e-6);
  // The inverse times the original must come within 2e-6 of the identity, element by element.
  MultiplyMatrix(2, 2, 3);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(Get<Mat4>(2).m[r][c], r == c ? 1 : 0, 2e-6) << r << c;
  }

  Put(4, gfx::MatrixScaling(1, 0, 1));  // singular: determinant 0, result unchanged
  Put(5, gfx::MatrixTranslation(7, 7, 7));
  EXPECT_EQ(InverseMatrix(5, 4), 0.0f);
  // The singular case leaves the earlier translation in matrix 5 untouched.
  EXPECT_EQ(Get<Mat4>(5), gfx::MatrixTranslation(7, 7, 7));
}

TEST_F(VectorCommands, BuildersReplaceTheWholeMatrix) {
  Put(1, Vec3{0, 0, -5});
  Put(2, Vec3{0, 0, 0});
  Put(3, Vec3{0, 1, 0});
  struct Case {
    const char* name;
    // Captureless lambdas convert to this plain function pointer.
    void (*build)();
    Mat4 expected;
  };
  // Vectors 1, 2 and 3 are the eye, the target and the up direction for the look-at cases. Vector
  // 3, (0, 1, 0), is also the axis, which is why the axis rotation must equal a rotation about y.
  const Case cases[] = {
      {"look-at LH", [] { BuildLookAtLHMatrix(9, 1, 2, 3); }, gfx::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0})},
      {"look-at RH", [] { BuildLookAtRHMatrix(9, 1, 2, 3); }, gfx::MatrixLookAtRH({0, 0, -5}, {0, 0, 0}, {0, 1, 0})},
      {"ortho LH", [] { BuildOrthoLHMatrix(9, 4, 2, 1, 5); }, gfx::MatrixOrthoLH(4, 2, 1, 5)},
      {"ortho RH", [] { BuildOrthoRHMatrix(9, 4, 2, 1, 5); }, gfx::MatrixOrthoRH(4, 2, 1, 5)},
      {"perspective LH", [] { BuildPerspectiveLHMatrix(9, 4, 2, 2, 10); }, gfx::MatrixPerspectiveLH(4, 2, 2, 10)},
      {"perspective RH", [] { BuildPerspectiveRHMatrix(9, 4, 2, 2, 10); }, gfx::MatrixPerspectiveRH(4, 2, 2, 10)},
      {"fov LH", [] { BuildPerspectiveFovLHMatrix(9, 1.2f, 1.5f, 1, 100); }, gfx::MatrixPerspectiveFovLH(1.2f, 1.5f, 1, 100)},
      {"fov RH", [] { BuildPerspectiveFovRHMatrix(9, 1.2f, 1.5f, 1, 100); }, gfx::MatrixPerspectiveFovRH(1.2f, 1.5f, 1, 100)},
      {"reflection", [] { BuildReflectionMatrix(9, 0, 2, 0, -4); }, gfx::MatrixReflect({0, 2, 0, -4})},
      {"rotation axis", [] { BuildRotationAxisMatrix(9, 3, 0.5f); }, gfx::MatrixRotationY(0.5f)},
      {"rotate x", [] { RotateXMatrix(9, 0.5f); }, gfx::MatrixRotationX(0.5f)},
      {"rotate y", [] { RotateYMatrix(9, 0.5f); }, gfx::MatrixRotationY(0.5f)},
      {"rotate z", [] { RotateZMatrix(9, 0.5f); }, gfx::MatrixRotationZ(0.5f)},
      {"yaw pitch roll", [] { RotateYawPitchRollMatrix(9, 0.1f, 0.2f, 0.3f); },
       gfx::MatrixRotationYawPitchRoll(0.1f, 0.2f, 0.3f)},
      {"scale", [] { ScaleMatrix(9, 2, 3, 4); }, gfx::MatrixScaling(2, 3, 4)},
      {"translate", [] { TranslateMatrix(9, 2, 3, 4); }, gfx::MatrixTranslation(2, 3, 4)},
  };
  for (const Case& c : cases) {
    // A translated, scaled matrix, so any element a builder fails to write shows in the
    // comparison.
    Put(9, gfx::MatrixTranslation(50, 60, 70) * gfx::MatrixScaling(8, 8, 8));  // nothing of it may remain
    c.build();
    EXPECT_EQ(Get<Mat4>(9), c.expected) << c.name;
  }
  // The look-at puts the eye at the origin, looking at the target along +z.
  BuildLookAtLHMatrix(9, 1, 2, 3);
  Put(10, Vec3{});
  TransformVectorCoordinates3(10, 2, 9);
  // The target lies 5 units from the eye at (0, 0, -5), so it maps to (0, 0, 5).
  EXPECT_EQ(Get<Vec3>(10), (Vec3{0, 0, 5}));
}

}  // namespace
}  // namespace zarvo
