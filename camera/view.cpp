// Where a camera stands and looks: the view update, the projection, the default step, the
// Euler and free rotations, movement, following, the arrow keys and the queries.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "camera/camera.h"
#include "camera/camera_internal.h"
#include "camera/state_internal.h"
#include "core/services.h"
#include "input/input.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::camera {
namespace {

constexpr float kRadians = 0.017453292f;             // per degree, for angles in commands
constexpr float kFreeRadians = 0.01745329238474369f;  // per degree, for turn, pitch and roll
constexpr float kDegrees = 57.295776f;               // per radian
constexpr float kTwoPi = 6.283185258507729f;
// Used only by SetCameraToObjectOrientation, to report what an object check would when no
// 3D-object service is installed.
constexpr int kMaxObjectNumber = 22000000;
constexpr int kObjectOutOfRange = 7006, kObjectMissing = 7008;

// For an orientation (camera to world), rows 0, 1 and 2 are the camera's right, up and look axes
// in world space; UpdateView reads them this way.
gu::Vec3 Row(const gu::Mat4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// The camera's orientation (camera to world) from its angles, in its rotation order.
gu::Mat4 EulerOrientation(const CameraRecord& camera) {
  const gu::Mat4 x = gu::MatrixRotationX(camera.angles.x * kRadians);
  const gu::Mat4 y = gu::MatrixRotationY(camera.angles.y * kRadians);
  const gu::Mat4 z = gu::MatrixRotationZ(camera.angles.z * kRadians);
  // With orderXYZ the product is Rx·Ry·Rz, otherwise Rz·Ry·Rx. The same three angles give
  // different orientations in the two orders.
  return camera.orderXYZ ? x * y * z : z * y * x;
}

// The angles (degrees) that rebuild an orientation in the given order. Rz·Ry·Rx is the
// transpose of Rx(-x)·Ry(-y)·Rz(-z), so the Z, Y, X angles are those of the transpose, negated.
// Looking along the decomposition's pole (angle y at ±90) only the sum or difference of the
// other two is defined: all of it goes into one angle, so the round trip still holds.
gu::Vec3 AnglesOf(const gu::Mat4& orientation, bool orderXYZ) {
  if (orderXYZ) return gu::EulerAnglesXYZ(orientation) * kDegrees;
  return gu::EulerAnglesXYZ(gu::MatrixTranspose(orientation)) * -kDegrees;
}

// Keeps the free rotation a rotation after many products: its rows made unit and at right angles.
void Orthonormalise(gu::Mat4& m) {
  // The look row is kept in direction and only normalised. Right is rebuilt perpendicular to up
  // and look, and up is rebuilt from look and right. Since both of those are unit and at right
  // angles, their cross product is already unit.
  const gu::Vec3 z = gu::Normalize(Row(m, 2));
  const gu::Vec3 x = gu::Normalize(gu::Cross(Row(m, 1), z));
  const gu::Vec3 y = gu::Cross(z, x);
  if (!(gu::LengthSq(x) > 0.5f)) return;  // degenerate (or NaN): leave it as it is
  m = {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {z.x, z.y, z.z, 0}, {0, 0, 0, 1}}};
}

// Brings an angle into [0, 360) by whole turns, at most 100 of them; 0 when that is not enough.
float Wrap(float degrees) {
  // Example: -725 becomes -365, then -5, then 355. 36360 still leaves 360 after 100 turns, so it
  // gives 0, as NaN does.
  for (int i = 0; i < 100 && degrees < 0.0f; ++i) degrees += 360.0f;
  for (int i = 0; i < 100 && degrees >= 360.0f; ++i) degrees -= 360.0f;
  return degrees >= 0.0f && degrees < 360.0f ? degrees : 0.0f;
}

// atan2 gives [-π, π]; adding one turn to a negative result brings it into [0, 2π]. For example,
// -π/2 becomes 3π/2.
float WrapRadians(float radians) { return radians < 0.0f ? radians + kTwoPi : radians; }

void SetTransforms(const CameraRecord& camera) {
  // With no device only the record changes; the transforms reach the device at the next update
  // made while one exists.
  if (gfx::Device* device = Device()) {
    device->setTransform(gfx::TransformType::View, camera.view);
    device->setTransform(gfx::TransformType::Projection, camera.projection);
  }
}

// The Euler setters: change the angles, leave free rotation, update the view.
template <class Change>
void SetAngles(int id, Change change) {
  if (CameraRecord* camera = Camera(id)) {
    change(camera->angles);
    // With free rotation off, UpdateView rebuilds from the angles and ignores freeMatrix. The next
    // FreeRotate enters free rotation again from the view.
    camera->freeRotation = false;
    UpdateView(*camera);
  }
}

// Turn, pitch and roll: the free rotation (entered from the current view) times a rotation
// about one of the camera's own axes.
void FreeRotate(int id, gu::Mat4 (*axisRotation)(float), float degrees) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  // The view's upper 3×3 is the world-to-camera rotation. Zeroing its translation row leaves just
  // the rotation freeMatrix must hold, so turning starts from exactly what is on screen.
  if (!camera->freeRotation) {
    camera->freeMatrix = camera->view;
    camera->freeMatrix.m[3][0] = camera->freeMatrix.m[3][1] = camera->freeMatrix.m[3][2] = 0.0f;
    camera->freeRotation = true;
  }
  // Orthonormalising after each product keeps rounding from turning the matrix into a scale or
  // shear over many calls.
  camera->freeMatrix = camera->freeMatrix * axisRotation(degrees * kFreeRadians);
  Orthonormalise(camera->freeMatrix);
  UpdateView(*camera);
}

