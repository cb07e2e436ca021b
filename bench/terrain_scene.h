// The scenes the terrain and particle benchmarks draw, shared by our cases and the peer's (so
// this header includes nothing of either): hills over a square of T x T tiles seen across from
// one edge, and a box of falling flakes in front of the camera.
#pragma once

#include <cmath>

namespace zarvo::bench::terrain {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kTile = 4;             // units a tile is wide and deep
constexpr float kHeightStep = 0.25f;   // units per level of the 8-bit height map
constexpr float kFieldOfView = 60;     // degrees, vertical
constexpr int kTextureSize = 256;

// The hills' height level (0..255) at grid point (x, z) of a grid of `tiles` tiles a side.
inline int HillLevel(int x, int z, int tiles) {
  const double u = 6.2831853 * x / tiles, v = 6.2831853 * z / tiles;
  const double h = 127.5 + 70 * std::sin(2 * u) * std::cos(3 * v) + 50 * std::sin(5 * u + v);
  return static_cast<int>(h < 0 ? 0 : h > 255 ? 255 : h);
}
inline float Hill(int x, int z, int tiles) { return static_cast<float>(HillLevel(x, z, tiles)) * kHeightStep; }

// The camera: above the near edge's middle, looking across to the far side.
struct Look {
  float eye[3], at[3], nearZ, farZ;
};
inline Look TerrainLook(int tiles) {
  const float side = static_cast<float>(tiles) * kTile;
  return {{side / 2, 255 * kHeightStep + side * 0.05f, -side * 0.05f}, {side / 2, 0, side * 0.7f}, 1, side * 2};
}

// The texture: a 256 x 256 checker of eight squares a side, grass and earth.
inline unsigned TexturePixel(int x, int y) {
  return ((x * 8 / kTextureSize) ^ (y * 8 / kTextureSize)) & 1 ? 0xFF50A050u : 0xFF806040u;
}

// The flakes: a box 20 wide, 20 tall and 20 deep, 30 units in front of a camera at the origin.
constexpr float kBoxWidth = 20, kBoxHeight = 20, kBoxDepth = 20, kBoxZ = 30;
constexpr float kFlakeSize = 0.08f;
constexpr float kFrameSeconds = 0.005f;  // the weather step of a frame

}  // namespace zarvo::bench::terrain
