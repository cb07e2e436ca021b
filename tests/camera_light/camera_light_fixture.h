// The fixture of the camera and light tests: a headless engine with a 640 x 480 display, and a
// recording entry in the frame step's empty terrain slot that notes what each camera pass finds
// on the device (and may draw through it).
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "camera/camera_internal.h"
#include "core/modules.h"
#include "display/device_internal.h"
#include "platform/gfxutil/matrix.h"
#include "tests/support/display_fixture.h"
#include "zarvo.h"

namespace zarvo::testing {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// What the device held in one camera pass.
struct Pass {
  int camera = -1;
  gfx::Viewport viewport;
  gu::Mat4 view, projection;
  gfx::Surface* target = nullptr;  // compared by address only
  gfx::Surface* depth = nullptr;
  std::uint32_t clipEnable = 0;
  gu::Plane clipPlane;
};

class CameraLightTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    Current() = this;
    core::Modules().terrain.drawOrdinaryMatrices = [] { Current()->Record(); };
    errorSlot = 0;
  }
  void TearDown() override {
    core::Modules().terrain = {};
    Current() = nullptr;
    DisplayTest::TearDown();
  }

  // One frame step; returns the passes it ran.
  std::vector<Pass> Frame() {
    passes.clear();
    Refresh();
    return passes;
  }
  // Runs `draw` in every camera pass from now on.
  void DrawInEachPass(std::function<void()> draw) { draw_ = std::move(draw); }

  gfx::Surface* screen() { return display::AsSurface(core().screenSurface); }
  gfx::Surface* screenDepth() { return display::AsSurface(core().screenDepthSurface); }

  std::vector<Pass> passes;

 private:
  static CameraLightTest*& Current() {
    static CameraLightTest* current = nullptr;
    return current;
  }
  void Record() {
    gfx::Device* d = device();
    Pass p;
    p.camera = camera::GetRenderCameraId();
    p.viewport = d->viewport();
    d->getTransform(gfx::TransformType::View, p.view);
    d->getTransform(gfx::TransformType::Projection, p.projection);
    d->getRenderTarget(0, &p.target);
    if (p.target != nullptr) p.target->release();
    d->getDepthStencilSurface(&p.depth);
    if (p.depth != nullptr) p.depth->release();
    p.clipEnable = d->renderState(gfx::rs::ClipPlaneEnable);
    d->getClipPlane(0, p.clipPlane);
    passes.push_back(p);
    if (draw_) draw_();
  }
  std::function<void()> draw_;
};

inline bool Near(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }

}  // namespace zarvo::testing
