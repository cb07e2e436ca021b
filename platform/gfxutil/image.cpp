/*
 * Sizes and lays out the surfaces of a decoded image. StorageBytes works out the byte count for a
 * format, size, face count and level count. allocate builds a face-major array of zero-filled
 * surfaces, using the same per-level sizes, pitches and slice pitches. view turns one slice of one
 * surface into a pointer view, and FullMipCount gives the level count of a complete chain.
 */
#include "platform/gfxutil/image.h"

#include <algorithm>

namespace zarvo::platform::gfxutil {
namespace {

// Halves the size at each level but never goes below 1: a width of 10 gives 10, 5, 2, 1 and 1 at
// levels 0 to 4.
int LevelSize(int size, int level) { return std::max(1, size >> level); }

}  // namespace

std::uint64_t Image::StorageBytes(Format format, int width, int height, int depth, int faces, int levels) {
  if (width <= 0 || height <= 0 || depth <= 0 || faces <= 0 || levels <= 0) return 0;
  // A format whose one-pixel row takes no bytes has no storage size, so the whole image counts as
  // 0.
  if (gfx::RowBytes(format, 1) == 0) return 0;
  std::uint64_t total = 0;
  for (int level = 0; level < levels; ++level) {
    const std::uint64_t row = static_cast<std::uint64_t>(gfx::RowBytes(format, LevelSize(width, level)));
    // Rows come from StorageRows, not from the height, so a block format counts rows of blocks.
    // Each level adds row bytes times rows times slices, and the face count scales the sum at the
    // end.
    total += row * static_cast<std::uint64_t>(gfx::StorageRows(format, LevelSize(height, level))) *
             static_cast<std::uint64_t>(LevelSize(depth, level));
  }
  return total * static_cast<std::uint64_t>(faces);
}

void Image::allocate(Format format, ResourceType type, int width, int height, int depth, int levels) {
  format_ = format;
  type_ = type;
  // The face count comes from the type alone. Surfaces are stored face-major, so surface(face,
  // level) is at index face * levels + level.
  faces_ = type == ResourceType::CubeTexture ? 6 : 1;
  levels_ = levels;
  surfaces_.assign(static_cast<std::size_t>(faces_) * static_cast<std::size_t>(levels_), ImageSurface{});
  for (int face = 0; face < faces_; ++face) {
    for (int level = 0; level < levels_; ++level) {
      ImageSurface& s = surface(face, level);
      s.width = LevelSize(width, level);
      s.height = LevelSize(height, level);
      s.depth = LevelSize(depth, level);
      s.pitch = gfx::RowBytes(format, s.width);
      s.slicePitch = s.pitch * gfx::StorageRows(format, s.height);
      s.bytes.assign(static_cast<std::size_t>(s.slicePitch) * static_cast<std::size_t>(s.depth), 0);
    }
  }
}

// Slice n starts n slice pitches into the level's bytes. Face, level and slice are not
// range-checked here.
SurfaceView Image::view(int face, int level, int slice) {
  ImageSurface& s = surface(face, level);
  return {format_, s.bytes.data() + static_cast<std::size_t>(slice) * static_cast<std::size_t>(s.slicePitch),
          s.pitch, s.width, s.height};
}

ConstSurfaceView Image::view(int face, int level, int slice) const {
  const ImageSurface& s = surface(face, level);
  return {format_, s.bytes.data() + static_cast<std::size_t>(slice) * static_cast<std::size_t>(s.slicePitch),
          s.pitch, s.width, s.height};
}

int FullMipCount(int width, int height, int depth) {
  int largest = std::max({width, height, depth, 1});
  int levels = 1;
  // Counts how many times the largest side can be halved: 16 gives 5 levels (16, 8, 4, 2, 1). Zero
  // or negative sizes give 1, because 1 is part of the max.
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace zarvo::platform::gfxutil
