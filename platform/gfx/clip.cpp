/*
 * Clips triangles and lines in clip space one plane at a time, visiting only the planes named in
 * their vertices' outside bits. Distance gives a vertex's signed distance to a plane, and Crossing
 * places a new vertex where that distance reaches zero. NewVertex appends each new vertex to both
 * the clip and the screen arrays, so existing indices stay valid, and returns its index for the
 * polygon or line.
 */
#include "platform/gfx/clip.h"

#include <algorithm>
#include <cmath>

namespace zarvo::platform::gfx {
namespace {

// The fixed planes of Distance come first, then the user planes from UserShift.
constexpr int kPlaneBits = outside::UserShift + kMaxClipPlanes;  // frustum and user planes

// Signed distance of a vertex from the plane of outside-bit `bit` (inside: at least 0).
float Distance(const ClipVertex& c, int bit, float guard) {
  // Guard widens the x and y sides: with guard 2, x = -1.5 and w = 1 give -1.5 + 2 = 0.5, which is
  // inside. User planes read the distance already stored in each vertex.
  switch (bit) {
    case 0: return c.x + guard * c.w;
    case 1: return guard * c.w - c.x;
    case 2: return c.y + guard * c.w;
    case 3: return guard * c.w - c.y;
    case 4: return c.z;
    case 5: return c.w - c.z;
    case 6: return c.w - 1e-6f;  // w must stay above 0
    default: return c.plane[bit - outside::UserShift];
  }
}

// Each byte is interpolated on its own, rounded by adding 0.5 and clamped to 0..255.
std::uint32_t LerpColour(std::uint32_t a, std::uint32_t b, float t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    const float c = ca + (cb - ca) * t + 0.5f;  // NaN when t is (an edge between infinite positions): 0
    out |= (c > 0.0f ? static_cast<std::uint32_t>(std::min(c, 255.0f)) : 0u) << shift;
  }
  return out;
}

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A new vertex at t from `from` towards `to` (from lies inside, so shared edges of neighbouring
// triangles give the same point whichever way they are walked).
std::uint32_t NewVertex(VertexArrays& arrays, std::uint32_t from, std::uint32_t to, float t, const VertexSetup& s) {
  // Copies, not references: the push_back calls below may reallocate both arrays.
  const ScreenVertex a = arrays.screen[from], b = arrays.screen[to];
  const ClipVertex ca = arrays.clip[from], cb = arrays.clip[to];
  ClipVertex c;
  c.x = Lerp(ca.x, cb.x, t);
  c.y = Lerp(ca.y, cb.y, t);
  c.z = Lerp(ca.z, cb.z, t);
  c.w = Lerp(ca.w, cb.w, t);
  for (int i = 0; i < kMaxClipPlanes; ++i) c.plane[i] = Lerp(ca.plane[i], cb.plane[i], t);
  c.outside = 0;
  ScreenVertex v;
  v.diffuse = LerpColour(a.diffuse, b.diffuse, t);
  v.specular = LerpColour(a.specular, b.specular, t);
  v.fog = Lerp(a.fog, b.fog, t);
  v.pointSize = Lerp(a.pointSize, b.pointSize, t);
  for (int k = 0; k < s.stages; ++k) {
    for (int i = 0; i < 4; ++i) v.tex[k][i] = Lerp(a.tex[k][i], b.tex[k][i], t);
  }
  // The screen position is derived from the interpolated clip position through the viewport
  // mapping, since screen positions divided by w do not vary linearly along the edge.
  v.rhw = 1.0f / c.w;
  v.x = s.offsetX + c.x * v.rhw * s.scaleX;
  v.y = s.offsetY + c.y * v.rhw * s.scaleY;
  v.z = s.offsetZ + c.z * v.rhw * s.scaleZ;
  arrays.screen.push_back(v);
  arrays.clip.push_back(c);
  return static_cast<std::uint32_t>(arrays.screen.size() - 1);
}

std::uint32_t Crossing(VertexArrays& arrays, std::uint32_t p, float dp, std::uint32_t q, float dq,
                       const VertexSetup& s) {
  // Always interpolates from the inside end towards the outside end: dp = 3 and dq = -1 give t = 3
  // / 4 = 0.75 from p.
  return dp >= 0 ? NewVertex(arrays, p, q, dp / (dp - dq), s) : NewVertex(arrays, q, p, dq / (dq - dp), s);
}

bool AllNumbers(const VertexArrays& arrays, std::initializer_list<std::uint32_t> vertices) {
  return std::none_of(vertices.begin(), vertices.end(),
                      [&](std::uint32_t i) { return arrays.clip[i].outside & outside::Invalid; });
}

}  // namespace

void ClipTriangle(VertexArrays& arrays, std::uint32_t a, std::uint32_t b, std::uint32_t c, const VertexSetup& setup,
                  ClippedPolygon& out) {
  out.count = 0;
  const std::uint32_t oa = arrays.clip[a].outside, ob = arrays.clip[b].outside, oc = arrays.clip[c].outside;
  // Rejected outright when all three vertices lie outside one same plane or any of them carries
  // the Invalid bit.
  if ((oa & ob & oc) || !AllNumbers(arrays, {a, b, c})) return;
  ClippedPolygon poly{3, {a, b, c}, {true, true, true}};
  const std::uint32_t planes = oa | ob | oc;
  // Planes are visited in bit order, and clipping a convex polygon against one plane adds at most
  // one vertex, which keeps the count within kMaxClippedVertices.
  for (int bit = 0; bit < kPlaneBits && poly.count > 0; ++bit) {
    if (!(planes >> bit & 1)) continue;
    ClippedPolygon next;
    for (int i = 0; i < poly.count; ++i) {
      const std::uint32_t p = poly.v[i], q = poly.v[(i + 1) % poly.count];
      const float dp = Distance(arrays.clip[p], bit, setup.guard), dq = Distance(arrays.clip[q], bit, setup.guard);
      const bool pin = dp >= 0, qin = dq >= 0;
      if (pin) next.v[next.count] = p, next.original[next.count++] = poly.original[i];
      if (pin != qin) {
        // The part of the edge inside keeps its flag; the run along the plane is new.
        next.v[next.count] = Crossing(arrays, p, dp, q, dq, setup);
        // An edge leaving the inside ends on the plane, so the run to the next kept vertex is new;
        // an edge entering keeps the original flag of edge i.
        next.original[next.count++] = !pin && poly.original[i];
      }
    }
    poly = next;
  }
  // Fewer than three vertices enclose nothing, so the output is left empty.
  out = poly.count >= 3 ? poly : ClippedPolygon{};
}

bool ClipLine(VertexArrays& arrays, std::uint32_t& a, std::uint32_t& b, const VertexSetup& setup) {
  const std::uint32_t oa = arrays.clip[a].outside, ob = arrays.clip[b].outside;
  if ((oa & ob) || !AllNumbers(arrays, {a, b})) return false;
  const std::uint32_t planes = oa | ob;
  for (int bit = 0; bit < kPlaneBits; ++bit) {
    if (!(planes >> bit & 1)) continue;
    const float da = Distance(arrays.clip[a], bit, setup.guard), db = Distance(arrays.clip[b], bit, setup.guard);
    if (da < 0 && db < 0) return false;
    // Only the outside end moves, and a and b are updated in place, so later planes clip the
    // already shortened line.
    if (da < 0) {
      a = Crossing(arrays, a, da, b, db, setup);
    } else if (db < 0) {
      b = Crossing(arrays, a, da, b, db, setup);
    }
  }
  return true;
}

}  // namespace zarvo::platform::gfx
