/*
 * Builds a texture as faces * levels surfaces, each created with the texture as its container and
 * stored face-major at face * levels + level. The level, face and lock accessors check the level
 * and face ranges and then forward to the matching surface. The plain level calls use face 0.
 */
#include "platform/gfx/texture.h"

#include <algorithm>

namespace zarvo::platform::gfx {

// Level surfaces belong to the texture: it deletes them directly, bypassing the shared count.
void Texture::SurfaceDeleter::operator()(Surface* s) const { delete s; }

Texture::~Texture() = default;

// Halves the larger edge until it reaches 1: 300 x 100 runs 300, 150, 75, 37, 18, 9, 4, 2, 1,
// giving 9 levels.
int FullChainLevels(int width, int height) {
  int edge = std::max(width, height), levels = 1;
  while (edge > 1) {
    edge /= 2;
    ++levels;
  }
  return levels;
}

Texture* Texture::create(int width, int height, int levels, int faces, std::uint32_t usage, Format format,
                         Pool pool, Result& result) {
  result = Result::InvalidCall;
  if (width <= 0 || height <= 0 || levels < 0 || width > kMaxSurfaceEdge || height > kMaxSurfaceEdge) return nullptr;
  if (IsDepthFormat(format) || FormatBits(format) == 0) return nullptr;
  const int full = FullChainLevels(width, height);
  // A level count of 0, or one above the full chain, becomes the full chain.
  if (levels == 0 || levels > full) levels = full;
  // If a surface fails, this deletes the partly built texture along with the surfaces made so far;
  // release hands the texture over only on success.
  std::unique_ptr<Texture, void (*)(Texture*)> texture(new Texture(), [](Texture* t) { delete t; });
  texture->levels_ = levels;
  texture->faces_ = faces;
  texture->format_ = format;
  texture->usage_ = usage;
  const ResourceType type = faces == 6 ? ResourceType::CubeTexture : ResourceType::Texture;
  for (int face = 0; face < faces; ++face) {
    for (int i = 0; i < levels; ++i) {
      // Each level halves both edges, floored at 1: level 2 of an 8 x 2 texture is 2 x 1.
      SurfaceDesc desc{format, type, usage, pool, std::max(1, width >> i), std::max(1, height >> i)};
      // Depth-stencil usage asks for unlockable levels; when a surface fails, its result is what
      // the caller sees.
      Surface* s = Surface::create(desc, (usage & usage::DepthStencil) == 0, texture.get(), result);
      if (!s) return nullptr;
      texture->surfaces_.emplace_back(s);
    }
  }
  result = Result::Ok;
  return texture.release();
}

Result Texture::getLevelDesc(int lv, SurfaceDesc& out) const {
  if (lv < 0 || lv >= levels_) return Result::InvalidCall;
  out = level(0, lv)->desc();
  return Result::Ok;
}

Result Texture::getSurfaceLevel(int lv, Surface** out) {
  return getCubeMapSurface(CubeFace::PositiveX, lv, out);
}

Result Texture::getCubeMapSurface(CubeFace face, int lv, Surface** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  const int f = static_cast<int>(face);
  if (lv < 0 || lv >= levels_ || f < 0 || f >= faces_) return Result::InvalidCall;
  *out = level(f, lv);
  (*out)->addRef();
  return Result::Ok;
}

Result Texture::lockRect(int lv, LockedRect& out, const Rect* rect, std::uint32_t flags) {
  if (lv < 0 || lv >= levels_) return Result::InvalidCall;
  return level(0, lv)->lock(out, rect, flags);
}

Result Texture::unlockRect(int lv) {
  if (lv < 0 || lv >= levels_) return Result::InvalidCall;
  return level(0, lv)->unlock();
}

}  // namespace zarvo::platform::gfx
