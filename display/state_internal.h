// The display module's state and the helpers its files share. Internal to display/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"

namespace zarvo::display {

namespace gfx = platform::gfx;

// One adapter as CreateDirect3D found it.
struct AdapterRecord {
  std::string name;  // at most 255 characters of the description
  gfx::Caps caps;
  gfx::AdapterIdentifier identifier;
  gfx::DisplayMode desktop;
  std::vector<gfx::DisplayMode> modes;  // repeats removed; modeCount of them are valid
  int modeCount = 0;
};

// Window styles and show commands keep the first platform's values: they are stored, combined
// and compared as such.
namespace style {
enum : std::uint32_t {
  Popup = 0x80000000u, Caption = 0x00C00000u, Border = 0x00800000u, DialogFrame = 0x00400000u,
  SystemMenu = 0x00080000u, ThickFrame = 0x00040000u, MinimizeBox = 0x00020000u, MaximizeBox = 0x00010000u,
  OverlappedWindow = 0x00CF0000u,
};
}  // namespace style
enum class ShowCommand { Hide = 0, ShowNormal = 1, ShowMaximized = 3, Show = 5, Minimize = 6, ShowDefault = 10 };

struct Borders {
  int width = 0, height = 0;
};

struct BackBufferLock {
  gfx::Ref<gfx::Surface> surface;
  void* bits = nullptr;
  int width = 0, height = 0, depth = 0, pitch = 0;
};

struct DisplayState {
  CoreData* core = nullptr;
  ErrorSlot errors;

  // Adapters (CreateDirect3D).
  gfx::Ref<gfx::Graphics> graphics;
  std::vector<AdapterRecord> adapters;
  std::string adapterName;
  gfx::DisplayMode desktop;
  gfx::Format enumerating = gfx::Format::Unknown;  // the format the mode enumeration asked last

  // Device set-up.
  gfx::Ref<gfx::Device> device;
  int width = 0, height = 0, depth = 0;  // the mode set, after substitution
  int requestedWidth = 0, requestedHeight = 0;
  int windowed = 1;
  std::uint32_t behaviour = 0;
  int lockable = 1;
  int offsetX = 0, offsetY = 0;
  gfx::Format depthStencil = gfx::Format::Unknown;
  gfx::PresentParams params;
  bool inScene = false;
  bool frameFlag = false;  // a scene began since ScreenFps last looked
  bool setupDone = false;
  bool lost = false;
  bool bordersMeasured = false;
  Borders measuredBorders;  // outer minus client size of the framed window

  // Surfaces the record holds on the device's behalf.
  gfx::Ref<gfx::Surface> screen, screenDepth;

  // Window settings.
  WindowHandle window = nullptr;
  std::string title;
  std::uint32_t windowStyle = style::OverlappedWindow;
  ShowCommand show = ShowCommand::ShowDefault;
  int sizeWidth = 0, sizeHeight = 0;  // client size of the next full re-apply
  Borders borders;                    // added to that size for the outer size
  bool icon = true;

  // Screen.
  int frameCount = 0;
  double lastSecond = 0, framesPerSecond = 0;
  int gamma[3] = {255, 255, 255};
  BackBufferLock backBuffer;
};

DisplayState& State();

// Shows the message and reports the code; false, for `return Fail(...)`.
bool Fail(const char* message, int code);

// The present target the device shows frames in: the main window's, keeping the last frame
// when ZARVO_CAPTURE asks for it.
gfx::PresentTarget& ScreenTarget();
// Reads ZARVO_CAPTURE once and, when it is set, writes the last frame there at exit.
void ArmCaptureAtExit();

// Measures the framed window's borders (outer minus client size): at the first set-up, and
// again whenever a shown window has the framed style, since a window manager adds its frame
// only once the window is shown (the first measurement may find none).
void MeasureBorders();
// Sends the window text through the window procedure, as the system's set-text does.
void SendWindowText(const std::string& text);
// Re-applies the stored window settings: full (title, style, place and size, show command) or
// short (show command only). Nothing happens while a host window holds the main window.
void ReapplyWindow(bool full);
// Unlocks the back buffer if LockBackBuffer locked it.
void ReleaseBackBufferLock();
// The device and screen surfaces let go of, and taken up again (the record's fields follow).
void ReleaseScreenSurfaces();
void TakeScreenSurfaces();

}  // namespace zarvo::display
