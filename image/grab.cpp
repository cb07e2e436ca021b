// Images to and from the screen and files: grabbing a rectangle of the render surface,
// stretching a picture over a power-of-two texture, saving, and pasting through the sprite
// module's paste hook.
#include <cstring>
#include <strings.h>
#include <vector>

#include "display/device_internal.h"
#include "image/state_internal.h"
#include "platform/gfxutil/texture_files.h"
#include "platform/os/paths.h"

namespace zarvo::image {
namespace {

namespace gu = platform::gfxutil;

// The smallest power of two from 1 up to 4096 that is at least n; larger values stay as they are.
int PowerOfTwo(int n) {
  if (n <= 1) return 1;
  // Above 4096 the value comes back unchanged: 5000 stays 5000 rather than becoming 8192.
  if (n > 4096) return n;
  // Doubling from 2: n = 300 goes 2, 4, ..., 256, 512 and gives 512, while n = 256 gives 256.
  int p = 2;
  while (p < n) p *= 2;
  return p;
}

gu::FileType SaveType(const char* file) {
  const std::size_t n = std::strlen(file);
  // The last four characters are compared without case, so "shot.PNG" saves as PNG; a name shorter
  // than four characters is compared whole and, like any unknown ending, falls to BMP.
  const char* ending = n >= 4 ? file + n - 4 : file;
  if (strcasecmp(ending, ".dds") == 0) return gu::FileType::Dds;
  if (strcasecmp(ending, ".dib") == 0) return gu::FileType::Dib;
  if (strcasecmp(ending, ".jpg") == 0) return gu::FileType::Jpeg;
  if (strcasecmp(ending, ".png") == 0) return gu::FileType::Png;
  return gu::FileType::Bmp;
}

// Compression 1 to 5 picks the matching DXT format for DDS; any other value, 0 included, keeps
// 32-bit ARGB.
gfx::Format DdsFormat(int compression) {
  switch (compression) {
    case 1: return gfx::Format::Dxt1;
    case 2: return gfx::Format::Dxt2;
    case 3: return gfx::Format::Dxt3;
    case 4: return gfx::Format::Dxt4;
    case 5: return gfx::Format::Dxt5;
    default: return gfx::Format::A8R8G8B8;
  }
}

// The picture (width x height at the top left of level 0) as ARGB rows.
bool ReadPicture(const ImageRecord& record, std::vector<std::uint32_t>& out) {
  gu::SurfaceLock lock(record.texture->level(0, 0), gfx::lock::ReadOnly);
  if (!lock.ok() || record.width <= 0 || record.height <= 0) return false;
  out.resize(static_cast<std::size_t>(record.width) * record.height);
  gu::ReadArgbRect(lock.view(), {0, 0, record.width, record.height}, out.data());
  return true;
}

}  // namespace

// The picture, its size and its name are copied out before Create and written back onto the record
// looked up again after it, so the image keeps its visible size on the new texture. Extents become
// 1 because the stretched picture covers the whole level.
void StretchImageTexture(int image, int textureWidth, int textureHeight) {
  ImageRecord* record = Find(image);
  gfx::SurfaceDesc desc;
  if (record == nullptr || !record->texture || record->texture->getLevelDesc(0, desc) != gfx::Result::Ok) return;
  const bool powers = PowerOfTwo(desc.width) == desc.width && PowerOfTwo(desc.height) == desc.height;
  if (powers && record->uExtent == 1.0f && record->vExtent == 1.0f) return;
  std::vector<std::uint32_t> picture;
  if (!ReadPicture(*record, picture)) return;
  const int width = record->width, height = record->height;
  const std::string name = record->name;
  gfx::Texture* texture = Create(image, textureWidth, textureHeight, 0, State().defaultFormat, gfx::Pool::Managed);
  if (texture == nullptr) return;
  {
    // The source view is the ARGB copy at its own width x height with a pitch of width * 4 bytes;
    // null rectangles mean the whole of both surfaces, so the filter scales it to the new size.
    gu::SurfaceLock lock(texture->level(0, 0), 0);
    if (lock.ok()) {
      const gu::ConstSurfaceView source{gfx::Format::A8R8G8B8, reinterpret_cast<const std::uint8_t*>(picture.data()),
                                        width * 4, width, height};
      gu::LoadSurfaceFromSurface(lock.view(), nullptr, source, nullptr, gu::kDefaultFilter, gu::kNoColourKey);
    }
  }
  ImageRecord& stretched = *Find(image);
  stretched.width = width;
  stretched.height = height;
  stretched.uExtent = stretched.vExtent = 1.0f;
  stretched.name = name;
  NotifyChanged();
}

}  // namespace zarvo::image

