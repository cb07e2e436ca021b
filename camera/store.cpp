// The camera store: module entries, the services other modules call, making, deleting and
// selecting cameras, and the checks every command runs first.
#include <bit>

#include "camera/camera.h"
#include "camera/camera_internal.h"
#include "camera/state_internal.h"
#include "display/device_internal.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::camera {
namespace {

// Copies a camera's matrices for the vector store (GetViewMatrix, GetProjectionMatrix).
bool CameraMatrices(int id, gu::Mat4* view, gu::Mat4* projection) {
  // Looks the camera up directly rather than through Camera(), so a missing or out-of-range id
  // reports no error and just gives false. Either output pointer may be null to skip that matrix.
  const CameraRecord* camera = State().cameras.find(id);
  if (camera == nullptr) return false;
  if (view != nullptr) *view = camera->view;
  if (projection != nullptr) *projection = camera->projection;
  return true;
}

// A plain function with the service's signature. It forwards to the id-less SetCameraFOV, which
// acts on the current camera.
void SetCameraFovService(float degrees) { SetCameraFOV(degrees); }

// Installs (on) or clears (off) every way other modules reach cameras: the core's camera services,
// the vector store's matrix hook and the image store's texture-release listener. Constructor turns
// them on after StartUp, and Destructor turns them off before ReleaseAll.
void FillServices(bool on) {
  core::CameraServices& services = core::Cameras();
  if (on) {
    services.getCameraData = GetCameraData;
    services.updateCameraView = UpdateCameraView;
    services.setCameraFov = SetCameraFovService;
    services.placeCameraForNewObject = PlaceCameraForNewObject;
  } else {
    // Resets every service member to its default value, so callers find them unset.
    services = {};
  }
  vectors::SetCameraMatricesHook(on ? CameraMatrices : nullptr);
  ListenForReleasedTextures(on);
}

// Lets go of every target, the depth surface and every camera.
void ReleaseAll() {
  CameraState& st = State();
  // DropTarget lets go of each camera's target and copy references before the records themselves
  // are cleared.
  for (auto& entry : st.cameras) DropTarget(entry.record);
  ReleaseDepthSurface();
  st.cameras.clear();
}

void WriteCurrentCamera() {
  if (CoreData* core = State().core) core->cameraValue = State().current;
}

// Start-up, also after a device reset: camera 0 at its defaults and current, the flags as at start.
void StartUp() {
  CameraState& st = State();
  CoreData* core = st.core;
  // The core pointer and error slot come from outside (PassCoreData, SetErrorHandler). They are
  // saved so the fresh CameraState below does not lose them.
  ErrorSlot errors = st.errors;
  ReleaseAll();
  st = CameraState{};
  st.core = core;
  st.errors = errors;
  // The error is shown, but start-up carries on. With no device and no camera 0, ApplyDefaults
  // keeps an all-zero source viewport, so the aspect falls back to 1.
  if (Device() == nullptr) ShowRuntimeError("Failed to access D3D for camera DLL");
  // Camera 0 is made here and nowhere else; MakeCamera and DeleteCamera refuse id 0 with
  // kCameraZero.
  ApplyDefaults(0, st.cameras.addSorted(0, CameraRecord{}));
  WriteCurrentCamera();
}

// Accepts 0 through kMaxCameraNumber inclusive.
bool InRange(int id) { return id >= 0 && id <= kMaxCameraNumber; }

}  // namespace

CameraState& State() {
  static CameraState state;
  return state;
}

gfx::Device* Device() { return display::CurrentDevice(); }

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() {
  // Cleared first so that StartUp's WriteCurrentCamera writes into no core pointer left from
  // before. PassCoreData supplies the core later.
  State().core = nullptr;
  StartUp();
  FillServices(true);
}

void Destructor() {
  FillServices(false);
  ReleaseAll();
  State().core = nullptr;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  WriteCurrentCamera();
}

// Mode 0 lets go of every device resource and camera. Mode 1 starts from scratch, so only camera 0
// exists afterwards, at its defaults; PassCoreData then writes current camera 0 into the core
// data. Other modes do nothing.
void RefreshD3D(int mode) {
  if (mode == 0) {
    ReleaseAll();
  } else if (mode == 1) {
    StartUp();
    PassCoreData(State().core);
  }
}

// ---- Checks -------------------------------------------------------------------------------------

CameraRecord* Camera(int id) {
  CameraState& st = State();
  // The range check comes first, so an out-of-range id reports 7201 and never 7203.
  if (!InRange(id)) {
    st.errors.report(kBadNumber);
    return nullptr;
  }
  CameraRecord* camera = st.cameras.find(id);
  if (camera == nullptr) st.errors.report(kMissing);
  return camera;
}

