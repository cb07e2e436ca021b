// Drawing through cameras: the frame step's camera loop, preparing a camera (target, view,
// viewport, clip plane, clear), viewports, backdrops and clip planes.
#include <algorithm>

#include "camera/camera.h"
#include "camera/camera_internal.h"
#include "camera/state_internal.h"
#include "display/device_internal.h"

namespace zarvo::camera {
namespace {

// The viewport cut to the surface drawn on: inside it, possibly empty, never wrapped round.
gfx::Viewport ClippedViewport(const ViewRect& v, const gfx::Surface* surface) {
  const int width = surface != nullptr ? surface->width() : 0, height = surface != nullptr ? surface->height() : 0;
  const int x0 = std::clamp(v.left, 0, width), x1 = std::clamp(v.right, x0, width);
  const int y0 = std::clamp(v.top, 0, height), y1 = std::clamp(v.bottom, y0, height);
  const bool depthOk = v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ;
  return {static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(x1 - x0),
          static_cast<std::uint32_t>(y1 - y0), depthOk ? v.minZ : 0.0f, depthOk ? v.maxZ : 1.0f};
}

// Sets the viewport, cut to the device's render target. Always set, so an empty one never
// leaves the previous camera's in force.
void ApplyViewport(const ViewRect& viewport) {
  gfx::Device* device = Device();
  if (device == nullptr) return;
  gfx::Surface* target = nullptr;
  device->getRenderTarget(0, &target);
  const gfx::Ref<gfx::Surface> held = gfx::Ref<gfx::Surface>::adopt(target);
  device->setViewport(ClippedViewport(viewport, target));
}

void DisableClipPlane() {
  CameraState& st = State();
  if (!st.clipEnabled) return;
  if (gfx::Device* device = Device()) device->setRenderState(gfx::rs::ClipPlaneEnable, 0);
  st.clipEnabled = false;
}

// Every camera with a plane sets its own each time it is prepared (two cameras in one mode
// each clip with theirs; a changed plane reaches the device); a mirror camera's view is
// reflected in the plane. The device makes repeats of the same values free.
void ApplyClipPlane(const CameraRecord& camera) {
  gfx::Device* device = Device();
  if (camera.clipMode == kNoClip || device == nullptr) return DisableClipPlane();
  device->setClipPlane(0, camera.clipPlane);
  device->setRenderState(gfx::rs::ClipPlaneEnable, 1);
  State().clipEnabled = true;
  if (camera.clipMode == kReflectionPlane) {
    device->setTransform(gfx::TransformType::View, gu::MatrixReflect(camera.clipPlane) * camera.view);
  }
}

// Clears depth (and stencil where there is one), and the colour when asked, in the viewport.
void Clear(const CameraRecord& camera, bool colour) {
  gfx::Device* device = Device();
  if (device == nullptr) return;
  std::uint32_t flags = colour ? gfx::clear::Target : 0u;
  gfx::Surface* depth = nullptr;
  device->getDepthStencilSurface(&depth);
  if (depth != nullptr) {
    flags |= gfx::clear::ZBuffer | (gfx::HasStencil(depth->format()) ? gfx::clear::Stencil : 0u);
    depth->release();
  }
  if (flags != 0) device->clear(0, nullptr, flags, camera.backdropColour, 1.0f, 0);
}

void SetScreenOnDevice() {
  gfx::Device* device = Device();
  const CoreData* core = State().core;
  if (device == nullptr || core == nullptr) return;
  if (gfx::Surface* screen = display::AsSurface(core->screenSurface)) device->setRenderTarget(0, screen);
  device->setDepthStencilSurface(display::AsSurface(core->screenDepthSurface));
}

// Gets a camera ready to be drawn: target, view, viewport, clip plane, then the clear.
void Prepare(CameraRecord& camera, bool screenWithoutTarget, bool clear) {
  if (!SetTargetOnDevice(camera, true) && screenWithoutTarget) SetScreenOnDevice();
  UpdateView(camera);
  ApplyViewport(camera.viewport);
  ApplyClipPlane(camera);
  if (clear) Clear(camera, camera.backdrop);
}

// The loop is over: the screen, its depth surface and camera 0's first viewport come back.
void EndLoop() {
  CameraState& st = State();
  if (st.targetSwitched) SetScreenOnDevice();
  st.targetSwitched = false;
  if (const CameraRecord* zero = st.cameras.find(0)) ApplyViewport(zero->initialViewport);
  DisableClipPlane();
  st.rendering = -1;
}

void SetRenderCamera(int id) {
  State().rendering = id;
  if (CoreData* core = State().core) core->renderCamera = id;
}

}  // namespace

void BeginCameraRendering(int noClear) {
  CameraRecord* zero = State().cameras.find(0);
  if (zero != nullptr) Prepare(*zero, false, noClear == 0);
  SetRenderCamera(zero != nullptr ? 0 : -1);
}

int GetRenderCameraId() { return State().rendering; }

void PerCameraHook() {}

int NextCameraRendering(int setUp) {
  CameraState& st = State();
  // The first camera numbered above the one just drawn (found by number, so a camera deleted
  // while it was drawn ends nothing).
  auto next = std::find_if(st.cameras.begin(), st.cameras.end(),
                           [&](const auto& entry) { return entry.number > st.rendering; });
  if (next == st.cameras.end()) {
    EndLoop();
    return 1;
  }
  SetRenderCamera(next->number);
  if (setUp == 1) Prepare(next->record, true, true);
  return 0;
}

}  // namespace zarvo::camera

