// The headless input script: comma-separated TIME:ACTION events that become window messages
// (and the raw input the input layer reads) at TIME milliseconds after the script is armed, so
// a program that waits for input can run to its end without a person.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace zarvo::platform::window {

struct ScriptedMessage {
  std::uint32_t due = 0;        // milliseconds after arming
  Message message;              // id 0: no message
  std::optional<RawInput> raw;  // what the input layer feels at the same moment
};

// The messages a script stands for, in the order they fall due; nothing, with the reason in
// `error`, when any event is malformed.
std::optional<std::vector<ScriptedMessage>> ParseInputScript(std::string_view script, std::string* error);

// The virtual-key code of a key name such as "space", "escape", "a", "left", "lshift"; 0 when
// there is no such key.
std::uint32_t KeyCodeByName(std::string_view name);
// The input layer's key code of the same names (left and right keys apart); 0 when none.
int InputKeyCodeByName(std::string_view name);

}  // namespace zarvo::platform::window
