// Device set-up: validating the requested mode against the adapter's list (with substitution of
// a larger mode), the presentation parameters, the depth-stencil format, creation with its
// software retry, the default device state and the window's adjustment to the mode.
#include "core/core.h"
#include "display/device_internal.h"
#include "display/display_internal.h"
#include "display/state_internal.h"
#include "vectors/vectors_internal.h"

namespace zarvo::display {
namespace {

namespace pw = platform::window;
using gfx::Format;

// Depth-stencil formats tried in this order; the colour formats among them never pass.
constexpr std::uint32_t kDepthCandidates[] = {75, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 40, 41,
                                              50, 51, 52, 60, 61, 62, 63, 64, 70, 71, 73, 80, 77, 79};

// The mode set for a request: the exact size in the depth's bits, else the first listed mode
// larger in both directions.
struct ModeChoice {
  bool found = false;
  int width = 0, height = 0;
};

// The exact size is preferred. For example, a request for 800x600 at 32 bits with no exact mode
// listed but a 1024x768 32-bit mode listed gives 1024x768, and SetupDisplay then stores offsets of
// 224 and 168.
ModeChoice ChooseMode(int width, int height, int depth) {
  const std::vector<ModeInfo> modes = AdapterModes();
  for (const ModeInfo& m : modes) {
    if (m.width == width && m.height == height && FormatBits(m.format) == depth) return {true, width, height};
  }
  for (const ModeInfo& m : modes) {
    // Both directions must be strictly larger, so a mode that matches only one of the sizes is
    // skipped.
    if (m.width > width && m.height > height && FormatBits(m.format) == depth) return {true, m.width, m.height};
  }
  return {};
}

// The full-screen back-buffer format: the listed mode's, or R8G8B8 when none is listed.
Format FullScreenFormat(int width, int height, int depth) {
  for (const ModeInfo& m : AdapterModes()) {
    if (m.width == width && m.height == height && FormatBits(m.format) == depth) return static_cast<Format>(m.format);
  }
  return Format::R8G8B8;
}

// The first candidate that passes both the format check and the match with the back buffer is
// used. Unknown means none passed, and BuildAndCreate reports that only for a windowed device.
Format ChooseDepthStencil(const gfx::Graphics& graphics, Format backBuffer) {
  for (std::uint32_t code : kDepthCandidates) {
    const auto candidate = static_cast<Format>(code);
    if (graphics.checkDeviceFormat(0, gfx::DeviceType::Hardware, backBuffer, gfx::usage::DepthStencil,
                                   gfx::ResourceType::Surface, candidate) == gfx::Result::Ok &&
        graphics.checkDepthStencilMatch(0, gfx::DeviceType::Hardware, backBuffer, backBuffer, candidate) ==
            gfx::Result::Ok) {
      return candidate;
    }
  }
  return Format::Unknown;
}

gfx::PresentParams PresentParameters(const DisplayState& s) {
  gfx::PresentParams p;
  p.backBufferWidth = s.width;
  p.backBufferHeight = s.height;
  // A windowed back buffer takes the desktop's format, while full screen takes the format of the
  // listed mode.
  p.backBufferFormat = s.windowed != 0 ? s.desktop.format : FullScreenFormat(s.width, s.height, s.depth);
  p.backBufferCount = 1;
  p.swapEffect = gfx::SwapEffect::Copy;  // the back buffer keeps its pixels between frames
  p.target = &ScreenTarget();
  p.windowed = s.windowed != 0;
  p.enableAutoDepthStencil = true;
  // The lockable flag must be in place here for LockBackBuffer's surface lock to work on this back
  // buffer.
  p.flags = s.lockable != 0 ? std::uint32_t{gfx::presentflag::LockableBackBuffer} : 0u;
  p.presentationInterval = 1;  // once per retrace
  return p;
}

void ApplyDefaultState(gfx::Device& d) {
  const auto linear = static_cast<std::uint32_t>(gfx::TexFilter::Linear);
  d.setSamplerState(0, gfx::ss::MagFilter, linear);
  d.setSamplerState(0, gfx::ss::MinFilter, linear);
  d.setSamplerState(0, gfx::ss::MipFilter, linear);
  d.setRenderState(gfx::rs::DitherEnable, 1);
  d.setRenderState(gfx::rs::ZEnable, 1);
  d.setRenderState(gfx::rs::ShadeMode, static_cast<std::uint32_t>(gfx::Shade::Gouraud));
  d.setRenderState(gfx::rs::SpecularEnable, 0);
  d.setRenderState(gfx::rs::Lighting, 1);
  d.setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
  d.setRenderState(gfx::rs::Ambient, 0xFF323232u);
}

// Only these three results map to codes. Any other result gives 0, and BuildAndCreate then reports
// no code.
int CodeOf(gfx::Result result) {
  switch (result) {
    case gfx::Result::InvalidCall: return 1511;
    case gfx::Result::NotAvailable: return 1512;
    case gfx::Result::OutOfMemory: return 1513;
    default: return 0;
  }
}

// Ends the scene, lets go of the lock and the old device. The modules stop seeing the device
// before it goes, so none can reach it once it is released.
void ReleaseDevice() {
  DisplayState& s = State();
  // The scene is ended and the back buffer unlocked while the old device still exists. The screen
  // surfaces are then given back before the device reference is dropped.
  EndScene();
  ReleaseBackBufferLock();
  ReleaseScreenSurfaces();
  SetCurrentDevice(s.graphics.get(), nullptr);
  s.device = nullptr;
}

// The parameters are built first so that the depth-stencil choice can use their back-buffer
// format. The old device is released only after that.
bool BuildAndCreate() {
  DisplayState& s = State();
  if (!s.graphics) return Fail("Invalid D3D pointer for Setup ( )", 1510);
  s.params = PresentParameters(s);
  s.depthStencil = ChooseDepthStencil(*s.graphics.get(), s.params.backBufferFormat);
  s.params.autoDepthStencilFormat = s.depthStencil;
  if (s.depthStencil == Format::Unknown && s.windowed != 0) ShowRuntimeError("Failed to find valid stencil buffer");

  ReleaseDevice();
  CoreData* core = s.core;
  // The flag is cleared here and set to 1 only when the software-vertex retry is what created the
  // device.
  if (core != nullptr) core->deviceFlag = 0;
  pw::SetFullScreen(s.windowed == 0);
  gfx::Device* device = nullptr;
  gfx::PresentParams params = s.params;
  gfx::Result result =
      s.graphics->createDevice(0, gfx::DeviceType::Hardware, &ScreenTarget(), s.behaviour, params, &device);
  if (result != gfx::Result::Ok) {
    // The retry starts from the stored parameters again, so any change the first call made to its
    // copy does not carry over.
    params = s.params;
    result = s.graphics->createDevice(0, gfx::DeviceType::Hardware, &ScreenTarget(),
                                      gfx::create::SoftwareVertexProcessing, params, &device);
    if (result == gfx::Result::Ok && core != nullptr) core->deviceFlag = 1;
  }
  if (result != gfx::Result::Ok) {
    ShowRuntimeError("Unable to create device");
    if (int code = CodeOf(result); code != 0) s.errors.report(code);
    return false;
  }
  // A call that reports Ok but hands back no device is treated as a failure, with its own code.
  if (device == nullptr) {
    s.errors.report(1511);
    return false;
  }
  s.device = gfx::Ref<gfx::Device>::adopt(device);
  // After success, the stored parameters become the ones the device was created with, including
  // any changes the call made to them.
  s.params = params;
  s.lost = false;
  // Modules see the new device only after it is adopted, and only before its default state is set.
  SetCurrentDevice(s.graphics.get(), device);
  ApplyDefaultState(*device);
  // The screen is cleared only when no host window holds the main window.
  if (core == nullptr || core->parentWindow == nullptr) ClearScreen(0, 0, 0);
  return true;
}

// Fits the main window to the mode by the window mode it was opened in.
void AdjustWindow(int width, int height) {
  DisplayState& s = State();
  const CoreData* core = s.core;
  if (core == nullptr) return;
  const bool hosted = core->parentWindow != nullptr;
  const pw::Rect outer = pw::OuterRect();
  switch (core->windowMode) {
    case 1:
      MeasureBorders();
      if (!hosted) {
        pw::SetOuterRect({outer.x, outer.y, width + s.measuredBorders.width, height + s.measuredBorders.height});
        pw::Show(true);
      }
      break;
    case 2:
      if (!hosted) {
        const pw::Rect work = pw::WorkArea();
        pw::SetOuterRect({outer.x, outer.y, work.width, work.height});
      }
      break;
    case 3:
      pw::SetOuterRect({outer.x, outer.y, width, height});
      break;
    case 4:
      if (!hosted) {
        const pw::Size desktop = pw::DesktopSize();
        pw::SetOuterRect({outer.x, outer.y, desktop.width, desktop.height});
      }
      break;
    default:
      break;
  }
}

// The flag is written only when true is returned. For any other value SetupDisplay fails with its
// own code.
bool VertexFlag(int vertexMode, std::uint32_t& flag) {
  switch (vertexMode) {
    case 0: case 64: flag = gfx::create::HardwareVertexProcessing; return true;
    case 1: case 2: case 32: flag = gfx::create::SoftwareVertexProcessing; return true;
    default: return false;
  }
}

}  // namespace

// A single record is built on the first call and shared by every file of the module. The
// Destructor resets it to its defaults.
DisplayState& State() {
  static DisplayState state;
  return state;
}

bool Fail(const char* message, int code) {
  ShowRuntimeError(message);
  State().errors.report(code);
  return false;
}

SetupInfo CurrentSetup() {
  const DisplayState& s = State();
  return {s.width, s.height, s.depth, s.windowed, s.behaviour, s.offsetX, s.offsetY,
          static_cast<std::uint32_t>(s.depthStencil), s.lost};
}

// The checks run in this order, and the first failure returns before any state is changed. A depth
// of 0 means the desktop's depth. Depth 24 gets a separate code from other depths outside 16 and
// 32. A negative windowed or lockable passes the checks and counts as 1.
bool SetupDisplay(int vertexMode, int width, int height, int depth, int windowed, int lockable) {
  DisplayState& s = State();
  if (width < 1 || height < 1) return Fail("Invalid display resolution", 1501);
  if (depth == 0) {
    depth = FormatBits(static_cast<std::uint32_t>(s.desktop.format));
    if (s.core != nullptr) s.core->displayDepth = depth;
  }
  if (depth == 24) return Fail("Invalid bit depth specified", 1514);
  if (depth != 16 && depth != 32) return Fail("Invalid bit depth specified", 1502);
  if (windowed > 1) return Fail("Invalid display mode specified", 1503);
  const ModeChoice mode = ChooseMode(width, height, depth);
  if (!mode.found) return Fail("Display mode not supported", depth == 16 ? 1505 : 1507);
  std::uint32_t vertexFlag = 0;
  if (!VertexFlag(vertexMode, vertexFlag)) return Fail("Unknown vertex processing mode", 1508);
  if (lockable > 1) return Fail("Invalid lockable flag", 1509);

  s.width = mode.width;
  s.height = mode.height;
  s.requestedWidth = width;
  s.requestedHeight = height;
  // The offsets are how much larger the substituted mode is than the request. Both are 0 when the
  // exact mode was listed.
  s.offsetX = mode.width - width;
  s.offsetY = mode.height - height;
  s.depth = depth;
  s.windowed = windowed != 0 ? 1 : 0;
  s.behaviour = vertexFlag | gfx::create::Multithreaded;
  s.lockable = lockable != 0 ? 1 : 0;
  // Every setting above is stored before the device is built, because BuildAndCreate and
  // PresentParameters read them from the state.
  if (!BuildAndCreate()) {
    ShowRuntimeError("Unable to setup 3D device");
    return false;
  }
  // The window's client size is taken only from the first set-up. Later set-ups keep whatever
  // SetWindowSize stored.
  if (!s.setupDone) {
    s.sizeWidth = width;
    s.sizeHeight = height;
  }
  AdjustWindow(width, height);
  BeginScene();
  // A host watching the window learns that the device was rebuilt. Without a host nobody
  // listens, and the text would only replace the window's caption.
  if (s.setupDone && s.core != nullptr && s.core->parentWindow != nullptr) SendWindowText("EMBEDME");
  s.setupDone = true;
  return true;
}

void MeasureBorders() {
  DisplayState& s = State();
  const CoreData* core = s.core;
  const bool framed = core != nullptr && core->windowMode == 1 && core->parentWindow == nullptr &&
                      s.windowStyle == style::OverlappedWindow;
  // Borders are measured at the first call. After that they are measured again only for a shown
  // framed window; any other case keeps the old numbers.
  if (s.bordersMeasured && !(framed && pw::IsShown())) return;
  const pw::Rect outer = pw::OuterRect();
  const pw::Size client = pw::ClientSize();
  s.measuredBorders = {outer.width - client.width, outer.height - client.height};
  // Only the overlapped style copies the measurement into the borders used for sizing. Other
  // styles keep the borders SetWindowLayout chose.
  if (s.windowStyle == style::OverlappedWindow) s.borders = s.measuredBorders;
  s.bordersMeasured = true;
}

// ---- Module entries -----------------------------------------------------------------------------

void HandOver(CoreData* core, int mode) {
  DisplayState& s = State();
  s.core = core;
  // Only mode 1 clears the screen and takes up the screen surfaces. Other modes just record the
  // core data.
  if (mode != 1) return;
  ClearScreen(0, 0, 0);
  TakeScreenSurfaces();
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

// Mode 0 gives up the lock and the screen surfaces. Any other mode takes the surfaces up again
// from the current device.
void RefreshD3D(int mode) {
  if (mode == 0) {
    ReleaseBackBufferLock();
    ReleaseScreenSurfaces();
  } else {
    TakeScreenSurfaces();
  }
}

// The viewport hook is removed before the device goes. The record is then reset to its defaults,
// which sets windowed and lockable back to 1.
void Destructor() {
  DisplayState& s = State();
  vectors::SetViewportHook(nullptr);
  ReleaseDevice();
  s = DisplayState{};
  SetCurrentDevice(nullptr, nullptr);
}

void ReleaseScreenSurfaces() {
  DisplayState& s = State();
  // Another module (bitmaps) may have made one of its surfaces the device's target: the device
  // goes back to the screen's own, so the surfaces taken after a refresh are the screen's.
  if (s.device && s.screen) {
    s.device->setRenderTarget(0, s.screen.get());
    s.device->setDepthStencilSurface(s.screenDepth.get());
  }
  if (CoreData* core = s.core) {
    // The render surface is cleared only when it was the screen's own. A bitmap surface set as the
    // target stays in place.
    if (core->renderSurface == core->screenSurface) core->renderSurface = nullptr;
    core->screenSurface = nullptr;
    core->screenDepthSurface = nullptr;
  }
  s.screen = nullptr;
  s.screenDepth = nullptr;
}

void TakeScreenSurfaces() {
  DisplayState& s = State();
  // Any references already held are dropped first, so taking the surfaces twice does not keep two
  // sets.
  ReleaseScreenSurfaces();
  if (s.device) {
    gfx::Surface* target = nullptr;
    gfx::Surface* depth = nullptr;
    if (s.device->getRenderTarget(0, &target) == gfx::Result::Ok) s.screen = gfx::Ref<gfx::Surface>::adopt(target);
    if (s.device->getDepthStencilSurface(&depth) == gfx::Result::Ok) {
      s.screenDepth = gfx::Ref<gfx::Surface>::adopt(depth);
    }
  }
  if (CoreData* core = s.core) {
    core->screenSurface = s.screen.get();
    core->screenDepthSurface = s.screenDepth.get();
    core->renderSurface = s.screen.get();
    // Drawing goes back to the screen: the render surface is the screen's target and the current
    // bitmap is 0.
    core->currentBitmap = 0;
  }
}

}  // namespace zarvo::display
