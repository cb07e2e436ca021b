// Placement: the world matrix from position, angles (or the free-flight matrix), pivot, scale
// and glue; the frame hierarchy's matrices; and the placement, free-flight, glue, pivot,
// orientation and limb commands. Commands store their values and mark the object; the
// matrices are rebuilt once, when something reads them (a query, a glue, drawing).
#include <cmath>

#include "basic3d/basic3d.h"
#include "basic3d/placement_maths.h"
#include "basic3d/state_internal.h"
#include "core/modules.h"
#include "core/services.h"

namespace zarvo::basic3d {
namespace {

constexpr float kRadians = 0.017453292f;
constexpr float kDegrees = 57.29578f;

gu::Vec3 Degrees(gu::Vec3 radians) { return radians * kDegrees; }

// The rotation part of a matrix (translation removed).
gu::Mat4 RotationPart(gu::Mat4 m) {
  // Clears the translation row and the fourth column, and sets m[3][3] to 1, so only the 3x3
  // rotation and scale block stays and the result still works as an affine matrix.
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0;
  m.m[3][3] = 1;
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
  return m;
}

// The translation sits in the fourth row because these matrices use row vectors: world is scale,
// then rotation, then translation, multiplied left to right.
gu::Vec3 Translation(const gu::Mat4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The host frame's world matrix, or null when the glue no longer holds (host gone, limb gone).
bool HostFrameWorld(const ObjectRecord& object, gu::Mat4* out) {
  const Placement& p = object.placement;
  // A glue whose host is the object itself is treated like a host that no longer exists.
  const ObjectRecord* host = p.glueHost != object.id ? FindObject(p.glueHost) : nullptr;
  if (host == nullptr) return false;
  const ObjectRecord& source = host->source();
  // The limb number is checked against the frames of host.source(), not against the host's own
  // list.
  if (p.glueLimb < 0 || static_cast<std::size_t>(p.glueLimb) >= source.frames.size()) return false;
  const FrameRecord& frame = *source.frames[static_cast<std::size_t>(p.glueLimb)];
  *out = frame.combined * host->placement.world;
  return true;
}

// Rebuilds one object's matrices, its host's already current.
void Rebuild(ObjectRecord& object) {
  Placement& p = object.placement;
  // A locked world is left untouched and stale stays set, so every later read calls Rebuild again
  // and returns at once.
  if (p.worldLocked) return;
  p.scaleMatrix = gu::MatrixScaling(p.scale.x, p.scale.y, p.scale.z);
  p.translation = gu::MatrixTranslation(p.position.x, p.position.y, p.position.z);
  // look, up and right are taken before the pivot is applied, so movement follows the object's
  // angles and ignores the pivot.
  gu::Mat4 rotation = p.freeFlight ? p.freeFlightMatrix : EulerRotation(p);
  p.look = gu::TransformNormal({0, 0, 1}, rotation);
  p.up = gu::TransformNormal({0, 1, 0}, rotation);
  p.right = gu::TransformNormal({1, 0, 0}, rotation);
  // The pivot matrix comes first in row-vector order, so it acts in object space before the
  // object's own rotation.
  if (p.pivot) rotation = p.pivotMatrix * rotation;
  p.rotationMatrix = rotation;
  p.scaleRotation = p.scaleMatrix * rotation;
  // Scale, rotation and translation multiplied out.
  p.world = PlacedWorld(p.scaleRotation, p.position);
  if (p.glued) {
    gu::Mat4 host;
    if (!HostFrameWorld(object, &host)) {
      p.glued = false;  // the host or its limb went away: the glue is undone
    } else {
      // The glued world is the object's local placement times the host limb's matrix. In
      // position-only mode just the host translation is used: position (0,1,0) on a limb at
      // (5,0,0) gives (5,1,0), however the limb is turned.
      p.world = p.world * (p.gluePositionOnly ? gu::MatrixTranslation(host.m[3][0], host.m[3][1], host.m[3][2]) : host);
      // From here scaleRotation holds the whole glued world, translation included.
      p.scaleRotation = p.world;
    }
  }
  // Clears each frame's updated flag, as UpdateFrames also does, so code that tests the flag sees
  // the frames as out of date for the new placement.
  for (FrameRecord* frame : object.frames) frame->updated = false;
  p.stale = false;
}

// Turns in free flight: the stored angles are refreshed from the matrix as it was before the
// turn (so a query straight after reports the angles from before it), then the turn is applied
// on the left, about the object's own axis.
void FreeTurn(int id, const gu::Mat4& turn) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  Placement& p = object->placement;
  // On the first turn out of Euler mode, the matrix is seeded from the current angles so the
  // orientation does not jump.
  if (!p.freeFlight) {
    p.freeFlightMatrix = EulerRotation(p);
    p.freeFlight = true;
  }
  p.rotation = Degrees(gu::EulerAnglesXYZ(p.freeFlightMatrix));
  p.freeFlightMatrix = turn * p.freeFlightMatrix;
  MarkMoved(*object);
}

void SetAngles(int id, const bool which[3], gu::Vec3 angles) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  Placement& p = object->placement;
  // Setting any angle leaves free flight. Axes that are not set keep their stored values, which
  // FreeTurn last refreshed from the matrix.
  p.freeFlight = false;
  if (which[0]) p.rotation.x = angles.x;
  if (which[1]) p.rotation.y = angles.y;
  if (which[2]) p.rotation.z = angles.z;
  MarkMoved(*object);
}

// Moves along one of the object's direction vectors.
void MoveAlong(int id, gu::Vec3 Placement::*axis, float distance) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  // Brings look, up and right up to date with any pending position or angle change before they are
  // used.
  UpdateWorld(*object);
  Placement& p = object->placement;
  p.lastPosition = p.position;
  // The member pointer picks the direction vector. Left and down pass a negated distance along
  // right and up.
  p.position = p.position + p.*axis * distance;
  MarkMoved(*object);
}

