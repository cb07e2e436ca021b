// The frame bracket (begin, end, present, clear), the lost device, and the commands that
// rebuild the device: SetDisplayMode and the switches between windowed and full screen.
#include <algorithm>

#include "core/modules.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "display/state_internal.h"

namespace zarvo::display {
namespace {

namespace pw = platform::window;

// Presents the parts of the back buffer around the rectangle a video occupies on screen, each
// to the matching part of the window, so the video's own area is left alone. DeviceLost when
// the device is lost.
gfx::Result PresentAroundVideo(gfx::Device& device, const CoreData& core) {
  const pw::Size client = pw::ClientSize();
  const int dw = std::max(core.displayWidth, 1), dh = std::max(core.displayHeight, 1);
  const int left = core.presentSource[0], top = core.presentSource[1];
  const int right = core.presentSource[2], bottom = core.presentSource[3];
  const gfx::Rect strips[] = {{0, 0, core.displayWidth, top},
                              {0, top, left, bottom},
                              {right, top, client.width, bottom},
                              {0, bottom, client.width, client.height}};
  for (const gfx::Rect& source : strips) {
    if (source.empty()) continue;
    const gfx::Rect dest{source.left * client.width / dw, source.top * client.height / dh,
                         source.right * client.width / dw, source.bottom * client.height / dh};
    if (dest.empty()) continue;
    // A strip reaching beyond the back buffer is refused and shows nothing.
    if (device.present(&source, &dest) == gfx::Result::DeviceLost) return gfx::Result::DeviceLost;
  }
  return gfx::Result::Ok;
}

gfx::Result PresentFrame(gfx::Device& device, const DisplayState& s) {
  const CoreData* core = s.core;
  if (core != nullptr && core->presentSource[2] != 0) return PresentAroundVideo(device, *core);
  if ((s.offsetX != 0 || s.offsetY != 0) && core != nullptr) {
    const gfx::Rect shown{0, 0, core->displayWidth, core->displayHeight};
    return device.present(&shown, nullptr);
  }
  return device.present(nullptr, nullptr);
}

}  // namespace

void BeginScene() {
  DisplayState& s = State();
  s.frameFlag = true;
  if (s.device && s.device->beginScene() == gfx::Result::Ok) s.inScene = true;
}

void EndScene() {
  DisplayState& s = State();
  if (!s.inScene) return;
  if (s.device) s.device->endScene();
  s.inScene = false;
}

void PresentScreen() {
  DisplayState& s = State();
  if (!s.device) return;
  if (PresentFrame(*s.device.get(), s) != gfx::Result::DeviceLost) return;
  // Lost: wait while the loss goes on; once the device can be made again, make it.
  switch (s.device->testCooperativeLevel()) {
    case gfx::Result::DeviceLost:
      s.lost = true;
      break;
    case gfx::Result::DeviceNotReset:
      if (s.core != nullptr) SetDisplayMode(s.core->displayWidth, s.core->displayHeight, s.depth);
      break;
    default:
      break;
  }
}

void ClearScreen(int red, int green, int blue) {
  DisplayState& s = State();
  if (!s.device) return;
  std::uint32_t flags = gfx::clear::Target;
  gfx::Surface* depth = nullptr;
  if (s.device->getDepthStencilSurface(&depth) == gfx::Result::Ok && depth != nullptr) {
    flags |= gfx::clear::ZBuffer;
    if (gfx::HasStencil(depth->format())) flags |= gfx::clear::Stencil;
    depth->release();
  }
  const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(red & 0xFF) << 16 |
                               static_cast<std::uint32_t>(green & 0xFF) << 8 | static_cast<std::uint32_t>(blue & 0xFF);
  s.device->clear(0, nullptr, flags, colour, 1.0f, 0);
}

}  // namespace zarvo::display

namespace zarvo {

using display::State;

void SetDisplayMode(int width, int height, int depth) {
  display::DisplayState& s = State();
  CoreData* core = s.core;
  if (core == nullptr) return;
  // What works now, to come back to when the new mode cannot be had.
  struct Previous {
    int windowWidth, windowHeight, displayWidth, displayHeight;
    int width, height, depth, windowed;
    bool device;
  } const previous{core->windowWidth, core->windowHeight, core->displayWidth, core->displayHeight,
                   s.requestedWidth,  s.requestedHeight,  s.depth,             s.windowed,
                   static_cast<bool>(s.device)};

  core::RefreshModules(0);
  core->windowWidth = core->displayWidth = width;
  core->windowHeight = core->displayHeight = height;
  if (!display::SetupDisplay(64, width, height, depth, s.windowed, 1)) {
    core->windowWidth = previous.windowWidth;
    core->windowHeight = previous.windowHeight;
    core->displayWidth = previous.displayWidth;
    core->displayHeight = previous.displayHeight;
    // A refused request leaves the device as it was; a failed creation has already let it go.
    if (!s.device && previous.device) {
      display::SetupDisplay(64, previous.width, previous.height, previous.depth, previous.windowed, 1);
    }
  }
  core::RefreshModules(1);
  if (core->parentWindow == nullptr) display::ClearScreen(0, 0, 0);
}

void SetWindowModeOn() {
  display::DisplayState& s = State();
  CoreData* core = s.core;
  if (core == nullptr) return;
  if (s.windowed == 0) {
    s.windowed = 1;
    SetDisplayMode(core->displayWidth, core->displayHeight, s.depth);
  }
  core->windowMode = 1;
  s.windowStyle = display::style::OverlappedWindow;
  s.borders = s.measuredBorders;
  s.sizeWidth = core->displayWidth;
  s.sizeHeight = core->displayHeight;
  display::ReapplyWindow(true);
}

void SetWindowModeOff() {
  display::DisplayState& s = State();
  CoreData* core = s.core;
  if (core == nullptr) return;
  s.windowStyle = display::style::Popup | display::style::SystemMenu | display::style::MinimizeBox;
  const platform::window::Rect work = platform::window::WorkArea();  // a full-screen window's client area
  s.sizeWidth = work.width;
  s.sizeHeight = work.height;
  s.borders = {};
  display::ReapplyWindow(true);
  if (s.windowed != 0) {
    core->windowMode = 3;
    s.windowed = 0;
    SetDisplayMode(core->displayWidth, core->displayHeight, s.depth);
  }
}

}  // namespace zarvo
