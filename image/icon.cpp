// Icons: the 48 x 48 icon of an .ico file as a handle the window layer can show. Linux
// executables carry no icons (desktops take them from theme files), so only icon files give one.
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "image/state_internal.h"
#include "platform/os/paths.h"
#include "platform/window/cursor_file.h"

namespace zarvo::image {
namespace {

constexpr std::streamsize kMaxIconFile = 4 << 20;

struct Icon {
  std::vector<std::uint32_t> pixels;  // kIconSize x kIconSize
};

// Handles given out and not yet freed, so a stray or repeated FreeIcon is harmless.
std::set<Icon*>& LiveIcons() {
  static std::set<Icon*> icons;
  return icons;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes;
  if (!in) return bytes;
  in.seekg(0, std::ios::end);
  const std::streamsize size = in.tellg();
  if (size <= 0 || size > kMaxIconFile) return bytes;
  in.seekg(0);
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) bytes.clear();
  return bytes;
}

}  // namespace

const std::uint32_t* IconPixels(IconHandle icon) {
  auto* found = static_cast<Icon*>(icon);
  return LiveIcons().count(found) != 0 ? found->pixels.data() : nullptr;
}

}  // namespace zarvo::image

namespace zarvo {

IconHandle LoadIcon(const char* file) {
  if (file == nullptr) return nullptr;
  const std::vector<std::uint8_t> bytes = image::ReadFile(platform::os::ResolvePath(file));
  std::string error;
  auto decoded = platform::window::ReadIcon(bytes, image::kIconSize, &error);
  if (!decoded) return nullptr;
  auto icon = std::make_unique<image::Icon>();
  icon->pixels = std::move(decoded->argb);
  image::LiveIcons().insert(icon.get());
  return icon.release();
}

void FreeIcon(IconHandle icon) {
  auto* found = static_cast<image::Icon*>(icon);
  if (image::LiveIcons().erase(found) != 0) delete found;
}

}  // namespace zarvo
