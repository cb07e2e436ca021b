// Textures: a chain of mip levels (one chain per face for cube textures), each level a surface
// that counts its references on the texture.
#pragma once

#include <vector>

#include "platform/gfx/surface.h"

namespace zarvo::platform::gfx {

class Texture : public Resource {
 public:
  // levels 0 makes the full chain down to 1 x 1. Sizes are taken as given: the device checks
  // them against its caps (see RoundTextureSize in device.h).
  static Texture* create(int width, int height, int levels, int faces, std::uint32_t usage,
                         Format format, Pool pool, Result& result);

  // ---- What programs call ----
  bool isCube() const { return faces_ == 6; }
  int levelCount() const { return levels_; }
  Result getLevelDesc(int level, SurfaceDesc& out) const;
  // The surface of a level (of face 0, or of `face` of a cube), with a reference for the caller.
  Result getSurfaceLevel(int level, Surface** out);
  Result getCubeMapSurface(CubeFace face, int level, Surface** out);
  Result lockRect(int level, LockedRect& out, const Rect* rect, std::uint32_t flags);
  Result unlockRect(int level);

  // ---- What the device uses (no reference taken) ----
  Surface* level(int face, int level) const { return surfaces_[static_cast<std::size_t>(face * levels_ + level)].get(); }
  Format format() const { return format_; }
  std::uint32_t usage() const { return usage_; }

 private:
  Texture() = default;
  ~Texture() override;

  struct SurfaceDeleter {
    void operator()(Surface* s) const;
  };
  std::vector<std::unique_ptr<Surface, SurfaceDeleter>> surfaces_;
  int levels_ = 0;
  int faces_ = 1;
  Format format_ = Format::Unknown;
  std::uint32_t usage_ = 0;
};

// Number of levels of a full chain for the larger edge (256 -> 9).
int FullChainLevels(int width, int height);

}  // namespace zarvo::platform::gfx
