// Picture files for the image and sprite tests, written through the image-file layer: a
// rectangle of pixels given as a function of (x, y).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfxutil/image_io.h"
#include "tests/support/temp_folder.h"

namespace zarvo::testing {

using PixelFn = std::function<std::uint32_t(int x, int y)>;

// Writes a width x height picture as `name` in the folder (type by the name's ending: ".bmp"
// 24-bit without alpha, ".png" with alpha) and returns its full path.
inline std::string WritePicture(const TempFolder& folder, const std::string& name, int width, int height,
                                const PixelFn& pixel) {
  namespace gu = platform::gfxutil;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) argb[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
  }
  const bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
  const gu::ConstSurfaceView view{png ? gu::Format::A8R8G8B8 : gu::Format::X8R8G8B8,
                                  reinterpret_cast<const std::uint8_t*>(argb.data()), width * 4, width, height};
  const std::string path = folder / name;
  gu::SaveSurfaceToFile(path, png ? gu::FileType::Png : gu::FileType::Bmp, view, nullptr);
  return path;
}

}  // namespace zarvo::testing
