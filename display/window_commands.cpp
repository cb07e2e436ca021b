// The main window's commands: title, layout, place, size, show state, stacking and finding
// windows by title. Changes are applied together by re-applying the stored settings.
#include <string>

#include "display/display.h"
#include "display/state_internal.h"

namespace zarvo::display {
namespace {

namespace pw = platform::window;

// Stored titles keep at most one less than this, 255 characters.
constexpr std::size_t kTitleCapacity = 256;

// The frame a window style draws: a caption with a sizing frame, a caption alone, or neither.
pw::Frame FrameOf(std::uint32_t windowStyle) {
  // Caption's value is Border together with DialogFrame, so the framed styles 2 to 4 pass this
  // test. ThickFrame then picks Overlapped for styles 2 and 4 and Plain for style 3.
  if ((windowStyle & style::Caption) != style::Caption) return pw::Frame::Popup;
  return (windowStyle & style::ThickFrame) != 0 ? pw::Frame::Overlapped : pw::Frame::Plain;
}

void ApplyShowCommand(ShowCommand command) {
  switch (command) {
    case ShowCommand::Hide: pw::Show(false); break;
    case ShowCommand::ShowNormal:
      pw::Show(true);
      pw::Restore();
      break;
    case ShowCommand::ShowMaximized:
      pw::Show(true);
      pw::Maximize();
      break;
    // Minimize does not show the window first, so a hidden window stays hidden.
    case ShowCommand::Minimize: pw::Minimize(); break;
    case ShowCommand::Show:
    case ShowCommand::ShowDefault: pw::Show(true); break;
  }
}

// Commands act on the module's window; without one they do nothing.
bool HasWindow() { return State().window != nullptr && pw::MainWindow() != nullptr; }

void SetShowCommand(ShowCommand command) {
  State().show = command;
  ReapplyWindow(false);
}

}  // namespace

void SendWindowText(const std::string& text) { pw::SendMessage({pw::kMsgSetText, 0, 0, text}); }

// A full re-apply sets the outer size to the stored client size plus the borders. For example,
// 640x480 with borders of 16x39 gives 656x519. A short re-apply only applies the show command and
// repaints.
void ReapplyWindow(bool full) {
  DisplayState& s = State();
  if (!HasWindow() || (s.core != nullptr && s.core->parentWindow != nullptr)) return;
  if (full) {
    if (!s.title.empty()) SendWindowText(s.title);
    pw::SetFrame(FrameOf(s.windowStyle));
    const int x = s.core != nullptr ? s.core->windowX : 0, y = s.core != nullptr ? s.core->windowY : 0;
    pw::SetOuterRect({x, y, s.sizeWidth + s.borders.width, s.sizeHeight + s.borders.height});
    pw::Show(true);
  }
  ApplyShowCommand(s.show);
  // The whole window is painted again from the last frame.
  pw::SendMessage({pw::kMsgPaint, 0, 0, {}});
}

}  // namespace zarvo::display

namespace zarvo {

namespace pw = platform::window;
using display::State;

void OverrideHWND(WindowHandle window) {
  // The handle is stored even when it is null, which makes HasWindow false and every window
  // command do nothing.
  if (window == nullptr) ShowRuntimeError("Invalid window handle passed to OverrideHWND");
  State().window = window;
}

void SetWindowTitle(const char* title) {
  std::string text = title != nullptr ? title : "";
  // Only the stored copy is cut to the capacity. The window is sent the whole text.
  State().title = text.substr(0, display::kTitleCapacity - 1);
  if (display::HasWindow()) display::SendWindowText(text);
}

void SetWindowLayout(int styleType, int caption, int icon) {
  display::DisplayState& s = State();
  // Borders are measured before the style changes, so the measurement reflects the framed window
  // as it is now.
  display::MeasureBorders();
  namespace style = display::style;
  if (styleType == 1) {
    s.windowStyle = style::OverlappedWindow;
    s.borders = s.measuredBorders;
  } else {
    const std::uint32_t framed = style::Popup | style::Border | style::DialogFrame | style::SystemMenu;
    switch (styleType) {
      case 2: s.windowStyle = framed | style::ThickFrame | style::MaximizeBox; break;
      case 3: s.windowStyle = framed | style::MinimizeBox | style::MaximizeBox; break;
      case 4: s.windowStyle = framed | style::ThickFrame | style::MinimizeBox; break;
      default: s.windowStyle = style::Popup; break;
    }
    s.borders = {};
  }
  if (caption == 1) {
    s.windowStyle |= style::Caption;
    // A caption adds the measured borders less 2 in each direction, whatever the style. For
    // example, measured 16x39 gives 14x37.
    s.borders = {s.measuredBorders.width - 2, s.measuredBorders.height - 2};
  }
  s.icon = icon == 1;  // the executable carries no icon, so either way none is shown
  display::ReapplyWindow(true);
}

// The stored position is used only by a full re-apply, which also sends the stored size and style
// again.
void SetWindowPosition(int x, int y) {
  display::MeasureBorders();
  if (CoreData* core = State().core) {
    core->windowX = x;
    core->windowY = y;
  }
  display::ReapplyWindow(true);
}

void SetWindowSize(int width, int height) {
  display::MeasureBorders();
  State().sizeWidth = width;
  State().sizeHeight = height;
  display::ReapplyWindow(true);
}

void HideWindow() { display::SetShowCommand(display::ShowCommand::Hide); }
void ShowWindow() { display::SetShowCommand(display::ShowCommand::Show); }
void MinimizeWindow() { display::SetShowCommand(display::ShowCommand::Minimize); }
void MaximizeWindow() { display::SetShowCommand(display::ShowCommand::ShowMaximized); }
void RestoreWindow() { display::SetShowCommand(display::ShowCommand::ShowNormal); }

int WindowExists(const char* title) { return title != nullptr && pw::WindowWithTitleExists(title) ? 1 : 0; }

void WindowToBack() {
  if (display::HasWindow()) pw::Lower();
}

void WindowToFront() {
  if (display::HasWindow()) pw::Raise();
}

void WindowToBackByTitle(const char* title) {
  if (title != nullptr) pw::LowerWindowWithTitle(title);
}

void WindowToFrontByTitle(const char* title) {
  if (title != nullptr) pw::RaiseWindowWithTitle(title);
}

// The flag is read and then cleared, so a second call returns 0 until the core sets it again.
int WindowActivated() {
  CoreData* core = State().core;
  if (core == nullptr) return 0;
  const int activated = core->activated;
  core->activated = 0;
  return activated;
}

}  // namespace zarvo