CameraRecord* CurrentCamera() { return Camera(State().current); }

bool VectorThere(int vector) {
  if (VectorExist(vector) != 0) return true;
  State().errors.report(kNoVector);
  return false;
}

// ---- Services -------------------------------------------------------------------------------------

bool GetCameraData(int id, core::CameraView* out) {
  // Reports no error for a missing camera. The id is remembered in selected only when it is found,
  // so UpdateCameraView acts on the last camera read successfully; out may be null just to select.
  const CameraRecord* camera = State().cameras.find(id);
  if (camera == nullptr) return false;
  State().selected = id;
  if (out != nullptr) {
    *out = {camera->projection, camera->view,        camera->look,        camera->up,   camera->right,
            camera->position,   camera->fieldOfView, camera->nearZ,       camera->farZ, camera->aspect};
  }
  return true;
}

void UpdateCameraView() {
  // selected starts at -1, and no camera is stored under a negative number, so this does nothing
  // until GetCameraData has selected one.
  if (CameraRecord* camera = State().cameras.find(State().selected)) UpdateView(*camera);
}

gu::Mat4 GetCameraViewMatrix(int id) {
  // CameraMatrices leaves the matrix untouched for a missing camera, so identity comes back then.
  gu::Mat4 view = gu::MatrixIdentity();
  CameraMatrices(id, &view, nullptr);
  return view;
}

gu::Mat4 GetCameraProjectionMatrix(int id) {
  gu::Mat4 projection = gu::MatrixIdentity();
  CameraMatrices(id, nullptr, &projection);
  return projection;
}

// The backdrop is switched on once per start-up, even with the auto camera off. The camera moves
// only when autoCamera is set. Example: an object at (0,0,0) of size 10 gives a camera at
// (0,5,-30); size 0.1 gives behind -0.3, so z is held at -2.
void PlaceCameraForNewObject(float x, float y, float z, float size) {
  CameraState& st = State();
  CameraRecord* camera = st.cameras.find(st.current);
  if (camera == nullptr) return;
  if (st.firstBackdrop) {
    st.firstBackdrop = false;
    camera->backdrop = true;
  }
  if (!st.autoCamera) return;
  const float behind = z - size * 3.0f;
  camera->position = {x, y + size * 0.5f, behind > -2.0f ? -2.0f : behind};
  LookAt(*camera, {x, y, z});
}

}  // namespace zarvo::camera

namespace zarvo {

using camera::Camera;
using camera::State;

void MakeCamera(int id) {
  camera::CameraState& st = State();
  // The same range as InRange, then 0 is refused, so each code is reported on its own.
  if (id < 0 || id > camera::kMaxCameraNumber) return st.errors.report(camera::kBadNumber);
  if (id == 0) return st.errors.report(camera::kCameraZero);
  if (st.cameras.contains(id)) return st.errors.report(camera::kExists);
  // addSorted keeps the list ascending. The new record's defaults take their source viewport from
  // camera 0.
  camera::ApplyDefaults(id, st.cameras.addSorted(id, camera::CameraRecord{}));
}

void DeleteCamera(int id) {
  camera::CameraState& st = State();
  // Id 0 is refused before the lookup, so kCameraZero is reported instead of any lookup error.
  if (id == 0) return st.errors.report(camera::kCameraZero);
  camera::CameraRecord* record = Camera(id);
  if (record == nullptr) return;
  // The target's references are let go before the record is removed.
  camera::DropTarget(*record);
  st.cameras.remove(id);
}

void SetCurrentCamera(int id) {
  camera::CameraState& st = State();
  // Camera 0 is accepted without a lookup. Any other id must exist; if it does not, the error is
  // reported and current stays as it was.
  if (id != 0 && Camera(id) == nullptr) return;
  st.current = id;
  // Mirrors WriteCurrentCamera so the core sees the new current camera at once.
  if (st.core != nullptr) st.core->cameraValue = id;
}

// No range check and no error: any id not in the list, in range or not, gives 0.
int CameraExist(int id) { return State().cameras.contains(id) ? 1 : 0; }

void EnableAutoCamera() { State().autoCamera = true; }
void DisableAutoCamera() { State().autoCamera = false; }

void CameraReserved1() { State().errors.report(camera::kUnsupported); }
void CameraReserved2() { State().errors.report(camera::kUnsupported); }

}  // namespace zarvo
