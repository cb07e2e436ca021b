// Translation of SDL events into window messages with virtual-key codes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/window.h"

union SDL_Event;

namespace zarvo::platform::window::sdl {

// The virtual-key code of an SDL key code, or 0 for keys without one.
std::uint32_t VirtualKeyOf(std::int32_t sdlKey);
// The messages one SDL event stands for (none for events the window does not report).
std::vector<Message> Translate(const SDL_Event& event);
// An SDL event watch (installed while the backend runs): hands pointer motion and wheel turns to
// the raw-input listener the moment SDL takes them from the display, so a read of the input
// layer that pumps SDL sees them without taking the window's events from its queue.
int WatchRawInput(void* unused, SDL_Event* event);

}  // namespace zarvo::platform::window::sdl
