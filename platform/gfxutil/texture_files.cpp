/*
 * Connects decoded images to graphics device objects by locking device surfaces and passing their
 * views to the view-based surface and level operations. SurfaceLock holds a lock for its own
 * lifetime, so each call here locks, works on the view and unlocks on every return path. Making a
 * texture runs decode first, then MakeTexture to size, create and fill it. FillTexture locks all
 * levels of one face together because lower levels can be built from the one above.
 */
#include "platform/gfxutil/texture_files.h"

#include <memory>
#include <vector>

namespace zarvo::platform::gfxutil {
namespace {

// Device results in words for the statuses of this file.
std::string Describe(gfx::Result result) {
  // Results not listed fall through to the generic message after the switch.
  switch (result) {
    case gfx::Result::Ok: return "ok";
    case gfx::Result::InvalidCall: return "the device refused the call";
    case gfx::Result::OutOfMemory: return "the device ran out of memory";
    case gfx::Result::NotAvailable: return "the device does not offer it";
    case gfx::Result::DeviceLost: return "the device is lost";
    case gfx::Result::DeviceNotReset: return "the device must be reset";
  }
  return "the device failed";
}

// Fills every level of every face of a texture from a decoded image.
Status FillTexture(gfx::Texture* texture, const Image& image, const TextureFileOptions& options) {
  const int faces = texture->isCube() ? 6 : 1;
  for (int face = 0; face < faces; ++face) {
    // The locks sit behind unique_ptr so growing the vector never moves them. All of a face's
    // levels stay locked until LoadLevelsFromImage finishes, and an early return unlocks them
    // through the destructors.
    std::vector<std::unique_ptr<SurfaceLock>> locks;
    std::vector<SurfaceView> views;
    for (int level = 0; level < texture->levelCount(); ++level) {
      locks.push_back(std::make_unique<SurfaceLock>(texture->level(face, level), 0));
      if (!locks.back()->ok()) return Status::Error("texture: a level could not be locked");
      views.push_back(locks.back()->view());
    }
    // A six-face image feeds each texture face from the matching face; any other image feeds face
    // 0.
    int sourceFace = image.faces() == 6 ? face : 0;
    Status status = LoadLevelsFromImage(views, image, sourceFace, options.filter, options.mipFilter, options.colourKey);
    if (!status) return status;
  }
  return {};
}

// Makes the texture for a decoded image and fills it. `cube` asks for a cube texture.
Status MakeTexture(gfx::Device* device, const Image& image, const ImageInfo& info, const TextureFileOptions& options,
                   bool cube, gfx::Texture** out) {
  if (device == nullptr || out == nullptr) return Status::Error("texture: no device");
  *out = nullptr;
  // Checked before any device object is made.
  if (cube && image.faces() != 6) return Status::Error("texture: the file holds no cube map");

  // Zero or a negative option takes the file's own size.
  int width = options.width > 0 ? options.width : info.width;
  int height = options.height > 0 ? options.height : info.height;
  // Cube faces are square, with the width as the edge.
  if (cube) height = width;
  // The device may change the size, and then levels no longer match the image and
  // LoadLevelsFromImage builds them by filtering.
  gfx::RoundTextureSize(device->caps(), width, height);
  Format format = options.format != Format::Unknown ? options.format : info.format;

  gfx::Texture* texture = nullptr;
  auto create = [&](Format f) {
    return cube ? device->createCubeTexture(width, options.levels, options.usage, f, options.pool, &texture)
                : device->createTexture(width, height, options.levels, options.usage, f, options.pool, &texture);
  };
  gfx::Result result = create(format);
  // A refused format is retried once as A8R8G8B8.
  if (result != gfx::Result::Ok && format != Format::A8R8G8B8) result = create(Format::A8R8G8B8);
  if (result != gfx::Result::Ok) return Status::Error("texture: " + Describe(result));

  Status status = FillTexture(texture, image, options);
  // On a fill failure, the texture's reference is released and *out stays null.
  if (!status) {
    texture->release();
    return status;
  }
  *out = texture;
  return {};
}

// Decodes a picture (keeping a DDS file's own format) and makes the texture for it.
template <class Decode>
Status DecodeThenMake(Decode decode, gfx::Device* device, const TextureFileOptions& options, bool cube,
                      gfx::Texture** out, ImageInfo* info) {
  // *out is cleared before decoding, so it is null on every failure.
  if (out != nullptr) *out = nullptr;
  Image image;
  ImageInfo fileInfo;
  Status status = decode(image, fileInfo);
  // info receives what the decoder reported even when decoding failed.
  if (info != nullptr) *info = fileInfo;
  if (!status) return status;
  return MakeTexture(device, image, fileInfo, options, cube, out);
}

}  // namespace

SurfaceLock::SurfaceLock(gfx::Surface* surface, std::uint32_t flags) : surface_(surface) {
  // A null surface or a refused lock leaves locked_ false, which ok() reports, and the destructor
  // then does nothing.
  if (surface_ == nullptr) return;
  gfx::LockedRect locked;
  if (surface_->lock(locked, nullptr, flags) != gfx::Result::Ok) return;
  locked_ = true;
  // The view covers the whole surface with the pitch the lock returned.
  view_ = {surface_->format(), static_cast<std::uint8_t*>(locked.bits), locked.pitch, surface_->width(),
           surface_->height()};
}

SurfaceLock::~SurfaceLock() {
  if (locked_) surface_->unlock();
}

Status LoadSurfaceFromFile(gfx::Surface* dst, const Rect* dstRect, const std::string& path, const Rect* srcRect,
                           Filter filter, std::uint32_t colourKey, ImageInfo* info) {
  SurfaceLock lock(dst, 0);
  if (!lock.ok()) return Status::Error("surface: cannot be locked");
  return LoadSurfaceFromFile(lock.view(), dstRect, path, srcRect, filter, colourKey, info);
}

Status LoadSurfaceFromSurface(gfx::Surface* dst, const Rect* dstRect, gfx::Surface* src, const Rect* srcRect,
                              Filter filter, std::uint32_t colourKey) {
  SurfaceLock dstLock(dst, 0);
  if (!dstLock.ok()) return Status::Error("surface: the destination cannot be locked");
  // The same surface is locked once and its view is passed as both source and destination, which
  // the view-based load allows to overlap.
  if (src == dst) return LoadSurfaceFromSurface(dstLock.view(), dstRect, dstLock.view(), srcRect, filter, colourKey);
  // The source is only read, so it is locked read-only.
  SurfaceLock srcLock(src, gfx::lock::ReadOnly);
  if (!srcLock.ok()) return Status::Error("surface: the source cannot be locked");
  return LoadSurfaceFromSurface(dstLock.view(), dstRect, srcLock.view(), srcRect, filter, colourKey);
}

Status SaveSurfaceToFile(const std::string& path, FileType type, gfx::Surface* surface, const Rect* rect,
                         const SaveOptions& options) {
  SurfaceLock lock(surface, gfx::lock::ReadOnly);
  if (!lock.ok()) return Status::Error("surface: cannot be locked");
  return SaveSurfaceToFile(path, type, lock.view(), rect, options);
}

Status CreateTextureFromFile(gfx::Device* device, const std::string& path, const TextureFileOptions& options,
                             gfx::Texture** out, ImageInfo* info) {
  // keepFileFormat keeps a DDS file's stored format, so MakeTexture can create the texture in it.
  return DecodeThenMake(
      [&](Image& image, ImageInfo& fileInfo) { return DecodeImageFile(path, {.keepFileFormat = true}, image, &fileInfo); },
      device, options, false, out, info);
}

Status CreateTextureFromMemory(gfx::Device* device, const void* data, std::size_t size,
                               const TextureFileOptions& options, gfx::Texture** out, ImageInfo* info) {
  return DecodeThenMake(
      [&](Image& image, ImageInfo& fileInfo) {
        return DecodeImage(data, size, {.keepFileFormat = true}, image, &fileInfo);
      },
      device, options, false, out, info);
}

Status CreateCubeTextureFromFile(gfx::Device* device, const std::string& path, const TextureFileOptions& options,
                                 gfx::Texture** out, ImageInfo* info) {
  // The same as CreateTextureFromFile except that a cube texture is requested, which needs a
  // six-face image.
  return DecodeThenMake(
      [&](Image& image, ImageInfo& fileInfo) { return DecodeImageFile(path, {.keepFileFormat = true}, image, &fileInfo); },
      device, options, true, out, info);
}

}  // namespace zarvo::platform::gfxutil