// The member pointer picks look, right or up as set by the last UpdateView, so moves follow the
// current orientation. A negative distance moves the other way, which is how MoveCameraLeft and
// MoveCameraDown work.
void Move(int id, gu::Vec3 CameraRecord::*axis, float distance) {
  if (CameraRecord* camera = Camera(id)) {
    camera->position = camera->position + camera->*axis * distance;
    UpdateView(*camera);
  }
}

// A query's value, 0 when the camera does not exist.
template <class Read>
float Query(int id, Read read) {
  // Camera() reports 7201 or 7203 before the 0 is returned.
  const CameraRecord* camera = Camera(id);
  return camera != nullptr ? read(*camera) : 0.0f;
}

}  // namespace

// Under free rotation, the orientation is the transpose of freeMatrix (camera to world). The
// angles are recomputed from it so queries and later Euler setters continue from the same
// orientation.
void UpdateView(CameraRecord& camera) {
  gu::Mat4 orientation;
  if (camera.freeRotation) {
    orientation = gu::MatrixTranspose(camera.freeMatrix);
    camera.angles = AnglesOf(orientation, camera.orderXYZ);
  } else {
    orientation = EulerOrientation(camera);
  }
  camera.right = Row(orientation, 0);
  camera.up = Row(orientation, 1);
  camera.look = Row(orientation, 2);
  const gu::Vec3 r = camera.right, u = camera.up, l = camera.look, p = camera.position;
  // The view inverts orientation plus position: the axes become columns, and the bottom row is
  // minus the position's dot product with each axis. Example: identity orientation at (0,0,-10)
  // gives a bottom row of (0,0,10), so the world origin lands 10 units ahead.
  camera.view = {{{r.x, u.x, l.x, 0},
                  {r.y, u.y, l.y, 0},
                  {r.z, u.z, l.z, 0},
                  {-gu::Dot(p, r), -gu::Dot(p, u), -gu::Dot(p, l), 1}}};
  SetTransforms(camera);
}

void RebuildProjection(int id, CameraRecord& camera) {
  // The field of view is in degrees and the aspect is width over height. Only the current camera's
  // projection is pushed here.
  camera.projection = gu::MatrixPerspectiveFovLH(camera.fieldOfView * kRadians, camera.aspect, camera.nearZ, camera.farZ);
  if (id == State().current) {
    if (gfx::Device* device = Device()) device->setTransform(gfx::TransformType::Projection, camera.projection);
  }
}

