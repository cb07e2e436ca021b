// Image files and the graphics device's surfaces and textures: loading files (or other
// surfaces) into device surfaces, making textures from files with their mip chains, and
// saving surfaces as files. Built on the view-based operations of image_io.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfxutil/image_io.h"

namespace zarvo::platform::gfxutil {

// A device surface locked for the length of a scope and seen as a view.
class SurfaceLock {
 public:
  SurfaceLock(gfx::Surface* surface, std::uint32_t flags);
  ~SurfaceLock();
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  bool ok() const { return locked_; }
  const SurfaceView& view() const { return view_; }

 private:
  gfx::Surface* surface_;
  bool locked_ = false;
  SurfaceView view_;
};

// ---- Surfaces -------------------------------------------------------------------------------

// The file's top level into a rectangle of the surface (whole surface when null), from a
// rectangle of the picture (whole picture when null), with a filter and a colour key.
Status LoadSurfaceFromFile(gfx::Surface* dst, const Rect* dstRect, const std::string& path, const Rect* srcRect,
                           Filter filter, std::uint32_t colourKey, ImageInfo* info = nullptr);
// One device surface into another (they may be the same surface).
Status LoadSurfaceFromSurface(gfx::Surface* dst, const Rect* dstRect, gfx::Surface* src, const Rect* srcRect,
                              Filter filter, std::uint32_t colourKey);
// A rectangle of a surface (whole surface when null) as a file of the given type.
Status SaveSurfaceToFile(const std::string& path, FileType type, gfx::Surface* surface, const Rect* rect,
                         const SaveOptions& options = {});

// ---- Textures -------------------------------------------------------------------------------

struct TextureFileOptions {
  int width = 0;   // 0: the picture's size; the device then rounds it to a size it accepts
  int height = 0;
  int levels = 0;  // 0: the full chain
  std::uint32_t usage = 0;
  Format format = Format::Unknown;  // Unknown: the file's own (A8R8G8B8 when the device refuses it)
  gfx::Pool pool = gfx::Pool::Managed;
  Filter filter = kDefaultFilter;       // for level 0
  Filter mipFilter = kDefaultMipFilter; // for the levels below, when the file lacks them
  std::uint32_t colourKey = kNoColourKey;
};

// A texture holding the file's picture (the first face of a cube map) with its levels filled.
// The texture carries a reference for the caller.
Status CreateTextureFromFile(gfx::Device* device, const std::string& path, const TextureFileOptions& options,
                             gfx::Texture** out, ImageInfo* info = nullptr);
Status CreateTextureFromMemory(gfx::Device* device, const void* data, std::size_t size,
                               const TextureFileOptions& options, gfx::Texture** out, ImageInfo* info = nullptr);
// A cube texture from a cube-map file (DDS with six faces); the edge is the file's width
// unless options.width says otherwise.
Status CreateCubeTextureFromFile(gfx::Device* device, const std::string& path, const TextureFileOptions& options,
                                 gfx::Texture** out, ImageInfo* info = nullptr);

}  // namespace zarvo::platform::gfxutil
