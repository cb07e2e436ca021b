// The vectors module as the core and the other engine modules see it: the module entries, the
// accessors that read stored values, and the hooks through which the camera and display
// modules supply what the module reads from them.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "platform/gfxutil/maths_types.h"

namespace zarvo::vectors {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                         // an empty store, the error-reporting flag clear
void Destructor();                          // frees every item; the module is as before Constructor
void SetErrorHandler(std::int32_t* slot);   // where codes go
void PassCoreData(CoreData* core);          // keeps the record and sets the error-reporting flag
void RefreshD3D(int mode);                  // mode 1 repeats PassCoreData with the kept record

// ---- Accessors for other modules ------------------------------------------------------------------
// Copy the value stored under `id` into `out` and return true. An id holding another kind
// (7801) or nothing (7801 and a message naming the accessor) returns false, `out` untouched.
bool GetVector2(platform::gfxutil::Vec2* out, std::int32_t id);
bool GetVector3(platform::gfxutil::Vec3* out, std::int32_t id);
bool GetVector4(platform::gfxutil::Vec4* out, std::int32_t id);
bool GetMatrix(platform::gfxutil::Mat4* out, std::int32_t id);

// ---- Hooks other modules set ------------------------------------------------------------------------
// Each hook belongs to the module that sets it: that module installs it when it comes up and
// clears it (null) when it goes down. The vectors module never resets them.

// Camera module: copies camera `camera`'s view and projection matrices; false when there is
// no such camera. GetViewMatrix and GetProjectionMatrix read camera 0 through it; while it is
// null, or when it returns false, they leave the matrix unchanged.
using CameraMatricesFn = bool (*)(int camera, platform::gfxutil::Mat4* view, platform::gfxutil::Mat4* projection);
void SetCameraMatricesHook(CameraMatricesFn hook);

// Display module: the device's current viewport; false when there is no device. While it is
// null, or when it returns false, ProjectVector3 uses the viewport a device starts with: the
// whole display (CoreData displayWidth x displayHeight at 0, 0), depth 0 to 1.
using ViewportFn = bool (*)(platform::gfxutil::Viewport* viewport);
void SetViewportHook(ViewportFn hook);

}  // namespace zarvo::vectors
