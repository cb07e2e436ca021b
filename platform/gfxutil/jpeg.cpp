// JPEG files through libjpeg(-turbo): baseline and progressive, grey, colour and CMYK,
// decoded to opaque ARGB; written as colour JPEG at a chosen quality.
//
// libjpeg reports fatal errors by calling back, and the callback jumps back to the call
// that started the work. Only the small functions marked "jump target" call setjmp; they
// create no objects with destructors, so the jump skips no clean-up.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

Status Fail(const std::string& why) { return Status::Error("JPEG: " + why); }

struct ErrorManager {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to this
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void ErrorExit(j_common_ptr common) {
  auto* errors = reinterpret_cast<ErrorManager*>(common->err);
  common->err->format_message(common, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings are not printed; running out of data is remembered, as a truncated file.
void EmitMessage(j_common_ptr common, int level) {
  if (level < 0 && common->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(common->err)->truncated = true;
}

void InstallErrors(ErrorManager& errors, jpeg_error_mgr*& slot) {
  slot = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = EmitMessage;
  errors.message[0] = 0;
  errors.truncated = false;
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  Decoder() { InstallErrors(errors, cinfo.err); }
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager errors{};
  unsigned char* buffer = nullptr;  // grown by libjpeg with malloc
  unsigned long size = 0;
  Encoder() { InstallErrors(errors, cinfo.err); }
  ~Encoder() {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

bool IsCmyk(const jpeg_decompress_struct& cinfo) {
  return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

// Jump target.
bool ReadHeader(Decoder& d, const std::uint8_t* data, std::size_t size) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// Jump target. Rows of 4 bytes a pixel: B, G, R, 255 (or C, M, Y, K for CMYK files).
bool ReadRows(Decoder& d, std::uint8_t* out, int pitch) {
  if (setjmp(d.errors.jump)) return false;
  d.cinfo.out_color_space = IsCmyk(d.cinfo) ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&d.cinfo);
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = out + static_cast<std::ptrdiff_t>(d.cinfo.output_scanline) * pitch;
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

// Jump target.
bool Compress(Encoder& e, const ArgbPicture& picture, int quality) {
  if (setjmp(e.errors.jump)) return false;
  jpeg_create_compress(&e.cinfo);
  jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(picture.width);
  e.cinfo.image_height = static_cast<JDIMENSION>(picture.height);
  e.cinfo.input_components = 4;
  e.cinfo.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    // libjpeg takes rows as non-const pointers but only reads them.
    auto* row = reinterpret_cast<JSAMPLE*>(const_cast<std::uint32_t*>(picture.pixels) +
                                           static_cast<std::size_t>(e.cinfo.next_scanline) * picture.width);
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  return true;
}

// CMYK as Adobe applications store it (inverted) or plain, to opaque ARGB in place.
void CmykToArgb(std::uint8_t* pixels, std::size_t count, bool inverted) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = pixels + 4 * i;
    std::uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    const std::uint32_t argb = 0xFF000000u | (c * k / 255) << 16 | (m * k / 255) << 8 | (y * k / 255);
    std::memcpy(p, &argb, 4);
  }
}

}  // namespace

Status ReadJpeg(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
                Image* image) {
  Decoder d;
  if (!ReadHeader(d, data, size)) return Fail(d.errors.message);
  const int width = static_cast<int>(d.cinfo.image_width), height = static_cast<int>(d.cinfo.image_height);
  if (width > kMaxImageDimension || height > kMaxImageDimension) return Fail("the image is larger than allowed");
  info = ImageInfo{};
  info.width = width;
  info.height = height;
  info.format = d.cinfo.num_components == 1 ? Format::L8 : Format::X8R8G8B8;
  info.fileType = FileType::Jpeg;
  if (image == nullptr) return {};

  if (Status s = CheckImageSize("JPEG", Format::A8R8G8B8, width, height, 1, 1, 1, options); !s) return s;
  image->allocate(Format::A8R8G8B8, ResourceType::Texture, width, height, 1, 1);
  ImageSurface& surface = image->surface(0, 0);
  if (!ReadRows(d, surface.bytes.data(), surface.pitch)) return Fail(d.errors.message);
  if (d.errors.truncated) return Fail("the data ends before the image is complete");
  if (IsCmyk(d.cinfo)) CmykToArgb(surface.bytes.data(), static_cast<std::size_t>(width) * height, d.cinfo.saw_Adobe_marker);
  return {};
}

Status WriteJpeg(const ArgbPicture& picture, int quality, std::vector<std::uint8_t>& out) {
  Encoder e;
  if (!Compress(e, picture, quality)) return Fail(e.errors.message);
  out.assign(e.buffer, e.buffer + e.size);
  return {};
}

}  // namespace zarvo::platform::gfxutil::codec
