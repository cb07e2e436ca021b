/*
 * Entry points for image files. Raw bytes, or a file read whole by ReadFile, go to Read, which
 * picks a codec reader from the leading bytes and runs it; ReadImageInfo passes no Image. Loading
 * decodes with the file's own format kept, then hands the image to LoadSurfaceFromImage. Saving
 * checks the surface and rectangle. It then either copies the rectangle into an image of the DDS
 * format, or reads it as ARGB pixels for the BMP, TGA, PNG or JPEG writer. CheckImageSize and
 * PutBottomUpRows are codec helpers defined here.
 */
#include "platform/gfxutil/image_io.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil {
namespace {

using Reader = Status (*)(const std::uint8_t*, std::size_t, const DecodeOptions&, ImageInfo&, Image*);

// Files larger than twice the decoded-image limit (512 MiB) are refused before any bytes are read.
constexpr std::uint64_t kMaxFileBytes = 2 * kMaxImageBytes;

// The reader for the data's type, recognised by its first bytes (TGA, which has no
// signature, by a plausible header).
Reader DetectReader(const std::uint8_t* d, std::size_t n) {
  static constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Fixed signatures are tested first and the TGA heuristic last, so data that matches a signature
  // never reaches the TGA test.
  if (n >= 4 && std::memcmp(d, "DDS ", 4) == 0) return codec::ReadDds;
  if (n >= 8 && std::memcmp(d, kPngSignature, 8) == 0) return codec::ReadPng;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return codec::ReadJpeg;
  // Both a "BM" file header and a headerless DIB go to the BMP reader.
  if ((n >= 2 && d[0] == 'B' && d[1] == 'M') || codec::LooksLikeDib(d, n)) return codec::ReadBmp;
  if (codec::LooksLikeTga(d, n)) return codec::ReadTga;
  return nullptr;
}

Status Read(const void* data, std::size_t size, const DecodeOptions& options, ImageInfo& info, Image* image) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size == 0) return Status::Error("no image data");
  const Reader reader = DetectReader(bytes, size);
  if (reader == nullptr) return Status::Error("the data is not an image file of a known type");
  Status s = reader(bytes, size, options, info, image);
  // On failure a partly filled image is reset to empty, so callers never receive a half-decoded
  // Image.
  if (!s && image != nullptr) *image = Image{};
  return s;
}

Status ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  // Opening at the end (ate) makes tellg give the size; the stream seeks back to 0 before reading.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return Status::Error("cannot open \"" + path + "\"");
  const std::streamoff size = file.tellg();
  // tellg returns -1 on failure, and the negative test catches that.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileBytes) return Status::Error("\"" + path + "\" is too large");
  bytes.resize(static_cast<std::size_t>(size));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) return Status::Error("cannot read \"" + path + "\"");
  return {};
}

// The stored format of a DDS file.
Status DdsFormat(const ConstSurfaceView& surface, const SaveOptions& options, Format& format) {
  format = options.ddsFormat;
  // With no requested format, the surface's own format is kept if DDS can store it, and A8R8G8B8
  // is used otherwise. A requested format that DDS cannot store is an error, not a fallback.
  if (format == Format::Unknown) format = codec::DdsCanStore(surface.format) ? surface.format : Format::A8R8G8B8;
  if (!codec::DdsCanStore(format)) {
    return Status::Error("DDS: format " + std::to_string(static_cast<std::uint32_t>(format)) + " cannot be stored");
  }
  return {};
}

Status SaveDds(const ConstSurfaceView& surface, const Rect& rect, const SaveOptions& options,
               std::vector<std::uint8_t>& out) {
  Format format;
  if (Status s = DdsFormat(surface, options, format); !s) return s;
  Image stored;
  // The rectangle is copied into a one-level image of the stored format, unfiltered and without a
  // colour key. WriteDds then receives pixels already in that format.
  stored.allocate(format, ResourceType::Texture, rect.width(), rect.height(), 1, 1);
  if (Status s = LoadSurfaceFromSurface(stored.view(), nullptr, surface, &rect, Filter::None, kNoColourKey); !s) return s;
  return codec::WriteDds(stored.view(), out);
}

}  // namespace

namespace codec {

Status CheckImageSize(const char* what, Format format, int width, int height, int depth, int faces, int levels,
                      const DecodeOptions& options) {
  const std::string prefix = std::string(what) + ": ";
  // Each dimension is bounded before StorageBytes multiplies them, which keeps the product well
  // inside 64 bits.
  if (width <= 0 || height <= 0 || depth <= 0) return Status::Error(prefix + "the image has no pixels");
  if (width > kMaxImageDimension || height > kMaxImageDimension || depth > kMaxImageDimension) {
    return Status::Error(prefix + "the image is larger than allowed");
  }
  const std::uint64_t bytes = Image::StorageBytes(format, width, height, depth, faces, levels);
  // A zero count means the format has no storage size, and such a format is refused here along
  // with counts over the limit.
  if (bytes == 0 || bytes > options.maxBytes) {
    return Status::Error(prefix + "the image needs " + std::to_string(bytes) + " bytes, more than allowed");
  }
  return {};
}

// Writes rows last to first, as bottom-up files store them. Each pixel becomes B, G, R, plus A
// only when the picture has alpha, and each row is zero-padded to rowBytes. For example, a 3-pixel
// row without alpha and rowBytes 12 writes 9 bytes and adds 3 zeros. A rowBytes below the pixel
// bytes would cut the row short.
void PutBottomUpRows(const ArgbPicture& picture, std::size_t rowBytes, std::vector<std::uint8_t>& out) {
  out.reserve(out.size() + rowBytes * static_cast<std::size_t>(picture.height));
  for (int y = picture.height - 1; y >= 0; --y) {
    const std::uint32_t* row = picture.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
    const std::size_t start = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = row[x];
      out.push_back(static_cast<std::uint8_t>(p));
      out.push_back(static_cast<std::uint8_t>(p >> 8));
      out.push_back(static_cast<std::uint8_t>(p >> 16));
      if (picture.hasAlpha) out.push_back(static_cast<std::uint8_t>(p >> 24));
    }
    out.resize(start + rowBytes, 0);
  }
}

}  // namespace codec

