// The main window and its message loop: OpenDisplay, the window procedure, typed characters,
// the pump, InputText and the command line.
#include "core/window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/core.h"
#include "core/core_internal.h"
#include "core/modules.h"
#include "core/result_string.h"
#include "core/window_internal.h"
#include "platform/os/clock.h"

namespace zarvo {
namespace pw = platform::window;

namespace core {
namespace {

// Bytes of the typed-character buffer's first allocation; it doubles from here as characters
// arrive.
constexpr int kTypedStart = 32;
constexpr int kTypedLimit = 1 << 16;  // a flood of typed characters stops growing the buffer here
constexpr int kEmbeddedWidth = 640, kEmbeddedHeight = 480;  // a hosted window's fixed size
// How long Settle keeps stepping and pumping after the window is shown, in milliseconds of the
// engine's clock.
constexpr std::uint32_t kSettleMs = 100;

// OpenDisplay's failure: the reason goes to stderr, the result is 1.
int Fail(const std::string& reason) {
  std::fprintf(stderr, "OpenDisplay: %s\n", reason.c_str());
  return 1;
}

// ---- Typed characters ---------------------------------------------------------------------------

void FreeTypedBuffer() {
  // The buffer lives in the core data while its counters live in the window state, so both are
  // cleared together and the next character starts a fresh 32-byte buffer.
  CoreData& core = *GetCoreData();
  std::free(core.typedChars);
  core.typedChars = nullptr;
  Window().typedCapacity = Window().typedLength = 0;
}

// Adds one character from a character message to the typed buffer and keeps it zero-terminated; a
// failed allocation or a full buffer drops the character without any report.
void AppendTypedCharacter(std::uint8_t c) {
  CoreData& core = *GetCoreData();
  WindowState& w = Window();
  if (core.typedChars != nullptr && core.typedChars[0] == 0) w.typedLength = 0;  // someone emptied it
  if (core.typedChars == nullptr) {
    core.typedChars = static_cast<char*>(std::malloc(kTypedStart));
    // Without memory the character is dropped, and the next character tries to allocate again.
    if (core.typedChars == nullptr) return;
    core.typedChars[0] = 0;
    w.typedCapacity = kTypedStart;
    w.typedLength = 0;
  }
  // Grows once the length exceeds capacity minus four: a 32-byte buffer that already holds 29
  // characters doubles to 64 before the 30th is stored, so the character and its terminator always
  // fit.
  if (w.typedLength > w.typedCapacity - 4) {
    // At 65536 bytes the buffer stops growing, and characters that find no room are dropped rather
    // than stored.
    if (w.typedCapacity >= kTypedLimit) return;
    auto* grown = static_cast<char*>(std::malloc(static_cast<std::size_t>(w.typedCapacity) * 2));
    if (grown == nullptr) return;
    // Copies the text with its terminator, and frees the old block only after the copy.
    std::memcpy(grown, core.typedChars, static_cast<std::size_t>(w.typedLength) + 1);
    std::free(core.typedChars);
    core.typedChars = grown;
    w.typedCapacity *= 2;
  }
  core.typedChars[w.typedLength++] = static_cast<char>(c);
  core.typedChars[w.typedLength] = 0;
}

// Empties the buffer in place and keeps its allocation; it also forgets the last character, so
// GetKeyChar reports none until a new one arrives.
void EmptyTypedBuffer() {
  CoreData& core = *GetCoreData();
  if (core.typedChars != nullptr) core.typedChars[0] = 0;
  Window().typedLength = 0;
  Window().lastCharacter = 0;
}

// ---- Window procedure helpers -------------------------------------------------------------------

// Display coordinate of a client coordinate: the ratio of the size mouse positions are scaled
// to and the client size, rounded to single precision, times the coordinate, truncated. A
// window without a client area (minimised) reports the coordinate unscaled.
int ScaleMouse(int size, int client, int v) {
  if (client <= 0) return v;
  // For example, a 640-wide display in a 1280-wide client gives a ratio of 0.5, so client x 301
  // becomes 150.5 and truncates to 150.
  float ratio = static_cast<float>(static_cast<double>(size) / client);
  float scaled = ratio * static_cast<float>(v);
  // Products outside the int range clamp to its ends instead of converting out of range.
  if (!(scaled > static_cast<float>(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  if (!(scaled < static_cast<float>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  return static_cast<int>(scaled);
}

// The host window id of a "PARENT|" text: the prefix in any case, then decimal digits only,
// naming a 32-bit window id other than 0. Zero when the text is anything else.
std::uint64_t HostOf(const std::string& text) {
  constexpr std::string_view kPrefix = "PARENT|";
  // Requires at least one digit and at most ten after the seven-character prefix, so the digits
  // cannot overflow 64 bits before the range test.
  if (text.size() <= kPrefix.size() || text.size() > kPrefix.size() + 10) return 0;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != kPrefix[i]) return 0;
  }
  std::uint64_t id = 0;
  for (std::size_t i = kPrefix.size(); i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    id = id * 10 + static_cast<std::uint64_t>(text[i] - '0');
  }
  // For example, "parent|4294967296" parses but exceeds 32 bits and yields 0, as does "PARENT|0".
  return id <= 0xFFFFFFFFu ? id : 0;
}

// Repaint: in a framed window the last frame is shown again (end scene, present, begin scene).
void RepaintFromBackBuffer() {
  const DisplayEntries& d = Modules().display;
  // Only window mode 1, the overlapped framed window, repaints; every other mode returns without
  // touching the device.
  if (GetCoreData()->windowMode != 1) return;
  if (d.endScene) d.endScene();
  if (d.presentScreen) d.presentScreen();
  if (d.beginScene) d.beginScene();
}

// A press sets the button's bit and takes the keyboard focus; a release toggles the bit
// (so a release whose press happened outside the window sets it).
std::intptr_t ButtonDown(int bit, const pw::Message& m) {
  GetCoreData()->mouseButtons |= bit;
  // The press counter lets WaitMouse see a press even when the release arrives within the same
  // pump pass.
  ++Window().buttonPresses;
  if (!pw::HasFocus()) pw::TakeFocus();
  return pw::DefaultProcedure(m);
}

// A key message whose previous-state bit (30) is set repeats a key already down.
void CountKeyPress(const pw::Message& m) {
  if ((static_cast<std::uint32_t>(m.lParam) & (1u << 30)) == 0) ++Window().keyPresses;
}

std::intptr_t ButtonUp(int bit, const pw::Message& m) {
  GetCoreData()->mouseButtons ^= bit;
  return pw::DefaultProcedure(m);
}

// ---- OpenDisplay helpers ------------------------------------------------------------------------

void LoadCursors() {
  WindowState& w = Window();
  // Looks up cursor files by name: arrow.cur serves index 0, hourglass.cur index 1, and
  // pointer2.cur to pointer31.cur fill customCursors slots 0 to 29 for indexes 2 to 31, which
  // SelectCursor reads.
  w.arrowCursor = pw::LoadCursorFile("arrow.cur");
  w.busyCursor = pw::LoadCursorFile("hourglass.cur");
  for (int n = 2; n <= 31; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "pointer%d.cur", n);
    w.customCursors[n - 2] = pw::LoadCursorFile(name);
  }
  // Only the arrow and busy cursors fall back to system cursors; a custom slot keeps whatever
  // LoadCursorFile returned.
  if (w.arrowCursor == nullptr) w.arrowCursor = pw::LoadSystemCursor(pw::SystemCursor::Arrow);
  if (w.busyCursor == nullptr) w.busyCursor = pw::LoadSystemCursor(pw::SystemCursor::Wait);
}

// Mode 1 gets an overlapped frame, modes 0 and 2 to 4 get a popup, and any other mode gets a plain
// window.
pw::Frame FrameOf(int mode) {
  if (mode == 1) return pw::Frame::Overlapped;
  if (mode >= 0 && mode <= 4) return pw::Frame::Popup;
  return pw::Frame::Plain;
}

// Publishes the core's memory, pump, print, media-path, file and cursor entry points in the shared
// core data, ahead of the module groups that OpenDisplay constructs right after.
void FillServices(CoreData& core) {
  core.memoryService = CoreMemoryService;
  core.pumpMessages = PumpMessages;
  core.printText = PrintText;
  core.resolveMediaPath = ResolveMediaPathService;
  core.prepareFile = PrepareFile;
  core.finishFile = FinishFile;
  core.setCursor = SetCursorService;
}

// Does nothing when the display module offers no clear entry.
void ClearScreen(int red, int green, int blue) {
  if (auto clear = Modules().display.clearScreen) clear(red, green, blue);
}

// Shows the window: inside a host at its fixed size on white, otherwise on black, painted.
void ShowMainWindow(const CoreData& core) {
  // A hosted window, whose parentWindow was set from a "PARENT|" title, is cleared to white and
  // sized to 640 by 480. A top-level window is cleared to black and sent erase and paint; the
  // paint handler repaints from the back buffer in mode 1.
  if (core.parentWindow != nullptr) {
    ClearScreen(255, 255, 255);
    pw::SetOuterRect({0, 0, kEmbeddedWidth, kEmbeddedHeight});
  } else {
    ClearScreen(0, 0, 0);
    pw::SendMessage({pw::kMsgEraseBackground, 0, 0, {}});
    pw::SendMessage({pw::kMsgPaint, 0, 0, {}});
  }
  pw::Show(true);
}

// For about 100 ms, steps a frame whenever the display is present and pumps. The quit result of
// PumpAndRefresh is not checked, so only time ends the loop. With auto refresh on, a pass can step
// twice, once here and once inside PumpAndRefresh.
void Settle() {
  platform::os::Clock& clock = platform::os::CurrentClock();
  std::uint32_t start = clock.milliseconds();
  while (clock.milliseconds() - start < kSettleMs) {
    if (Window().displayPresent) FrameStep();
    PumpAndRefresh();
  }
}

}  // namespace

// One window state for the process, created on first use and shared by the pump, the waits,
// InputText and the window procedure.
WindowState& Window() {
  static WindowState state;
  return state;
}

// Frees the typed buffer first, because its pointer sits in the core data and a state reset alone
// would not release it. It then shuts the backend down and restores both state structs to their
// defaults.
void ResetWindowState() {
  FreeTypedBuffer();
  pw::Shutdown();
  Window() = WindowState{};
  Frame() = FrameState{};
}

// Index 0 picks the arrow, 1 the busy cursor and 2 to 31 a loaded custom cursor; any other index
// keeps the current cursor, which is applied only once a main window exists.
void SelectCursor(int index) {
  WindowState& w = Window();
  if (index == 0) w.currentCursor = w.arrowCursor;
  if (index == 1) w.currentCursor = w.busyCursor;
  if (index >= 2 && index <= 31) w.currentCursor = w.customCursors[index - 2];
  if (pw::MainWindow() != nullptr) pw::SetCursor(w.currentCursor);
}

void PrintText(const char* text, std::uint8_t newline) {
  // Printing does nothing until the display module is up, and a null text prints as empty.
  if (!Window().displayPresent) return;
  if (auto print = Modules().text.print) print(text != nullptr ? text : "", newline != 0);
}

void MediaUpdates() {
  // Runs the per-pass update of the music, sound and video modules, skipping any module that has
  // none.
  for (Module m : {Module::Music, Module::Sound, Module::Video}) {
    if (auto update = Modules()[m].update) update();
  }
}

// Handles the main window's messages and updates the shared window and core state that the pump,
// the waits and InputText read; messages it does not consume go to the default procedure.
std::intptr_t WindowProcedure(const pw::Message& m) {
  CoreData& core = *GetCoreData();
  WindowState& w = Window();
  switch (m.id) {
    // Destroy and close both post a quit, which PumpMessages turns into its end-of-program result;
    // close is not passed on to the default procedure.
    case pw::kMsgDestroy:
      pw::PostQuit(0);
      return pw::DefaultProcedure(m);
    case pw::kMsgClose:
      pw::PostQuit(0);
      return 1;
    // Moves, resizes and paints all redraw the last frame at once instead of waiting for the next
    // frame step.
    case pw::kMsgMove:
    case pw::kMsgSize:
    case pw::kMsgPaint:
    case pw::kMsgSizing:
    case pw::kMsgMoving:
      RepaintFromBackBuffer();
      return 1;
    // Erasing is answered without drawing anything; the frame comes back on paint.
    case pw::kMsgEraseBackground:
      return 1;
    case pw::kMsgActivate: {
      // Activation counts only when it comes from no other window or from this one, and only in
      // the active or click-active state.
      bool fromUs = m.lParam == 0 || m.lParam == reinterpret_cast<std::intptr_t>(core.window);
      int state = pw::LowWord(static_cast<std::intptr_t>(m.wParam));
      if (fromUs && (state == pw::kActive || state == pw::kClickActive)) core.activated = 1;
      return pw::DefaultProcedure(m);
    }
    case pw::kMsgSetText:
      // A top-level window whose title is set to a valid "PARENT|id" text is adopted by that host
      // window once, and the title itself is not applied.
      if (core.parentWindow == nullptr) {
        if (std::uint64_t host = HostOf(m.text); host != 0) {
          core.parentWindow = reinterpret_cast<WindowHandle>(static_cast<std::uintptr_t>(host));
          pw::Reparent(host);
          return 0;
        }
      }
      return pw::DefaultProcedure(m);
    case pw::kMsgKeyDown:
      // Key and system-key presses record the virtual key for polling; a repeat of a key already
      // held is not counted.
      w.keyCode = static_cast<std::uint16_t>(m.wParam);
      CountKeyPress(m);
      // Escape ends the program only when escapeQuits is exactly 1.
      if (w.keyCode == pw::kVkEscape && core.escapeQuits == 1) pw::PostQuit(0);
      return 1;
    case pw::kMsgSysKeyDown:
      w.keyCode = static_cast<std::uint16_t>(m.wParam);
      CountKeyPress(m);
      return pw::DefaultProcedure(m);
    case pw::kMsgKeyUp:
      // A key release clears both the polled key and the last character; a system-key release
      // leaves the last character as it was.
      w.lastCharacter = 0;
      w.keyCode = 0;
      return 1;
    case pw::kMsgSysKeyUp:
      w.keyCode = 0;
      return 1;
    case pw::kMsgChar:
      // Each typed character goes both to the buffer InputText reads and to lastCharacter, which
      // GetKeyChar returns.
      AppendTypedCharacter(static_cast<std::uint8_t>(m.wParam));
      w.lastCharacter = static_cast<std::uint8_t>(m.wParam);
      return 1;
    case pw::kMsgMouseMove: {
      // Scales client coordinates to the window size held in the core data, so mouseX and mouseY
      // stay in those units when the client area is stretched.
      pw::Size client = pw::ClientSize();
      core.mouseX = ScaleMouse(core.windowWidth, client.width, pw::LowWord(m.lParam));
      core.mouseY = ScaleMouse(core.windowHeight, client.height, pw::HighWord(m.lParam));
      pw::SetCursor(w.currentCursor);
      return pw::DefaultProcedure(m);
    }
    // Left is bit 1 and right is bit 2 of mouseButtons.
    case pw::kMsgLeftButtonDown: return ButtonDown(1, m);
    case pw::kMsgLeftButtonUp: return ButtonUp(1, m);
    case pw::kMsgRightButtonDown: return ButtonDown(2, m);
    case pw::kMsgRightButtonUp: return ButtonUp(2, m);
    case pw::kMsgPointer:
      // A pointer message with 0 hides the pointer and one with 1 shows it; any other value is
      // ignored.
      if (m.wParam == 0) pw::ShowPointer(false);
      if (m.wParam == 1) pw::ShowPointer(true);
      return 1;
    default:
      return pw::DefaultProcedure(m);
  }
}

}  // namespace core

using core::Window;

// ---- OpenDisplay --------------------------------------------------------------------------------

namespace {

// Opens the display in order: backend, sizes, cursors, main window, display module, device set-up,
// services, module groups, showing and settling. A failing step returns 1 with its reason and
// leaves the earlier steps in place.
int OpenDisplaySteps(int mode, int width, int height, int depth, InstanceHandle instance, const char* title) {
  CoreData& core = *GetCoreData();
  core::WindowState& w = Window();
  const core::DisplayEntries& display = core::Modules().display;
  if (!pw::Start()) return core::Fail("no window backend can start");

  // Sizes: the requested ones, or the work area or desktop for the borderless modes.
  pw::Size desktop = pw::DesktopSize();
  w.screenWidth = desktop.width;
  w.screenHeight = desktop.height;
  core.windowWidth = core.displayWidth = width;
  core.windowHeight = core.displayHeight = height;
  core.displayDepth = depth;
  core.windowX = core.windowY = 0;
  // Without libraryA, mode 2 takes the work area and modes other than 0 to 2 take the whole
  // desktop; otherwise the requested size stands.
  if (core.libraryA == nullptr && mode == 2) {
    pw::Rect work = pw::WorkArea();
    core.windowWidth = work.width;
    core.windowHeight = work.height;
  } else if (core.libraryA == nullptr && mode != 0 && mode != 1 && mode != 2) {
    core.windowWidth = desktop.width;
    core.windowHeight = desktop.height;
  }

  // Cursors, names, class.
  core::LoadCursors();
  // A null title gives the default name, but an empty title stays empty.
  std::string name = title != nullptr ? title : "Zarvo Application";
  w.currentCursor = w.arrowCursor;
  // Only the framed mode is centred: a 640 by 480 window on a 1920 by 1080 desktop starts at 640,
  // 300.
  if (mode == 1) {
    core.windowX = (desktop.width - core.windowWidth) / 2;
    core.windowY = (desktop.height - core.windowHeight) / 2;
  }

  // The window.
  core.instance = instance;
  // The class name is the title with "12345" appended, giving "Zarvo Application12345" when no
  // title is given.
  pw::WindowRequest request{name + "12345", name, core::FrameOf(mode), mode == 3,
                      core.windowX,   core.windowY, core.windowWidth, core.windowHeight,
                      core::WindowProcedure};
  pw::Window* window = pw::CreateMainWindow(request);
  if (window == nullptr) return core::Fail("the main window cannot be created");
  core.window = window;
  pw::SetCursor(w.currentCursor);

  // The display module's object, hand-over and device.
  if (display.createDirect3D == nullptr) return core::Fail("no display module is built into this engine");
  if (!display.createDirect3D()) return core::Fail("the display module cannot create its display object");
  const core::ModuleEntries& displayModule = core::Modules()[core::Module::Display];
  // The module receives the core data and the error slot before displayPresent is set, so
  // PrintText and frame steps stay off until this point.
  if (displayModule.handOver) displayModule.handOver(&core, 0);
  if (displayModule.setErrorHandler) displayModule.setErrorHandler(core::ErrorPointer());
  w.displayPresent = true;
  if (display.overrideWindow) display.overrideWindow(core.window);
  // (The first platform initialised its component model for this thread here; nothing needs it.)
  core.windowMode = mode;
  if (display.setupDisplay) {
    // Only mode 3 passes the requested colour depth; other modes pass 0 for it.
    display.setupDisplay(0, core.windowWidth, core.windowHeight, mode == 3 ? core.displayDepth : 0, mode == 3 ? 0 : 1, 1);
  }
  // Device set-up reports failure through the shared error slot, so any non-zero code there ends
  // the opening and puts that code in the reason.
  if (std::int32_t* slot = core::ErrorPointer(); slot != nullptr && *slot != 0) {
    return core::Fail("device set-up reported runtime error " + std::to_string(*slot));
  }

  // Services, modules, showing, font, settling.
  core::FillServices(core);
  core::ConstructEarlyGroup();
  core::ConstructSecondGroup();
  if (mode != 0) core::ShowMainWindow(core);
  // Setting ready here lets the waits and InputText work during the settling and from then on.
  w.ready = true;
  if (auto font = core::Modules().text.setTextFontWithCharacterSet) font("Fixedsys", 0);
  core::Settle();
  return 0;
}

}  // namespace

// Returns 0 when every step succeeded and 1 otherwise.
int OpenDisplay(int mode, int width, int height, int depth, InstanceHandle instance, const char* title) {
  int result = OpenDisplaySteps(mode, width, height, depth, instance, title);
  // The input script's times count from here whether or not the display opened: a program
  // whose display failed still has its window and may pump it.
  if (pw::MainWindow() != nullptr) pw::ArmInputScript();
  return result;
}

// ---- Pump ---------------------------------------------------------------------------------------

int PumpMessages() {
  // Once a quit message has been seen, every later call returns 1 without pumping, so every wait
  // and loop ends as well.
  core::WindowState& w = Window();
  if (w.quitSeen) return 1;
  pw::Message message;
  // Drains the queued messages; the quit message is consumed, ends the drain and is remembered.
  while (pw::PeekMessage(message)) {
    if (message.id == pw::kMsgQuit) {
      w.quitSeen = true;
      return 1;
    }
    pw::TranslateMessage(message);
    pw::DispatchMessage(message);
  }
  // With idleSleep on, as auto refresh sets it, each pass yields 1 ms after the queue empties.
  if (w.idleSleep) platform::os::CurrentClock().sleep(1);
  return 0;
}

int PumpAndRefresh() {
  // Pumps first, then runs the media updates, then steps a frame only when a display exists and
  // auto refresh is on; the quit result is returned after all of these have run.
  int quit = PumpMessages();
  core::MediaUpdates();
  if (Window().displayPresent && core::Frame().autoRefresh) core::FrameStep();
  return quit;
}

// ---- Typed input --------------------------------------------------------------------------------

char* GetKeyChar(char* previous) {
  // Returns the last typed character as a one-character string, or an empty string when there is
  // none; the last character is cleared on each key release, and the previous result is freed.
  char c = static_cast<char>(Window().lastCharacter);
  return MakeResultString(previous, c != 0 ? std::string_view(&c, 1) : std::string_view());
}

// Reads a line typed into the window and echoes it from the text cursor position at the call,
// until Return, Escape or a quit. It returns the line without the ending key as a new string the
// caller owns.
char* InputText() {
  CoreData& core = *GetCoreData();
  core::WindowState& w = Window();
  // Before OpenDisplay has finished there is nothing to type into, so an empty string comes back
  // at once.
  if (!w.ready) return MakeResultString(nullptr, "");
  const core::TextEntries& text = core::Modules().text;
  // Characters typed before the call are discarded, so only new input counts.
  core::EmptyTypedBuffer();
  const int x0 = core.cursorX, y0 = core.cursorY;
  int previousEnd = x0;
  std::string line;
  line.reserve(32);
  int read = 0;
  bool ended = false;
  while (true) {
    // Each pass takes at most one new character: 13 and 27 end the line, 8 erases the last
    // character, and anything else is appended.
    if (read < w.typedLength) {
      char c = core.typedChars[read++];
      if (c == 13 || c == 27) {
        ended = true;
      } else if (c == 8) {
        if (!line.empty()) line.pop_back();
      } else {
        line.push_back(c);
      }
    } else if (w.typedLength < read) {
      --read;
      if (!line.empty()) line.pop_back();
    }
    // Reprints the line from its start on every pass. When the line got shorter, clearBehindInput
    // erases from its new end to its old end: a backspace turning "abc" into "ab" clears the cells
    // that held the "c".
    core.cursorX = x0;
    core.cursorY = y0;
    core::PrintText(line.c_str(), 0);
    if (core.cursorX < previousEnd && text.clearBehindInput) text.clearBehindInput(core.cursorX, previousEnd);
    previousEnd = core.cursorX;
    // Steps a frame whenever a display exists, even with auto refresh off, so the echo appears;
    // the final line is drawn before the end check below.
    if (w.displayPresent) core::FrameStep();
    if (PumpAndRefresh() == 1 || ended) break;
  }
  // Moves the text cursor to the start of the next line, one space's text height lower, or keeps
  // the same row when the text module has no height entry.
  core.cursorX = 0;
  core.cursorY += text.textHeight ? text.textHeight(" ") : 0;
  return MakeResultString(nullptr, line);
}

// ---- Command line -------------------------------------------------------------------------------

void SetCommandLineText(const char* text) {
  // A null text is stored as the empty text.
  Window().commandLine = text != nullptr ? text : "";
}

// Each call returns a new caller-owned string; unlike GetKeyChar it takes no previous result and
// frees nothing.
char* GetCommandLineText() { return MakeResultString(nullptr, Window().commandLine); }

}  // namespace zarvo
