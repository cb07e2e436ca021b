// Services one engine module offers the others. Each table belongs to the module named in it:
// that module fills it when it comes up (Constructor) and empties it when it goes down
// (Destructor). A reader checks an entry before calling it and has a plain fallback while it
// is empty, so the modules build and run without each other.
#pragma once

#include <cstdint>

#include "platform/gfxutil/maths_types.h"

namespace zarvo::core {

// ---- Cameras: filled by the camera module -----------------------------------------------------

// What other modules read of a camera.
struct CameraView {
  platform::gfxutil::Mat4 projection;
  platform::gfxutil::Mat4 view;
  platform::gfxutil::Vec3 look, up, right;
  platform::gfxutil::Vec3 position;
  float fieldOfView = 0;  // degrees
  float nearZ = 0, farZ = 0;
  float aspect = 0;
};

struct CameraServices {
  // Copies camera `id` into `out` and selects it for updateCameraView; false (out untouched,
  // nothing reported) when there is no such camera.
  bool (*getCameraData)(int id, CameraView* out) = nullptr;
  // Rebuilds the selected camera's view and sets the device's view and projection transforms.
  void (*updateCameraView)() = nullptr;
  // Sets the current camera's field of view (degrees) and rebuilds its projection.
  void (*setCameraFov)(float degrees) = nullptr;
  // Places the current camera to show a new object of the given size at (x, y, z), when the
  // automatic placement is on.
  void (*placeCameraForNewObject)(float x, float y, float z, float size) = nullptr;
};

// ---- 3D objects: filled by the 3D object module -------------------------------------------------

// An object's orientation, as cameras copy it.
struct ObjectOrientation {
  platform::gfxutil::Vec3 angles;  // Euler angles in degrees
  bool orderZYX = false;           // the angles apply Z, then Y, then X (else X, Y, Z)
  bool freeFlight = false;         // the orientation is the free-flight matrix below
  platform::gfxutil::Mat4 freeFlightMatrix;
  platform::gfxutil::Vec3 look, up, right;
};

struct ObjectServices {
  // Fills `out` with object `id`'s orientation and returns 0, or returns the object store's
  // code for the id (out of range, missing) without reporting it.
  int (*getObjectOrientation)(int id, ObjectOrientation* out) = nullptr;
};

// ---- The tables -------------------------------------------------------------------------------------
CameraServices& Cameras();
ObjectServices& Objects();

}  // namespace zarvo::core
