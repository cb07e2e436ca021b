// The SDL backend: a real window on X11 or Wayland. Frames are copied into the window's own
// surface (SDL's framebuffer acceleration is turned off: the plain surface is several times
// faster for the software device's frames than a texture upload).
#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/window/backend.h"
#include "platform/window/message_box.h"
#include "platform/window/sdl/sdl_events.h"
#include "platform/window/sdl/sdl_x11.h"

namespace zarvo::platform::window {
namespace {

// Parent window for message boxes. It is set once a window exists and cleared in the destructor;
// before and after that, boxes are shown with no parent (null).
SDL_Window* g_dialogOwner = nullptr;

void ShowDialog(const char* caption, const char* text, MessageKind kind) {
  // Every kind other than Information is shown with the error icon.
  Uint32 icon = kind == MessageKind::Information ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR;
  SDL_ShowSimpleMessageBox(icon, caption, text, g_dialogOwner);
}

bool DisplayNamed() {
  // A display counts as named when either the X11 or the Wayland variable is set and not empty.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return true;
  }
  return false;
}

bool StartVideo() {
  // Both hints are set before the video subsystem starts, so they are already in place for every
  // window and surface made afterwards.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl+C and kill end the program as usual
  // SDL_InitSubSystem returns 0 on success.
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

class Sdl final : public Backend {
 public:
  // MakeSdlBackend builds this only after the video subsystem has started. The constructor
  // installs the SDL dialog, turns on system window-manager events so that x11::TitleChange can
  // see property changes, and adds the raw-input watch.
  Sdl() {
    SetDialogBackend(ShowDialog);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // title-property changes on X11
    SDL_AddEventWatch(sdl::WatchRawInput, nullptr);
  }
  // The constructor's steps are undone, and the cursor and window are freed before the video
  // subsystem is shut down. After this, message boxes fall back to stderr.
  ~Sdl() override {
    SDL_DelEventWatch(sdl::WatchRawInput, nullptr);
    SetDialogBackend(nullptr);
    g_dialogOwner = nullptr;
    if (blank_ != nullptr) SDL_FreeCursor(blank_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // ---- Desktop ----------------------------------------------------------------------------------
  Size desktopSize() override {
    SDL_DisplayMode mode;
    // Falls back to 640x480 when the desktop mode cannot be read.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {640, 480};
    return {mode.w, mode.h};
  }
  Rect workArea() override {
    SDL_Rect r;
    // When the usable bounds are not available, the whole desktop, taken from the origin, is
    // returned instead.
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) {
      Size d = desktopSize();
      return {0, 0, d.width, d.height};
    }
    return {r.x, r.y, r.w, r.h};
  }
  std::vector<DisplayMode> displayModes() override {
    std::vector<DisplayMode> modes;
    // A negative count, which SDL returns on error, makes the loop run zero times. Modes that
    // cannot be read are skipped.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back({m.w, m.h, m.refresh_rate, BitsOf(m.format)});
    }
    return modes;
  }
  int desktopBitsPerPixel() override {
    SDL_DisplayMode mode;
    // Reports 32 when the desktop mode cannot be read.
    return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? BitsOf(mode.format) : 32;
  }
  // SDL holds the screen saver off for this process only (through the session's inhibit
  // interface or the X server's suspend request), and lets it go when the process ends.
  void inhibitScreenSaver() override { SDL_DisableScreenSaver(); }

  // ---- Window -----------------------------------------------------------------------------------
  // The frame's size is known only once the window manager has mapped the window, so a new
  // window takes the requested size as its client size.
  bool createWindow(const WindowRequest& request) override {
    // The window is created hidden and appears only when show(true) is called. Its initial border
    // and resize flags follow the same rules as setFrame.
    Uint32 flags = SDL_WINDOW_HIDDEN | FrameFlags(request.frame);
    if (request.fullScreen) flags |= SDL_WINDOW_FULLSCREEN;
    window_ = SDL_CreateWindow(request.title.c_str(), request.x, request.y, request.width, request.height, flags);
    if (window_ == nullptr) {
      // On failure window_ stays null and the caller gets false.
      SDL_LogError(SDL_LOG_CATEGORY_VIDEO, "the window cannot be created: %s", SDL_GetError());
      return false;
    }
    // From here on, message boxes are parented to this window.
    g_dialogOwner = window_;
    // Stored so that postTitleChange can recognise and skip the property change that SDL reports
    // back for this title.
    title_ = request.title;
    // Text input has to be on for SDL to send the text events that CharacterMessages turns into
    // character messages.
    SDL_StartTextInput();
    return true;
  }
  void setTitle(const std::string& title) override {
    // title_ is updated before SDL sets the title, so the property-change event that follows
    // matches it and is dropped.
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
  }
  void show(bool shown) override {
    if (shown) {
      SDL_ShowWindow(window_);
    } else {
      SDL_HideWindow(window_);
    }
  }
  void setOuterRect(const Rect& rect) override {
    Borders b = borders();
    // The outer rectangle becomes a client size by taking off the borders, with at least 1 pixel
    // left. Example: 800x600 with a top border of 30 and the other borders 4 gives a client of
    // 792x566, placed at (x+4, y+30).
    SDL_SetWindowSize(window_, std::max(rect.width - b.left - b.right, 1), std::max(rect.height - b.top - b.bottom, 1));
    SDL_SetWindowPosition(window_, rect.x + b.left, rect.y + b.top);
  }
  Rect outerRect() override {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    Borders b = borders();
    // The reverse of setOuterRect: the client position and size are widened by the border sizes.
    return {x - b.left, y - b.top, w + b.left + b.right, h + b.top + b.bottom};
  }
  Size clientSize() override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
  }
  void setFrame(Frame frame) override {
    // Popup is borderless and only Overlapped can be resized; Plain keeps its border but has a
    // fixed size. These match FrameFlags.
    SDL_SetWindowBordered(window_, frame == Frame::Popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(window_, frame == Frame::Overlapped ? SDL_TRUE : SDL_FALSE);
  }
  void setFullScreen(bool fullScreen) override { SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN : 0); }
  bool hasFocus() override { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
  void takeFocus() override { SDL_RaiseWindow(window_); }
  // Handled by the X11 helper, which returns false when the window is not on X11.
  bool reparent(std::uint64_t hostId) override { return x11::Reparent(window_, hostId); }
  void setPlacement(Placement placement) override {
    switch (placement) {
      case Placement::Minimized: SDL_MinimizeWindow(window_); break;
      case Placement::Maximized: SDL_MaximizeWindow(window_); break;
      case Placement::Normal: SDL_RestoreWindow(window_); break;
    }
  }
  Placement placement() override {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED) return Placement::Minimized;
    if (flags & SDL_WINDOW_MAXIMIZED) return Placement::Maximized;
    return Placement::Normal;
  }
  // Always reports success, because SDL_RaiseWindow gives no result.
  bool raise() override {
    SDL_RaiseWindow(window_);
    return true;
  }
  // SDL has no call for lowering a window, so the X11 helper does it; it returns false when the
  // window is not on X11.
  bool lower() override { return x11::Lower(window_); }
  // SDL takes and gives back the keyboard as the window gains and loses the focus.
  void grabKeyboard(bool grab) override { SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE); }
  bool otherWindowExists(const std::string& title) override { return x11::WindowWithTitleExists(window_, title); }
  bool closeWindowsOfProcess(int pid) override { return x11::CloseWindowsOfProcess(window_, pid); }
  bool stackOtherWindow(const std::string& title, bool toFront) override {
    return x11::StackWindowWithTitle(window_, title, toFront);
  }

