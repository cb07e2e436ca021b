// The fixture of tests that draw: a fresh engine with the real display and 2D modules on the
// headless window, whose every pump pass takes 1 ms of the manual clock.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/gfx/adapter.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

namespace zarvo::testing {

class DisplayTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // OpenDisplay as the program's start-up calls it (mode 1: a 640 x 480 framed window), on the
  // adapter `config` describes when one is given.
  int Open(int mode = 1, int width = 640, int height = 480, int depth = 32,
           std::optional<platform::gfx::AdapterConfig> config = std::nullopt);

  platform::gfx::Device* device();
  platform::gfx::Graphics* graphics();
  // The render surface's pixel (x, y) as 0xAARRGGBB, read through the device.
  std::uint32_t surfacePixel(int x, int y);
  // Pixels of the render surface whose colour (alpha ignored) is not `background`.
  int countNot(std::uint32_t background);
  // Runs one frame step, so the back buffer reaches the window.
  void present();
  const platform::window::HeadlessFrame& frame() { return platform::window::HeadlessLastFrame(); }
  // The presented frame's pixel (x, y) as 0xRRGGBB.
  std::uint32_t framePixel(int x, int y);
};

// An adapter of exactly these sizes, each in X8R8G8B8 and R5G6B5 at 60 Hz, on a desktop of the
// first size in X8R8G8B8.
platform::gfx::AdapterConfig AdapterWithModes(std::initializer_list<std::pair<int, int>> sizes);

}  // namespace zarvo::testing
