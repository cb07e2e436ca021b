// Vector maths on Vec2, Vec3 and Vec4 (and component-wise arithmetic on Quat): arithmetic,
// length and normalisation, interpolation and splines, and transforms by a 4x4 matrix.
// Everything is inline, single precision and free of allocation: it runs per vertex.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gfxutil/maths_types.h"

namespace zarvo::platform::gfxutil {

// Types whose arithmetic is per component.
template <class T>
concept Components = std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Vec4> ||
                     std::same_as<T, Quat>;

// ---- Per-component building blocks ----------------------------------------------------------
template <class F> Vec2 Zip(Vec2 a, Vec2 b, F f) { return {f(a.x, b.x), f(a.y, b.y)}; }
template <class F> Vec3 Zip(Vec3 a, Vec3 b, F f) { return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)}; }
template <class F> Vec4 Zip(Vec4 a, Vec4 b, F f) { return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)}; }
template <class F> Quat Zip(Quat a, Quat b, F f) { return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)}; }
// f applied to each component.
template <Components V, class F> V Map(V a, F f) { return Zip(a, a, [f](float p, float) { return f(p); }); }
inline float Sum(Vec2 v) { return v.x + v.y; }
inline float Sum(Vec3 v) { return v.x + v.y + v.z; }
inline float Sum(Vec4 v) { return v.x + v.y + v.z + v.w; }
inline float Sum(Quat v) { return v.x + v.y + v.z + v.w; }

// ---- Arithmetic -----------------------------------------------------------------------------
template <Components V> V operator+(V a, V b) { return Zip(a, b, [](float p, float q) { return p + q; }); }
template <Components V> V operator-(V a, V b) { return Zip(a, b, [](float p, float q) { return p - q; }); }
template <Components V> V operator-(V a) { return Map(a, [](float p) { return -p; }); }
template <Components V> V operator*(V a, float s) { return Map(a, [s](float p) { return p * s; }); }
template <Components V> V operator*(float s, V a) { return a * s; }
template <Components V> V operator/(V a, float s) { return Map(a, [s](float p) { return p / s; }); }
// Per-component minimum and maximum (the second operand wins ties and NaNs).
template <Components V> V Minimize(V a, V b) { return Zip(a, b, [](float p, float q) { return p < q ? p : q; }); }
template <Components V> V Maximize(V a, V b) { return Zip(a, b, [](float p, float q) { return p > q ? p : q; }); }