void ApplyDefaults(int id, CameraRecord& camera) {
  CameraState& st = State();
  // The source viewport: camera 0's, or for camera 0 the device's.
  ViewRect source;
  // A camera other than 0 copies camera 0's viewport when camera 0 exists. Camera 0 reads the
  // device's viewport. With neither, the source stays all zero with depth 0 to 1.
  if (const CameraRecord* zero = id != 0 ? st.cameras.find(0) : nullptr) {
    source = zero->viewport;
  } else if (gfx::Device* device = Device()) {
    const gfx::Viewport v = device->viewport();
    source = {static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.x + v.width),
              static_cast<int>(v.y + v.height), v.minZ, v.maxZ};
  }
  // Sizes of a viewport given backwards or from end to end of the integers stay in range.
  const auto extent = [](int from, int to) {
    // Subtracting in 64 bits cannot overflow. Example: left 10 and right 5 give -5, clamped to 0.
    // INT_MIN to INT_MAX gives 2^32-1, clamped to INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{to} - from, 0, std::numeric_limits<int>::max()));
  };
  const int sourceWidth = extent(source.left, source.right), sourceHeight = extent(source.top, source.bottom);
  // The core's display size wins for the viewports, while the aspect below still comes from the
  // source size.
  const int width = st.core != nullptr ? st.core->displayWidth : sourceWidth;
  const int height = st.core != nullptr ? st.core->displayHeight : sourceHeight;

  camera.fieldOfView = std::bit_cast<float>(0x4277D93Au);  // 61.962135 degrees
  // Only the initial viewport keeps the source's depth range; the working viewport is set again
  // below with depth 0 to 1.
  camera.initialViewport = camera.viewport = {0, 0, width, height, source.minZ, source.maxZ};
  // A record that already has an aspectOverride keeps it. Otherwise, for example, an 800 by 600
  // source gives 1.3333, and a zero source height gives 1.
  camera.aspect = camera.aspectOverride != 0.0f ? camera.aspectOverride
                  : sourceHeight != 0           ? static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight)
                                                : 1.0f;
  RebuildProjection(id, camera);
  camera.viewport = {0, 0, width, height, 0.0f, 1.0f};
  camera.position = {};
  camera.freeRotation = false;
  camera.orderXYZ = true;
  // The angles are left as they were; position, rotation mode and order are reset before the view
  // is rebuilt.
  UpdateView(camera);
  // Cameras 1 and up get a backdrop with their own colour; camera 0 keeps its record's.
  if (id >= 1) {
    camera.backdrop = true;
    camera.backdropColour = 0xFF008000;
  }
  camera.clipMode = kNoClip;
  camera.clipPlane = {};
}

// The yaw comes from atan2(x, z), so looking along +z is 0. The offset is turned back by the yaw
// into the y-z plane, and the pitch is read there. Example: from the origin, point (10,0,10) gives
// angles (0,45,0), and point (0,10,0) gives (270,0,0).
void LookAt(CameraRecord& camera, gu::Vec3 point) {
  const gu::Vec3 d = point - camera.position;
  const float yaw = WrapRadians(std::atan2(d.x, d.z));
  const gu::Vec3 level = gu::TransformCoord(d, gu::MatrixRotationY(-yaw));
  const float pitch = WrapRadians(-std::atan2(level.y, level.z));
  camera.angles = {Wrap(pitch * kDegrees), Wrap(yaw * kDegrees), 0.0f};
  camera.freeRotation = false;
  UpdateView(camera);
}

}  // namespace zarvo::camera

