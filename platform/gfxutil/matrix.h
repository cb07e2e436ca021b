// 4x4 matrices (row-major, row vectors, A * B applies A first): products and inverses, the
// transform builders, the view and projection builders for left- and right-handed systems,
// decomposition, and projection of points through a viewport.
#pragma once

#include <cmath>

#include "platform/gfxutil/plane.h"
#include "platform/gfxutil/quaternion.h"
#include "platform/gfxutil/vector.h"

namespace zarvo::platform::gfxutil {

// ---- Identity and element-wise arithmetic -------------------------------------------------------
inline Mat4 MatrixIdentity() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }
// True when the diagonal is exactly 1 and every other element exactly 0 (-0 counts as 0).
inline bool IsIdentity(const Mat4& m) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.m[r][c] != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}
template <class F>
Mat4 ZipElements(const Mat4& a, const Mat4& b, F f) {
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = f(a.m[r][c], b.m[r][c]);
  }
  return out;
}
inline Mat4 operator+(const Mat4& a, const Mat4& b) { return ZipElements(a, b, [](float p, float q) { return p + q; }); }
inline Mat4 operator-(const Mat4& a, const Mat4& b) { return ZipElements(a, b, [](float p, float q) { return p - q; }); }
inline Mat4 operator*(const Mat4& a, float s) { return ZipElements(a, a, [s](float p, float) { return p * s; }); }

// ---- Products, transpose, determinant, inverse ----------------------------------------------------
// a * b: the transform a followed by b.
inline Mat4 MatrixMultiply(const Mat4& a, const Mat4& b) {
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    const float* row = a.m[r];
    for (int c = 0; c < 4; ++c) {
      out.m[r][c] = row[0] * b.m[0][c] + row[1] * b.m[1][c] + row[2] * b.m[2][c] + row[3] * b.m[3][c];
    }
  }
  return out;
}
inline Mat4 operator*(const Mat4& a, const Mat4& b) { return MatrixMultiply(a, b); }

inline Mat4 MatrixTranspose(const Mat4& m) {
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[c][r];
  }
  return out;
}

// The twelve 2x2 determinants of the top two rows (s) and bottom two rows (c) from which the
// determinant and the adjugate are built (Laplace expansion along row pairs).
struct Minors2x2 {
  float s[6], c[6];
  explicit Minors2x2(const Mat4& m) {
    const auto& a = m.m;
    s[0] = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    s[1] = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    s[2] = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    s[3] = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    s[4] = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    s[5] = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    c[0] = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    c[1] = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    c[2] = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    c[3] = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    c[4] = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    c[5] = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  }
  float determinant() const {
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
  }
};

inline float MatrixDeterminant(const Mat4& m) { return Minors2x2(m).determinant(); }

// The inverse of `m` (its adjugate over its determinant). `determinant`, when given, receives
// det(m) in every case. A singular matrix (determinant exactly 0) has no inverse: returns
// false and leaves `out` untouched. `out` may be `&m`.
inline bool MatrixInverse(const Mat4& m, Mat4* out, float* determinant = nullptr) {
  const Minors2x2 k(m);
  const float det = k.determinant();
  if (determinant != nullptr) *determinant = det;
  if (det == 0.0f) return false;
  const float f = 1.0f / det;
  const auto& a = m.m;
  const auto& s = k.s;
  const auto& c = k.c;
  *out = Mat4{{{(a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3]) * f,
                (-a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3]) * f,
                (a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3]) * f,
                (-a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]) * f},
               {(-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1]) * f,
                (a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1]) * f,
                (-a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1]) * f,
                (a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]) * f},
               {(a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0]) * f,
                (-a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0]) * f,
                (a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0]) * f,
                (-a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]) * f},
               {(-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0]) * f,
                (a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0]) * f,
                (-a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0]) * f,
                (a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]) * f}}};
  return true;
}

// ---- Transform builders -------------------------------------------------------------------------
inline Mat4 MatrixTranslation(float x, float y, float z) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}
inline Mat4 MatrixScaling(float x, float y, float z) {
  return {{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}};
}
// Rotations about the x, y and z axes (clockwise looking along the axis toward the origin).
inline Mat4 MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}
inline Mat4 MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}
inline Mat4 MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}
// The rotation of a unit quaternion.
inline Mat4 MatrixRotationQuaternion(Quat q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy), 0},
           {2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx), 0},
           {2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy), 0},
           {0, 0, 0, 1}}};
}
// The rotation by `angle` about `axis` (normalised first). With a zero axis the upper 3x3 is
// cos(angle) times the identity.
inline Mat4 MatrixRotationAxis(Vec3 axis, float angle) {
  const Vec3 n = Normalize(axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  return {{{t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0},
           {t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0},
           {t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0},
           {0, 0, 0, 1}}};
}
// Roll about z first, then pitch about x, then yaw about y: Rz(roll) * Rx(pitch) * Ry(yaw).
inline Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
  return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}