namespace zarvo {

using image::Find;
using image::State;
namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// Right and bottom are exclusive: (10,20)-(74,84) gives a 64 x 64 image. An image of another size
// is removed and made again. Flags 0 and 1 apply the colour key; 0 and 2 then stretch, so a 100 x
// 50 grab gets a 128 x 64 texture.
void GetImage(int image, int left, int top, int right, int bottom, int textureFlag) {
  image::ImageState& st = State();
  if (!image::InRange(image)) return st.errors.report(image::kBadNumber);
  if (left >= right || top >= bottom) return st.errors.report(image::kBadRectangle);
  gfx::Surface* surface = st.core != nullptr ? display::AsSurface(st.core->renderSurface) : nullptr;
  if (surface == nullptr) return st.errors.report(image::kNoSurface);
  if (left < 0 || top < 0 || right > surface->width() || bottom > surface->height()) {
    return st.errors.report(image::kBadRectangle);
  }
  const int width = right - left, height = bottom - top;
  image::ImageRecord* record = Find(image);
  if (record != nullptr && (record->width != width || record->height != height)) image::Remove(image);
  if (Find(image) == nullptr &&
      image::Create(image, width, height, 0, st.defaultFormat, gfx::Pool::Managed) == nullptr) {
    return;
  }
  record = Find(image);
  const bool keyed = textureFlag == 0 || textureFlag == 1;
  const gu::Rect source{left, top, right, bottom}, dest{0, 0, width, height};
  gu::LoadSurfaceFromSurface(record->texture->level(0, 0), &dest, surface, &source, gu::Filter::None,
                             keyed ? st.colourKey : gu::kNoColourKey);
  image::SetExtents(*record);
  image::NotifyChanged();
  if (textureFlag == 0 || textureFlag == 2) {
    image::StretchImageTexture(image, image::PowerOfTwo(width), image::PowerOfTwo(height));
  }
}

void SaveImage(const char* file, int image, int compression) {
  image::ImageState& st = State();
  if (!image::InRange(image)) return st.errors.report(image::kBadNumber);
  const image::ImageRecord* record = Find(image);
  if (record == nullptr) return st.errors.report(image::kNoImage);
  gfx::SurfaceDesc desc;
  if (file == nullptr || !record->texture || record->texture->getLevelDesc(0, desc) != gfx::Result::Ok) {
    return st.errors.report(image::kNoSurface);
  }
  // Only the visible picture is saved: an extent of 0.78125 on a 128-wide level gives 100 pixels.
  const gu::Rect picture{0, 0, static_cast<int>(record->uExtent * static_cast<float>(desc.width)),
                         static_cast<int>(record->vExtent * static_cast<float>(desc.height))};
  gu::SaveOptions options;
  options.ddsFormat = image::DdsFormat(compression);
  // The type comes from the name's ending, the location from the path layer; any save failure is
  // reported as kNoSurface.
  const gu::Status saved = gu::SaveSurfaceToFile(platform::os::ResolvePath(file), image::SaveType(file),
                                                 record->texture->level(0, 0), &picture, options);
  if (!saved.ok()) st.errors.report(image::kNoSurface);
}

void PasteImage(int image, int x, int y, int transparent) {
  image::ImageState& st = State();
  if (!image::InRange(image)) return st.errors.report(image::kBadNumber);
  const image::ImageRecord* record = Find(image);
  if (record == nullptr) return st.errors.report(image::kNoImage);
  // The hook gets the extents with the position; with no hook set, a valid image pastes nothing
  // and reports nothing.
  if (st.pasteHook != nullptr) st.pasteHook(image, x, y, record->uExtent, record->vExtent, transparent);
}

}  // namespace zarvo
