// The fixture of tests that draw: a fresh engine with the real display and 2D modules on the
// headless window, whose every pump pass takes 1 ms of the manual clock, and the pictures on
// the render surface and in the window read back.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gfx/adapter.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

namespace zarvo::testing {

// Pixels as 0xRRGGBB (alpha left out); outside the picture at() gives kOutside.
class Picture {
 public:
  static constexpr std::uint32_t kOutside = 0xDEADBEEF;

  Picture() = default;
  Picture(int width, int height, std::vector<std::uint32_t> pixels);
  // The surface's pixels, read in one lock; an empty picture for no surface.
  explicit Picture(platform::gfx::Surface* surface);

  std::uint32_t at(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels within [x0, x1) x [y0, y1) whose colour is not `background`.
  int countNot(std::uint32_t background, int x0, int y0, int x1, int y1) const;
  int countNot(std::uint32_t background) const { return countNot(background, 0, 0, width_, height_); }
  // Rows [top, bottom) are the same in both pictures.
  bool sameRows(const Picture& other, int top, int bottom) const;
  bool operator==(const Picture&) const = default;

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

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
  // What the render surface holds now.
  Picture snapshot();
  // Runs one frame step, so the back buffer reaches the window.
  void present();
  const platform::window::HeadlessFrame& frame() { return platform::window::HeadlessLastFrame(); }
  // The frame last presented in the window.
  Picture presented();
};

// An adapter of exactly these sizes, each in X8R8G8B8 and R5G6B5 at 60 Hz, on a desktop of the
// first size in X8R8G8B8.
platform::gfx::AdapterConfig AdapterWithModes(std::initializer_list<std::pair<int, int>> sizes);

}  // namespace zarvo::testing
