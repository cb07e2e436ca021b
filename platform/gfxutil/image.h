// Images in memory: decoded files as faces and mip levels of pixels, plain views of locked
// surfaces, rectangles, filters, and the result type every image operation returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/format.h"

namespace zarvo::platform::gfxutil {

using gfx::Format;

// ---- Results --------------------------------------------------------------------------------

// Success, or a message that says what went wrong ("BMP: pixel data is truncated").
class Status {
 public:
  Status() = default;
  static Status Error(std::string message) { return Status(std::move(message)); }
  bool ok() const { return message_.empty(); }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }

 private:
  explicit Status(std::string message) : message_(std::move(message)) {}
  std::string message_;
};

// ---- What a file holds ----------------------------------------------------------------------

// File types, numbered as programs and tools have always numbered them.
enum class FileType : std::uint32_t { Bmp = 0, Jpeg = 1, Tga = 2, Png = 3, Dds = 4, Dib = 6 };

enum class ResourceType { Texture, CubeTexture, VolumeTexture };

struct ImageInfo {
  int width = 0;
  int height = 0;
  int depth = 1;      // slices of a volume texture; 1 otherwise
  int mipLevels = 1;  // levels the file carries
  // The format a texture takes to hold the file without loss (palettes are expanded, so an
  // 8-bit palette file reports X8R8G8B8); for DDS the file's own format, DXT included.
  Format format = Format::Unknown;
  ResourceType resourceType = ResourceType::Texture;
  FileType fileType = FileType::Bmp;
};

// Images larger than this are refused before anything is allocated.
constexpr int kMaxImageDimension = 16384;
constexpr std::uint64_t kMaxImageBytes = std::uint64_t{256} << 20;

struct DecodeOptions {
  // DDS only: keep the file's pixel format (DXT stays as blocks). Otherwise every file is
  // decoded to A8R8G8B8.
  bool keepFileFormat = false;
  // Refuse images whose decoded pixels (all faces and levels) would take more bytes.
  std::uint64_t maxBytes = kMaxImageBytes;
};

// ---- Views of pixels ------------------------------------------------------------------------

// A locked surface: `width` x `height` pixels of `format`, rows `pitch` bytes apart (for DXT,
// rows of 4x4 blocks).
struct SurfaceView {
  Format format = Format::Unknown;
  std::uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

struct ConstSurfaceView {
  Format format = Format::Unknown;
  const std::uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;

  ConstSurfaceView() = default;
  ConstSurfaceView(Format f, const std::uint8_t* b, int p, int w, int h)
      : format(f), bits(b), pitch(p), width(w), height(h) {}
  ConstSurfaceView(const SurfaceView& v)  // NOLINT: a writable view reads as well
      : format(v.format), bits(v.bits), pitch(v.pitch), width(v.width), height(v.height) {}
};

// Left and top inside, right and bottom outside.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// ---- Decoded images -------------------------------------------------------------------------

// One level of one face: `depth` slices of width x height texels, stored one after another.
struct ImageSurface {
  int width = 0;
  int height = 0;
  int depth = 1;
  int pitch = 0;       // bytes per row (per row of blocks for DXT)
  int slicePitch = 0;  // bytes per slice
  std::vector<std::uint8_t> bytes;
};

// Faces (1, or 6 for a cube in the order +X, -X, +Y, -Y, +Z, -Z) of mip levels (level n is
// max(1, size >> n) in each dimension), all in one format.
class Image {
 public:
  // Bytes the surfaces of such an image take; 0 when a size is not positive or the format
  // has no storage size.
  static std::uint64_t StorageBytes(Format format, int width, int height, int depth, int faces, int levels);

  // Makes zero-filled surfaces; the caller has checked the size against its limits.
  void allocate(Format format, ResourceType type, int width, int height, int depth, int levels);

  Format format() const { return format_; }
  ResourceType resourceType() const { return type_; }
  int faces() const { return faces_; }
  int levels() const { return levels_; }
  int width() const { return empty() ? 0 : surfaces_[0].width; }
  int height() const { return empty() ? 0 : surfaces_[0].height; }
  int depth() const { return empty() ? 0 : surfaces_[0].depth; }
  bool empty() const { return surfaces_.empty(); }

  ImageSurface& surface(int face, int level) { return surfaces_[face * levels_ + level]; }
  const ImageSurface& surface(int face, int level) const { return surfaces_[face * levels_ + level]; }
  SurfaceView view(int face = 0, int level = 0, int slice = 0);
  ConstSurfaceView view(int face = 0, int level = 0, int slice = 0) const;

 private:
  Format format_ = Format::Unknown;
  ResourceType type_ = ResourceType::Texture;
  int faces_ = 0;
  int levels_ = 0;
  std::vector<ImageSurface> surfaces_;
};

// Levels of a full chain down to 1x1(x1).
int FullMipCount(int width, int height, int depth = 1);

}  // namespace zarvo::platform::gfxutil
