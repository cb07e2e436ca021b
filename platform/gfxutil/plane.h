// Planes: construction from points and normals, signed distances, normalisation and the
// intersection with a line.
#pragma once

#include "platform/gfxutil/vector.h"

namespace zarvo::platform::gfxutil {

// ---- Evaluation -------------------------------------------------------------------------------
// a*x + b*y + c*z + d*w.
inline float PlaneDot(const Plane& p, Vec4 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d * v.w; }
// a*x + b*y + c*z + d: the signed distance of the point when the plane is normalised.
inline float PlaneDotCoord(const Plane& p, Vec3 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
// a*x + b*y + c*z: the normal's dot product with a direction.
inline float PlaneDotNormal(const Plane& p, Vec3 v) { return p.a * v.x + p.b * v.y + p.c * v.z; }
inline Vec3 PlaneNormal(const Plane& p) { return {p.a, p.b, p.c}; }

// ---- Construction -----------------------------------------------------------------------------
// The plane through `point` with normal `normal` (kept as given, not normalised).
inline Plane PlaneFromPointNormal(Vec3 point, Vec3 normal) {
  return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}
// The plane through three points with the unit normal (v2 - v1) x (v3 - v1): clockwise points
// seen from the front in a left-handed system. Collinear points give the zero normal and d = 0.
inline Plane PlaneFromPoints(Vec3 v1, Vec3 v2, Vec3 v3) {
  return PlaneFromPointNormal(v1, Normalize(Cross(v2 - v1, v3 - v1)));
}
// All four coefficients divided by the normal's length, so the normal has length 1. A plane
// with a zero normal normalises to the zero plane.
inline Plane PlaneNormalize(const Plane& p) {
  const float length = Length(PlaneNormal(p));
  if (length == 0.0f) return {};
  return {p.a / length, p.b / length, p.c / length, p.d / length};
}

// ---- Intersection -----------------------------------------------------------------------------
// Where the infinite line through v1 and v2 meets the plane (the point may lie outside the
// segment). A line parallel to the plane (or v1 == v2) has no such point: returns false and
// leaves `out` untouched.
inline bool PlaneIntersectLine(const Plane& p, Vec3 v1, Vec3 v2, Vec3* out) {
  const Vec3 direction = v2 - v1;
  const float along = PlaneDotNormal(p, direction);
  if (along == 0.0f) return false;
  *out = v1 + direction * (-PlaneDotCoord(p, v1) / along);
  return true;
}

}  // namespace zarvo::platform::gfxutil
