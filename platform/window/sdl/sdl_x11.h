// What the SDL backend does on X11 beyond SDL itself: reading the window's title property
// (a host sends the window text by changing it) and reparenting into a host window. Xlib is
// reached through the library SDL already loaded, so the engine links no X library itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace zarvo::platform::window::x11 {

// True when the window lives on an X11 display and the Xlib entry points were found.
bool Available(SDL_Window* window);
// For a window-manager event of SDL that reports a change of the window's title property,
// the new title; nothing for any other event.
std::optional<std::string> TitleChange(SDL_Window* window, const SDL_Event& event);
// Makes `window` a child of the X window `host` at (0, 0); false when the host does not exist.
bool Reparent(SDL_Window* window, std::uint64_t host);

// Top-level windows of the display `window` lives on, found by their exact title (the managed
// windows the window manager lists, or else the root's children and grandchildren).
bool WindowWithTitleExists(SDL_Window* window, const std::string& title);
// Raises (and asks the window manager to activate) or lowers the window with that title;
// false when there is none.
bool StackWindowWithTitle(SDL_Window* window, const std::string& title, bool toFront);
// Lowers `window` itself under every other window.
bool Lower(SDL_Window* window);
// Sends a close request (WM_DELETE_WINDOW) to every top-level window whose _NET_WM_PID is
// `pid`; false when there is none.
bool CloseWindowsOfProcess(SDL_Window* window, int pid);

}  // namespace zarvo::platform::window::x11