namespace zarvo {

namespace gu = platform::gfxutil;
using camera::Camera;
using camera::CameraRecord;
using camera::State;

// ---- Place and orientation ----------------------------------------------------------------------

void PositionCamera(int id, float x, float y, float z) {
  if (CameraRecord* camera = Camera(id)) {
    camera->position = {x, y, z};
    camera::UpdateView(*camera);
  }
}
// This and every id-less form below that passes State().current acts on the current camera.
void PositionCamera(float x, float y, float z) { PositionCamera(State().current, x, y, z); }

void RotateCamera(int id, float x, float y, float z) {
  camera::SetAngles(id, [&](gu::Vec3& a) { a = {x, y, z}; });
}
void RotateCamera(float x, float y, float z) { RotateCamera(State().current, x, y, z); }
void XRotateCamera(int id, float angle) {
  camera::SetAngles(id, [&](gu::Vec3& a) { a.x = angle; });
}
void XRotateCamera(float angle) { XRotateCamera(State().current, angle); }
void YRotateCamera(int id, float angle) {
  camera::SetAngles(id, [&](gu::Vec3& a) { a.y = angle; });
}
void YRotateCamera(float angle) { YRotateCamera(State().current, angle); }
void ZRotateCamera(int id, float angle) {
  camera::SetAngles(id, [&](gu::Vec3& a) { a.z = angle; });
}
void ZRotateCamera(float angle) { ZRotateCamera(State().current, angle); }

void PointCamera(int id, float x, float y, float z) {
  if (CameraRecord* camera = Camera(id)) camera::LookAt(*camera, {x, y, z});
}
void PointCamera(float x, float y, float z) { PointCamera(State().current, x, y, z); }

void SetCameraRotationXYZ(int id) {
  // Only the order flag changes; the view is not rebuilt until the next update, and the angles are
  // then read in the new order.
  if (CameraRecord* camera = Camera(id)) camera->orderXYZ = true;
}
// The id-less order setters act on camera 0.
void SetCameraRotationXYZ() { SetCameraRotationXYZ(0); }
void SetCameraRotationZYX(int id) {
  if (CameraRecord* camera = Camera(id)) camera->orderXYZ = false;
}
void SetCameraRotationZYX() { SetCameraRotationZYX(0); }

void SetCameraToObjectOrientation(int id, int object) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  core::ObjectOrientation orientation;
  int code;
  // The service returns 0 on success; any other value is an error code and is reported as is.
  if (auto read = core::Objects().getObjectOrientation) {
    code = read(object, &orientation);
  } else {  // no 3D objects: the object check fails as it would on an empty store
    code = object < 1 || object > camera::kMaxObjectNumber ? camera::kObjectOutOfRange : camera::kObjectMissing;
  }
  if (code != 0) return State().errors.report(code);
  if (orientation.freeFlight) {
    // An object's free-flight matrix turns object to world; a camera's turns world to camera.
    camera->freeMatrix = gu::MatrixTranspose(orientation.freeFlightMatrix);
    // Zeroing the translation row and last column and setting the corner to 1 keeps only the
    // rotation.
    camera->freeMatrix.m[3][0] = camera->freeMatrix.m[3][1] = camera->freeMatrix.m[3][2] = 0.0f;
    camera->freeMatrix.m[0][3] = camera->freeMatrix.m[1][3] = camera->freeMatrix.m[2][3] = 0.0f;
    camera->freeMatrix.m[3][3] = 1.0f;
    camera->freeRotation = true;
  } else {  // the same angles in the same order give the same orientation
    camera->angles = orientation.angles;
    camera->orderXYZ = !orientation.orderZYX;
    camera->freeRotation = false;
  }
  camera::UpdateView(*camera);
}
void SetCameraToObjectOrientation(int object) { SetCameraToObjectOrientation(State().current, object); }

// ---- Movement -------------------------------------------------------------------------------------

void MoveCamera(int id, float distance) { camera::Move(id, &CameraRecord::look, distance); }
void MoveCamera(float distance) { MoveCamera(State().current, distance); }
void MoveCameraLeft(int id, float distance) { camera::Move(id, &CameraRecord::right, -distance); }
void MoveCameraLeft(float distance) { MoveCameraLeft(State().current, distance); }
void MoveCameraRight(int id, float distance) { camera::Move(id, &CameraRecord::right, distance); }
void MoveCameraRight(float distance) { MoveCameraRight(State().current, distance); }
void MoveCameraUp(int id, float distance) { camera::Move(id, &CameraRecord::up, distance); }
void MoveCameraUp(float distance) { MoveCameraUp(State().current, distance); }
void MoveCameraDown(int id, float distance) { camera::Move(id, &CameraRecord::up, -distance); }
void MoveCameraDown(float distance) { MoveCameraDown(State().current, distance); }

