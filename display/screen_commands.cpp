// Screen queries, the frame rate, gamma, direct access to the back buffer and the render-state
// shortcuts.
#include "core/errors.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/state_internal.h"
#include "platform/os/clock.h"

namespace zarvo::display {

// The lock's fields are reset to their defaults after the unlock, so the bits pointer becomes null
// and the Locked getters return -1 until LockBackBuffer succeeds again.
void ReleaseBackBufferLock() {
  BackBufferLock& lock = State().backBuffer;
  if (lock.surface) lock.surface->unlock();
  lock = BackBufferLock{};
}

namespace {

// The lock's value, or -1 while nothing is locked.
int Locked(int value) { return State().backBuffer.surface ? value : -1; }

// Without a device the call is ignored. The value keeps its bits when cast, so -1 reaches the
// device as 0xFFFFFFFF.
void SetState(std::uint32_t state, int value) {
  if (auto& device = State().device) device->setRenderState(state, static_cast<std::uint32_t>(value));
}

}  // namespace
}  // namespace zarvo::display

namespace zarvo {

namespace gfx = platform::gfx;
using display::State;

int ScreenWidth() { return State().core != nullptr ? State().core->displayWidth : 0; }
int ScreenHeight() { return State().core != nullptr ? State().core->displayHeight : 0; }
int ScreenDepth() { return State().depth; }
int IsWindowed() { return State().windowed != 0 ? 1 : 0; }

// Each call made after a scene began counts one frame, and calls with no new scene leave the count
// alone. Once more than a second has passed, the rate is frames divided by the elapsed seconds.
// For example, 61 frames over 1.017 s gives 59.98, which is returned as 59. Between updates the
// last rate is returned.
int ScreenFps() {
  display::DisplayState& s = State();
  if (s.frameFlag) {
    const double now = platform::os::CurrentClock().milliseconds() / 1000.0;
    ++s.frameCount;
    if (now - s.lastSecond > 1.0) {
      s.framesPerSecond = s.frameCount / (now - s.lastSecond);
      s.frameCount = 0;
      s.lastSecond = now;
    }
    s.frameFlag = false;
  }
  return static_cast<int>(s.framesPerSecond);
}

void SetGamma(int red, int green, int blue) {
  display::DisplayState& s = State();
  s.gamma[0] = red;
  s.gamma[1] = green;
  s.gamma[2] = blue;
  // Entry i is i times the value, kept to its low 16 bits.
  auto entry = [](std::uint32_t i, int value) { return static_cast<std::uint16_t>(i * static_cast<std::uint32_t>(value)); };
  gfx::GammaRamp ramp;
  for (std::uint32_t i = 0; i < 256; ++i) {
    ramp.red[i] = entry(i, red);
    ramp.green[i] = entry(i, green);
    ramp.blue[i] = entry(i, blue);
  }
  if (s.device) s.device->setGammaRamp(ramp);
}

void GetGamma(int* red, int* green, int* blue) {
  if (red == nullptr || green == nullptr || blue == nullptr) {
    ShowRuntimeError("Invalid pointers passed to GetGamma");
    return;
  }
  *red = State().gamma[0];
  *green = State().gamma[1];
  *blue = State().gamma[2];
}

// A second call while a lock is held keeps the first lock. A failed getBackBuffer or lock leaves
// the state unlocked, so the getters go on returning -1.
void LockBackBuffer() {
  display::DisplayState& s = State();
  if (s.backBuffer.surface || !s.device) return;
  gfx::Surface* surface = nullptr;
  if (s.device->getBackBuffer(0, &surface) != gfx::Result::Ok) return;
  // From here the adopted reference is held by the lock record, which keeps the surface until
  // ReleaseBackBufferLock resets the record.
  auto held = gfx::Ref<gfx::Surface>::adopt(surface);
  gfx::LockedRect locked;
  if (surface->lock(locked, nullptr, gfx::lock::NoSysLock) != gfx::Result::Ok) return;
  const gfx::SurfaceDesc desc = surface->desc();
  // Depth is the bit count FormatBits gives for the surface's format. Pitch is the lock's bytes
  // per row and may be larger than width times bytes per pixel.
  s.backBuffer = {held, locked.bits, desc.width, desc.height,
                  display::FormatBits(static_cast<std::uint32_t>(desc.format)), locked.pitch};
}

void UnlockBackBuffer() { display::ReleaseBackBufferLock(); }

void* GetBackBufferPointer() { return State().backBuffer.bits; }
int GetBackBufferWidth() { return display::Locked(State().backBuffer.width); }
int GetBackBufferHeight() { return display::Locked(State().backBuffer.height); }
int GetBackBufferDepth() { return display::Locked(State().backBuffer.depth); }
int GetBackBufferPitch() { return display::Locked(State().backBuffer.pitch); }

void SetDither(int on) { display::SetState(gfx::rs::DitherEnable, on); }
void SetShadeMode(int mode) { display::SetState(gfx::rs::ShadeMode, mode); }
void SetLighting(int on) { display::SetState(gfx::rs::Lighting, on); }
void SetCullMode(int mode) { display::SetState(gfx::rs::CullMode, mode); }
void SetSpecular(int on) { display::SetState(gfx::rs::SpecularEnable, on); }
// The value comes first and the state code second, the reverse of SetState's order.
void SetRenderStateValue(int value, int state) { display::SetState(static_cast<std::uint32_t>(state), value); }

int SetDisplayDebug() {
  ShowRuntimeError("SetDisplayDebug mode disabled");
  return 1;
}

void DisplayReserved1() { State().errors.report(116); }
void DisplayReserved2() { State().errors.report(116); }
void DisplayReserved3() { State().errors.report(116); }
void DisplayReserved4() { State().errors.report(116); }

}  // namespace zarvo
