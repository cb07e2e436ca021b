// Start-up of the fuzz targets that drive the engine by its commands: a headless display open
// in a window, failures reported into the target's error slot.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/core.h"
#include "display/display_internal.h"
#include "platform/gfx/surface.h"
#include "platform/os/clock.h"

namespace zarvo::fuzz {

// A headless window of width x height on the usual headless adapter.
inline void OpenHeadlessEngine(std::int32_t* errorSlot, int width, int height) {
  setenv("ZARVO_VIDEO", "headless", 1);
  InitCoreData();
  SetCoreErrorHandler(errorSlot);
  if (OpenDisplay(1, width, height, 32, nullptr, "") != 0) std::abort();
}

// A 16 x 12 window on an adapter whose only mode is that size, with a manual clock: presenting
// waits for no retrace and a viewport anywhere clears little, so a frame costs only the
// commands' own work.
inline void OpenTinyEngine(std::int32_t* errorSlot) {
  static platform::os::ManualClock clock;
  platform::os::SetClock(&clock);
  platform::gfx::AdapterConfig adapter = platform::gfx::HeadlessAdapterConfig();
  adapter.desktop = {16, 12, 60, platform::gfx::Format::X8R8G8B8};
  adapter.modes = {adapter.desktop};
  display::UseAdapterConfig(adapter);
  OpenHeadlessEngine(errorSlot, 16, 12);
  const auto* screen = static_cast<const platform::gfx::Surface*>(GetCoreData()->screenSurface);
  if (screen == nullptr || screen->width() != 16) std::abort();
}

}  // namespace zarvo::fuzz
