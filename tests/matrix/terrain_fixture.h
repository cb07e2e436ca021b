// The fixture of the grid and emitter tests: a fresh engine on the headless display without the
// camera and light modules, the device's view, projection and light set directly (as a camera
// would), and the terrain and particle passes called in the frame step's order.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/modules.h"
#include "image/image_internal.h"
#include "matrix/matrix_internal.h"
#include "particles/particles_internal.h"
#include "platform/gfxutil/maths.h"
#include "tests/support/display_fixture.h"
#include "zarvo.h"

namespace zarvo::testing {

namespace gu = platform::gfxutil;
namespace gfx = platform::gfx;

class TerrainTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    core::Modules()[core::Module::Cameras] = {};
    core::Modules()[core::Module::Lights] = {};
    core::Modules().cameras = {};
    ASSERT_EQ(Open(), 0);
    errorSlot = 0;
  }

  // Looks from `eye` at `at`, as a camera would.
  void View(gu::Vec3 eye, gu::Vec3 at, gu::Vec3 up = {0, 1, 0}, float fieldOfView = 60) {
    view_ = gu::MatrixLookAtLH(eye, at, up);
    projection_ = gu::MatrixPerspectiveFovLH(fieldOfView * 0.017453292f, 640.0f / 480.0f, 0.1f, 1000);
    device()->setTransform(gfx::TransformType::View, view_);
    device()->setTransform(gfx::TransformType::Projection, projection_);
  }

  // Where a world point lands on the 640 x 480 screen.
  gu::Vec3 Screen(gu::Vec3 world) const {
    const gu::Vec3 p = gu::TransformCoord(gu::TransformCoord(world, view_), projection_);
    return {(p.x + 1) * 320.0f, (1 - p.y) * 240.0f, p.z};
  }

  // Clears to `backdrop` and runs the terrain and particle passes of one camera.
  void DrawFrame(std::uint32_t backdrop = 0xFF000000) {
    device()->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, backdrop, 1.0f, 0);
    matrix::DrawOrdinaryMatrices();
    particles::UpdateAndDraw();
    matrix::DrawLateMatrices();
    device()->flushDraws();
  }

  // An image of one colour, or of four quadrant colours (top-left, top-right, bottom-left,
  // bottom-right).
  static void Solid(int image, int size, std::uint32_t colour) { Quadrants(image, size, {colour, colour, colour, colour}); }
  static void Quadrants(int image, int size, std::array<std::uint32_t, 4> colours) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        pixels[static_cast<std::size_t>(y * size + x)] = colours[static_cast<std::size_t>((y >= size / 2) * 2 + (x >= size / 2))];
      }
    }
    image::SetImageData(image, size, size, 32, reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4);
  }

  static matrix::MatrixRecord& Grid(int id) { return *matrix::State().grids.find(id); }
  static particles::Emitter& Emitter(int id) { return *particles::State().emitters.find(id); }

  // The grid's vertex buffer as the device holds it.
  static std::vector<matrix::GridVertex> Vertices(int id) {
    const gfx::Buffer& b = *Grid(id).vertices.get();
    std::vector<matrix::GridVertex> out(b.length() / sizeof(matrix::GridVertex));
    std::memcpy(out.data(), b.bytes(), out.size() * sizeof(matrix::GridVertex));
    return out;
  }

  int TakeError() {
    const int code = errorSlot;
    errorSlot = 0;
    return code;
  }

  static int Channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

 private:
  gu::Mat4 view_ = gu::MatrixIdentity(), projection_ = gu::MatrixIdentity();
};

}  // namespace zarvo::testing