Status ReadImageInfo(const void* data, std::size_t size, ImageInfo& info) {
  return Read(data, size, DecodeOptions{}, info, nullptr);
}

Status ReadImageInfoFromFile(const std::string& path, ImageInfo& info) {
  std::vector<std::uint8_t> bytes;
  if (Status s = ReadFile(path, bytes); !s) return s;
  return ReadImageInfo(bytes.data(), bytes.size(), info);
}

Status DecodeImage(const void* data, std::size_t size, const DecodeOptions& options, Image& image, ImageInfo* info) {
  ImageInfo scratch;
  // Without an info pointer the reader fills a local scratch copy, so every reader has an
  // ImageInfo to write to.
  return Read(data, size, options, info ? *info : scratch, &image);
}

Status DecodeImageFile(const std::string& path, const DecodeOptions& options, Image& image, ImageInfo* info) {
  std::vector<std::uint8_t> bytes;
  if (Status s = ReadFile(path, bytes); !s) return s;
  return DecodeImage(bytes.data(), bytes.size(), options, image, info);
}

Status LoadSurfaceFromMemory(const SurfaceView& dst, const Rect* dstRect, const void* data, std::size_t size,
                             const Rect* srcRect, Filter filter, std::uint32_t colourKey, ImageInfo* info) {
  DecodeOptions options;
  // Keeping the file format lets DDS data, DXT blocks included, reach LoadSurfaceFromImage
  // unconverted.
  options.keepFileFormat = true;
  Image image;
  if (Status s = DecodeImage(data, size, options, image, info); !s) return s;
  return LoadSurfaceFromImage(dst, dstRect, image, srcRect, filter, colourKey);
}

Status LoadSurfaceFromFile(const SurfaceView& dst, const Rect* dstRect, const std::string& path, const Rect* srcRect,
                           Filter filter, std::uint32_t colourKey, ImageInfo* info) {
  std::vector<std::uint8_t> bytes;
  if (Status s = ReadFile(path, bytes); !s) return s;
  return LoadSurfaceFromMemory(dst, dstRect, bytes.data(), bytes.size(), srcRect, filter, colourKey, info);
}

Status SaveSurfaceToMemory(FileType type, const ConstSurfaceView& surface, const Rect* rect,
                           std::vector<std::uint8_t>& out, const SaveOptions& options) {
  Rect r;
  if (Status s = CheckSurface(surface); !s) return s;
  if (Status s = SurfaceRect(surface, rect, r); !s) return s;
  // The rectangle is bounded here because the ARGB buffer below is sized from it.
  if (r.width() > kMaxImageDimension || r.height() > kMaxImageDimension) {
    return Status::Error("the picture is larger than allowed");
  }
  // DDS leaves before the ARGB buffer is made, so its pixels never pass through ARGB in this
  // function.
  if (type == FileType::Dds) return SaveDds(surface, r, options, out);

  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()));
  ReadArgbRect(surface, r, pixels.data());
  // The alpha flag comes from the surface's format; without it, alpha bytes are dropped from the
  // output.
  const codec::ArgbPicture picture{pixels.data(), r.width(), r.height(), gfx::HasAlpha(surface.format)};
  switch (type) {
    case FileType::Bmp:
    case FileType::Dib:
      codec::WriteBmp(picture, out);
      return {};
    case FileType::Tga:
      codec::WriteTga(picture, out);
      return {};
    case FileType::Png:
      return codec::WritePng(picture, out);
    case FileType::Jpeg:
      // Quality outside 1 to 100 is clamped, so 0 becomes 1 and 150 becomes 100.
      return codec::WriteJpeg(picture, std::clamp(options.jpegQuality, 1, 100), out);
    default:
      // Any type not listed above, including a value outside the enumerators, is refused.
      return Status::Error("file type " + std::to_string(static_cast<std::uint32_t>(type)) + " cannot be written");
  }
}

Status SaveSurfaceToFile(const std::string& path, FileType type, const ConstSurfaceView& surface, const Rect* rect,
                         const SaveOptions& options) {
  std::vector<std::uint8_t> bytes;
  if (Status s = SaveSurfaceToMemory(type, surface, rect, bytes, options); !s) return s;
  // The file is truncated only after encoding has succeeded, so a failed encode leaves an existing
  // file unchanged. A failed write or flush can leave it partly written.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file || !file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
      !file.flush()) {
    return Status::Error("cannot write \"" + path + "\"");
  }
  return {};
}

}  // namespace zarvo::platform::gfxutil