// Up and Down move along look, and Left and Right change the yaw by turn. Pitch, roll and free
// rotation are cleared on each call, even with no key down, so calling this every frame keeps the
// camera level. Movement uses the look axis from before the turn.
void ControlCameraWithArrowKeys(int id, float move, float turn) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  if (UpKey() != 0) camera->position = camera->position + camera->look * move;
  if (DownKey() != 0) camera->position = camera->position - camera->look * move;
  if (LeftKey() != 0) camera->angles.y -= turn;
  if (RightKey() != 0) camera->angles.y += turn;
  camera->freeRotation = false;
  camera->angles.x = camera->angles.z = 0.0f;
  camera::UpdateView(*camera);
}
void ControlCameraWithArrowKeys(float move, float turn) { ControlCameraWithArrowKeys(State().current, move, turn); }

void FollowCamera(int id, float x, float y, float z, float angle, float distance, float height, float smoothing) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  // Each step covers 1/smoothing of the way; below 1 (or NaN) it would overshoot, so it counts as 1.
  const float s = smoothing >= 1.0f ? smoothing : 1.0f;
  // The wanted place lies distance behind the target along angle, raised by height. Example:
  // target (0,0,0), angle 0, distance 10 and height 5 give (0,5,-10).
  const float a = angle * camera::kRadians;
  const gu::Vec3 wantedPlace{x - std::sin(a) * distance, y + height, z - std::cos(a) * distance};
  gu::Vec3& p = camera->position;
  const float dx = wantedPlace.x - p.x, dz = wantedPlace.z - p.z;
  // Each call covers a 1/s share of the horizontal gap and of the height gap. Example: from
  // (0,5,-30) toward (0,5,-10) with s 2, the gap is 20 and the step 10, so z becomes -20.
  const float heading = std::atan2(dx, dz), step = std::sqrt(dx * dx + dz * dz) / s;
  p.x += std::sin(heading) * step;
  p.y += (wantedPlace.y - p.y) / s;
  p.z += std::cos(heading) * step;

  // The yaw toward the target is taken from the new position. Its difference is brought within
  // ±180 so the turn goes the short way, and each call turns a 1/1.5 share of it. Example: yaw 350
  // and wanted 10 give diff -340, corrected to 20, so the yaw becomes 363.33 and wraps to 3.33.
  const float wanted = std::atan2(x - p.x, z - p.z) * camera::kDegrees;
  float& ay = camera->angles.y;
  float diff = wanted - ay;
  if (diff < -180.0f) diff = wanted + 360.0f - ay;
  if (diff > 180.0f) diff = wanted - (ay + 360.0f);
  ay = camera::Wrap(ay + diff / 1.5f);
  camera->freeRotation = false;
  camera::UpdateView(*camera);
}
void FollowCamera(float x, float y, float z, float angle, float distance, float height, float smoothing) {
  FollowCamera(State().current, x, y, z, angle, distance, height, smoothing);
}

// ---- Free rotation ----------------------------------------------------------------------------------

void TurnCameraLeft(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationY, angle); }
void TurnCameraLeft(float angle) { TurnCameraLeft(State().current, angle); }
void TurnCameraRight(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationY, -angle); }
void TurnCameraRight(float angle) { TurnCameraRight(State().current, angle); }
void PitchCameraUp(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationX, angle); }
void PitchCameraUp(float angle) { PitchCameraUp(State().current, angle); }
void PitchCameraDown(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationX, -angle); }
void PitchCameraDown(float angle) { PitchCameraDown(State().current, angle); }
void RollCameraLeft(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationZ, -angle); }
void RollCameraLeft(float angle) { RollCameraLeft(State().current, angle); }
void RollCameraRight(int id, float angle) { camera::FreeRotate(id, gu::MatrixRotationZ, angle); }
void RollCameraRight(float angle) { RollCameraRight(State().current, angle); }

// ---- Projection -------------------------------------------------------------------------------------

