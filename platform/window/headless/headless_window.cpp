// The headless backend: an in-memory window. Its desktop, work area and frame borders are
// settings tests may change; it has no events of its own (tests and the input script post
// them), shows frames by keeping the last one, makes cursors as plain records and keeps the
// pointer where it was last moved.
#include <cstring>

#include "platform/window/backend.h"

namespace zarvo::platform::window {
namespace {

struct Settings {
  Size desktop{1920, 1080};
  Rect workArea{0, 0, 1920, 1040};
  Size borders{0, 0};
  std::function<void()> pollHook;
  HeadlessFrame lastFrame;
  std::optional<std::string> clipboard;  // nullopt: empty, or holding something other than text
};

Settings& Config() {
  static Settings& settings = *new Settings;  // outlives every backend, even at exit
  return settings;
}

struct HeadlessCursor {
  CursorImage image;
  bool system = false;
};

class Headless final : public Backend {
 public:
  ~Headless() override { Config() = Settings{}; }

  Size desktopSize() override { return Config().desktop; }
  Rect workArea() override { return Config().workArea; }
  std::vector<DisplayMode> displayModes() override { return {}; }  // no screen to switch
  int desktopBitsPerPixel() override { return 32; }
  void inhibitScreenSaver() override {}  // no screen saver to keep away

  bool createWindow(const WindowRequest& request) override {
    outer_ = {request.x, request.y, request.width, request.height};
    frame_ = request.frame;
    fullScreen_ = request.fullScreen;
    return true;
  }
  void setTitle(const std::string&) override {}
  void show(bool shown) override { focused_ = shown; }
  void setOuterRect(const Rect& rect) override { outer_ = rect; }
  Rect outerRect() override { return outer_; }
  Size clientSize() override {
    Size b = framed() ? Config().borders : Size{};
    return {outer_.width > b.width ? outer_.width - b.width : 0, outer_.height > b.height ? outer_.height - b.height : 0};
  }
  void setFrame(Frame frame) override { frame_ = frame; }
  void setFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  bool hasFocus() override { return focused_; }
  void takeFocus() override { focused_ = true; }
  bool reparent(std::uint64_t) override { return false; }  // there is no host to enter
  void setPlacement(Placement placement) override { placement_ = placement; }
  Placement placement() override { return placement_; }
  bool raise() override {
    focused_ = true;
    return true;
  }
  bool lower() override {
    focused_ = false;
    return true;
  }
  void grabKeyboard(bool) override {}  // no desktop whose keys could be taken
  // No other program's window is visible from here.
  bool otherWindowExists(const std::string&) override { return false; }
  bool stackOtherWindow(const std::string&, bool) override { return false; }
  bool closeWindowsOfProcess(int) override { return false; }

  void collectEvents() override {
    if (Config().pollHook) Config().pollHook();
  }

  bool setClipboardText(const std::string& text) override {
    Config().clipboard = text;
    return true;
  }
  std::optional<std::string> clipboardText() override { return Config().clipboard; }

  void* createCursor(const CursorImage& image) override { return new HeadlessCursor{image, false}; }
  void* systemCursor(SystemCursor) override { return new HeadlessCursor{{}, true}; }
  void destroyCursor(void* cursor) override { delete static_cast<HeadlessCursor*>(cursor); }
  void setCursor(void*) override {}
  void showPointer(bool) override {}
  bool warpPointer(Point screen) override {
    pointer_ = screen;
    return true;
  }
  Point pointerPosition() override { return pointer_; }

  void present(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    HeadlessFrame& frame = Config().lastFrame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * width],
                  reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitchBytes,
                  static_cast<std::size_t>(width) * 4);
    }
    ++frame.presentCount;
  }

 private:
  bool framed() const { return frame_ != Frame::Popup && !fullScreen_; }

  Rect outer_;
  Frame frame_ = Frame::Overlapped;
  bool fullScreen_ = false;
  bool focused_ = false;
  Point pointer_;
  Placement placement_ = Placement::Normal;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<Headless>(); }

// ---- Test controls ------------------------------------------------------------------------------

void SetHeadlessDesktop(Size desktop, Rect workArea) {
  Config().desktop = desktop;
  Config().workArea = workArea;
}

void SetHeadlessBorders(Size borders) { Config().borders = borders; }

void SetHeadlessPollHook(std::function<void()> hook) { Config().pollHook = std::move(hook); }

const HeadlessFrame& HeadlessLastFrame() { return Config().lastFrame; }

void PutHeadlessClipboardNonText() { Config().clipboard.reset(); }

}  // namespace zarvo::platform::window
