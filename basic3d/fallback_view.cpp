// The stand-in view and light for programs that run before the camera and light modules exist:
// the device's view, projection and light 0 are set directly, and a one-camera loop goes into
// the core's empty camera entries so that every frame step clears and draws the objects.
#include "basic3d/fallback_view.h"

#include "basic3d/state_internal.h"
#include "core/modules.h"
#include "core/services.h"

namespace zarvo::basic3d {
namespace {

std::uint32_t g_backdrop = 0;

void BeginRendering(int) {
  if (gfx::Device* d = Device()) {
    d->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFF000000u | g_backdrop, 1.0f, 0);
  }
}
int OnlyCamera() { return 0; }
int NoNextCamera(int) { return 1; }

}  // namespace
}  // namespace zarvo::basic3d

namespace zarvo {
using namespace basic3d;

void SetFallbackView(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ, float fieldOfView,
                     float nearZ, float farZ, unsigned backdrop) {
  gfx::Device* d = Device();
  core::CameraEntries& loop = core::Modules().cameras;
  if (d == nullptr || core::Cameras().getCameraData != nullptr) return;
  if (loop.beginCameraRendering == nullptr) loop = {BeginRendering, OnlyCamera, nullptr, NoNextCamera};
  if (loop.beginCameraRendering != BeginRendering) return;  // a real camera loop is in charge
  g_backdrop = backdrop & 0xFFFFFF;
  const gfx::Viewport viewport = d->viewport();
  const float aspect = viewport.height > 0 ? static_cast<float>(viewport.width) / static_cast<float>(viewport.height) : 1.0f;
  d->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH({eyeX, eyeY, eyeZ}, {atX, atY, atZ}, {0, 1, 0}));
  d->setTransform(gfx::TransformType::Projection,
                  gu::MatrixPerspectiveFovLH(fieldOfView * 0.017453292f, aspect, nearZ, farZ));
}

void SetFallbackLight(float x, float y, float z, unsigned ambient) {
  gfx::Device* d = Device();
  if (d == nullptr) return;
  gfx::Light light;
  light.type = gfx::LightType::Directional;
  light.direction = {x, y, z};
  light.diffuse = {1, 1, 1, 1};
  d->setLight(0, light);
  d->lightEnable(0, true);
  d->setRenderState(gfx::rs::Ambient, 0xFF000000u | (ambient & 0xFFFFFF));
}

}  // namespace zarvo
