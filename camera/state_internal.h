// The camera module's records, state and the steps its files share.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/matrix.h"

namespace zarvo::camera {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

constexpr int kMaxCameraNumber = 22000000;
constexpr int kMaxImageNumber = 22000000;

// Codes this module reports.
enum Code : int {
  kUnsupported = 116,
  kBadImageNumber = 501,
  kBadNumber = 7201,
  kExists = 7202,
  kMissing = 7203,
  kCameraZero = 7205,
  kNoVector = 7801,
};

enum ClipMode : int { kNoClip = 0, kClipPlane = 1, kReflectionPlane = 2 };

// A viewport as a camera keeps it: a signed rectangle (right and bottom excluded), so one given
// backwards stays empty instead of wrapping round to a huge one.
struct ViewRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  float minZ = 0, maxZ = 1;
};

struct CameraRecord {
  gu::Mat4 projection;
  gu::Mat4 view;
  gu::Vec3 look{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
  gu::Vec3 position;
  ViewRect initialViewport, viewport;
  // Target image (0: the screen). Kinds 0 and 2 hold the image's texture as the target; kind 1
  // renders into a texture of its own and copies it into the image's (the copy pair).
  int targetImage = 0;
  int targetKind = 0;
  gfx::Ref<gfx::Texture> targetTexture;
  gfx::Ref<gfx::Surface> targetSurface;
  gfx::Ref<gfx::Texture> copyTexture;
  gfx::Ref<gfx::Surface> copySurface;
  bool backdrop = false;
  Colour backdropColour = 0xFF000080;
  bool freeRotation = false;
  gu::Mat4 freeMatrix = gu::MatrixIdentity();  // a view rotation: world to camera, no translation
  gu::Vec3 angles;                             // degrees
  float aspect = 0, aspectOverride = 0;
  float fieldOfView = 0;                       // degrees
  float nearZ = 1.0f, farZ = 3000.0f;
  bool orderXYZ = true;                        // false: Z, Y, X
  int clipMode = kNoClip;
  gu::Plane clipPlane;
};

struct CameraState {
  IdList<CameraRecord> cameras;  // kept in ascending number order
  CoreData* core = nullptr;
  ErrorSlot errors;
  int current = 0;               // what the id-less setters act on
  int rendering = -1;            // the camera the frame loop is drawing
  int selected = -1;             // GetCameraData's camera, for UpdateCameraView
  // The depth surface every target image shares, grown to the largest width and height served.
  gfx::Ref<gfx::Surface> depthSurface;
  int depthWidth = 0, depthHeight = 0;
  bool clipEnabled = false;      // clip plane 0 is enabled on the device
  bool targetSwitched = false;   // the loop moved the device off the screen
  bool autoCamera = true;
  bool firstBackdrop = true;     // the first new object turns the current camera's backdrop on
};

CameraState& State();
gfx::Device* Device();           // null while there is none

// ---- Checks (store.cpp) ---------------------------------------------------------------------------
// The camera for a command: null with 7201 (out of range) or 7203 (missing) reported.
CameraRecord* Camera(int id);
// The camera an id-less setter acts on (the current one), as Camera().
CameraRecord* CurrentCamera();
// The vector for a vector command: false with 7801 reported when it does not exist.
bool VectorThere(int vector);

// ---- View (view.cpp) --------------------------------------------------------------------------------
// Rebuilds the view from the position and orientation and sets the device's view and
// projection transforms.
void UpdateView(CameraRecord& camera);
void RebuildProjection(int id, CameraRecord& camera);
// The default step: field of view, viewport and aspect from the display, projection, position.
void ApplyDefaults(int id, CameraRecord& camera);
// Angles that look from the camera's position at the point, free rotation off, view updated.
void LookAt(CameraRecord& camera, gu::Vec3 point);

// ---- Targets (targets.cpp) ------------------------------------------------------------------------
// Lets go of the camera's target image and textures; it renders to the screen again.
void DropTarget(CameraRecord& camera);
void ReleaseDepthSurface();
void ListenForReleasedTextures(bool on);
// Points the device at the camera's target and the shared depth surface (for kind 1, with
// refreshCopy, last frame's picture is first copied into the image); false when the camera
// renders to the screen.
bool SetTargetOnDevice(CameraRecord& camera, bool refreshCopy);


}  // namespace zarvo::camera
