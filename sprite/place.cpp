// A sprite's quad: corners from its position, size, hot spot and angle; texture coordinates
// from its image or sheet frame; the tint in the vertex colours.
#include <cmath>

#include "sprite/state_internal.h"

namespace zarvo::sprite {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;

struct Edges {
  float left, top, right, bottom;
};

// Edges of the picture around (px, py), half a pixel up and left so that texel centres land
// on pixel centres.
Edges EdgesAt(const SpriteRecord& s, int px, int py) {
  int left, top, right, bottom;
  if (s.sizeWidth != 0) {
    left = px - s.offsetX;
    right = left + s.sizeWidth;
    top = py - s.offsetY;
    bottom = top + s.sizeHeight;
  } else {
    const auto sw = static_cast<int>(static_cast<float>(s.width) * s.scaleX);
    const auto sh = static_cast<int>(static_cast<float>(s.height) * s.scaleY);
    left = px - static_cast<int>(static_cast<float>(s.offsetX) * s.scaleX);
    top = py - static_cast<int>(static_cast<float>(s.offsetY) * s.scaleY);
    right = left + sw;
    bottom = top + sh;
  }
  return {static_cast<float>(left) - 0.5f, static_cast<float>(top) - 0.5f, static_cast<float>(right) - 0.5f,
          static_cast<float>(bottom) - 0.5f};
}

// Cosine and sine of the angle: from the tables for whole degrees 0..359, else computed.
void CosSin(float angle, float& c, float& s) {
  const SpriteState& st = State();
  if (angle >= 0 && angle <= 359 && angle == std::floor(angle)) {
    const int i = static_cast<int>(angle);
    c = st.cosTable[i];
    s = st.sinTable[i];
    return;
  }
  const float radians = angle * kDegreesToRadians;
  c = std::cos(radians);
  s = std::sin(radians);
}

// Whole pixels of a position; positions beyond the int range stay at its ends.
int Truncate(float v) {
  if (!(v > -2147483520.0f)) return v != v ? 0 : -2147483520;
  if (v > 2147483520.0f) return 2147483520;
  return static_cast<int>(v);
}

}  // namespace

void Place(SpriteRecord& s) {
  auto& q = s.quad;
  if (s.angle == 0) {
    const Edges e = EdgesAt(s, Truncate(s.x), Truncate(s.y));
    q[0].x = q[2].x = e.left;
    q[1].x = q[3].x = e.right;
    q[0].y = q[1].y = e.top;
    q[2].y = q[3].y = e.bottom;
    return;
  }
  const Edges e = EdgesAt(s, 0, 0);
  float c, sn;
  CosSin(s.angle, c, sn);
  const float xs[4] = {e.left, e.right, e.left, e.right}, ys[4] = {e.top, e.top, e.bottom, e.bottom};
  for (int i = 0; i < 4; ++i) {
    q[i].x = xs[i] * c - ys[i] * sn + s.x;
    q[i].y = xs[i] * sn + ys[i] * c + s.y;
  }
}

void SetTextureCoordinates(SpriteRecord& s) {
  float left = 0, right = s.uExtent, top = 0, bottom = s.vExtent;
  if (s.animationMode == 1 && s.across > 0 && s.down > 0) {
    const int column = s.shownFrame % s.across, row = s.shownFrame / s.across;
    const float cellU = s.uExtent / static_cast<float>(s.across), cellV = s.vExtent / static_cast<float>(s.down);
    left = static_cast<float>(column) * cellU;
    right = left + cellU;
    bottom = s.vExtent - static_cast<float>(s.down - row - 1) * cellV;
    top = bottom - cellV;
  }
  if (s.mirrored) std::swap(left, right);
  if (s.flipped) std::swap(top, bottom);
  auto& q = s.quad;
  q[0].u = q[2].u = left;
  q[1].u = q[3].u = right;
  q[0].v = q[1].v = top;
  q[2].v = q[3].v = bottom;
}

void SetTint(SpriteRecord& s) {
  const std::uint32_t colour = static_cast<std::uint32_t>(s.alpha) << 24 | static_cast<std::uint32_t>(s.red) << 16 |
                               static_cast<std::uint32_t>(s.green) << 8 | static_cast<std::uint32_t>(s.blue);
  for (SpriteVertex& v : s.quad) v.colour = colour;
}

void InitialQuad(SpriteRecord& s) {
  const auto w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  s.quad = {{{0, 0, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
             {w, 0, 0.5f, 1.0f, 0xFFFFFFFF, s.uExtent, 0},
             {0, h, 0.5f, 1.0f, 0xFFFFFFFF, 0, s.vExtent},
             {w, h, 0.5f, 1.0f, 0xFFFFFFFF, s.uExtent, s.vExtent}}};
}

}  // namespace zarvo::sprite