namespace zarvo {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;
using camera::Camera;
using camera::CameraRecord;
using camera::State;

void SetCameraView(int id, int left, int top, int right, int bottom) {
  if (CameraRecord* camera = Camera(id)) camera->viewport = {left, top, right, bottom, 0.0f, 1.0f};
}
void SetCameraView(int left, int top, int right, int bottom) { SetCameraView(State().current, left, top, right, bottom); }

void ClearCameraView(int id) {
  CameraRecord* camera = Camera(id);
  gfx::Device* device = camera::Device();
  if (camera == nullptr || device == nullptr) return;
  // Clears where the camera draws, then leaves the device as it was.
  gfx::Surface *target = nullptr, *depth = nullptr;
  device->getRenderTarget(0, &target);
  device->getDepthStencilSurface(&depth);
  const auto heldTarget = gfx::Ref<gfx::Surface>::adopt(target);
  const auto heldDepth = gfx::Ref<gfx::Surface>::adopt(depth);
  const gfx::Viewport viewport = device->viewport();
  const bool switched = State().targetSwitched;
  if (!camera::SetTargetOnDevice(*camera, false)) camera::SetScreenOnDevice();
  State().targetSwitched = switched;
  camera::ApplyViewport(camera->viewport);
  camera::Clear(*camera, true);
  if (target != nullptr) device->setRenderTarget(0, target);
  device->setDepthStencilSurface(depth);
  device->setViewport(viewport);
}
void ClearCameraView() { ClearCameraView(State().current); }

void ShowBackdrop(int id) {
  if (CameraRecord* camera = Camera(id)) camera->backdrop = true;
}
void ShowBackdrop() { ShowBackdrop(State().current); }

void HideBackdrop(int id) {
  if (CameraRecord* camera = Camera(id)) {
    camera->backdrop = false;
    State().firstBackdrop = false;
  }
}
void HideBackdrop() { HideBackdrop(State().current); }

void SetBackdropColor(int id, Colour colour) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  camera->backdropColour = colour;
  if (id == 0 && State().core != nullptr) State().core->backdropColour = colour;
}
void SetBackdropColor(Colour colour) { SetBackdropColor(State().current, colour); }
void ColorBackdrop(Colour colour) { SetBackdropColor(0, colour); }

void SetCameraClip(int id, int mode, float x, float y, float z, float nx, float ny, float nz) {
  CameraRecord* camera = Camera(id);
  if (camera == nullptr) return;
  const gfx::Device* device = camera::Device();
  if (device == nullptr || device->caps().maxUserClipPlanes < 1) {
    camera->clipMode = camera::kNoClip;
    return;
  }
  camera->clipMode = mode;
  if (mode != camera::kNoClip) camera->clipPlane = gu::PlaneFromPointNormal({x, y, z}, {nx, ny, nz});
}
void SetCameraClip(int mode, float x, float y, float z, float nx, float ny, float nz) {
  SetCameraClip(State().current, mode, x, y, z, nx, ny, nz);
}

}  // namespace zarvo
