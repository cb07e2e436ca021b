// The window layer's shared state: backend choice, the message queue, the window procedure,
// title and class name, the cursor registry, the pointer count and the input script.
#include "platform/window/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/os/clock.h"
#include "platform/window/backend.h"
#include "platform/window/input_script.h"

namespace zarvo::platform::window {

// The layer's record of the main window, whose address is the handle callers get back; `shown`
// keeps what the last Show asked for, not what the backend reports, and a null `procedure` makes
// SendMessage return 0.
struct Window {
  Procedure procedure = nullptr;
  std::string className;
  std::string title;
  bool shown = false;
};

// Wraps the backend's native cursor handle; owned by Layer::cursors, so the pointer stays valid
// until Shutdown hands each native handle back to the backend.
struct Cursor {
  void* native = nullptr;
};

namespace {

constexpr int kMinSide = 1;
constexpr int kMaxSide = 16384;
// When the queue holds this many messages, PostMessage removes one before appending.
constexpr std::size_t kMaxQueued = 65536;  // a flood of events cannot grow the queue without end
// Side passed to ReadCursor for cursor files, in pixels.
constexpr int kCursorSize = 32;

// All of the layer's state in one place. Shutdown resets every field except rawInputListener and
// scriptStart, so a listener set once survives a restart.
struct Layer {
  std::unique_ptr<Backend> backend;
  // Always points at a string literal chosen in Start, so the view never outlives its text.
  std::string_view backendName;
  std::unique_ptr<Window> window;
  std::deque<Message> queue;
  std::vector<std::unique_ptr<Cursor>> cursors;
  Cursor* currentCursor = nullptr;
  int pointerCount = 0;
  RawInputListener rawInputListener = nullptr;
  std::vector<ScriptedMessage> script;
  // Index of the first script message not yet delivered; messages before it have gone out.
  std::size_t scriptNext = 0;
  // Clock reading in milliseconds taken by ArmInputScript; due times count from here.
  std::uint32_t scriptStart = 0;
  bool scriptArmed = false;
  // Makes Start read ZARVO_INPUT only on its first success after each Shutdown.
  bool scriptFromEnvironment = false;
  bool screenSaverInhibited = false;
  bool systemKeysGrabbed = false;
};

// Never destroyed: the window lives until the process ends, and nothing at exit may find its
// state gone.
Layer& State() {
  // Allocated and never freed, so static destructors run at exit cannot tear the state down under
  // later calls.
  static Layer& layer = *new Layer;
  return layer;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give "", so callers treat them alike.
  return value != nullptr ? value : "";
}

// Posts every script message that has fallen due, and hands its raw input to the listener.
void DeliverDueScript() {
  Layer& s = State();
  if (!s.scriptArmed) return;
  // Unsigned subtraction keeps the difference right across a wrap of the millisecond counter.
  std::uint32_t elapsed = os::CurrentClock().milliseconds() - s.scriptStart;
  // Stops at the first message not yet due, so the script is taken in its stored order. Example:
  // armed at 1000, now 1250, elapsed 250; messages due at 100, 200 and 300 deliver the first two.
  while (s.scriptNext < s.script.size() && s.script[s.scriptNext].due <= elapsed) {
    const ScriptedMessage& event = s.script[s.scriptNext++];
    // Raw input goes to the listener at once; a message id of 0 marks an entry that carries raw
    // input only.
    if (event.raw) ReportRawInput(*event.raw);
    if (event.message.id != 0) PostMessage(event.message);
  }
}

// Keeps a requested window rectangle within sizes every backend can make.
Rect Clamped(Rect r) {
  // Only the size is bounded; x and y pass through. Example: width 0 becomes 1, width 20000
  // becomes 16384.
  r.width = std::clamp(r.width, kMinSide, kMaxSide);
  r.height = std::clamp(r.height, kMinSide, kMaxSide);
  return r;
}

Cursor* Register(void* native) {
  // A backend that could not make the cursor yields null and registers nothing.
  if (native == nullptr) return nullptr;
  State().cursors.push_back(std::make_unique<Cursor>(Cursor{native}));
  return State().cursors.back().get();
}

}  // namespace

Backend* RunningBackend() { return State().backend.get(); }

// ---- Backend ------------------------------------------------------------------------------------

std::string_view ChooseBackend(std::string_view forced, bool displayReachable) {
  // Empty and unknown values fall through to the display check.
  if (forced == "headless" || forced == "sdl") return forced;
  return displayReachable ? "sdl" : "headless";
}

bool Start() {
  Layer& s = State();
  // Idempotent: once a backend runs, later calls change nothing.
  if (s.backend) return true;
  std::string forced = EnvironmentValue("ZARVO_VIDEO");
  if (!forced.empty() && forced != "headless" && forced != "sdl") {
    std::fprintf(stderr, "ZARVO_VIDEO: unknown value \"%s\" (headless or sdl); choosing by the display\n",
                 forced.c_str());
  }
  // Only probe for a display when the choice depends on it.
  bool reachable = forced != "headless" && forced != "sdl" && SdlDisplayReachable();
  // Maps the choice onto a literal because `forced` is destroyed on return while backendName keeps
  // the view.
  std::string_view name = ChooseBackend(forced, reachable) == "sdl" ? "sdl" : "headless";  // static text
  s.backend = name == "sdl" ? MakeSdlBackend() : MakeHeadlessBackend();
  // On failure the backend stays null, so the next Start tries again from scratch.
  if (!s.backend) {
    std::fprintf(stderr, "zarvo: the %.*s window backend cannot start here\n", static_cast<int>(name.size()),
                 name.data());
    return false;
  }
  s.backendName = name;
  if (!s.scriptFromEnvironment) {
    s.scriptFromEnvironment = true;
    // A non-empty ZARVO_INPUT replaces any script set before Start.
    if (std::string script = EnvironmentValue("ZARVO_INPUT"); !script.empty()) SetInputScript(script);
  }
  return true;
}

std::string_view BackendName() { return State().backendName; }

void Shutdown() {
  Layer& s = State();
  if (s.backend) {
    // Native cursors are released before the backend is reset, since only the backend can destroy
    // them.
    for (auto& cursor : s.cursors) s.backend->destroyCursor(cursor->native);
  }
  s.cursors.clear();
  s.currentCursor = nullptr;
  s.window.reset();
  s.backend.reset();
  s.backendName = {};
  s.queue.clear();
  s.pointerCount = 0;
  s.script.clear();
  s.scriptNext = 0;
  s.scriptArmed = false;
  s.scriptFromEnvironment = false;
  s.screenSaverInhibited = false;
  s.systemKeysGrabbed = false;
}

// ---- Desktop ------------------------------------------------------------------------------------

Size DesktopSize() { return Start() ? State().backend->desktopSize() : Size{}; }
Rect WorkArea() { return Start() ? State().backend->workArea() : Rect{}; }
std::vector<DisplayMode> DisplayModes() { return Start() ? State().backend->displayModes() : std::vector<DisplayMode>{}; }
int DesktopBitsPerPixel() { return Start() ? State().backend->desktopBitsPerPixel() : 32; }

void InhibitScreenSaver() {
  if (!Start()) return;
  State().backend->inhibitScreenSaver();
  // The flag is set only after the backend call; ScreenSaverInhibited reads the flag without
  // starting anything.
  State().screenSaverInhibited = true;
}

bool ScreenSaverInhibited() { return State().screenSaverInhibited; }

// ---- Main window --------------------------------------------------------------------------------

Window* CreateMainWindow(const WindowRequest& request) {
  Layer& s = State();
  // Only one main window: a second call returns null and leaves the first in place.
  if (!Start() || s.window) return nullptr;
  WindowRequest kept = request;
  // Only the size is clamped; the stored Window keeps the caller's procedure, class name and
  // title.
  Rect r = Clamped({request.x, request.y, request.width, request.height});
  kept.width = r.width;
  kept.height = r.height;
  if (!s.backend->createWindow(kept)) return nullptr;
  s.window = std::make_unique<Window>(Window{request.procedure, request.className, request.title, false});
  // Applies a grab requested before the window existed.
  if (s.systemKeysGrabbed) s.backend->grabKeyboard(true);
  return s.window.get();
}

Window* MainWindow() { return State().window.get(); }

const std::string& ClassName() {
  // Static empty string so the returned reference stays valid while there is no window.
  static const std::string none;
  return State().window ? State().window->className : none;
}

const std::string& Title() {
  static const std::string none;
  return State().window ? State().window->title : none;
}

void SetTitle(std::string_view title) {
  Layer& s = State();
  // Without a window the title is dropped, not remembered for a later window.
  if (!s.window) return;
  s.window->title = std::string(title);
  s.backend->setTitle(s.window->title);
}

void Show(bool shown) {
  Layer& s = State();
  if (!s.window) return;
  s.window->shown = shown;
  s.backend->show(shown);
}

// Reports the recorded flag, not whether the platform actually shows the window.
bool IsShown() { return State().window && State().window->shown; }

void SetOuterRect(const Rect& rect) {
  if (State().window) State().backend->setOuterRect(Clamped(rect));
}

Rect OuterRect() { return State().window ? State().backend->outerRect() : Rect{}; }
Size ClientSize() { return State().window ? State().backend->clientSize() : Size{}; }

void SetFrame(Frame frame) {
  if (State().window) State().backend->setFrame(frame);
}

void SetFullScreen(bool fullScreen) {
  if (State().window) State().backend->setFullScreen(fullScreen);
}

bool HasFocus() { return State().window && State().backend->hasFocus(); }

void TakeFocus() {
  if (State().window) State().backend->takeFocus();
}

bool Reparent(std::uint64_t hostId) { return State().window && State().backend->reparent(hostId); }

void Minimize() {
  if (State().window) State().backend->setPlacement(Placement::Minimized);
}

void Maximize() {
  if (State().window) State().backend->setPlacement(Placement::Maximized);
}

void Restore() {
  if (State().window) State().backend->setPlacement(Placement::Normal);
}

Placement CurrentPlacement() { return State().window ? State().backend->placement() : Placement::Normal; }

bool Raise() { return State().window && State().backend->raise(); }
bool Lower() { return State().window && State().backend->lower(); }

// ---- Keyboard grab ------------------------------------------------------------------------------

void GrabSystemKeys(bool grab) {
  // Stored even without a window; CreateMainWindow applies it later.
  Layer& s = State();
  s.systemKeysGrabbed = grab;
  if (s.window) s.backend->grabKeyboard(grab);
}

bool SystemKeysGrabbed() { return State().systemKeysGrabbed; }

// ---- Top-level windows by title -----------------------------------------------------------------

namespace {

// Matches the stored title, so the main window is found on every backend without a search.
bool IsOwnTitle(std::string_view title) { return State().window && State().window->title == title; }

}  // namespace

bool WindowWithTitleExists(std::string_view title) {
  if (IsOwnTitle(title)) return true;
  return Start() && State().backend->otherWindowExists(std::string(title));
}

bool RaiseWindowWithTitle(std::string_view title) {
  if (IsOwnTitle(title)) return Raise();
  return Start() && State().backend->stackOtherWindow(std::string(title), true);
}

bool LowerWindowWithTitle(std::string_view title) {
  if (IsOwnTitle(title)) return Lower();
  return Start() && State().backend->stackOtherWindow(std::string(title), false);
}

bool CloseWindowsOfProcess(int pid) {
  // Not started for this: without a window of our own there is no display to look at.
  return pid > 0 && State().backend && State().backend->closeWindowsOfProcess(pid);
}

// ---- Messages -----------------------------------------------------------------------------------

void PostMessage(Message message) {
  Layer& s = State();
  // When the queue is full the oldest input is dropped, never a quit.
  if (s.queue.size() >= kMaxQueued) {
    // Example: a full queue that starts with a quit loses its second message instead. When every
    // queued message is a quit nothing is removed and the new one is still appended.
    auto victim = std::find_if(s.queue.begin(), s.queue.end(), [](const Message& m) { return m.id != kMsgQuit; });
    if (victim != s.queue.end()) s.queue.erase(victim);
  }
  s.queue.push_back(std::move(message));
}

// The exit code rides in wParam; a negative code wraps to a large unsigned value and comes back
// when cast to int.
void PostQuit(int exitCode) { PostMessage({kMsgQuit, static_cast<std::uintptr_t>(exitCode), 0, {}}); }

bool PeekMessage(Message& message) {
  Layer& s = State();
  // Backend events are collected only once the queue is drained, so queued messages keep their
  // order ahead of new ones; due script messages follow the backend's events.
  if (s.queue.empty()) {
    if (s.backend) s.backend->collectEvents();
    DeliverDueScript();
  }
  if (s.queue.empty()) return false;
  message = std::move(s.queue.front());
  s.queue.pop_front();
  return true;
}

// The character comes next, before anything already queued (such as the key's release).
void TranslateMessage(const Message& message) {
  if (message.id != kMsgKeyDown) return;
  // Only these four keys type a character, and the character is the key code itself, since these
  // codes equal the ASCII control codes for backspace, tab, carriage return and escape.
  switch (message.wParam) {
    case kVkBack:
    case kVkTab:
    case kVkReturn:
    case kVkEscape: State().queue.push_front({kMsgChar, message.wParam, 0, {}}); break;
    default: break;
  }
}

std::intptr_t DispatchMessage(const Message& message) {
  std::intptr_t result = SendMessage(message);
  // A posted set-text comes from outside (a host changing the title); when the procedure
  // kept it from becoming the title, the backend shows the title the window still has.
  Layer& s = State();
  if (message.id == kMsgSetText && s.window) s.backend->setTitle(s.window->title);
  return result;
}

std::intptr_t SendMessage(const Message& message) {
  Layer& s = State();
  // Returns 0 when there is no window or no procedure, so callers need not check either.
  if (!s.window || s.window->procedure == nullptr) return 0;
  return s.window->procedure(message);
}

std::intptr_t DefaultProcedure(const Message& message) {
  // Set-text is the one message handled here: it becomes the title and returns 1; anything else
  // returns 0.
  if (message.id == kMsgSetText) {
    SetTitle(message.text);
    return 1;
  }
  return 0;
}

// ---- Clipboard ----------------------------------------------------------------------------------

bool SetClipboardText(const std::string& utf8) { return Start() && State().backend->setClipboardText(utf8); }

std::optional<std::string> ClipboardText() {
  return Start() ? State().backend->clipboardText() : std::nullopt;
}

// ---- Input script -------------------------------------------------------------------------------

bool SetInputScript(std::string_view script) {
  Layer& s = State();
  std::string error;
  auto parsed = ParseInputScript(script, &error);
  // The old script is cleared before parsing, so a malformed script leaves none. The armed state
  // is untouched: a script set while armed is timed from the earlier start.
  s.script.clear();
  s.scriptNext = 0;
  if (!parsed) {
    std::fprintf(stderr, "ZARVO_INPUT: %s; the input script is ignored\n", error.c_str());
    return false;
  }
  s.script = std::move(*parsed);
  return true;
}

bool InputScriptMovesJoystick() {
  // Starts first so a script from ZARVO_INPUT has been read before the search.
  Start();
  return std::any_of(State().script.begin(), State().script.end(), [](const ScriptedMessage& m) {
    using Kind = RawInput::Kind;
    return m.raw && (m.raw->kind == Kind::JoystickAxis || m.raw->kind == Kind::JoystickButton ||
                     m.raw->kind == Kind::JoystickHat);
  });
}

void ArmInputScript() {
  Start();
  Layer& s = State();
  s.scriptStart = os::CurrentClock().milliseconds();
  // Rewinding lets a second arm replay the whole script from the new start.
  s.scriptNext = 0;
  s.scriptArmed = true;
}

// ---- Cursors and the system pointer -------------------------------------------------------------

Cursor* LoadCursorFile(const std::string& path) {
  if (!Start()) return nullptr;
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  constexpr std::size_t kMaxCursorFile = 1 << 20;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(4096);
  std::istreambuf_iterator<char> it(file), end;
  // Reads at most one byte past the 1 MiB limit, so an oversized file is caught without reading it
  // all. Example: a 1,048,577-byte file stops at that size and is refused.
  for (; it != end && bytes.size() <= kMaxCursorFile; ++it) bytes.push_back(static_cast<std::uint8_t>(*it));
  std::string error;
  auto image = bytes.size() > kMaxCursorFile ? std::nullopt : ReadCursor(bytes, kCursorSize, &error);
  if (!image) {
    std::fprintf(stderr, "zarvo: cursor file \"%s\" is not usable: %s\n", path.c_str(),
                 error.empty() ? "too large" : error.c_str());
    return nullptr;
  }
  return Register(State().backend->createCursor(*image));
}

Cursor* LoadSystemCursor(SystemCursor which) {
  // Each call registers a new entry, so repeated loads of the same system cursor add entries until
  // Shutdown.
  return Start() ? Register(State().backend->systemCursor(which)) : nullptr;
}

void SetCursor(Cursor* cursor) {
  Layer& s = State();
  // Recorded even without a backend; a null cursor passes a null native handle for no pointer
  // image.
  s.currentCursor = cursor;
  if (s.backend) s.backend->setCursor(cursor != nullptr ? cursor->native : nullptr);
}

Cursor* CurrentCursor() { return State().currentCursor; }

int ShowPointer(bool show) {
  Layer& s = State();
  // Starts at 0 after Shutdown. Example: hide gives -1 (hidden), hide again -2, show -1 (still
  // hidden), show 0 (shown). The count moves even without a backend.
  s.pointerCount += show ? 1 : -1;
  if (s.backend) s.backend->showPointer(s.pointerCount >= 0);
  return s.pointerCount;
}

bool WarpPointer(Point screen) { return State().window && State().backend->warpPointer(screen); }

Point PointerPosition() { return State().backend ? State().backend->pointerPosition() : Point{}; }

// ---- Raw input ----------------------------------------------------------------------------------

void SetRawInputListener(RawInputListener listener) { State().rawInputListener = listener; }

void ReportRawInput(const RawInput& input) {
  // Copies the listener before the call; with none set the input is dropped.
  if (RawInputListener listener = State().rawInputListener) listener(input);
}

// ---- Presentation -------------------------------------------------------------------------------

namespace {

// The display's vertical retrace, taken as 60 Hz: a frame shown sooner than one retrace after
// the previous one waits for it, so waits that refresh on every pump pass do not spin.
void WaitForRetrace() {
  constexpr std::uint32_t kRetrace = 16;
  static std::uint32_t lastShown = 0;
  static bool shownBefore = false;
  os::Clock& clock = os::CurrentClock();
  std::uint32_t since = clock.milliseconds() - lastShown;
  // The first frame never waits. Example: shown at 100, now 110, so since is 10 and it sleeps 6
  // ms.
  if (shownBefore && since < kRetrace) clock.sleep(kRetrace - since);
  // Read again after any sleep so the next wait counts from the actual showing.
  lastShown = clock.milliseconds();
  shownBefore = true;
}

// Frames go to the running backend; the client size is the main window's.
class WindowPresentTarget final : public gfx::PresentTarget {
 public:
  int clientWidth() const override { return ClientSize().width; }
  int clientHeight() const override { return ClientSize().height; }
  void show(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    Layer& s = State();
    // Each row must hold width pixels of 4 bytes; example: width 640 needs a pitch of at least
    // 2560. Rejected frames return before the retrace wait, so they cause no delay.
    if (!s.window || pixels == nullptr || width <= 0 || height <= 0 || pitchBytes < width * 4) return;
    WaitForRetrace();
    s.backend->present(pixels, width, height, pitchBytes);
  }
};

}  // namespace

gfx::PresentTarget& PresentTarget() {
  // One function-local target for the whole process; it holds no state and asks the layer on every
  // call.
  static WindowPresentTarget target;
  return target;
}

}  // namespace zarvo::platform::window
