// Reader of cursor files (".cur"): a directory of images, each a device-independent bitmap
// with a colour part and a one-bit transparency mask, and a hot spot per image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarvo::platform::window {

struct CursorImage {
  int width = 0, height = 0;
  int hotX = 0, hotY = 0;
  std::vector<std::uint32_t> argb;  // width x height, rows top first, 0xAARRGGBB
};

// Decodes the image nearest to `size` by `size` pixels and scales it to exactly that size.
// Returns nothing, with the reason in `error`, for anything malformed or unsupported (images
// stored as PNG, compressed bitmaps, sizes above 256); never reads outside `bytes`.
std::optional<CursorImage> ReadCursor(std::span<const std::uint8_t> bytes, int size, std::string* error);

}  // namespace zarvo::platform::window
