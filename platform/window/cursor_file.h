// Readers of cursor files (".cur") and icon files (".ico"): a directory of images, each a
// device-independent bitmap with a colour part and a one-bit transparency mask (icons may also
// hold PNG images), and for cursors a hot spot per image.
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

// The same for an icon file: the image nearest to `size` (PNG images included) scaled to
// `size` by `size`; the hot spot is 0, 0.
std::optional<CursorImage> ReadIcon(std::span<const std::uint8_t> bytes, int size, std::string* error);

}  // namespace zarvo::platform::window
