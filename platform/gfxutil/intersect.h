// Ray tests against triangles, for picking and collision.
#pragma once

#include "platform/gfxutil/vector.h"

namespace zarvo::platform::gfxutil {

// Where a ray meets a triangle: the point is origin + distance * direction, and equally
// p0 + u * (p1 - p0) + v * (p2 - p0).
struct TriangleHit {
  float distance = 0;  // in units of the direction's length
  float u = 0, v = 0;  // barycentric weights of p1 and p2
};

// Intersects the ray from `origin` along `direction` with the triangle (p0, p1, p2), either
// face. A hit lies on the ray (distance >= 0) and on the triangle, edges included
// (u >= 0, v >= 0, u + v <= 1). A ray in the triangle's plane, or a triangle of zero area,
// never hits. On a miss `hit` is untouched.
inline bool IntersectTriangle(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 origin, Vec3 direction, TriangleHit* hit) {
  const Vec3 edge1 = p1 - p0, edge2 = p2 - p0;
  const Vec3 p = Cross(direction, edge2);
  const float det = Dot(edge1, p);
  if (det == 0.0f) return false;
  const Vec3 t = origin - p0;
  const float u = Dot(t, p) / det;
  if (!(u >= 0 && u <= 1)) return false;
  const Vec3 q = Cross(t, edge1);
  const float v = Dot(direction, q) / det;
  if (!(v >= 0 && u + v <= 1)) return false;
  const float distance = Dot(edge2, q) / det;
  if (!(distance >= 0)) return false;
  *hit = {distance, u, v};
  return true;
}

}  // namespace zarvo::platform::gfxutil
