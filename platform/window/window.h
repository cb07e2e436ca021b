// The platform window layer: one main window, the message queue that feeds the core's window
// procedure, cursors, the system pointer and the surface frames are shown in. A real backend
// (SDL2 on X11 or Wayland) and a headless one (an in-memory window) sit behind it; both put
// their events into the one queue as window messages with the first platform's numeric codes
// and virtual-key codes, so the core reads them exactly as its message table describes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/present_target.h"

namespace zarvo::platform::window {

// ---- Window messages (numeric codes keep the first platform's values) -----------------------
enum MessageId : std::uint32_t {
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,          // lParam: client x (low word), y (high word)
  kMsgSize = 0x0005,          // lParam: client width (low word), height (high word)
  kMsgActivate = 0x0006,      // wParam low word: kInactive, kActive or kClickActive
  kMsgSetText = 0x000C,       // text: the new window text
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,         // the close button
  kMsgQuit = 0x0012,          // wParam: exit code; never dispatched, the pump takes it
  kMsgEraseBackground = 0x0014,
  kMsgKeyDown = 0x0100,       // wParam: virtual-key code
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,          // wParam: character code (one byte)
  kMsgSysKeyDown = 0x0104,    // keys pressed with Alt held, Alt itself and F10
  kMsgSysKeyUp = 0x0105,
  kMsgMouseMove = 0x0200,     // lParam: client x (low word), y (high word)
  kMsgLeftButtonDown = 0x0201,
  kMsgLeftButtonUp = 0x0202,
  kMsgRightButtonDown = 0x0204,
  kMsgRightButtonUp = 0x0205,
  kMsgSizing = 0x0214,
  kMsgMoving = 0x0216,
  kMsgUser = 0x0400,
  kMsgPointer = kMsgUser + 1,  // wParam 0: hide the system pointer, 1: show it
};

// Activation states carried by kMsgActivate.
enum : std::uint32_t { kInactive = 0, kActive = 1, kClickActive = 2 };

// Virtual-key codes the layer produces (letters and digits are their upper-case ASCII codes).
enum VirtualKey : std::uint32_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkAlt = 0x12, kVkPause = 0x13, kVkCapsLock = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
  kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25,
  kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
  kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E,
  kVkDivide = 0x6F, kVkF1 = 0x70, kVkF10 = 0x79, kVkF12 = 0x7B,
};

struct Message {
  std::uint32_t id = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::string text;  // kMsgSetText only
};

