// What a window backend supplies to the window layer. The layer keeps the state every backend
// shares (queue, procedure, title, cursor registry, pointer count, input script); a backend
// keeps only what its platform needs. Included by window.cpp and the backends only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/cursor_file.h"
#include "platform/window/window.h"

namespace zarvo::platform::window {

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- Desktop --------------------------------------------------------------------------------
  virtual Size desktopSize() = 0;
  virtual Rect workArea() = 0;
  virtual std::vector<DisplayMode> displayModes() = 0;
  virtual int desktopBitsPerPixel() = 0;
  virtual void inhibitScreenSaver() = 0;

  // ---- Window ---------------------------------------------------------------------------------
  virtual bool createWindow(const WindowRequest& request) = 0;  // sizes already kept in range
  virtual void setTitle(const std::string& title) = 0;
  virtual void show(bool shown) = 0;
  virtual void setOuterRect(const Rect& rect) = 0;
  virtual Rect outerRect() = 0;
  virtual Size clientSize() = 0;
  virtual void setFrame(Frame frame) = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool hasFocus() = 0;
  virtual void takeFocus() = 0;
  virtual bool reparent(std::uint64_t hostId) = 0;
  virtual void setPlacement(Placement placement) = 0;
  virtual Placement placement() = 0;
  virtual bool raise() = 0;
  virtual bool lower() = 0;
  virtual void grabKeyboard(bool grab) = 0;

  // ---- Other top-level windows (the layer has already checked the main window's own title) ----
  virtual bool otherWindowExists(const std::string& title) = 0;
  virtual bool stackOtherWindow(const std::string& title, bool toFront) = 0;
  virtual bool closeWindowsOfProcess(int pid) = 0;

  // ---- Events ---------------------------------------------------------------------------------
  // Posts a message for every platform event waiting (PostMessage of the layer).
  virtual void collectEvents() = 0;

  // ---- Clipboard (UTF-8) --------------------------------------------------------------------
  virtual bool setClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> clipboardText() = 0;

  // ---- Cursors and pointer --------------------------------------------------------------------
  // A platform cursor for the image, or for a system cursor; null when it cannot be made.
  virtual void* createCursor(const CursorImage& image) = 0;
  virtual void* systemCursor(SystemCursor which) = 0;
  virtual void destroyCursor(void* cursor) = 0;
  virtual void setCursor(void* cursor) = 0;  // null: no pointer image
  virtual void showPointer(bool shown) = 0;
  virtual bool warpPointer(Point screen) = 0;
  virtual Point pointerPosition() = 0;

  // ---- Presentation ---------------------------------------------------------------------------
  virtual void present(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
};

// Backend makers of the bootstrap table; null when the backend cannot start here.
std::unique_ptr<Backend> MakeSdlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

// Whether an SDL video driver can be reached (a display server is there).
bool SdlDisplayReachable();

// The backend Start made, or null.
Backend* RunningBackend();

}  // namespace zarvo::platform::window
