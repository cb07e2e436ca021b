// Cursor files from anywhere: decoding must refuse or succeed, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/window/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto image = zarvo::platform::window::ReadCursor(std::span(data, size), 32, &error);
  if (image && image->argb.size() != static_cast<std::size_t>(image->width) * image->height) __builtin_trap();
  return 0;
}
