// Preloaded into an example by the gallery command (LD_PRELOAD): every graphics device the
// display module hands out draws with the general span loops instead of the fast paths, so the
// gallery can check that a program's picture is the same on both.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "display/device_internal.h"

namespace zarvo::display {

// Stands in front of the engine's own SetCurrentDevice, which the display module calls whenever
// it creates or releases its device: the engine's runs first, then the new device is switched.
void SetCurrentDevice(platform::gfx::Graphics* graphics, platform::gfx::Device* device) {
  using Setter = void (*)(platform::gfx::Graphics*, platform::gfx::Device*);
  static const auto engine = reinterpret_cast<Setter>(
      dlsym(RTLD_NEXT, "_ZN5zarvo7display16SetCurrentDeviceEPNS_8platform3gfx8GraphicsEPNS2_6DeviceE"));
  if (engine == nullptr) {
    std::fputs("general path: the engine's SetCurrentDevice was not found\n", stderr);
    std::abort();
  }
  engine(graphics, device);
  if (device != nullptr) device->forceGeneralPath(true);
}

}  // namespace zarvo::display
