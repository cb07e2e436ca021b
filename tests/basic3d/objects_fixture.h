// The fixture of the 3D object tests: a fresh engine on the headless display without the camera
// and light modules, the device's view, projection and light set directly (as a camera would),
// and a frame drawn by calling the object module's entries in the frame step's order. Scenes
// made with the camera and light commands are tested in tests/scene/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "basic3d/basic3d.h"
#include "basic3d/basic3d_internal.h"
#include "basic3d/records_internal.h"
#include "core/modules.h"
#include "platform/gfxutil/maths.h"
#include "tests/support/display_fixture.h"

namespace zarvo::testing {

namespace gu = platform::gfxutil;
namespace gfx = platform::gfx;

class ObjectsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    core::Modules()[core::Module::Cameras] = {};  // views and lights come from the tests
    core::Modules()[core::Module::Lights] = {};
    core::Modules().cameras = {};
    ASSERT_EQ(Open(), 0);
    View({0, 0, -10}, {0, 0, 0});
  }

  // Looks from `eye` at `at` with a vertical field of view in degrees, as a camera would.
  void View(gu::Vec3 eye, gu::Vec3 at, float fieldOfView = 60, float nearZ = 1, float farZ = 1000) {
    device()->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH(eye, at, {0, 1, 0}));
    device()->setTransform(gfx::TransformType::Projection,
                           gu::MatrixPerspectiveFovLH(fieldOfView * 0.017453292f, 640.0f / 480.0f, nearZ, farZ));
  }

  // One white directional light along `direction`, and the ambient colour.
  void Light(gu::Vec3 direction, std::uint32_t ambient = 0) {
    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.direction = direction;
    light.diffuse = {1, 1, 1, 1};
    device()->setLight(0, light);
    device()->lightEnable(0, true);
    device()->setRenderState(gfx::rs::Ambient, ambient);
  }

  // Clears to `backdrop` and runs the object passes of one camera in the frame step's order.
  void DrawFrame(std::uint32_t backdrop = 0xFF000000) {
    device()->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer | gfx::clear::Stencil, backdrop, 1.0f, 0);
    basic3d::StencilStart();
    basic3d::DrawMain();
    basic3d::DrawTransparent();
    basic3d::StencilEnd();
    basic3d::DrawOverlays();
    device()->flushDraws();
  }

  // An image of one colour.
  static void Solid(int image, int width, int height, std::uint32_t colour);

  static const basic3d::ObjectRecord& Record(int id) {
    const basic3d::ObjectRecord* record = basic3d::FindObjectRecord(id);
    EXPECT_NE(record, nullptr) << "object " << id;
    static const basic3d::ObjectRecord kNone;
    return record != nullptr ? *record : kNone;
  }
  static const basic3d::MeshRecord& Mesh(int id, int mesh = 0) {
    return *Record(id).meshes.at(static_cast<std::size_t>(mesh));
  }
  // The code a command left in the error slot, cleared for the next command.
  int TakeError() {
    const int code = errorSlot;
    errorSlot = 0;
    return code;
  }
};

// Channels of a 0xRRGGBB pixel.
inline int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

}  // namespace zarvo::testing
