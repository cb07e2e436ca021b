/*
 * Opens Irrlicht's software-rendered device and times its empty frame. OpenIrrlichtBurning checks
 * for an X display, fills the creation parameters and returns the device, or null with the reason
 * written to `why`. The benchmark opens a 640 x 480 device, adds only a camera, then times clear,
 * drawAll and present until it drops the device.
 */
#include "bench/irrlicht_peer.h"

#include <irrlicht.h>

#include <cstdlib>

#include <benchmark/benchmark.h>

namespace zarvo::bench {

irr::IrrlichtDevice* OpenIrrlichtBurning(int width, int height, std::string* why) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts the same as an unset one, so no window is tried without a display.
  if (display == nullptr || *display == '\0') {
    *why = "no X display for Irrlicht's window (./build.sh bench starts Xvfb)";
    return nullptr;
  }
  irr::SIrrlichtCreationParameters parameters;
  parameters.DriverType = irr::video::EDT_BURNINGSVIDEO;
  parameters.WindowSize = irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(width), static_cast<irr::u32>(height));
  parameters.Bits = 32;
  parameters.Vsync = false;
  parameters.LoggingLevel = irr::ELL_NONE;
  // The caller owns a non-null device and must drop() it.
  irr::IrrlichtDevice* device = irr::createDeviceEx(parameters);
  if (device == nullptr) *why = "Irrlicht could not open a Burning's Video device";
  return device;
}

namespace {

// The peer's frame with nothing in it: what every one of its frames costs before any drawing.
void BM_IrrlichtEmptyFrame(benchmark::State& state) {
  std::string why;
  irr::IrrlichtDevice* device = OpenIrrlichtBurning(640, 480, &why);
  // Skipping rather than failing lets the rest of the run go on without a display.
  if (device == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  irr::scene::ISceneManager* scene = device->getSceneManager();
  // The camera is the scene's only node, so each drawAll walks almost nothing.
  scene->addCameraSceneNode();
  for (auto _ : state) {
    driver->beginScene(true, true, irr::video::SColor(255, 0, 0, 128));
    scene->drawAll();
    driver->endScene();
  }
  device->drop();
}
BENCHMARK(BM_IrrlichtEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvo::bench
