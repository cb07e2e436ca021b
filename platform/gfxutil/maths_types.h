// The value types of the 3D maths: vectors, the 4x4 matrix, planes, quaternions and the
// viewport. Their layouts are binary: the vector store, vertex buffers and file formats hold
// them as plain floats in exactly this order.
//
// Conventions used throughout the maths headers:
//  - vectors are rows: a point p is transformed as p * M;
//  - matrices are row-major, m[row][column]; the translation sits in the fourth row;
//  - a product A * B applies A first, then B;
//  - angles are radians; rotations turn clockwise when looking along the axis toward the
//    origin in a left-handed system (the usual left-handed, row-vector rotation matrices).
#pragma once

#include <cstdint>
#include <type_traits>

namespace zarvo::platform::gfxutil {

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;  // per component as floats: -0 == 0, NaN != NaN
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vec4&) const = default;
};

// A 4x4 matrix, m[row][column]. A default Mat4 is all zeros; MatrixIdentity() gives I.
struct Mat4 {
  float m[4][4] = {};
  bool operator==(const Mat4&) const = default;  // element-wise as floats
};

// The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
  bool operator==(const Plane&) const = default;
};

// A rotation quaternion: (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
// A default Quat is all zeros; QuatIdentity() gives the identity rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Quat&) const = default;
};

// The part of the render target a projection maps onto: pixels, and the depth range.
struct Viewport {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16);
static_assert(sizeof(Mat4) == 64 && sizeof(Plane) == 16 && sizeof(Quat) == 16);
static_assert(std::is_trivially_copyable_v<Vec3> && std::is_trivially_copyable_v<Mat4>);

}  // namespace zarvo::platform::gfxutil