// The reflection in a plane (normalised first): p -> p - 2 (n . p + d) n.
inline Mat4 MatrixReflect(const Plane& plane) {
  const Plane p = PlaneNormalize(plane);
  const float a = p.a, b = p.b, c = p.c, d = p.d;
  return {{{1 - 2 * a * a, -2 * a * b, -2 * a * c, 0},
           {-2 * a * b, 1 - 2 * b * b, -2 * b * c, 0},
           {-2 * a * c, -2 * b * c, 1 - 2 * c * c, 0},
           {-2 * a * d, -2 * b * d, -2 * c * d, 1}}};
}

// ---- View builders --------------------------------------------------------------------------------
// The view from `eye` toward `at` with `up` as the upward hint. The camera's axes are the
// columns of the upper 3x3: z = normalize(at - eye) (left-handed, looking down +z) or
// normalize(eye - at) (right-handed, looking down -z), x = normalize(up x z), y = z x x; the
// fourth row moves the eye to the origin. Degenerate input (eye == at, up parallel to the view
// direction) gives zero axes.
inline Mat4 MatrixViewFromAxes(Vec3 eye, Vec3 zAxis, Vec3 up) {
  const Vec3 x = Normalize(Cross(up, zAxis));
  const Vec3 y = Cross(zAxis, x);
  const Vec3& z = zAxis;
  return {{{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}, {-Dot(x, eye), -Dot(y, eye), -Dot(z, eye), 1}}};
}
inline Mat4 MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up) { return MatrixViewFromAxes(eye, Normalize(at - eye), up); }
inline Mat4 MatrixLookAtRH(Vec3 eye, Vec3 at, Vec3 up) { return MatrixViewFromAxes(eye, Normalize(eye - at), up); }

// ---- Projection builders --------------------------------------------------------------------------
// Every projection maps the visible volume onto x, y in [-1, 1] and z in [0, 1] (near to far).
// The left-handed forms look down +z, the right-handed forms down -z. The perspective forms
// put the view depth into w (+z for LH, -z for RH), so TransformCoord divides by it.

// Orthographic over [left, right] x [bottom, top].
inline Mat4 MatrixOrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf) {
  return {{{2 / (right - left), 0, 0, 0},
           {0, 2 / (top - bottom), 0, 0},
           {0, 0, 1 / (zf - zn), 0},
           {(left + right) / (left - right), (top + bottom) / (bottom - top), zn / (zn - zf), 1}}};
}
inline Mat4 MatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zn, float zf) {
  Mat4 m = MatrixOrthoOffCenterLH(left, right, bottom, top, zn, zf);
  m.m[2][2] = 1 / (zn - zf);
  return m;
}
// Orthographic over a width x height rectangle centred on the view axis. (Not written through
// the off-centre form, whose (l + r) / (l - r) would leave -0 where these have 0.)
inline Mat4 MatrixOrthoLH(float width, float height, float zn, float zf) {
  return {{{2 / width, 0, 0, 0}, {0, 2 / height, 0, 0}, {0, 0, 1 / (zf - zn), 0}, {0, 0, zn / (zn - zf), 1}}};
}
inline Mat4 MatrixOrthoRH(float width, float height, float zn, float zf) {
  Mat4 m = MatrixOrthoLH(width, height, zn, zf);
  m.m[2][2] = 1 / (zn - zf);
  return m;
}

// Perspective from x and y scales: the shared body of the two perspective families.
inline Mat4 PerspectiveFromScalesLH(float xScale, float yScale, float zn, float zf) {
  return {{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, zn * zf / (zn - zf), 0}}};
}
inline Mat4 PerspectiveFromScalesRH(float xScale, float yScale, float zn, float zf) {
  return {{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, zf / (zn - zf), -1}, {0, 0, zn * zf / (zn - zf), 0}}};
}
// Perspective whose near plane is `width` x `height`.
inline Mat4 MatrixPerspectiveLH(float width, float height, float zn, float zf) {
  return PerspectiveFromScalesLH(2 * zn / width, 2 * zn / height, zn, zf);
}
inline Mat4 MatrixPerspectiveRH(float width, float height, float zn, float zf) {
  return PerspectiveFromScalesRH(2 * zn / width, 2 * zn / height, zn, zf);
}
// Perspective with vertical field of view `fovY` and aspect = width / height:
// y scale = cot(fovY / 2), x scale = y scale / aspect.
inline Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1 / std::tan(fovY / 2);
  return PerspectiveFromScalesLH(yScale / aspect, yScale, zn, zf);
}
inline Mat4 MatrixPerspectiveFovRH(float fovY, float aspect, float zn, float zf) {
  const float yScale = 1 / std::tan(fovY / 2);
  return PerspectiveFromScalesRH(yScale / aspect, yScale, zn, zf);
}

