// Set-up: attribute planes of one primitive from its vertices.
#include <cmath>

#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"

namespace zarvo::platform::gfx {
namespace {

using Values = double[kAttrCount];

void Read(const ScreenVertex& v, bool perspective, std::uint32_t colour, Values out) {
  out[kZ] = v.z;
  out[kRhw] = v.rhw;
  out[kU] = v.u;
  out[kV] = v.v;
  for (int c = 0; c < 4; ++c) out[kBlue + c] = static_cast<double>((colour >> (8 * c)) & 0xFF);
  if (perspective) {
    for (int i = kU; i < kAttrCount; ++i) out[i] *= v.rhw;
  }
}

// Perspective division is used when the vertices' 1/w differ and all are usable.
bool UsePerspective(const ScreenVertex* const* v, int count) {
  bool differs = false;
  for (int i = 0; i < count; ++i) {
    if (!(v[i]->rhw > 0.0f) || !std::isfinite(v[i]->rhw)) return false;  // no sensible 1/w: affine
    differs |= v[i]->rhw != v[0]->rhw;
  }
  return differs;
}

Primitive Begin(const ScreenVertex* const* v, int count, bool flat) {
  Primitive p;
  p.perspective = UsePerspective(v, count);
  bool same = true;
  for (int i = 1; i < count; ++i) same &= v[i]->diffuse == v[0]->diffuse;
  p.constantColour = flat || same;
  p.colour = v[0]->diffuse;
  return p;
}

}  // namespace

Primitive SetupTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool flat) {
  const ScreenVertex* v[3] = {&a, &b, &c};
  Primitive p = Begin(v, 3, flat);
  Values at[3];
  for (int i = 0; i < 3; ++i) Read(*v[i], p.perspective, flat ? a.diffuse : v[i]->diffuse, at[i]);
  const double x0 = Snap(a.x), y0 = Snap(a.y);
  const double x1 = Snap(b.x) - x0, y1 = Snap(b.y) - y0, x2 = Snap(c.x) - x0, y2 = Snap(c.y) - y0;
  const double det = x1 * y2 - x2 * y1, inv = det != 0 ? 1.0 / det : 0.0;
  // A constant colour needs no colour planes beyond their constant.
  const int count = p.constantColour && !p.perspective ? kBlue : kAttrCount;
  for (int i = count; i < kAttrCount; ++i) p.attr[i].a = at[0][i];
  for (int i = 0; i < count; ++i) {
    const double d1 = at[1][i] - at[0][i], d2 = at[2][i] - at[0][i];
    Plane& plane = p.attr[i];
    plane.dx = (d1 * y2 - d2 * y1) * inv;
    plane.dy = (d2 * x1 - d1 * x2) * inv;
    plane.a = at[0][i] - plane.dx * x0 - plane.dy * y0;
  }
  p.cx = x0 + (x1 + x2) / 3;
  p.cy = y0 + (y1 + y2) / 3;
  return p;
}

Primitive SetupLine(const ScreenVertex& a, const ScreenVertex& b, bool flat) {
  const ScreenVertex* v[2] = {&a, &b};
  Primitive p = Begin(v, 2, flat);
  Values at[2];
  Read(a, p.perspective, a.diffuse, at[0]);
  Read(b, p.perspective, flat ? a.diffuse : b.diffuse, at[1]);
  const double x0 = Snap(a.x), y0 = Snap(a.y), dx = Snap(b.x) - x0, dy = Snap(b.y) - y0;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  for (int i = 0; i < kAttrCount; ++i) {
    const double d = at[1][i] - at[0][i];
    Plane& plane = p.attr[i];
    if (xMajor && dx != 0) plane.dx = d / dx;
    if (!xMajor && dy != 0) plane.dy = d / dy;
    plane.a = at[0][i] - plane.dx * x0 - plane.dy * y0;
  }
  p.cx = x0 + dx / 2;
  p.cy = y0 + dy / 2;
  return p;
}

Primitive SetupPoint(const ScreenVertex& v, float size, bool sprite) {
  const ScreenVertex* list[1] = {&v};
  Primitive p = Begin(list, 1, true);
  p.perspective = false;
  Values at;
  Read(v, false, v.diffuse, at);
  for (int i = 0; i < kAttrCount; ++i) p.attr[i].a = at[i];
  p.cx = v.x;
  p.cy = v.y;
  if (sprite && size > 0) {
    // 0 at the point's left and top edges, 1 at its right and bottom edges.
    p.attr[kU] = {-(Snap(v.x) - size / 2.0) / size, 1.0 / size, 0};
    p.attr[kV] = {-(Snap(v.y) - size / 2.0) / size, 0, 1.0 / size};
  }
  return p;
}

}  // namespace zarvo::platform::gfx
