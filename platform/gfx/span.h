// The types passed between the drawing stages: screen-space vertices from vertex processing,
// the attribute planes set-up makes for one primitive, and the span of fragments the span loops
// fill, test, blend and write.
#pragma once

#include <cstdint>

#include "platform/gfx/state.h"
#include "platform/gfx/surface.h"

namespace zarvo::platform::gfx {

// A vertex after vertex processing: screen position in pixels (centres at whole numbers),
// depth 0..1, 1/w, diffuse and specular colours, the fog factor (1 clear, 0 all fog colour; with
// table fog the eye depth instead), the point size, and the texture coordinates each stage
// samples with (s, t, r, q: r for cube maps, q the divisor of projected coordinates). Only the
// parts a draw uses are filled in. Aligned to a cache line, so that the parts a draw with one
// texture stage uses lie in one line.
struct alignas(64) ScreenVertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float fog, pointSize;
  float tex[kMaxStages][4];
};

// An attribute over the screen: a + dx * x + dy * y at pixel centre (x, y), summed in that
// order (every loop that evaluates a plane must do the same, so they agree to the bit). Not
// initialised by default: set-up writes the planes a primitive uses and no others.
struct Plane {
  double a, dx, dy;
  double at(double x, double y) const { return a + dx * x + dy * y; }
};

// The interpolated attributes; the colour channels in the byte order of an ARGB word. The fog
// factor is scaled to 0..255 like a colour channel (the eye depth with table fog is not).
enum Attr {
  kZ, kRhw, kBlue, kGreen, kRed, kAlpha, kSpecBlue, kSpecGreen, kSpecRed, kFog, kTex0,
  kAttrCount = kTex0 + 4 * kMaxStages,
};
constexpr int kU = kTex0, kV = kTex0 + 1;  // stage 0's s and t
// Coordinate c (0 s, 1 t, 2 r, 3 q) of stage k.
constexpr int TexAttr(int stage, int c) { return kTex0 + 4 * stage + c; }

// Offsets (x1, y1) and (x2, y2) of two corners of a triangle from the first.
struct Shape {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Shape&) const = default;
};

// One primitive after set-up. With `perspective` the colour and texture planes hold the value
// times 1/w, and the kRhw plane is 1/w; otherwise they hold the values themselves.
struct Primitive {
  bool perspective = false;
  bool constantColour = false;  // every covered pixel has `colour`
  std::uint32_t colour = 0;
  bool zeroSpecular = false;    // triangles: every vertex's specular colour is black (its planes are 0)
  Plane attr[kAttrCount];
  double cx = 0, cy = 0;  // a point inside, where texture-coordinate gradients are measured
  Shape shape;            // triangles: the snapped offsets of the second and third corners from the first
};

constexpr int kSpanMax = 64;

// Up to kSpanMax pixel centres: one row's span, or the pixels of a primitive across rows.
// Coordinates up to the next multiple of four past n are kept valid (loops run four at a time).
struct PixelList {
  std::int32_t x[kSpanMax] = {}, y[kSpanMax] = {};
  int n = 0;
  // The pixels x0 .. x0 + count - 1 of row y0.
  void setSpan(int y0, int x0, int count) {
    n = count;
    for (int i = 0; i < ((count + 3) & ~3); ++i) x[i] = x0 + i, y[i] = y0;
  }
};

// Fragments of one span (at most kSpanMax pixels of one row).
struct Fragments {
  PixelList at;  // where they are
  std::uint32_t diffuse[kSpanMax], specular[kSpanMax];
  std::uint8_t fog[kSpanMax];          // 255 clear .. 0 all fog colour
  double w[kSpanMax];                  // w (1 over the 1/w plane) of perspective primitives
  std::uint32_t texel[kMaxStages][kSpanMax];  // sampled, per stage
  std::uint32_t stageOut[2][kSpanMax];  // each stage's result (the next stage's current)
  std::uint32_t temp[kSpanMax];         // the temporary register stages may write
  std::uint32_t scratch[3][kSpanMax];
  std::int64_t s[2][kSpanMax], t[2][kSpanMax];  // texel coordinates of one stage (two mip levels)
  float z[kSpanMax];
  std::uint8_t mask[kSpanMax];  // 1: the fragment survives the tests
};

}  // namespace zarvo::platform::gfx