// atan2 returns values in (-pi, pi], so one addition of 2*pi maps them into [0, 2*pi). For
// example, -pi/2 becomes 3*pi/2.
float WrapRadians(float angle) {
  constexpr float kTwoPi = 6.2831855f;
  if (angle < 0) angle += kTwoPi;
  return angle;
}

// The glue chain from `host` reaches `id`, or with the new link would be longer than a chain
// may be (256 links).
bool GlueWouldLoop(int id, int host) {
  // Follows glueHost links from the new host. Example: B is glued to A, and gluing A to B is asked
  // for. The walk starts at B, which is not A, so it steps to B's host, A, and returns true. It
  // stops with false at an object that is missing or not glued.
  int at = host;
  for (int links = 1; links <= kMaxGlueChain; ++links) {
    if (at == id) return true;
    const ObjectRecord* next = FindObject(at);
    if (next == nullptr || !next->placement.glued) return false;
    at = next->placement.glueHost;
  }
  return true;
}

FrameRecord* CheckedLimb(int id, int limb) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return nullptr;
  // CheckLimb still runs, so a bad limb number is reported as usual. Returning null makes every
  // limb command do nothing on an instance.
  if (object->master != nullptr) {  // limbs of an instance belong to its master
    CheckLimb(*object, limb);
    return nullptr;
  }
  return CheckLimb(*object, limb);
}

void LimbChanged(int id, FrameRecord& frame) {
  // Order matters: the frame's user matrix is rebuilt before UpdateFrames combines it down the
  // hierarchy, and MarkMoved then makes the world matrix and collision data be rebuilt.
  RebuildUserMatrix(frame);
  if (ObjectRecord* object = FindObject(id)) {
    UpdateFrames(*object);
    MarkMoved(*object);
  }
}

// The current camera's view (the one `SetCurrentCamera` chose, kept in the core record's
// cameraValue): from the camera module, or the device's transform without one.
bool CurrentView(gu::Mat4* view) {
  const core::CameraServices& cameras = core::Cameras();
  // A null service pointer means no camera module is present, so the device's view transform is
  // used instead.
  if (cameras.getCameraData != nullptr) {
    core::CameraView data;
    const CoreData* core = State().core;
    // If the camera module refuses the request, the caller leaves the object unchanged.
    if (!cameras.getCameraData(core != nullptr ? core->cameraValue : 0, &data)) return false;
    *view = data.view;
    return true;
  }
  gfx::Device* device = Device();
  return device != nullptr && gfx::Succeeded(device->getTransform(gfx::TransformType::View, *view));
}

}  // namespace

// rotationOrder is 0 for XYZ and 1 for ZYX, as set by the two commands further down.
gu::Mat4 EulerRotation(const Placement& p) { return EulerRotationDegrees(p.rotation, p.rotationOrder); }