// ---- Decomposition --------------------------------------------------------------------------------
// Splits an affine matrix built as S * R * T into its scale, rotation and translation. The
// scales are the lengths of the first three rows; a mirroring matrix (negative determinant)
// gets a negative x scale so that the rotation stays proper. A zero scale on any axis leaves
// the rotation undefined: returns false and leaves the outputs untouched.
inline bool MatrixDecompose(const Mat4& m, Vec3* scale, Quat* rotation, Vec3* translation) {
  Vec3 rows[3] = {{m.m[0][0], m.m[0][1], m.m[0][2]}, {m.m[1][0], m.m[1][1], m.m[1][2]}, {m.m[2][0], m.m[2][1], m.m[2][2]}};
  Vec3 s = {Length(rows[0]), Length(rows[1]), Length(rows[2])};
  if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
  if (Dot(Cross(rows[0], rows[1]), rows[2]) < 0) s.x = -s.x;
  Mat4 r = MatrixIdentity();
  const float lengths[3] = {s.x, s.y, s.z};
  for (int i = 0; i < 3; ++i) {
    const Vec3 unit = rows[i] / lengths[i];
    r.m[i][0] = unit.x;
    r.m[i][1] = unit.y;
    r.m[i][2] = unit.z;
  }
  *scale = s;
  *rotation = QuatRotationMatrix(r);
  *translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
  return true;
}

// The angles (x, y, z) of a rotation matrix built as Rx(x) * Ry(y) * Rz(z), in radians, with
// x and z in (-pi, pi] and y in [-pi/2, pi/2]. At y = +-pi/2 only x -+ z is defined: z is 0.
inline Vec3 EulerAnglesXYZ(const Mat4& m) {
  const auto& r = m.m;
  const float cosY = std::hypot(r[0][0], r[0][1]);
  const float y = std::atan2(-r[0][2], cosY);
  if (cosY > 1e-6f) return {std::atan2(r[1][2], r[2][2]), y, std::atan2(r[0][1], r[0][0])};
  const float sinY = r[0][2] < 0 ? 1.0f : -1.0f;
  return {std::atan2(sinY * r[1][0], r[1][1]), y, 0};
}

// ---- Projection through a viewport ----------------------------------------------------------------
// Object space to the viewport: transforms by world * view * projection, divides by w, then
// maps x from [-1, 1] to [x, x + width], y from [1, -1] to [y, y + height] (down the screen)
// and z from [0, 1] to [minZ, maxZ].
inline Vec3 Project(Vec3 v, const Viewport& viewport, const Mat4& projection, const Mat4& view, const Mat4& world) {
  const Vec3 n = TransformCoord(v, world * view * projection);
  return {static_cast<float>(viewport.x) + (1 + n.x) * static_cast<float>(viewport.width) / 2,
          static_cast<float>(viewport.y) + (1 - n.y) * static_cast<float>(viewport.height) / 2,
          viewport.minZ + n.z * (viewport.maxZ - viewport.minZ)};
}
// The inverse of Project: a viewport point (z as depth) back to object space. A singular
// world * view * projection has no inverse: returns false and leaves `out` untouched. (A
// viewport without width, height or depth range maps nothing back: the results are not finite.)
inline bool Unproject(Vec3 v, const Viewport& viewport, const Mat4& projection, const Mat4& view, const Mat4& world,
                      Vec3* out) {
  Mat4 inverse;
  if (!MatrixInverse(world * view * projection, &inverse)) return false;
  const Vec3 n = {2 * (v.x - static_cast<float>(viewport.x)) / static_cast<float>(viewport.width) - 1,
                  1 - 2 * (v.y - static_cast<float>(viewport.y)) / static_cast<float>(viewport.height),
                  (v.z - viewport.minZ) / (viewport.maxZ - viewport.minZ)};
  *out = TransformCoord(n, inverse);
  return true;
}

}  // namespace zarvo::platform::gfxutil
