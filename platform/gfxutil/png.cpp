// PNG files: read through libpng's classic interface, so the stored samples come out as they
// are: palettes and transparency chunks expanded, grey replicated, 16-bit samples reduced by
// rounding, interlacing undone, and no gamma or colour-profile correction (texture data is
// data: gAMA, iCCP, sRGB and cHRM are read and ignored). Written through the simplified
// interface as 8-bit RGB or RGBA.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

Status Fail(const std::string& why) { return Status::Error("PNG: " + why); }

// libpng write-once state that its callbacks share with the reader: the bytes still to read
// and the text of the first error (warnings are kept only to explain a later failure).
struct ReadContext {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
  char message[256] = {};
  char warning[256] = {};
};

void CopyMessage(char (&to)[256], png_const_charp text) {
  std::strncpy(to, text != nullptr ? text : "unknown libpng error", sizeof to - 1);
}

void OnError(png_structp png, png_const_charp text) {
  auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
  if (context->message[0] == 0) CopyMessage(context->message, text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp text) {
  auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
  if (context->warning[0] == 0) CopyMessage(context->warning, text);
}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
  if (count > context->size - context->position) png_error(png, "the file ends early");
  std::memcpy(out, context->data + context->position, count);
  context->position += count;
}

// What the header says, read before anything is allocated.
struct Header {
  png_uint_32 width = 0, height = 0;
  int colourType = 0;
  bool transparency = false;
};

// Asks libpng for 8-bit BGRA rows whatever the file holds.
void RequestBgra8(png_structp png, png_infop info, const Header& header) {
  if (header.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (header.transparency) png_set_tRNS_to_alpha(png);
  if ((header.colourType & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_scale_16(png);  // round(v * 255 / 65535), not the high byte
  if ((header.colourType & PNG_COLOR_MASK_ALPHA) == 0 && !header.transparency) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_bgr(png);  // bytes B, G, R, A: 0xAARRGGBB as a little-endian word
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

// The libpng calls, kept apart from every C++ object so that an error's jump out of libpng
// leaves nothing half-built. Reads the header, and the picture into `rows` when they are given
// (a callback sizes them between the two). False with the reason in context.message.
template <class SizeRows>
bool RunLibpng(ReadContext& context, Header& header, SizeRows sizeRows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (png == nullptr) {
    CopyMessage(context.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_bytepp volatile rows = nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &context, ReadBytes);
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.colourType = png_get_color_type(png, info);
    header.transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    rows = sizeRows(header);
    if (rows != nullptr) {
      RequestBgra8(png, info, header);
      if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header.width) * 4) {
        png_error(png, "unexpected row layout after conversion");
      }
      png_read_image(png, rows);
      png_read_end(png, nullptr);
    }
    ok = true;
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  return ok;
}

// The simplified interface's state for writing; this frees it on every path.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

Format ReportedFormat(const Header& header) {
  const bool alpha = (header.colourType & PNG_COLOR_MASK_ALPHA) != 0 || header.transparency;
  if (header.colourType & PNG_COLOR_MASK_COLOR) return alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  return alpha ? Format::A8L8 : Format::L8;
}

}  // namespace

Status ReadPng(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image) {
  ReadContext context;
  context.data = data;
  context.size = size;
  Header header;
  std::vector<png_bytep> rows;
  Status refused;
  // Between the header and the pixels: check the size, then allocate the picture's rows.
  const auto sizeRows = [&](const Header& h) -> png_bytepp {
    info = ImageInfo{};
    info.width = static_cast<int>(h.width);
    info.height = static_cast<int>(h.height);
    info.format = ReportedFormat(h);
    info.fileType = FileType::Png;
    if (image == nullptr) return nullptr;
    refused = CheckImageSize("PNG", Format::A8R8G8B8, info.width, info.height, 1, 1, 1, options);
    if (!refused) return nullptr;
    image->allocate(Format::A8R8G8B8, ResourceType::Texture, info.width, info.height, 1, 1);
    ImageSurface& surface = image->surface(0, 0);
    rows.resize(h.height);
    for (png_uint_32 y = 0; y < h.height; ++y) rows[y] = surface.bytes.data() + static_cast<std::size_t>(y) * surface.pitch;
    return rows.data();
  };
  if (!RunLibpng(context, header, sizeRows)) {
    std::string why = context.message;
    if (context.warning[0] != 0) why += std::string(" (after: ") + context.warning + ")";
    return Fail(why);
  }
  if (!refused) return refused;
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