void MarkMoved(ObjectRecord& object) {
  // stale puts off the matrix rebuild until something reads it. The collision flag is raised in
  // the same call, so collision data is refreshed too.
  object.placement.stale = true;
  object.collision.moved = true;
}

// Glued objects follow their host: the chain is walked from the far end (at most 256 links; a
// chain beyond that is cut where it stops).
void UpdateWorld(ObjectRecord& object) {
  if (!object.placement.glued) {
    if (object.placement.stale) Rebuild(object);
    return;
  }
  // The chain holds the object, then its host, then that host's host, and so on. It stops at an
  // unglued object, a missing or self-referring host, or 257 entries.
  std::vector<ObjectRecord*> chain{&object};
  while (chain.size() <= static_cast<std::size_t>(kMaxGlueChain) && chain.back()->placement.glued) {
    ObjectRecord* host = FindObject(chain.back()->placement.glueHost);
    if (host == nullptr || host == chain.back()) break;
    chain.push_back(host);
  }
  // This also undoes the glue of the last link when the walk broke on a missing or self-referring
  // host.
  if (chain.back()->placement.glued) chain.back()->placement.glued = false;  // beyond 256 links
  // Rebuilds run from the farthest host down, so each HostFrameWorld reads a host world that is
  // already current. Members of a glued chain are rebuilt even when they are not stale.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) Rebuild(**it);
}

void RebuildUserMatrix(FrameRecord& frame) {
  // Row-vector order: scale, then rotation about X, then Y, then Z, then the offset. The stored
  // angles are in degrees.
  frame.user = gu::MatrixScaling(frame.scale.x, frame.scale.y, frame.scale.z) *
               gu::MatrixRotationX(frame.rotation.x * kRadians) * gu::MatrixRotationY(frame.rotation.y * kRadians) *
               gu::MatrixRotationZ(frame.rotation.z * kRadians) *
               gu::MatrixTranslation(frame.offset.x, frame.offset.y, frame.offset.z);
}

void UpdateFrames(ObjectRecord& object) {
  for (FrameRecord* frame : object.frames) {  // parents come before their children
    frame->local = frame->user * frame->rest;
    frame->updated = false;
    // combined is the local matrix times the parent's combined matrix, so it is relative to the
    // object, not the world.
    frame->combined = frame->parent != nullptr ? frame->local * frame->parent->combined : frame->local;
    // A zero w is reset to 1 so the combined matrix stays a usable affine transform.
    if (frame->combined.m[3][3] == 0) frame->combined.m[3][3] = 1;
  }
}

}  // namespace zarvo::basic3d

namespace zarvo {
using namespace basic3d;

// ---- Placement ----------------------------------------------------------------------------------
void PositionObject(int id, float x, float y, float z) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  // Keeps the previous position before it is overwritten. RememberPlacement also stores it once
  // per frame.
  object->placement.lastPosition = object->placement.position;
  object->placement.position = {x, y, z};
  MarkMoved(*object);
}

void RotateObject(int id, float x, float y, float z) {
  // These masks tell SetAngles which axes to write. The other components of the vector passed are
  // ignored.
  static constexpr bool kAll[3] = {true, true, true};
  SetAngles(id, kAll, {x, y, z});
}
void XRotateObject(int id, float angle) {
  static constexpr bool kX[3] = {true, false, false};
  SetAngles(id, kX, {angle, 0, 0});
}
void YRotateObject(int id, float angle) {
  static constexpr bool kY[3] = {false, true, false};
  SetAngles(id, kY, {0, angle, 0});
}
void ZRotateObject(int id, float angle) {
  static constexpr bool kZ[3] = {false, false, true};
  SetAngles(id, kZ, {0, 0, angle});
}

void ScaleObject(int id, float x, float y, float z) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  // Scale is given in percent. For example, (200, 50, 100) becomes (2, 0.5, 1), the largest factor
  // is 2, and scaledRadius is twice the base radius.
  object->placement.scale = gu::Vec3{x, y, z} / 100.0f;
  const float largest = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z))) / 100.0f;
  CollisionData& c = object->collision;
  c.scaledRadius = c.radius * largest;
  // Only a positive collision radius is changed. For type 1 it is the base radius plus a fixed
  // amount whatever the scale; other types scale with the largest factor.
  if (c.collisionRadius > 0) c.collisionRadius = c.type == 1 ? c.baseRadius + 3000 : c.baseRadius * largest;
  MarkMoved(*object);
}

