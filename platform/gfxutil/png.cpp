// PNG files through libpng's simplified interface: every colour type and bit depth, with
// transparency chunks and interlacing, decoded to ARGB; written as 8-bit RGB or RGBA.
#include <png.h>

#include <string>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

Status Fail(const std::string& why) { return Status::Error("PNG: " + why); }

// libpng keeps its state in `png_image`; this frees it on every path.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

Format ReportedFormat(png_uint_32 format) {
  const bool alpha = (format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (format & PNG_FORMAT_FLAG_COLOR) return alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  return alpha ? Format::A8L8 : Format::L8;
}

}  // namespace

Status ReadPng(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data, size)) return Fail(png.image.message);
  if (png.image.width > static_cast<png_uint_32>(kMaxImageDimension) ||
      png.image.height > static_cast<png_uint_32>(kMaxImageDimension)) {
    return Fail("the image is larger than allowed");
  }
  info = ImageInfo{};
  info.width = static_cast<int>(png.image.width);
  info.height = static_cast<int>(png.image.height);
  info.format = ReportedFormat(png.image.format);
  info.fileType = FileType::Png;
  if (image == nullptr) return {};

  if (Status s = CheckImageSize("PNG", Format::A8R8G8B8, info.width, info.height, 1, 1, 1, options); !s) return s;
  image->allocate(Format::A8R8G8B8, ResourceType::Texture, info.width, info.height, 1, 1);
  png.image.format = PNG_FORMAT_BGRA;  // bytes B, G, R, A: 0xAARRGGBB as a little-endian word
  ImageSurface& surface = image->surface(0, 0);
  if (!png_image_finish_read(&png.image, nullptr, surface.bytes.data(), surface.pitch, nullptr)) {
    return Fail(png.image.message);
  }
  return {};
}

Status WritePng(const ArgbPicture& picture, std::vector<std::uint8_t>& out) {
  PngImage png;
  png.image.width = static_cast<png_uint_32>(picture.width);
  png.image.height = static_cast<png_uint_32>(picture.height);
  png.image.format = picture.hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  const void* rows = picture.pixels;  // BGRA bytes are 0xAARRGGBB words in memory
  png_int_32 stride = picture.width * 4;
  std::vector<std::uint8_t> bgr;
  if (!picture.hasAlpha) {
    const std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    bgr.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t p = picture.pixels[i];
      bgr[3 * i] = static_cast<std::uint8_t>(p);
      bgr[3 * i + 1] = static_cast<std::uint8_t>(p >> 8);
      bgr[3 * i + 2] = static_cast<std::uint8_t>(p >> 16);
    }
    rows = bgr.data();
    stride = picture.width * 3;
  }
  png_alloc_size_t bytes = 0;
  if (!png_image_write_get_memory_size(png.image, bytes, 0, rows, stride, nullptr)) return Fail(png.image.message);
  out.resize(bytes);
  if (!png_image_write_to_memory(&png.image, out.data(), &bytes, 0, rows, stride, nullptr)) {
    return Fail(png.image.message);
  }
  out.resize(bytes);
  return {};
}

}  // namespace zarvo::platform::gfxutil::codec
