// Set-up: attribute planes of one primitive from its vertices, and its depth bias.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"

namespace zarvo::platform::gfx {
namespace {

using Values = double[kAttrCount];

bool IsColour(int attr) { return attr >= kBlue && attr <= kSpecRed; }

// The attributes of a vertex the pipeline uses; `shade` gives the colours (flat shading).
void Read(const Pipeline& pipe, const ScreenVertex& v, const ScreenVertex& shade, bool perspective, Values out) {
  out[kZ] = v.z;
  out[kRhw] = v.rhw;
  for (int c = 0; c < 4; ++c) out[kBlue + c] = static_cast<double>((shade.diffuse >> (8 * c)) & 0xFF);
  if (pipe.specularRow) {
    for (int c = 0; c < 3; ++c) out[kSpecBlue + c] = static_cast<double>((shade.specular >> (8 * c)) & 0xFF);
  }
  if (pipe.fog) out[kFog] = pipe.pixelFog ? static_cast<double>(v.fog) : static_cast<double>(v.fog) * 255.0;
  for (int k = 0; k < pipe.stageCount; ++k) {
    for (int c = 0; c < 4; ++c) out[TexAttr(k, c)] = v.tex[k][c];  // those unused are not read
  }
  if (perspective) {
    for (int i = 0; i < pipe.attrCount; ++i) out[pipe.attrs[i]] *= v.rhw;
  }
}

// Perspective division is used when the vertices' 1/w are all usable and either the primitive
// was transformed or they differ.
bool UsePerspective(const ScreenVertex* const* v, int count, bool transformed) {
  bool differs = false;
  for (int i = 0; i < count; ++i) {
    if (!(v[i]->rhw > 0.0f) || !std::isfinite(v[i]->rhw)) return false;  // no sensible 1/w: affine
    differs |= v[i]->rhw != v[0]->rhw;
  }
  return differs || transformed;
}

void Begin(const Pipeline& pipe, const ScreenVertex* const* v, int count, bool transformed, Primitive& p) {
  p.perspective = UsePerspective(v, count, transformed);
  bool same = true;
  for (int i = 1; i < count; ++i) same &= v[i]->diffuse == v[0]->diffuse;
  p.constantColour = pipe.flat || same;
  p.colour = v[0]->diffuse;
  p.zeroSpecular = false;
}

// Every plane the pipeline uses, from `build(attribute index, plane)`; colours that are the
// same everywhere (affine primitives) get only their constant.
template <class Build>
void BuildPlanes(const Pipeline& pipe, Primitive& p, const double* first, Build build) {
  build(kZ, p.attr[kZ]);
  build(kRhw, p.attr[kRhw]);
  const bool constant = p.constantColour && !p.perspective;
  for (int i = 0; i < pipe.attrCount; ++i) {
    const int a = pipe.attrs[i];
    if (constant && a <= kAlpha && IsColour(a)) {
      p.attr[a] = {first[a], 0, 0};
    } else {
      build(a, p.attr[a]);
    }
  }
}

void Bias(const Pipeline& pipe, Plane& z, bool slope) {
  double bias = pipe.depthBias;
  if (slope && pipe.slopeBias != 0) bias += pipe.slopeBias * std::max(std::fabs(z.dx), std::fabs(z.dy));
  if (std::isfinite(bias)) z.a += bias;
}

// The snapped first corner of a triangle and the other two's offsets from it.
struct Corners {
  double x0, y0, x1, y1, x2, y2;
  Corners(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
      : x0(Snap(a.x)), y0(Snap(a.y)), x1(Snap(b.x) - x0), y1(Snap(b.y) - y0), x2(Snap(c.x) - x0), y2(Snap(c.y) - y0) {}
};

// The planes' constants and the centre of a triangle at `k` whose planes have their slopes.
void Place(const Pipeline& pipe, const Corners& k, const double* first, Primitive& p) {
  BuildPlanes(pipe, p, first, [&](int i, Plane& plane) { plane.a = first[i] - plane.dx * k.x0 - plane.dy * k.y0; });
  Bias(pipe, p.attr[kZ], true);
  p.cx = k.x0 + (k.x1 + k.x2) / 3;
  p.cy = k.y0 + (k.y1 + k.y2) / 3;
  p.shape = {k.x1, k.y1, k.x2, k.y2};
}

bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

void SetupTriangle(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   bool transformed, Primitive& p) {
  const ScreenVertex* v[3] = {&a, &b, &c};
  Begin(pipe, v, 3, transformed, p);
  Values at[3];
  for (int i = 0; i < 3; ++i) Read(pipe, *v[i], pipe.flat ? a : *v[i], p.perspective, at[i]);
  if (pipe.specularRow) {
    p.zeroSpecular = true;
    for (int i = 0; i < 3; ++i) p.zeroSpecular &= at[i][kSpecBlue] == 0 && at[i][kSpecGreen] == 0 && at[i][kSpecRed] == 0;
  }
  const Corners k(a, b, c);
  const double det = k.x1 * k.y2 - k.x2 * k.y1, inv = det != 0 ? 1.0 / det : 0.0;
  BuildPlanes(pipe, p, at[0], [&](int i, Plane& plane) {
    const double d1 = at[1][i] - at[0][i], d2 = at[2][i] - at[0][i];
    plane.dx = (d1 * k.y2 - d2 * k.y1) * inv;
    plane.dy = (d2 * k.x1 - d1 * k.x2) * inv;
  });
  Place(pipe, k, at[0], p);
}

bool SameAttributes(const Pipeline& pipe, const ScreenVertex& v, const ScreenVertex& w) {
  bool same = Same(v.z, w.z) && Same(v.rhw, w.rhw) && v.diffuse == w.diffuse && v.specular == w.specular &&
              Same(v.fog, w.fog);
  for (int k = 0; k < pipe.stageCount; ++k) {
    for (int c = 0; c < 4; ++c) same &= Same(v.tex[k][c], w.tex[k][c]);
  }
  return same;
}

bool MoveTriangle(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  Primitive& p) {
  const Corners k(a, b, c);
  if (!(Shape{k.x1, k.y1, k.x2, k.y2} == p.shape)) return false;
  Values first;
  Read(pipe, a, a, p.perspective, first);
  Place(pipe, k, first, p);
  return true;
}

void SetupLine(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& shade,
               bool transformed, Primitive& p) {
  const ScreenVertex* v[2] = {&a, &b};
  Begin(pipe, v, 2, transformed, p);
  if (pipe.flat) p.colour = shade.diffuse;
  Values at[2];
  Read(pipe, a, pipe.flat ? shade : a, p.perspective, at[0]);
  Read(pipe, b, pipe.flat ? shade : b, p.perspective, at[1]);
  const double x0 = Snap(a.x), y0 = Snap(a.y), dx = Snap(b.x) - x0, dy = Snap(b.y) - y0;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  BuildPlanes(pipe, p, at[0], [&](int i, Plane& plane) {
    const double d = at[1][i] - at[0][i];
    plane = {};
    if (xMajor && dx != 0) plane.dx = d / dx;
    if (!xMajor && dy != 0) plane.dy = d / dy;
    plane.a = at[0][i] - plane.dx * x0 - plane.dy * y0;
  });
  Bias(pipe, p.attr[kZ], false);
  p.cx = x0 + dx / 2;
  p.cy = y0 + dy / 2;
}

void SetupPoint(const Pipeline& pipe, const ScreenVertex& v, float size, bool sprite, Primitive& p) {
  const ScreenVertex* list[1] = {&v};
  Begin(pipe, list, 1, false, p);
  p.constantColour = true;
  Values at;
  Read(pipe, v, v, false, at);
  BuildPlanes(pipe, p, at, [&](int i, Plane& plane) { plane = {at[i], 0, 0}; });
  Bias(pipe, p.attr[kZ], false);
  p.cx = v.x;
  p.cy = v.y;
  if (sprite && size > 0) {
    // Every stage's s and t: 0 at the point's left and top edges, 1 at its right and bottom.
    for (int k = 0; k < pipe.stageCount; ++k) {
      p.attr[TexAttr(k, 0)] = {-(Snap(v.x) - size / 2.0) / size, 1.0 / size, 0};
      p.attr[TexAttr(k, 1)] = {-(Snap(v.y) - size / 2.0) / size, 0, 1.0 / size};
      p.attr[TexAttr(k, 2)] = {0, 0, 0};
      p.attr[TexAttr(k, 3)] = {1, 0, 0};
    }
  }
}

}  // namespace zarvo::platform::gfx