// ---- Products and length --------------------------------------------------------------------
template <Components V> float Dot(V a, V b) { return Sum(Zip(a, b, [](float p, float q) { return p * q; })); }
template <Components V> float LengthSq(V v) { return Dot(v, v); }
template <Components V> float Length(V v) { return std::sqrt(LengthSq(v)); }
// v / |v|; a vector of length 0 (also one so short that its squared length underflows)
// normalises to the zero vector.
template <Components V> V Normalize(V v) {
  const float length = Length(v);
  return length == 0.0f ? V{} : v / length;
}
// a.x * b.y - a.y * b.x: positive when b lies counter-clockwise of a (x right, y up).
inline float Ccw(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// ---- Interpolation and splines ----------------------------------------------------------------
// a + s * (b - a): a at s = 0, b at s = 1.
template <Components V> V Lerp(V a, V b, float s) { return a + (b - a) * s; }
// The point v1 + f * (v2 - v1) + g * (v3 - v1) of the triangle's plane.
template <Components V> V BaryCentric(V v1, V v2, V v3, float f, float g) {
  return v1 + (v2 - v1) * f + (v3 - v1) * g;
}
// Catmull-Rom spline through v1 (s = 0) and v2 (s = 1), shaped by the outer points v0 and v3:
// ((-s^3 + 2s^2 - s) v0 + (3s^3 - 5s^2 + 2) v1 + (-3s^3 + 4s^2 + s) v2 + (s^3 - s^2) v3) / 2.
template <Components V> V CatmullRom(V v0, V v1, V v2, V v3, float s) {
  const float s2 = s * s, s3 = s2 * s;
  return (v0 * (-s3 + 2 * s2 - s) + v1 * (3 * s3 - 5 * s2 + 2) + v2 * (-3 * s3 + 4 * s2 + s) +
          v3 * (s3 - s2)) * 0.5f;
}
// Hermite spline from position v1 with tangent t1 (s = 0) to position v2 with tangent t2 (s = 1):
// (2s^3 - 3s^2 + 1) v1 + (s^3 - 2s^2 + s) t1 + (-2s^3 + 3s^2) v2 + (s^3 - s^2) t2.
template <Components V> V Hermite(V v1, V t1, V v2, V t2, float s) {
  const float s2 = s * s, s3 = s2 * s;
  return v1 * (2 * s3 - 3 * s2 + 1) + t1 * (s3 - 2 * s2 + s) + v2 * (-2 * s3 + 3 * s2) + t2 * (s3 - s2);
}

// ---- Transforms by a matrix (row vectors: v * M) ----------------------------------------------
// Transform: the full product, with the missing components taken as z = 0 and w = 1.
// TransformCoord: the point (w = 1) transformed, then divided by the resulting w. A point that
//   lands on w = 0 (the eye plane of a projection) has no finite image: the division gives
//   +-infinity, or NaN for a component that is 0 too, as IEEE arithmetic defines.
// TransformNormal: the direction (w = 0): the translation row is ignored.
inline Vec4 Transform(Vec4 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0] + v.w * r[3][0],
          v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1] + v.w * r[3][1],
          v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2] + v.w * r[3][2],
          v.x * r[0][3] + v.y * r[1][3] + v.z * r[2][3] + v.w * r[3][3]};
}
inline Vec4 Transform(Vec3 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0] + r[3][0],
          v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1] + r[3][1],
          v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2] + r[3][2],
          v.x * r[0][3] + v.y * r[1][3] + v.z * r[2][3] + r[3][3]};
}
inline Vec4 Transform(Vec2 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0] + r[3][0], v.x * r[0][1] + v.y * r[1][1] + r[3][1],
          v.x * r[0][2] + v.y * r[1][2] + r[3][2], v.x * r[0][3] + v.y * r[1][3] + r[3][3]};
}
inline Vec3 TransformCoord(Vec3 v, const Mat4& m) {
  const Vec4 h = Transform(v, m);
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}
inline Vec2 TransformCoord(Vec2 v, const Mat4& m) {
  const Vec4 h = Transform(v, m);
  return {h.x / h.w, h.y / h.w};
}
inline Vec3 TransformNormal(Vec3 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0] + v.z * r[2][0], v.x * r[0][1] + v.y * r[1][1] + v.z * r[2][1],
          v.x * r[0][2] + v.y * r[1][2] + v.z * r[2][2]};
}
inline Vec2 TransformNormal(Vec2 v, const Mat4& m) {
  const auto& r = m.m;
  return {v.x * r[0][0] + v.y * r[1][0], v.x * r[0][1] + v.y * r[1][1]};
}

// ---- Transforms of interleaved vertex data ------------------------------------------------------
// Applies `transform` to `count` Vec3 values read `inStride` bytes apart and written `outStride`
// bytes apart (the position or normal inside a vertex). In and out may be the same array.
template <class Fn>
void TransformArray(void* out, std::size_t outStride, const void* in, std::size_t inStride, std::size_t count,
                    const Mat4& m, Fn transform) {
  auto* dst = static_cast<std::uint8_t*>(out);
  auto* src = static_cast<const std::uint8_t*>(in);
  for (std::size_t i = 0; i < count; ++i, dst += outStride, src += inStride) {
    Vec3 v;
    std::memcpy(&v, src, sizeof v);
    v = transform(v, m);
    std::memcpy(dst, &v, sizeof v);
  }
}
inline void TransformCoordArray(void* out, std::size_t outStride, const void* in, std::size_t inStride,
                                std::size_t count, const Mat4& m) {
  TransformArray(out, outStride, in, inStride, count, m, [](Vec3 v, const Mat4& t) { return TransformCoord(v, t); });
}
inline void TransformNormalArray(void* out, std::size_t outStride, const void* in, std::size_t inStride,
                                 std::size_t count, const Mat4& m) {
  TransformArray(out, outStride, in, inStride, count, m, [](Vec3 v, const Mat4& t) { return TransformNormal(v, t); });
}

}  // namespace zarvo::platform::gfxutil
