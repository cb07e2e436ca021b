// Loading images from files: the texture loader's paths (one level, full mip chain, cube map,
// placeholder), the image record a load leaves, and loading by file name for other modules.
#include <cstring>
#include <strings.h>

#include "core/core.h"
#include "display/device_internal.h"
#include "image/state_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::image {
namespace {

namespace gu = platform::gfxutil;

constexpr int kPlaceholderDivisor = 0x4000;

bool EndsWith(const char* file, const char* ending) {
  const std::size_t n = std::strlen(file), m = std::strlen(ending);
  return n >= m && strcasecmp(file + n - m, ending) == 0;
}

struct LoaderInput {
  const char* name;          // as the application gave it (decides the colour key)
  const std::string& path;   // where to read it
  int divideBy;
  bool exactSize;            // texture flag 1: one level at the picture's size
  int textureFlag;
};

struct Loaded {
  gfx::Ref<gfx::Texture> texture;
  int width = 0, height = 0;  // the computed size, cut down to the texture's level 0
};

// One level of the computed size, the file loaded over its top-left corner unfiltered.
bool LoadOneLevel(gfx::Device& device, const LoaderInput& in, gfx::Format fileFormat, Loaded& out) {
  const bool keyed = !KeepsOwnFormat(in.name);
  const gfx::Format format = keyed ? State().defaultFormat : fileFormat;
  int width = out.width, height = out.height;
  gfx::RoundTextureSize(device.caps(), width, height);
  gfx::Texture* texture = nullptr;
  if (device.createTexture(width, height, 1, 0, format, gfx::Pool::Managed, &texture) != gfx::Result::Ok) return false;
  out.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  out.width = std::min(out.width, width);
  out.height = std::min(out.height, height);
  const gu::Rect rect{0, 0, out.width, out.height};
  return gu::LoadSurfaceFromFile(texture->level(0, 0), &rect, in.path, nullptr, gu::Filter::Point,
                                 keyed ? State().colourKey : gu::kNoColourKey)
      .ok();
}

// A full mip chain from the file; files kept in their own format are loaded without the key.
bool LoadMipChain(gfx::Device& device, const LoaderInput& in, Loaded& out) {
  gu::TextureFileOptions options;
  options.width = out.width;
  options.height = out.height;
  if (!KeepsOwnFormat(in.name)) {
    options.format = State().defaultFormat;
    options.filter = gu::Filter::Point;
    options.colourKey = State().colourKey;
  }
  gfx::Texture* texture = nullptr;
  if (!gu::CreateTextureFromFile(&device, in.path, options, &texture).ok()) return false;
  out.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  return true;
}

bool LoadCube(gfx::Device& device, const LoaderInput& in, Loaded& out) {
  gu::TextureFileOptions options;
  options.width = out.width;
  gfx::Texture* texture = nullptr;
  if (!gu::CreateCubeTextureFromFile(&device, in.path, options, &texture).ok()) return false;
  out.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  return true;
}

// The texture for a file, by the texture flag and divide-by; no texture when it fails.
Loaded LoadTexture(const LoaderInput& in) {
  Loaded out;
  gfx::Device* device = display::CurrentDevice();
  gu::ImageInfo info;
  if (device == nullptr || !gu::ReadImageInfoFromFile(in.path, info).ok()) return out;
  out.width = info.width;
  out.height = info.height;
  if (in.divideBy == kPlaceholderDivisor) {
    out.width = out.height = 1;
  } else if (in.divideBy >= 1) {
    out.width = std::max(1, out.width / in.divideBy);
    out.height = std::max(1, out.height / in.divideBy);
  }
  bool made = false;
  if (in.divideBy == kPlaceholderDivisor) {
    gfx::Texture* texture = nullptr;
    made = device->createTexture(1, 1, 1, 0, State().defaultFormat, gfx::Pool::Managed, &texture) == gfx::Result::Ok;
    out.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  } else if (in.textureFlag == 2) {
    made = LoadCube(*device, in, out);
  } else if (in.exactSize) {
    made = LoadOneLevel(*device, in, info.format, out);
  } else {
    made = LoadMipChain(*device, in, out);
  }
  if (!made) out.texture = {};
  if (!out.texture) ShowRuntimeError("Failed to load texture for image library");
  return out;
}

}  // namespace

bool KeepsOwnFormat(const char* file) {
  return EndsWith(file, ".dds") || EndsWith(file, ".png") || EndsWith(file, ".tga");
}

bool PrepareMediaName(const char* file, char (&buffer)[kMaxPathBuffer]) {
  if (file == nullptr || std::strlen(file) >= kMaxPathBuffer) return false;
  std::strcpy(buffer, file);
  const CoreData* core = State().core;
  if (core != nullptr && core->resolveMediaPath != nullptr) core->resolveMediaPath(buffer);
  return true;
}

bool Load(const char* file, int image, int textureFlag, int divideBy, bool checkRange) {
  ImageState& st = State();
  if (checkRange && !InRange(image)) {
    st.errors.report(kBadNumber);
    return false;
  }
  Remove(image);
  char buffer[kMaxPathBuffer];
  if (!PrepareMediaName(file, buffer) || std::strlen(file) >= kNameBytes) return false;
  const CoreData* core = st.core;
  if (core != nullptr && core->prepareFile != nullptr) core->prepareFile(buffer);
  const std::string path = ResolveMediaPath(buffer);
  const bool exact = textureFlag == 1;
  Loaded loaded = LoadTexture({file, path, divideBy, exact, textureFlag});
  if (core != nullptr && core->finishFile != nullptr) core->finishFile(buffer);
  if (!loaded.texture) return false;

  ImageRecord record;
  record.name = file;
  record.texture = loaded.texture;
  record.depth = LevelDepth(loaded.texture.get());
  if (exact) {
    record.width = loaded.width;
    record.height = loaded.height;
    SetExtents(record);
  } else {
    // The file's own size, whatever size the texture took.
    gu::ImageInfo info;
    gu::ReadImageInfoFromFile(path, info);
    record.width = info.width;
    record.height = info.height;
  }
  Store(image, std::move(record));
  NotifyChanged();
  return true;
}

bool LoadImageExact(const char* file, int image) { return Load(file, image, 1, 0, true); }

int FindOrLoadImage(const char* file, int divideBy, int textureFlag) {
  if (file == nullptr || *file == 0) return 0;
  ImageState& st = State();
  for (const auto& entry : st.images) {
    if (entry.record.texture && strcasecmp(entry.record.name.c_str(), file) == 0) return entry.number;
  }
  int number = -1;
  while (st.images.contains(number)) --number;
  return Load(file, number, textureFlag, divideBy, false) ? number : 0;
}

}  // namespace zarvo::image

namespace zarvo {

void LoadImage(const char* file, int image, int textureFlag, int divideBy) {
  if (!image::InRange(image)) return image::State().errors.report(image::kBadNumber);
  if (!image::Load(file, image, textureFlag, divideBy, true)) image::State().errors.report(image::kLoadFailed);
}

}  // namespace zarvo
