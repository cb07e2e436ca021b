// The types passed between the drawing stages: screen-space vertices from vertex processing,
// the attribute planes set-up makes for one primitive, and the span of fragments the span loops
// fill, test, blend and write.
#pragma once

#include <cstdint>

#include "platform/gfx/surface.h"

namespace zarvo::platform::gfx {

// A vertex after vertex processing: screen position in pixels (centres at whole numbers),
// depth 0..1, 1/w, diffuse colour and one texture coordinate set.
struct ScreenVertex {
  float x = 0, y = 0, z = 0, rhw = 1;
  std::uint32_t diffuse = 0xFFFFFFFF;
  float u = 0, v = 0;
};

// An attribute over the screen: a + dx * x + dy * y at pixel centre (x, y).
struct Plane {
  double a = 0, dx = 0, dy = 0;
  double at(double x, double y) const { return a + dx * x + dy * y; }
};

// The interpolated attributes; the colour channels in the byte order of an ARGB word.
enum Attr { kZ, kRhw, kU, kV, kBlue, kGreen, kRed, kAlpha, kAttrCount };

// One primitive after set-up. With `perspective` the colour and texture planes hold the value
// times 1/w, and the kRhw plane is 1/w; otherwise they hold the values themselves.
struct Primitive {
  bool perspective = false;
  bool constantColour = false;  // every covered pixel has `colour`
  std::uint32_t colour = 0;
  Plane attr[kAttrCount];
  double cx = 0, cy = 0;  // a point inside, where texture-coordinate gradients are measured
};

constexpr int kSpanMax = 64;

// Fragments of one span (at most kSpanMax pixels of one row).
struct Fragments {
  std::uint32_t diffuse[kSpanMax];
  std::uint32_t texel[2][kSpanMax];  // sampled, per drawn stage
  std::uint32_t stageOut[2][kSpanMax];  // each stage's result (the next stage's current)
  std::uint32_t scratch[3][kSpanMax];
  std::int64_t s[2][kSpanMax], t[2][kSpanMax];  // texel coordinates of one stage (two mip levels)
  float z[kSpanMax];
  std::uint8_t mask[kSpanMax];  // 1: the fragment survives the tests
};

}  // namespace zarvo::platform::gfx