// Packs two 16-bit client coordinates the way mouse, move and size messages carry them.
constexpr std::intptr_t PackPoint(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                    static_cast<std::uint32_t>(x & 0xFFFF));
}
constexpr int LowWord(std::intptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HighWord(std::intptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }

// The window procedure: handles one message, returns its result.
using Procedure = std::intptr_t (*)(const Message& message);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct Size {
  int width = 0, height = 0;
};
struct Point {
  int x = 0, y = 0;
};

// Frame kinds of the main window.
enum class Frame {
  Popup,       // no border or caption
  Overlapped,  // caption, border, sizing frame, system buttons
  Plain,       // caption and border only
};

struct WindowRequest {
  std::string className;
  std::string title;
  Frame frame = Frame::Overlapped;
  bool fullScreen = false;
  int x = 0, y = 0, width = 0, height = 0;  // outer rectangle
  Procedure procedure = nullptr;
};

struct Window;  // the main window; its address is the engine's window handle
struct Cursor;  // a loaded or system cursor; null means no pointer image

enum class SystemCursor { Arrow, Wait };

// ---- Backend ----------------------------------------------------------------------------------
// Starts the backend once: ZARVO_VIDEO=headless|sdl forces one, otherwise SDL when a display is
// reachable, else headless. False when a forced backend cannot start (the reason is on stderr).
bool Start();
// "sdl" or "headless"; empty before Start.
std::string_view BackendName();
// The choice Start makes for a ZARVO_VIDEO value and whether a display is reachable.
std::string_view ChooseBackend(std::string_view forced, bool displayReachable);
// Destroys the window, the cursors and the backend and empties the queue (a later Start begins
// again). The engine never shuts down; tests use this between runs.
void Shutdown();

// ---- Desktop ----------------------------------------------------------------------------------
Size DesktopSize();
Rect WorkArea();  // the desktop less panels and docks

// A mode the screen can be switched to.
struct DisplayMode {
  int width = 0, height = 0;
  int refreshRate = 0;    // Hz; 0 when the platform does not say
  int bitsPerPixel = 0;   // 32 for 24-bit colour in 32-bit pixels, 16, ...
};
// The screen's modes as the platform lists them (empty headless: there is no screen to switch).
std::vector<DisplayMode> DisplayModes();
int DesktopBitsPerPixel();  // of the desktop's current mode (32 headless)

// Keeps the screen saver from starting while this process runs; the user's own setting is not
// touched and the inhibition ends with the process.
void InhibitScreenSaver();
bool ScreenSaverInhibited();

// ---- Main window ------------------------------------------------------------------------------
// Creates the one main window (hidden; Show shows it). Sizes are kept within 1..16384.
Window* CreateMainWindow(const WindowRequest& request);
Window* MainWindow();                  // null before CreateMainWindow
const std::string& ClassName();        // the class name the window was created with
const std::string& Title();
void SetTitle(std::string_view title);
void Show(bool shown);
bool IsShown();
void SetOuterRect(const Rect& rect);   // position and outer size
Rect OuterRect();
Size ClientSize();
void SetFrame(Frame frame);
void SetFullScreen(bool fullScreen);
bool HasFocus();
void TakeFocus();

enum class Placement { Normal, Minimized, Maximized };
void Minimize();
void Maximize();
void Restore();                        // back to the normal size and place
Placement CurrentPlacement();
// Stacking of the main window: Raise makes it the focused window on top, Lower puts it under
// every other window without moving or sizing it. False where the platform cannot.
bool Raise();
bool Lower();

// ---- Keyboard grab ----------------------------------------------------------------------------
// While set, the main window takes the whole keyboard whenever it has the focus, the desktop's
// own key combinations (task switching, the launcher key) included; a window made later takes
// it too. Headless it is only kept.
void GrabSystemKeys(bool grab);
bool SystemKeysGrabbed();

// ---- Top-level windows by title -----------------------------------------------------------------
// Whether a top-level window with exactly this title exists, and raising or lowering it. Where
// the platform lets a program see other programs' windows (X11) they are searched; elsewhere
// (Wayland, headless) only the main window itself can be found, and any other title gives
// false with no effect.
bool WindowWithTitleExists(std::string_view title);
bool RaiseWindowWithTitle(std::string_view title);
bool LowerWindowWithTitle(std::string_view title);
// Asks every top-level window of the process `pid` to close, as its close button would; true
// when at least one was asked. Only where the platform shows other programs' windows (X11) and
// the window layer is running; elsewhere false.
bool CloseWindowsOfProcess(int pid);
// Makes the window a child of the host window with this id; false where the platform cannot
// (the caller keeps the id all the same).
bool Reparent(std::uint64_t hostId);

// ---- Messages ---------------------------------------------------------------------------------
void PostMessage(Message message);
void PostQuit(int exitCode);
// Takes the next message, first collecting the backend's events and due input-script events.
bool PeekMessage(Message& message);
// Queues, to be taken next, the character a key press types (backspace, tab, return, escape).
void TranslateMessage(const Message& message);
// Hands a message to the main window's procedure (0 when there is no window).
std::intptr_t DispatchMessage(const Message& message);
// Runs the procedure at once, as a message sent rather than posted.
std::intptr_t SendMessage(const Message& message);
// What the system does with a message the procedure passes on: set-text sets the title.
std::intptr_t DefaultProcedure(const Message& message);

// ---- Clipboard --------------------------------------------------------------------------------
// The desktop's clipboard as UTF-8 text; headless, a clipboard kept inside the process.
bool SetClipboardText(const std::string& utf8);  // false when the platform refused it
// Its text; nullopt when it holds none (empty, or something other than text).
std::optional<std::string> ClipboardText();

// ---- Input script -----------------------------------------------------------------------------
// Parses a script of comma-separated TIME:ACTION events (see the README); a malformed script is
// reported on stderr and ignored. Replaces any script given before.
bool SetInputScript(std::string_view script);
// Reads ZARVO_INPUT (once per Start) and starts the script's clock: TIME counts from now.
void ArmInputScript();
// Whether the script moves a joystick (its controller is attached before one is chosen).
bool InputScriptMovesJoystick();

// ---- Cursors and the system pointer -----------------------------------------------------------
// Reads a cursor file as a 32 by 32 cursor; null when it is missing or malformed.
Cursor* LoadCursorFile(const std::string& path);
Cursor* LoadSystemCursor(SystemCursor which);
void SetCursor(Cursor* cursor);        // null: no pointer image
Cursor* CurrentCursor();
// Moves the pointer display count by one (the pointer shows while the count is 0 or more);
// returns the new count.
int ShowPointer(bool show);
// Moves the pointer to a desktop position; false where the platform does not let programs
// move it (Wayland) or before the window exists.
bool WarpPointer(Point screen);
// Where the pointer is on the desktop.
Point PointerPosition();

// ---- Raw input --------------------------------------------------------------------------------
// Device input beside the messages, for the input layer: relative pointer motion and wheel
// turns as the platform reports them, and, from the input script, keys (by the input layer's
// key codes), buttons (0 left, 1 right) and the script joystick's axes, buttons and hats.
// Handed at once to the one listener; never queued.
struct RawInput {
  enum class Kind { Motion, Wheel, Key, Button, JoystickAxis, JoystickButton, JoystickHat };
  Kind kind = Kind::Motion;
  // Motion: counts; Wheel: dy is the turn, 120 a notch, positive away from the user;
  // JoystickAxis: dx is the reading; JoystickHat: dx is the angle (hundredths of a degree, -1 centred)
  int dx = 0, dy = 0;
  int code = 0;        // Key: key code; Button and JoystickButton: button; JoystickAxis: axis; JoystickHat: hat
  bool down = false;   // Key, Button, JoystickButton
};
using RawInputListener = void (*)(const RawInput& input);
void SetRawInputListener(RawInputListener listener);  // null: raw input is dropped
void ReportRawInput(const RawInput& input);           // backends and the input script

// ---- Presentation -----------------------------------------------------------------------------
// The main window's client area as the graphics device's present target.
gfx::PresentTarget& PresentTarget();

// ---- Headless window (tests) ------------------------------------------------------------------
// Settings and results of the headless backend, back to their defaults when it shuts down;
// another backend ignores them.
struct HeadlessFrame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // X8R8G8B8, rows packed
  int presentCount = 0;
};
void SetHeadlessDesktop(Size desktop, Rect workArea);
// Outer minus client size of a framed (overlapped or plain) window.
void SetHeadlessBorders(Size borders);
// Called whenever the headless backend is asked for events (once per pump pass); tests use it
// to let time pass on a manual clock.
void SetHeadlessPollHook(std::function<void()> hook);
const HeadlessFrame& HeadlessLastFrame();
// Puts something other than text (a picture, say) on the headless clipboard.
void PutHeadlessClipboardNonText();

}  // namespace zarvo::platform::window
