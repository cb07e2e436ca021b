/*
 * Keeps the current graphics factory and device as two plain pointers, which SetCurrentDevice
 * replaces together and the two getters return without taking references.
 */
#include "display/device_internal.h"

namespace zarvo::display {
namespace {

platform::gfx::Graphics* g_graphics = nullptr;
platform::gfx::Device* g_device = nullptr;

}  // namespace

platform::gfx::Graphics* CurrentGraphics() { return g_graphics; }
platform::gfx::Device* CurrentDevice() { return g_device; }

void SetCurrentDevice(platform::gfx::Graphics* graphics, platform::gfx::Device* device) {
  g_graphics = graphics;
  g_device = device;
}

}  // namespace zarvo::display
