// Placement maths shared by every placed entity (objects, terrain grids, particle emitters):
// the rotation from Euler angles, the world matrix scale · rotation · translation, angle
// wrapping, and a small placement record for entities that need no glue or limbs. Header only,
// so modules use it without the rest of the object module.
#pragma once

#include <cmath>

#include "platform/gfxutil/matrix.h"

namespace zarvo::basic3d {

namespace placement_maths {
namespace gu = platform::gfxutil;
constexpr float kRadians = 0.017453292f;
}  // namespace placement_maths

// The rotation for angles in degrees: X, then Y, then Z (order 0), or Z, Y, X (order 1). Axes
// whose angle is 0 are left out of the product: multiplying by the identity changes nothing.
inline platform::gfxutil::Mat4 EulerRotationDegrees(platform::gfxutil::Vec3 degrees, int order) {
  namespace gu = placement_maths::gu;
  gu::Mat4 r = gu::MatrixIdentity();
  bool first = true;
  auto add = [&](float angle, gu::Mat4 (*make)(float)) {
    if (angle == 0) return;
    r = first ? make(angle * placement_maths::kRadians) : r * make(angle * placement_maths::kRadians);
    first = false;
  };
  const bool zyx = order == 1;
  add(zyx ? degrees.z : degrees.x, zyx ? gu::MatrixRotationZ : gu::MatrixRotationX);
  add(degrees.y, gu::MatrixRotationY);
  add(zyx ? degrees.x : degrees.z, zyx ? gu::MatrixRotationX : gu::MatrixRotationZ);
  return r;
}

// Scale, then rotation, then translation, multiplied out.
inline platform::gfxutil::Mat4 PlacedWorld(const platform::gfxutil::Mat4& scaleRotation,
                                           platform::gfxutil::Vec3 position) {
  platform::gfxutil::Mat4 world = scaleRotation;
  world.m[3][0] = position.x;
  world.m[3][1] = position.y;
  world.m[3][2] = position.z;
  return world;
}

// Wraps an angle into [0, 360) in steps of 360; after 100 steps it gives up with 0.
inline float WrapDegrees(float angle) {
  for (int step = 0; step < 100; ++step) {
    if (angle < 0) {
      angle += 360;
    } else if (angle >= 360) {
      angle -= 360;
    } else {
      return angle;
    }
  }
  return angle >= 0 && angle < 360 ? angle : 0;
}

// Position, angles and scale of an entity without glue or limbs, with its world matrix built
// when read after a change.
struct SimplePlacement {
  platform::gfxutil::Vec3 position, rotation, scale{1, 1, 1};
  int rotationOrder = 0;
  bool lockedToCamera = false;

  void moveTo(platform::gfxutil::Vec3 p) { position = p, stale_ = true; }
  void turnTo(platform::gfxutil::Vec3 degrees) { rotation = degrees, stale_ = true; }
  void scaleTo(platform::gfxutil::Vec3 factors) { scale = factors, stale_ = true; }
  const platform::gfxutil::Mat4& world() {
    if (stale_) {
      const auto s = platform::gfxutil::MatrixScaling(scale.x, scale.y, scale.z);
      world_ = PlacedWorld(s * EulerRotationDegrees(rotation, rotationOrder), position);
      stale_ = false;
    }
    return world_;
  }

 private:
  platform::gfxutil::Mat4 world_ = platform::gfxutil::MatrixIdentity();
  bool stale_ = true;
};

}  // namespace zarvo::basic3d
