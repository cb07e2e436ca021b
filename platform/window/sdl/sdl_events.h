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

}  // namespace zarvo::platform::window::sdl
