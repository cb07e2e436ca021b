/*
 * X11 helpers for the SDL backend: Xlib entry points are resolved at run time, the display and
 * window handle come from SDL, and title reads, stacking, reparenting and close requests then go
 * straight to the X server. Every public entry first checks that Xlib is loaded and that the
 * window is on X11, and returns false or nothing when it is not. Those that send requests to the
 * server wrap them in IgnoringErrors, which installs a do-nothing error handler and syncs before
 * restoring the previous one. Other programs' windows are found by scanning the window manager's
 * client list, or else the root's children and grandchildren, and comparing titles or declared
 * process ids.
 */
#include "platform/window/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

#include <vector>

namespace zarvo::platform::window::x11 {
namespace {

// The few Xlib entry points used here, resolved from the loaded library.
struct Xlib {
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&::XFree) free = nullptr;
  decltype(&::XReparentWindow) reparentWindow = nullptr;
  decltype(&::XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&::XSync) sync = nullptr;
  decltype(&::XDefaultRootWindow) defaultRootWindow = nullptr;
  decltype(&::XQueryTree) queryTree = nullptr;
  decltype(&::XRaiseWindow) raiseWindow = nullptr;
  decltype(&::XLowerWindow) lowerWindow = nullptr;
  decltype(&::XSendEvent) sendEvent = nullptr;
  // True only when all twelve symbols resolved; every public entry checks it before using any of
  // them.
  bool loaded = false;
};

const Xlib& Functions() {
  // Resolved once, on first use, and shared by every caller afterwards.
  static const Xlib xlib = [] {
    Xlib x;
    // A copy of the library already in the process is reused first; only if none is found is it
    // loaded. The handle is never closed.
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) lib = dlopen("libX11.so.6", RTLD_NOW);
    // Without the library every pointer stays null and loaded stays false.
    if (lib == nullptr) return x;
    x.internAtom = reinterpret_cast<decltype(x.internAtom)>(dlsym(lib, "XInternAtom"));
    x.getWindowProperty = reinterpret_cast<decltype(x.getWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
    x.free = reinterpret_cast<decltype(x.free)>(dlsym(lib, "XFree"));
    x.reparentWindow = reinterpret_cast<decltype(x.reparentWindow)>(dlsym(lib, "XReparentWindow"));
    x.getWindowAttributes = reinterpret_cast<decltype(x.getWindowAttributes)>(dlsym(lib, "XGetWindowAttributes"));
    x.setErrorHandler = reinterpret_cast<decltype(x.setErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    x.sync = reinterpret_cast<decltype(x.sync)>(dlsym(lib, "XSync"));
    x.defaultRootWindow = reinterpret_cast<decltype(x.defaultRootWindow)>(dlsym(lib, "XDefaultRootWindow"));
    x.queryTree = reinterpret_cast<decltype(x.queryTree)>(dlsym(lib, "XQueryTree"));
    x.raiseWindow = reinterpret_cast<decltype(x.raiseWindow)>(dlsym(lib, "XRaiseWindow"));
    x.lowerWindow = reinterpret_cast<decltype(x.lowerWindow)>(dlsym(lib, "XLowerWindow"));
    x.sendEvent = reinterpret_cast<decltype(x.sendEvent)>(dlsym(lib, "XSendEvent"));
    x.loaded = x.internAtom && x.getWindowProperty && x.free && x.reparentWindow && x.getWindowAttributes &&
               x.setErrorHandler && x.sync && x.defaultRootWindow && x.queryTree && x.raiseWindow &&
               x.lowerWindow && x.sendEvent;
    return x;
  }();
  return xlib;
}

bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
  // SDL_GetWindowWMInfo needs info.version filled in first. The result is true only for the X11
  // subsystem, so under Wayland every helper declines.
  SDL_VERSION(&info.version);
  return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// Reads a text property of a window, at most 4096 bytes of it.
std::optional<std::string> ReadText(Display* display, ::Window w, Atom property) {
  const Xlib& x = Functions();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // The length is given in 32-bit units, so 1024 means 4096 bytes; anything beyond that is cut
  // off.
  if (x.getWindowProperty(display, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                          &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Only 8-bit-format properties count as text. Data of any other format is still freed, and
  // nothing is returned.
  std::string text = format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
  x.free(data);
  if (format != 8) return std::nullopt;
  return text;
}

// A property of 32-bit values (at most `most` of them), or none when it is missing or of
// another format.
std::vector<unsigned long> Words(Display* display, ::Window w, Atom property, Atom type, long most) {
  const Xlib& x = Functions();
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> words;
  if (x.getWindowProperty(display, w, property, 0, most, False, type, &actualType, &format, &count, &remaining,
                          &data) != Success ||
      data == nullptr) {
    return words;
  }
  if (format == 32) {
    // Xlib returns format-32 data as an array of C longs, whatever size a long has on the
    // platform.
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
    words.assign(values, values + count);
  }
  x.free(data);
  return words;
}

// Returning 0 tells Xlib the error has been handled; the error is then dropped.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Runs `work` with X errors ignored (windows may vanish while they are looked at), then waits
// until the server has done everything asked.
template <class Work>
auto IgnoringErrors(Display* display, Work work) {
  const Xlib& x = Functions();
  // The handler applies to the whole process, so the previous one is put back once the work is
  // done.
  auto previous = x.setErrorHandler(IgnoreErrors);
  auto result = work();
  // The sync makes the server report any errors from the work's requests while the ignoring
  // handler is still installed; otherwise they could arrive later under a handler that ends the
  // process.
  x.sync(display, False);
  x.setErrorHandler(previous);
  return result;
}

std::optional<std::string> TitleOf(Display* display, ::Window w) {
  // The EWMH name is tried first; when it is missing or not 8-bit, the older WM_NAME is read
  // instead.
  Atom netName = Functions().internAtom(display, "_NET_WM_NAME", False);
  if (auto title = ReadText(display, w, netName)) return title;
  return ReadText(display, w, XA_WM_NAME);
}

std::vector<::Window> Children(Display* display, ::Window w, ::Window* parent = nullptr) {
  const Xlib& x = Functions();
  ::Window root = 0, up = 0;
  ::Window* list = nullptr;
  unsigned int count = 0;
  std::vector<::Window> children;
  // A failed query leaves the list empty. The returned array is freed with XFree, and the parent
  // is still written (0 if the query failed).
  if (x.queryTree(display, w, &root, &up, &list, &count) != 0 && list != nullptr) children.assign(list, list + count);
  if (list != nullptr) x.free(list);
  if (parent != nullptr) *parent = up;
  return children;
}

// The windows the window manager lists as managed (EWMH), or else the root's children and
// their children (a reparenting window manager keeps each program's window inside a frame).
std::vector<::Window> TopLevelCandidates(Display* display) {
  const Xlib& x = Functions();
  ::Window root = x.defaultRootWindow(display);
  // Passing True means the atom is not created; the result is None when nothing on the display has
  // defined it, and the scan then falls back to walking the tree.
  Atom clientList = x.internAtom(display, "_NET_CLIENT_LIST", True);
  if (clientList != None) {
    // Reads at most 65536 window ids from the client list.
    const std::vector<unsigned long> managed = Words(display, root, clientList, XA_WINDOW, 65536);
    if (!managed.empty()) return std::vector<::Window>(managed.begin(), managed.end());
  }
  std::vector<::Window> candidates;
  for (::Window child : Children(display, root)) {
    candidates.push_back(child);
    // The scan goes two levels deep because under a reparenting window manager a program's window
    // is a grandchild of the root.
    for (::Window grandchild : Children(display, child)) candidates.push_back(grandchild);
  }
  return candidates;
}

std::optional<::Window> FindByTitle(Display* display, const std::string& title) {
  for (::Window w : TopLevelCandidates(display)) {
    // The first match in candidate order wins. A window with no readable title never matches, not
    // even an empty search string.
    if (TitleOf(display, w) == title) return w;
  }
  return std::nullopt;
}

// The child of the root that holds `w`: the window manager's frame around it, or itself.
::Window FrameOf(Display* display, ::Window w) {
  const ::Window root = Functions().defaultRootWindow(display);
  // Climbs at most 16 parents. It stops when the parent is the root, or when the query fails and
  // gives 0.
  for (int depth = 0; depth < 16; ++depth) {
    ::Window parent = 0;
    Children(display, w, &parent);
    if (parent == 0 || parent == root) return w;
    w = parent;
  }
  return w;
}

// A client message of 32-bit values about `w`, of the named type.
XEvent ClientMessageAbout(Display* display, ::Window w, const char* type, long first, long second = 0) {
  // The event is zero-initialised, so every unused data word is 0.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = Functions().internAtom(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  return event;
}

// Asks the window manager to activate `w`, as a pager does (source 2: a pager-like tool).
void RequestActivation(Display* display, ::Window w) {
  const Xlib& x = Functions();
  XEvent event = ClientMessageAbout(display, w, "_NET_ACTIVE_WINDOW", 2);
  // Sent to the root with the substructure masks, which is how a window manager receives EWMH
  // requests.
  x.sendEvent(display, x.defaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The process id a window declares (_NET_WM_PID), or 0.
long ProcessOf(Display* display, ::Window w) {
  const std::vector<unsigned long> pid =
      Words(display, w, Functions().internAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 1);
  // Exactly one value is required; a missing property or one of another type gives 0.
  return pid.size() == 1 ? static_cast<long>(pid[0]) : 0;
}

// Asks `w` to close as its close button does.
void RequestClose(Display* display, ::Window w) {
  const Xlib& x = Functions();
  // The WM_DELETE_WINDOW atom goes in the first word and CurrentTime in the second. The message is
  // sent straight to the window with no event mask.
  XEvent event = ClientMessageAbout(display, w, "WM_PROTOCOLS",
                                    static_cast<long>(x.internAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime);
  x.sendEvent(display, w, False, NoEventMask, &event);
}

}  // namespace

bool Available(SDL_Window* window) {
  SDL_SysWMinfo info;
  // True only when Xlib has loaded and the window is on X11.
  return Functions().loaded && Info(window, info);
}

std::optional<std::string> TitleChange(SDL_Window* window, const SDL_Event& event) {
  SDL_SysWMinfo info;
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || !Functions().loaded || !Info(window, info)) {
    return std::nullopt;
  }
  const XEvent& xe = event.syswm.msg->msg.x11.event;
  // Only new values on this program's own window count; deletions and other windows' properties
  // are ignored.
  if (xe.type != PropertyNotify || xe.xproperty.window != info.info.x11.window ||
      xe.xproperty.state != PropertyNewValue) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  Atom netName = Functions().internAtom(display, "_NET_WM_NAME", False);
  // Only the two title properties are of interest. The text is read fresh from the server, because
  // the event does not carry it.
  if (xe.xproperty.atom != netName && xe.xproperty.atom != XA_WM_NAME) return std::nullopt;
  return ReadText(display, info.info.x11.window, xe.xproperty.atom);
}

bool Reparent(SDL_Window* window, std::uint64_t host) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  const Xlib& x = Functions();
  Display* display = info.info.x11.display;
  // A host id that names no window would raise an X error, which by default ends the process.
  return IgnoringErrors(display, [&] {
    XWindowAttributes attributes;
    // The host is checked first, inside the error-ignoring block. The window is placed at (0, 0)
    // within the host, and the result reports only whether the host existed.
    bool exists = x.getWindowAttributes(display, static_cast<::Window>(host), &attributes) != 0;
    if (exists) x.reparentWindow(display, info.info.x11.window, static_cast<::Window>(host), 0, 0);
    return exists;
  });
}

bool WindowWithTitleExists(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  Display* display = info.info.x11.display;
  // Searches all candidate windows under the error-ignoring handler, because candidates can
  // disappear during the scan.
  return IgnoringErrors(display, [&] { return FindByTitle(display, title).has_value(); });
}

bool StackWindowWithTitle(SDL_Window* window, const std::string& title, bool toFront) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  const Xlib& x = Functions();
  Display* display = info.info.x11.display;
  return IgnoringErrors(display, [&] {
    std::optional<::Window> found = FindByTitle(display, title);
    if (!found) return false;
    if (toFront) {
      // Raising acts on the frame, because stacking order is kept among the root's children. The
      // activation request names the client window itself.
      x.raiseWindow(display, FrameOf(display, *found));
      RequestActivation(display, *found);
    } else {
      // Lowering only moves the frame down in the stacking order; nothing is asked of the window
      // manager.
      x.lowerWindow(display, FrameOf(display, *found));
    }
    return true;
  });
}

bool Lower(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  Display* display = info.info.x11.display;
  return IgnoringErrors(display, [&] {
    // This program's own window is lowered by way of its frame, as in StackWindowWithTitle.
    Functions().lowerWindow(display, FrameOf(display, info.info.x11.window));
    return true;
  });
}

bool CloseWindowsOfProcess(SDL_Window* window, int pid) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  Display* display = info.info.x11.display;
  return IgnoringErrors(display, [&] {
    bool asked = false;
    // Every candidate that declares the process id is asked to close; the result is true if at
    // least one was asked.
    for (::Window w : TopLevelCandidates(display)) {
      if (ProcessOf(display, w) != pid) continue;
      // This only sends a request, so whether the window actually closes is up to that program.
      RequestClose(display, w);
      asked = true;
    }
    return asked;
  });
}

}  // namespace zarvo::platform::window::x11
