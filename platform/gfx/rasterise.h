// Coverage: which pixels a triangle, rectangle, line or point covers, as spans of rows.
// Positions are snapped to 1/256 pixel; pixel centres sit at whole coordinates. Triangles and
// rectangles follow the top-left rule (a centre exactly on a top or left edge is covered, on
// a bottom or right edge it is not), so primitives sharing an edge draw its pixels once.
// Lines follow the half-open rule: along the major axis a line covers the columns (or rows)
// whose centre lies from its start up to but not including its end, in the row nearest to the
// line there (a centre exactly between two rows takes the lower, larger one).
#pragma once

#include <cstdint>

#include "platform/gfx/span.h"
#include "platform/gfx/state.h"

namespace zarvo::platform::gfx {

// Receives row y, pixels x0 <= x < x1 (never empty, always inside the clip rectangle).
using SpanFn = void (*)(void* context, int y, int x0, int x1);

// Coordinates beyond this many pixels from the origin (or not finite) make a primitive
// invisible: no real draw goes there, and fixed-point positions stay exact within it.
constexpr float kGuardBand = 4194304.0f;  // 2^22

void RasteriseTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const Rect& clip,
                       SpanFn fn, void* context);
// An axis-aligned rectangle from (left, top) to (right, bottom) under the same rule.
void RasteriseRect(float left, float top, float right, float bottom, const Rect& clip, SpanFn fn, void* context);
// The pixels such a rectangle covers, within the clip rectangle (empty when none).
Rect RectPixels(float left, float top, float right, float bottom, const Rect& clip);
void RasteriseLine(const ScreenVertex& a, const ScreenVertex& b, const Rect& clip, SpanFn fn, void* context);

// Positions as set-up sees them: snapped to the 1/256 grid (NaN and guard-band checks first).
bool InGuardBand(const ScreenVertex& v);
float Snap(float coordinate);

}  // namespace zarvo::platform::gfx
