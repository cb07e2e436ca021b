// The graphics device as the display module hands it to the other modules. Internal: it names
// platform types, so it is not installed.
#pragma once

#include "core/core_data.h"
#include "platform/gfx/device.h"

namespace zarvo::display {

// The display module's graphics factory and device; null before set-up, after a failed set-up
// and between releasing a device and creating its replacement. Modules never keep these
// across a RefreshD3D(0).
platform::gfx::Graphics* CurrentGraphics();
platform::gfx::Device* CurrentDevice();

// Called by the display module whenever it creates or releases its device (and by tests that
// bring up a device of their own). The display module holds the references.
void SetCurrentDevice(platform::gfx::Graphics* graphics, platform::gfx::Device* device);

// The surface a record field holds (renderSurface, screenSurface, screenDepthSurface).
inline platform::gfx::Surface* AsSurface(SurfaceHandle handle) {
  return static_cast<platform::gfx::Surface*>(handle);
}

}  // namespace zarvo::display
