// Rotation quaternions: construction from an axis, Euler angles or a rotation matrix, the
// product, and spherical interpolation. Length, Dot, Normalize, Lerp and the arithmetic
// operators come from vector.h.
#pragma once

#include <cmath>

#include "platform/gfxutil/vector.h"

namespace zarvo::platform::gfxutil {

inline Quat QuatIdentity() { return {0, 0, 0, 1}; }
inline Quat QuatConjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

// The rotation `a` followed by the rotation `b`, matching MatrixRotationQuaternion(a) *
// MatrixRotationQuaternion(b). As a Hamilton product this is b * a.
inline Quat QuatMultiply(Quat a, Quat b) {
  return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
          b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

// The rotation by `angle` about `axis` (normalised first; a zero axis gives (0, 0, 0, cos)).
inline Quat QuatRotationAxis(Vec3 axis, float angle) {
  const Vec3 n = Normalize(axis);
  const float s = std::sin(angle * 0.5f);
  return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

// Roll about z first, then pitch about x, then yaw about y (as MatrixRotationYawPitchRoll).
inline Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return QuatMultiply(QuatMultiply(QuatRotationAxis({0, 0, 1}, roll), QuatRotationAxis({1, 0, 0}, pitch)),
                      QuatRotationAxis({0, 1, 0}, yaw));
}

// The unit quaternion of the rotation in the upper 3x3 of `m`, which must be a pure rotation
// (orthonormal, determinant +1). It is taken from the largest of w, x, y and z for accuracy.
inline Quat QuatRotationMatrix(const Mat4& m) {
  const auto& r = m.m;
  const float trace = r[0][0] + r[1][1] + r[2][2];
  if (trace > 0) {
    const float w4 = 2 * std::sqrt(trace + 1);  // 4w
    return {(r[1][2] - r[2][1]) / w4, (r[2][0] - r[0][2]) / w4, (r[0][1] - r[1][0]) / w4, w4 / 4};
  }
  if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
    const float x4 = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
    return {x4 / 4, (r[0][1] + r[1][0]) / x4, (r[0][2] + r[2][0]) / x4, (r[1][2] - r[2][1]) / x4};
  }
  if (r[1][1] >= r[2][2]) {
    const float y4 = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
    return {(r[0][1] + r[1][0]) / y4, y4 / 4, (r[1][2] + r[2][1]) / y4, (r[2][0] - r[0][2]) / y4};
  }
  const float z4 = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
  return {(r[0][2] + r[2][0]) / z4, (r[1][2] + r[2][1]) / z4, z4 / 4, (r[0][1] - r[1][0]) / z4};
}

// Spherical interpolation from `a` (t = 0) to `b` (t = 1) at constant angular speed, along the
// shorter arc (b is negated when a . b < 0). Nearly equal rotations, whose angle is too small
// for sin() to divide by, interpolate linearly.
inline Quat Slerp(Quat a, Quat b, float t) {
  float cosine = Dot(a, b);
  if (cosine < 0) {
    cosine = -cosine;
    b = -b;
  }
  float ka = 1 - t, kb = t;
  if (1 - cosine > 1e-5f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    ka = std::sin(ka * angle) / sine;
    kb = std::sin(kb * angle) / sine;
  }
  return a * ka + b * kb;
}

}  // namespace zarvo::platform::gfxutil
