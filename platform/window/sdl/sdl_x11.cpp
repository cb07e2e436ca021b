#include "platform/window/sdl/sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>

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
  bool loaded = false;
};

const Xlib& Functions() {
  static const Xlib xlib = [] {
    Xlib x;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (lib == nullptr) lib = dlopen("libX11.so.6", RTLD_NOW);
    if (lib == nullptr) return x;
    x.internAtom = reinterpret_cast<decltype(x.internAtom)>(dlsym(lib, "XInternAtom"));
    x.getWindowProperty = reinterpret_cast<decltype(x.getWindowProperty)>(dlsym(lib, "XGetWindowProperty"));
    x.free = reinterpret_cast<decltype(x.free)>(dlsym(lib, "XFree"));
    x.reparentWindow = reinterpret_cast<decltype(x.reparentWindow)>(dlsym(lib, "XReparentWindow"));
    x.getWindowAttributes = reinterpret_cast<decltype(x.getWindowAttributes)>(dlsym(lib, "XGetWindowAttributes"));
    x.setErrorHandler = reinterpret_cast<decltype(x.setErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    x.sync = reinterpret_cast<decltype(x.sync)>(dlsym(lib, "XSync"));
    x.loaded = x.internAtom && x.getWindowProperty && x.free && x.reparentWindow && x.getWindowAttributes &&
               x.setErrorHandler && x.sync;
    return x;
  }();
  return xlib;
}

bool Info(SDL_Window* window, SDL_SysWMinfo& info) {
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
  if (x.getWindowProperty(display, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                          &remaining, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  std::string text = format == 8 ? std::string(reinterpret_cast<char*>(data), count) : std::string();
  x.free(data);
  if (format != 8) return std::nullopt;
  return text;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool Available(SDL_Window* window) {
  SDL_SysWMinfo info;
  return Functions().loaded && Info(window, info);
}

std::optional<std::string> TitleChange(SDL_Window* window, const SDL_Event& event) {
  SDL_SysWMinfo info;
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || !Functions().loaded || !Info(window, info)) {
    return std::nullopt;
  }
  const XEvent& xe = event.syswm.msg->msg.x11.event;
  if (xe.type != PropertyNotify || xe.xproperty.window != info.info.x11.window ||
      xe.xproperty.state != PropertyNewValue) {
    return std::nullopt;
  }
  Display* display = info.info.x11.display;
  Atom netName = Functions().internAtom(display, "_NET_WM_NAME", False);
  if (xe.xproperty.atom != netName && xe.xproperty.atom != XA_WM_NAME) return std::nullopt;
  return ReadText(display, info.info.x11.window, xe.xproperty.atom);
}

bool Reparent(SDL_Window* window, std::uint64_t host) {
  SDL_SysWMinfo info;
  if (!Functions().loaded || !Info(window, info)) return false;
  const Xlib& x = Functions();
  Display* display = info.info.x11.display;
  // A host id that names no window would raise an X error, which by default ends the process.
  auto previous = x.setErrorHandler(IgnoreErrors);
  XWindowAttributes attributes;
  bool exists = x.getWindowAttributes(display, static_cast<::Window>(host), &attributes) != 0;
  if (exists) x.reparentWindow(display, info.info.x11.window, static_cast<::Window>(host), 0, 0);
  x.sync(display, False);
  x.setErrorHandler(previous);
  return exists;
}

}  // namespace zarvo::platform::window::x11
