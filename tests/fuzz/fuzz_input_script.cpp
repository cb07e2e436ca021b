// Input scripts from the environment: parsed or refused with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/window/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto messages = zarvo::platform::window::ParseInputScript(
      std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!messages && error.empty()) __builtin_trap();
  return 0;
}
