// The camera module as the core and the other engine modules see it: the module entries, the
// frame step's camera loop and the services the 3D modules and the vector store read.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "core/services.h"
#include "platform/gfxutil/maths_types.h"

namespace zarvo::camera {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // camera 0 at its defaults; fills core::Cameras() and the hooks
void Destructor();                         // lets go of every camera and target; empties the services
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);         // keeps the record; camera 0 takes the display's size
// 0: lets go of every target and the shared depth surface (targets end, as after DeleteImage);
// 1: starts again as at start-up, so only camera 0 is left, at its defaults.
void RefreshD3D(int mode);

// ---- The frame step's camera loop -----------------------------------------------------------------
void BeginCameraRendering(int noClear);    // prepares camera 0 (and clears it unless noClear)
int GetRenderCameraId();                   // the camera being drawn; -1 when none
void PerCameraHook();                      // nothing: the loop's per-camera entry point
// Moves to the next camera, preparing it when setUp is 1; 1 (and the screen restored) when none is left.
int NextCameraRendering(int setUp);

// ---- Services -------------------------------------------------------------------------------------
// Copies camera `id` and selects it for UpdateCameraView; false when there is no such camera.
bool GetCameraData(int id, core::CameraView* out);
// Rebuilds the selected camera's view and sets the device's view and projection; nothing when
// that camera was deleted since it was selected.
void UpdateCameraView();
// A camera's view or projection matrix; the identity when there is no such camera.
platform::gfxutil::Mat4 GetCameraViewMatrix(int id);
platform::gfxutil::Mat4 GetCameraProjectionMatrix(int id);
// Places the current camera to show a new object of `size` at (x, y, z) (automatic placement).
void PlaceCameraForNewObject(float x, float y, float z, float size);

}  // namespace zarvo::camera
