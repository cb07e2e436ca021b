// The key code (key_codes.h) of each SDL scancode a keyboard has.
#pragma once

#include "platform/input/input.h"

namespace zarvo::platform::input::sdl {

// Marks in `keys` every key SDL reports held in its keyboard state.
void ReadHeldKeys(KeyTable& keys);

}  // namespace zarvo::platform::input::sdl