void SetCameraRange(int id, float nearZ, float farZ) {
  // The range is stored as given. The projection is rebuilt, and the device is updated only when
  // this is the current camera.
  if (CameraRecord* camera = Camera(id)) {
    camera->nearZ = nearZ;
    camera->farZ = farZ;
    camera::RebuildProjection(id, *camera);
  }
}
void SetCameraRange(float nearZ, float farZ) { SetCameraRange(State().current, nearZ, farZ); }

void SetCameraFOV(int id, float degrees) {
  if (CameraRecord* camera = Camera(id)) {
    camera->fieldOfView = degrees;
    camera::RebuildProjection(id, *camera);
  }
}
void SetCameraFOV(float degrees) { SetCameraFOV(State().current, degrees); }

void SetCameraAspect(int id, float aspect) {
  if (CameraRecord* camera = Camera(id)) {
    // Kept in aspectOverride too, which ApplyDefaults prefers over the size of the source
    // viewport.
    camera->aspect = camera->aspectOverride = aspect;
    camera::RebuildProjection(id, *camera);
  }
}
void SetCameraAspect(float aspect) { SetCameraAspect(State().current, aspect); }

// ---- Queries ----------------------------------------------------------------------------------------

float CameraPositionX(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.position.x; }); }
float CameraPositionY(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.position.y; }); }
float CameraPositionZ(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.position.z; }); }
float CameraAngleX(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.angles.x; }); }
float CameraAngleY(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.angles.y; }); }
float CameraAngleZ(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.angles.z; }); }
float CameraLookX(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.look.x; }); }
float CameraLookY(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.look.y; }); }
float CameraLookZ(int id) { return camera::Query(id, [](const CameraRecord& c) { return c.look.z; }); }
// The id-less queries read camera 0.
float CameraPositionX() { return CameraPositionX(0); }
float CameraPositionY() { return CameraPositionY(0); }
float CameraPositionZ() { return CameraPositionZ(0); }
float CameraAngleX() { return CameraAngleX(0); }
float CameraAngleY() { return CameraAngleY(0); }
float CameraAngleZ() { return CameraAngleZ(0); }
float CameraLookX() { return CameraLookX(0); }
float CameraLookY() { return CameraLookY(0); }
float CameraLookZ() { return CameraLookZ(0); }

// ---- Vectors ----------------------------------------------------------------------------------------

void PositionCameraToVector(int id, int vector) {
  gu::Vec3 v;
  // The camera is checked first, so a bad camera reports its error and the vector is not checked.
  // If GetVector3 fails, nothing changes.
  if (Camera(id) != nullptr && camera::VectorThere(vector) && vectors::GetVector3(&v, vector)) {
    PositionCamera(id, v.x, v.y, v.z);
  }
}
void PositionCameraToVector(int vector) { PositionCameraToVector(State().current, vector); }

void RotateCameraToVector(int id, int vector) {
  gu::Vec3 v;
  if (Camera(id) != nullptr && camera::VectorThere(vector) && vectors::GetVector3(&v, vector)) {
    RotateCamera(id, v.x, v.y, v.z);
  }
}
void RotateCameraToVector(int vector) { RotateCameraToVector(State().current, vector); }

void SetVectorToCameraPosition(int vector, int id) {
  // As above: a bad camera reports first, and the vector is only written when both exist.
  if (const CameraRecord* camera = Camera(id); camera != nullptr && camera::VectorThere(vector)) {
    SetVector3(vector, camera->position.x, camera->position.y, camera->position.z);
  }
}
// The id-less vector forms read camera 0.
void SetVectorToCameraPosition(int vector) { SetVectorToCameraPosition(vector, 0); }

void SetVectorToCameraRotation(int vector, int id) {
  if (const CameraRecord* camera = Camera(id); camera != nullptr && camera::VectorThere(vector)) {
    SetVector3(vector, camera->angles.x, camera->angles.y, camera->angles.z);
  }
}
void SetVectorToCameraRotation(int vector) { SetVectorToCameraRotation(vector, 0); }

}  // namespace zarvo