  // ---- Events -----------------------------------------------------------------------------------
  void collectEvents() override {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      // Title-property changes on X11 are consumed here and never reach Translate.
      if (auto title = x11::TitleChange(window_, event)) {
        postTitleChange(*title);
        continue;
      }
      // Each message that one event stands for is posted, in the order Translate returns them.
      for (Message& m : sdl::Translate(event)) PostMessage(std::move(m));
    }
  }

  // ---- Clipboard --------------------------------------------------------------------------------
  bool setClipboardText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
  std::optional<std::string> clipboardText() override {
    // Without clipboard text, nothing is returned. Otherwise the string SDL allocates is copied
    // and then released with SDL_free.
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
  }

  // ---- Cursors and pointer ----------------------------------------------------------------------
  void* createCursor(const CursorImage& image) override {
    // The surface wraps the image's own pixels in place, with a row pitch of width*4 bytes. It is
    // freed as soon as the cursor has been made.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.argb.data()),
                                                              image.width, image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
    SDL_FreeSurface(surface);
    return cursor;
  }
  void* systemCursor(SystemCursor which) override {
    // Only Wait and the arrow exist here; any other SystemCursor value gets the arrow.
    return SDL_CreateSystemCursor(which == SystemCursor::Wait ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
  }
  // Cursors from createCursor and systemCursor belong to the caller; the blank cursor belongs to
  // the backend and is freed in the destructor.
  void destroyCursor(void* cursor) override { SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor)); }
  void setCursor(void* cursor) override {
    // A null cursor means an invisible pointer, shown as a 1x1 transparent cursor. If that cursor
    // cannot be made, the current cursor stays as it is.
    if (cursor == nullptr) cursor = blankCursor();
    if (cursor != nullptr) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
  }
  void showPointer(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }
  bool warpPointer(Point screen) override { return SDL_WarpMouseGlobal(screen.x, screen.y) == 0; }
  Point pointerPosition() override {
    Point at;
    SDL_GetGlobalMouseState(&at.x, &at.y);
    return at;
  }

  // ---- Presentation -----------------------------------------------------------------------------
  void present(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    // Without a window surface, the frame is dropped.
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) return;
    // The frame wraps the caller's pixels with the caller's pitch. RGB888 is the 32-bit format
    // with an unused top byte.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                            pitchBytes, SDL_PIXELFORMAT_RGB888);
    if (frame == nullptr) return;
    // Frames of the window's size are copied directly; any other size is scaled to fill the whole
    // surface. Example: a 320x240 frame in a 640x480 window is doubled in each direction.
    if (width == target->w && height == target->h) {
      SDL_BlitSurface(frame, nullptr, target, nullptr);
    } else {
      SDL_BlitScaled(frame, nullptr, target, nullptr);
    }
    SDL_FreeSurface(frame);
    // Nothing appears on screen until the surface is pushed here.
    SDL_UpdateWindowSurface(window_);
  }

 private:
  // Sizes of the window manager's decorations around the client area; all zero when they are not
  // known.
  struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
  };

  // Bits a pixel of the format takes in memory (24-bit colour in 32-bit pixels counts 32).
  static int BitsOf(Uint32 format) { return SDL_BYTESPERPIXEL(format) * 8; }

  // Initial creation flags for a frame kind; the same rules as setFrame.
  static Uint32 FrameFlags(Frame frame) {
    switch (frame) {
      case Frame::Popup: return SDL_WINDOW_BORDERLESS;
      case Frame::Overlapped: return SDL_WINDOW_RESIZABLE;
      case Frame::Plain: return 0;
    }
    return 0;
  }

  Borders borders() {
    Borders b;
    // If SDL cannot tell the border sizes, they count as zero, and the outer rectangle then equals
    // the client rectangle.
    if (SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
    return b;
  }

  // A host changed the title property. Our own titles come back the same way and are skipped,
  // as is a repeat of the text just taken (a host usually sets both title properties).
  void postTitleChange(const std::string& text) {
    if (text == title_ || text == lastExternal_) return;
    lastExternal_ = text;
    PostMessage({kMsgSetText, 0, 0, text});
  }

  SDL_Cursor* blankCursor() {
    if (blank_ == nullptr) {
      // A single zero ARGB pixel, fully transparent. It is static, so the surface wraps memory
      // that outlives this call.
      static std::uint32_t clear = 0;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(&clear, 1, 1, 32, 4, SDL_PIXELFORMAT_ARGB8888);
      if (s == nullptr) return nullptr;
      // Created on first use and kept until the destructor frees it.
      blank_ = SDL_CreateColorCursor(s, 0, 0);
      SDL_FreeSurface(s);
    }
    return blank_;
  }

  // Null until createWindow succeeds.
  SDL_Window* window_ = nullptr;
  SDL_Cursor* blank_ = nullptr;
  std::string title_;
  std::string lastExternal_;
};

}  // namespace

// A probe: it succeeds only when a display variable is set and video starts. It then shuts video
// down again, so MakeSdlBackend starts it afresh.
bool SdlDisplayReachable() {
  if (!DisplayNamed() || !StartVideo()) return false;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return true;
}

// Returns null when video cannot start; otherwise the backend is constructed on top of the running
// subsystem.
std::unique_ptr<Backend> MakeSdlBackend() {
  if (!StartVideo()) return nullptr;
  return std::make_unique<Sdl>();
}

}  // namespace zarvo::platform::window
