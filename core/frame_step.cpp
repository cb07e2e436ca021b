// The frame step: pacing, the media updates, the 2D steps, the camera loop and the
// end-of-frame steps, with every module's part called only when that module is present.
#include "core/core.h"
#include "core/modules.h"
#include "core/window.h"
#include "core/window_internal.h"
#include "platform/os/clock.h"

namespace zarvo::core {
namespace {

template <class... Args>
void Call(void (*entry)(Args...), Args... args) {
  if (entry != nullptr) entry(args...);
}

// Ends the open scene (presenting it when the present flag is set) and begins the next.
void EndPresentBegin() {
  const DisplayEntries& d = Modules().display;
  FrameState& f = Frame();
  if (f.sceneOpen) {
    if (f.present) Call(Modules().video.drawOverFrame);
    Call(d.endScene);
    if (f.present) Call(d.presentScreen);
  }
  f.sceneOpen = true;
  Call(d.beginScene);
}

// Collision, sprite background, sprites and (presenting first) the scene bracket.
void TwoDSteps() {
  const ModuleTable& t = Modules();
  const FrameState& f = Frame();
  Call(t.world.collisionStep);
  Call(t.objects.autoCollision);
  Call(t.sprites.saveSpriteBackground);
  if (!f.spritesLast) Call(t.sprites.drawAllSprites);
  if (f.presentFirst) {
    EndPresentBegin();
    Call(t.sprites.restoreSpriteBackground);
  }
  if (f.spritesLast) Call(t.sprites.drawAllSprites);
}

// The 3D passes of one camera, repeated cameraLoopCount times.
void RenderCamera(CoreData& core) {
  const ModuleTable& t = Modules();
  for (core.cameraLoopIndex = 0; core.cameraLoopIndex < core.cameraLoopCount; ++core.cameraLoopIndex) {
    Call(t.objects.stencilStart);
    Call(t.world.drawWorld);
    Call(t.cameras.perCameraHook);
    Call(t.extensions[0].update);
    Call(t.terrain.drawOrdinaryMatrices);
    Call(t.objects.drawMain);
    Call(t.particles.updateAndDraw);
    Call(t.objects.drawTransparent);
    Call(t.objects.stencilEnd);
    Call(t.terrain.drawLateMatrices);
    Call(t.objects.drawOverlays);
  }
}

// Whether camera c is rendered, and the set-up value handed to the next camera. Bit c of the
// mask enables camera c; the next camera is set up when bit c + 1 is set. Camera 31 has no
// bit 32, so like cameras beyond 31 it sets up the next one; those are always rendered. A
// negative number (no camera 0) renders nothing.
struct CameraChoice {
  bool render;
  int nextAllowed;
};

CameraChoice ChooseCamera(int c, std::uint32_t mask) {
  if (c < 0) return {false, 1};
  if (c >= 32) return {true, 1};
  bool render = ((mask >> c) & 1u) != 0;
  if (c == 31) return {render, 1};
  return {render, static_cast<int>((mask >> (c + 1)) & 1u)};
}

void CameraLoop(CoreData& core, bool twoDOff) {
  const CameraEntries& cam = Modules().cameras;
  if (cam.beginCameraRendering == nullptr || cam.nextCameraRendering == nullptr || cam.getRenderCameraId == nullptr) {
    return;
  }
  core.frameCounterA = core.frameCounterB = 0;
  cam.beginCameraRendering(twoDOff ? 1 : 0);
  while (true) {
    CameraChoice choice = ChooseCamera(cam.getRenderCameraId(), Frame().cameraMask);
    if (choice.render) RenderCamera(core);
    if (cam.nextCameraRendering(choice.nextAllowed) != 0) break;
  }
}

}  // namespace

FrameState& Frame() {
  static FrameState state;
  return state;
}

void FrameStep() {
  CoreData& core = *GetCoreData();
  FrameState& f = Frame();
  platform::os::Clock& clock = platform::os::CurrentClock();

  // Pacing: skip a step that comes too soon, or wait in the pump for the fixed interval.
  if (f.limitInterval != 0 && clock.milliseconds() - f.lastRefresh < f.limitInterval) return;
  if (f.fixedInterval != 0) {
    while (clock.milliseconds() - f.lastRefresh < f.fixedInterval) {
      if (PumpMessages() == 1) return;
    }
  } else {
    MediaUpdates();
  }
  f.lastRefresh = clock.milliseconds();
  if (!Window().ready) return;

  bool twoDOff = (f.cameraMask & 1u) == 0;
  if (!twoDOff) TwoDSteps();
  CameraLoop(core, twoDOff);
  if (twoDOff) return;

  if (!f.presentFirst) {
    EndPresentBegin();
    Call(Modules().sprites.restoreSpriteBackground);
  }
  Call(Modules().world.recordPositions);
  Call(Modules().objects.rememberPlacement);
}

}  // namespace zarvo::core