void PointObject(int id, float x, float y, float z) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  Placement& p = object->placement;
  gu::Vec3 d = gu::Vec3{x, y, z} - p.position;
  // Yaw is the angle about Y measured from +Z. A target at (1,0,0) from the origin gives
  // atan2(1,0) = pi/2, which is 90 degrees.
  const float yaw = WrapRadians(std::atan2(d.x, d.z));
  // Turning the direction back by the yaw puts it in the YZ plane, so pitch comes from its y and z
  // alone. For the example above it becomes (0,0,1), and the pitch is 0.
  d = gu::TransformNormal(d, gu::MatrixRotationY(-yaw));
  const float pitch = WrapRadians(-std::atan2(d.y, d.z));
  p.freeFlight = false;
  // Angles are stored in wrapped degrees and the roll is reset to zero.
  p.rotation = {WrapDegrees(pitch * kDegrees), WrapDegrees(yaw * kDegrees), 0};
  MarkMoved(*object);
}

void MoveObject(int id, float distance) { MoveAlong(id, &Placement::look, distance); }
void MoveObjectLeft(int id, float distance) { MoveAlong(id, &Placement::right, -distance); }
void MoveObjectRight(int id, float distance) { MoveAlong(id, &Placement::right, distance); }
void MoveObjectUp(int id, float distance) { MoveAlong(id, &Placement::up, distance); }
void MoveObjectDown(int id, float distance) { MoveAlong(id, &Placement::up, -distance); }

void SetObjectRotationXYZ(int id) {
  if (ObjectRecord* object = CheckObject(id)) {
    object->placement.rotationOrder = 0;
    MarkMoved(*object);
  }
}
void SetObjectRotationZYX(int id) {
  if (ObjectRecord* object = CheckObject(id)) {
    object->placement.rotationOrder = 1;
    MarkMoved(*object);
  }
}

// ---- Free flight --------------------------------------------------------------------------------
void TurnObjectLeft(int id, float angle) { FreeTurn(id, gu::MatrixRotationY(-angle * kRadians)); }
void TurnObjectRight(int id, float angle) { FreeTurn(id, gu::MatrixRotationY(angle * kRadians)); }
// Signs: turning left, pitching up and rolling right use negative angles about Y, X and Z.
void PitchObjectUp(int id, float angle) { FreeTurn(id, gu::MatrixRotationX(-angle * kRadians)); }
void PitchObjectDown(int id, float angle) { FreeTurn(id, gu::MatrixRotationX(angle * kRadians)); }
void RollObjectLeft(int id, float angle) { FreeTurn(id, gu::MatrixRotationZ(angle * kRadians)); }
void RollObjectRight(int id, float angle) { FreeTurn(id, gu::MatrixRotationZ(-angle * kRadians)); }

// ---- Glue, pivot and orientation ----------------------------------------------------------------
void GlueObjectToLimb(int id, int host, int limb, int mode) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  ObjectRecord* hostObject = CheckObject(host);
  // CheckObject and CheckLimb report their own errors. A loop, or a chain that is too long, is
  // reported as kNoLimb and nothing changes.
  if (hostObject == nullptr || CheckLimb(*hostObject, limb) == nullptr) return;
  if (GlueWouldLoop(id, host)) {
    Report(kNoLimb);
    return;
  }
  Placement& p = object->placement;
  p.glued = true;
  p.glueHost = host;
  p.glueLimb = limb;
  // Mode 1 follows only the limb's position. Mode 2 also zeroes the position so the object sits
  // exactly on the limb. Any other mode keeps the position as an offset in limb space.
  p.gluePositionOnly = mode == 1;
  if (mode == 2) p.position = {};
  MarkMoved(*object);
}

void UnglueObject(int id) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  // The world is brought up to date first, so the unglued object keeps its current world position.
  // Its orientation goes back to its own angles or matrix.
  UpdateWorld(*object);
  Placement& p = object->placement;
  if (p.glued) p.position = Translation(p.world);
  p.glued = false;
  p.gluePositionOnly = false;
  MarkMoved(*object);
}

void FixObjectPivot(int id) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  Placement& p = object->placement;
  gu::Mat4 rotation = p.freeFlight ? p.freeFlightMatrix : EulerRotation(p);
  if (p.pivot) rotation = p.pivotMatrix * rotation;
  // The current rotation, including any earlier pivot, becomes the new pivot and the angles are
  // zeroed. The object looks the same, and later rotations are applied on top of this one.
  p.pivotMatrix = rotation;
  p.pivot = true;
  p.freeFlight = false;
  p.rotation = {};
  MarkMoved(*object);
}

