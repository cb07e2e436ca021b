// Pixel commands: they lock the render surface and write or read its memory directly. A
// command finding the surface unlocked locks it for its own duration; one the program locked
// with LockPixels is drawn into as it is.
#include <algorithm>
#include <cmath>

#include "display/device_internal.h"
#include "display/display_internal.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw2d_internal.h"
#include "draw2d/state_internal.h"

namespace zarvo::draw2d {
namespace {

// Whether (x, y) may be written or read: inside the lock, and on the screen inside the display.
bool Inside(int x, int y) {
  const Draw2DState& s = State();
  if (x < 0 || y < 0 || x >= s.lockedWidth || y >= s.lockedHeight) return false;
  const CoreData* core = s.core;
  return core == nullptr || core->currentBitmap != 0 || (x < core->displayWidth && y < core->displayHeight);
}

std::uint8_t* PixelAddress(int x, int y) {
  const Draw2DState& s = State();
  return s.bits + static_cast<std::ptrdiff_t>(s.pitch) * y + static_cast<std::ptrdiff_t>(x) * s.bytesPerPixel;
}

void WritePixel(int x, int y, Colour colour) {
  if (!Inside(x, y)) return;
  switch (State().bytesPerPixel) {
    case 2: *reinterpret_cast<std::uint16_t*>(PixelAddress(x, y)) = PackPixel16(colour); break;
    case 4: *reinterpret_cast<std::uint32_t*>(PixelAddress(x, y)) = colour; break;
    default: break;  // other depths are not drawn on
  }
}

Colour ReadPixel(int x, int y) {
  if (!Inside(x, y)) return 0;
  switch (State().bytesPerPixel) {
    case 2: return UnpackPixel16(*reinterpret_cast<const std::uint16_t*>(PixelAddress(x, y)));
    case 4: return *reinterpret_cast<const std::uint32_t*>(PixelAddress(x, y));
    default: return 0;
  }
}

// The point and its mirror images in both axes.
void PlotFour(int cx, int cy, int x, int y, Colour colour) {
  WritePixel(cx + x, cy + y, colour);
  WritePixel(cx - x, cy + y, colour);
  WritePixel(cx + x, cy - y, colour);
  WritePixel(cx - x, cy - y, colour);
}

int StepToward(int from, int to) { return from < to ? 1 : (from > to ? -1 : 0); }

}  // namespace

std::uint16_t PackPixel16(Colour colour) {
  const std::uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  return static_cast<std::uint16_t>(((r >> 3) << 11) | (((g >> 2) << 5) & 0x7E0) | (b >> 3));
}

Colour UnpackPixel16(std::uint16_t pixel) {
  auto scale = [](std::uint32_t v, double factor) {
    return std::min<std::uint32_t>(255, static_cast<std::uint32_t>(v * factor));
  };
  const std::uint32_t r = scale((pixel >> 11) & 31, 8.3), g = scale((pixel >> 5) & 63, 4.1), b = scale(pixel & 31, 8.3);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

bool LockSurface() {
  Draw2DState& s = State();
  if (s.bits != nullptr) return true;
  gfx::Surface* surface = s.core != nullptr ? display::AsSurface(s.core->renderSurface) : nullptr;
  if (surface == nullptr) return false;
  gfx::LockedRect locked;
  if (surface->lock(locked, nullptr, 0) != gfx::Result::Ok) return false;
  const gfx::SurfaceDesc desc = surface->desc();
  s.lockedSurface = surface;
  s.bits = static_cast<std::uint8_t*>(locked.bits);
  s.pitch = locked.pitch;
  s.lockedWidth = desc.width;
  s.lockedHeight = desc.height;
  // The pixel size is taken from the surface locked, so a render surface changed without
  // ReadBytesPerPixel can never be written with the wrong size.
  s.bytesPerPixel = display::FormatBits(static_cast<std::uint32_t>(desc.format)) / 8;
  return true;
}

void UnlockSurface() {
  Draw2DState& s = State();
  if (s.bits == nullptr) return;
  s.lockedSurface->unlock();
  s.lockedSurface = nullptr;
  s.bits = nullptr;
  s.pitch = s.lockedWidth = s.lockedHeight = 0;
}

PixelAccess::PixelAccess() : lockedHere_(State().bits == nullptr && LockSurface()) {}

PixelAccess::~PixelAccess() {
  if (lockedHere_) UnlockSurface();
}

}  // namespace zarvo::draw2d

namespace zarvo {

using draw2d::PixelAccess;
using draw2d::State;

void Dot(int x, int y) { Dot(x, y, State().core != nullptr ? State().core->inkColour : 0); }

void Dot(int x, int y, Colour colour) {
  const CoreData* core = State().core;
  if (x < 0 || y < 0 || core == nullptr) return;
  if (core->currentBitmap == 0 && (x > core->displayWidth || y > core->displayHeight)) return;
  PixelAccess access;
  if (access.open()) draw2d::WritePixel(x, y, colour);
}

Colour Point(int x, int y) {
  PixelAccess access;
  return access.open() ? draw2d::ReadPixel(x, y) : 0;
}

// The midpoint walk over one eighth of the circle, mirrored into the other seven.
void Circle(int cx, int cy, int radius) {
  PixelAccess access;
  if (!access.open()) return;
  const Colour ink = State().core->inkColour;
  int d = 1 - radius, x = 0, y = radius;
  auto plotEight = [&] {
    draw2d::PlotFour(cx, cy, x, y, ink);
    draw2d::PlotFour(cx, cy, y, x, ink);
  };
  plotEight();
  while (y > x) {
    if (d < 0) {
      d += 2 * x;
    } else {
      d += 2 * (x - y);
      --y;
    }
    ++x;
    plotEight();
  }
}

// Walks the offset one pixel at a time toward points of the outline at growing angles, so no
// gap opens between them, and mirrors it into the four quadrants. The sweep to 2 radians covers
// more than the quarter the mirrors need. The points are truncated toward the centre, so the
// walk leaves its start at once and the outline reaches one pixel less than each radius.
void Ellipse(int cx, int cy, int xRadius, int yRadius) {
  PixelAccess access;
  if (!access.open()) return;
  const Colour ink = State().core->inkColour;
  int x = 0, y = yRadius;
  for (double a = 0.0; a < 2.0; a += 0.001) {
    const int tx = static_cast<int>(std::sin(a) * xRadius), ty = static_cast<int>(std::cos(a) * yRadius);
    while (x != tx || y != ty) {
      x += draw2d::StepToward(x, tx);
      y += draw2d::StepToward(y, ty);
      draw2d::PlotFour(cx, cy, x, y, ink);
    }
  }
}

void LockPixels() { draw2d::LockSurface(); }
void UnlockPixels() { draw2d::UnlockSurface(); }
void* GetPixelsPointer() { return State().bits; }
int GetPixelsPitch() { return State().pitch; }

}  // namespace zarvo
