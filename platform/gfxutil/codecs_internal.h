// The file readers and writers behind image_io.h, and the byte helpers they share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfxutil/image.h"

namespace zarvo::platform::gfxutil::codec {

// ---- Little-endian bytes --------------------------------------------------------------------

inline std::uint16_t Load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Bounds-checked reading of a buffer; every read fails instead of passing the end.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  bool seek(std::size_t pos) {
    if (pos > size_) return false;
    pos_ = pos;
    return true;
  }
  // The next `n` bytes, advancing past them; nullptr when fewer remain.
  const std::uint8_t* take(std::size_t n) {
    if (n > remaining()) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool u8(std::uint8_t& v) {
    const std::uint8_t* p = take(1);
    if (p) v = *p;
    return p != nullptr;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// ---- Shared checks --------------------------------------------------------------------------

// Refuses sizes that are not positive, above kMaxImageDimension, or whose storage exceeds
// the caller's limit. `what` starts the message ("BMP").
Status CheckImageSize(const char* what, Format format, int width, int height, int depth, int faces, int levels,
                      const DecodeOptions& options);

// ---- Readers: each parses the header into `info`, and decodes into `image` when given -------

Status ReadBmp(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image);
Status ReadTga(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image);
Status ReadDds(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image);
Status ReadPng(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image);
Status ReadJpeg(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
                Image* image);

// True when the bytes start like a headerless DIB (an info header of a known size).
bool LooksLikeDib(const std::uint8_t* data, std::size_t size);
// True when the 18-byte header is a plausible TGA header (the format has no signature).
bool LooksLikeTga(const std::uint8_t* data, std::size_t size);

// ---- Writers --------------------------------------------------------------------------------

// A picture as tightly packed 0xAARRGGBB rows, top row first.
struct ArgbPicture {
  const std::uint32_t* pixels;
  int width;
  int height;
  bool hasAlpha;  // keep alpha where the file type can (32-bit BMP and TGA, RGBA PNG)
};

// Appends the picture's rows bottom row first as B, G, R (and A when it has alpha) bytes,
// each row padded with zeros to `rowBytes`.
void PutBottomUpRows(const ArgbPicture& picture, std::size_t rowBytes, std::vector<std::uint8_t>& out);

void WriteBmp(const ArgbPicture& picture, std::vector<std::uint8_t>& out);
void WriteTga(const ArgbPicture& picture, std::vector<std::uint8_t>& out);
Status WritePng(const ArgbPicture& picture, std::vector<std::uint8_t>& out);
Status WriteJpeg(const ArgbPicture& picture, int quality, std::vector<std::uint8_t>& out);
// Writes one surface in its own format (A8R8G8B8 and the other formats DDS can describe,
// or DXT blocks).
Status WriteDds(const ConstSurfaceView& surface, std::vector<std::uint8_t>& out);
// Whether WriteDds can describe the format.
bool DdsCanStore(Format format);

}  // namespace zarvo::platform::gfxutil::codec