void SetObjectToObjectOrientation(int id, int source) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  ObjectRecord* from = CheckObject(source);
  if (from == nullptr) return;
  UpdateWorld(*from);
  Placement& p = object->placement;
  const Placement& q = from->placement;
  // The source's pivot is not copied, so two pivoted objects can still face different ways.
  p.freeFlight = q.freeFlight;
  p.freeFlightMatrix = q.freeFlightMatrix;
  p.rotationOrder = q.rotationOrder;
  p.rotation = q.rotation;
  MarkMoved(*object);
}

void SetObjectToObjectOrientation(int id, int source, int limb) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  ObjectRecord* from = CheckObject(source);
  if (from == nullptr) return;
  FrameRecord* frame = CheckLimb(*from, limb);
  if (frame == nullptr) return;
  Placement& p = object->placement;
  p.freeFlight = true;
  // The limb's combined matrix is relative to the source object, so the source's own rotation is
  // not included. The stored angles are not refreshed here.
  p.freeFlightMatrix = RotationPart(frame->combined);
  MarkMoved(*object);
}

void SetObjectToCameraOrientation(int id) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  gu::Mat4 view;
  if (!CurrentView(&view)) return;
  Placement& p = object->placement;
  p.freeFlight = true;
  // Transposing an orthonormal rotation inverts it. The view maps world to camera space, so its
  // inverse gives the camera's orientation in the world.
  p.freeFlightMatrix = gu::MatrixTranspose(RotationPart(view));  // the view's rotation undone
  // The angles are refreshed from the new matrix so angle queries match it.
  p.rotation = Degrees(gu::EulerAnglesXYZ(p.freeFlightMatrix));
  MarkMoved(*object);
}

// ---- Limb placement -----------------------------------------------------------------------------
void OffsetLimb(int id, int limb, float x, float y, float z) {
  if (FrameRecord* frame = CheckedLimb(id, limb)) {
    frame->offset = {x, y, z};
    LimbChanged(id, *frame);
  }
}
void RotateLimb(int id, int limb, float x, float y, float z) {
  if (FrameRecord* frame = CheckedLimb(id, limb)) {
    frame->rotation = {x, y, z};
    LimbChanged(id, *frame);
  }
}
void ScaleLimb(int id, int limb, float x, float y, float z) {
  if (FrameRecord* frame = CheckedLimb(id, limb)) {
    frame->scale = gu::Vec3{x, y, z} / 100.0f;
    LimbChanged(id, *frame);
  }
}

// ---- Queries --------------------------------------------------------------------------------------
namespace {
gu::Vec3 WorldPosition(int id) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return {};
  // An unglued object's stored position is its world position, so no rebuild is needed. A glued
  // one must be read from its world matrix.
  if (!object->placement.glued) return object->placement.position;
  UpdateWorld(*object);
  return Translation(object->placement.world);
}
float Angle(int id, float gu::Vec3::*axis) {
  const ObjectRecord* object = CheckObject(id);
  // Angles are the stored degrees. In free flight they change only when FreeTurn or
  // SetObjectToCameraOrientation refresh them.
  return object != nullptr ? object->placement.rotation.*axis : 0.0f;
}
}  // namespace

float ObjectPositionX(int id) { return WorldPosition(id).x; }
float ObjectPositionY(int id) { return WorldPosition(id).y; }
float ObjectPositionZ(int id) { return WorldPosition(id).z; }
float ObjectAngleX(int id) { return Angle(id, &gu::Vec3::x); }
float ObjectAngleY(int id) { return Angle(id, &gu::Vec3::y); }
float ObjectAngleZ(int id) { return Angle(id, &gu::Vec3::z); }

ObjectVector ObjectPositionVector(int id) {
  const ObjectRecord* object = CheckObject(id);
  // Returns the stored position even for a glued object, unlike ObjectPositionX, which reads the
  // glued world.
  if (object == nullptr) return {};
  const gu::Vec3 v = object->placement.position;
  return {v.x, v.y, v.z};
}
ObjectVector ObjectAngleVector(int id) {
  const ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return {};
  const gu::Vec3 v = object->placement.rotation;
  return {v.x, v.y, v.z};
}

}  // namespace zarvo
