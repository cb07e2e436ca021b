// The icon-file reader with arbitrary bytes: it either fails with a reason or gives exactly
// the requested square of pixels.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/window/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto image = zarvo::platform::window::ReadIcon(std::span(data, size), 48, &error);
  if (!image) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (image->width != 48 || image->height != 48 || image->argb.size() != 48u * 48u) std::abort();
  return 0;
}
