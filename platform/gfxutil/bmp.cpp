// BMP and DIB files: every bit depth, RLE4 and RLE8, bit-field masks, both row orders, the
// old 12-byte core header and the later info headers; written as 24-bit or, with alpha,
// as 32-bit with masks.
#include <algorithm>
#include <bit>
#include <string>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

// Compression numbers as the info header stores them; kAlphaBitFields brings a fourth mask word
// for alpha where kBitFields brings three.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
constexpr std::size_t kFileHeaderBytes = 14;
// Palette entries and 24-bit pixels get this alpha, and ReadBmp fills the whole output with it
// first, so pixels that an RLE stream never writes stay opaque black.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

Status Fail(const std::string& why) { return Status::Error("BMP: " + why); }

// 12 is the old core header, whose width, height and bit count are 16-bit fields; every other size
// uses the 32-bit layout and differs only in how many later fields it carries.
bool IsKnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
  }
}

// One colour channel of a bit-field pixel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // shift is the position of the lowest set bit and bits the span up to the highest set bit, so
  // 0x03E0 gives shift 5 and bits 5; a mask with gaps in it is read as one run.
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    bits = 32 - std::countl_zero(m) - shift;
  }
  // The channel scaled to 0..255; `absent` when the mask is empty.
  std::uint32_t read(std::uint32_t pixel, std::uint32_t absent) const {
    if (bits == 0) return absent;
    const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t v = (pixel & mask) >> shift;
    // Scales to 0..255 with rounding: a 5-bit value of 31 gives (31*255+15)/31 = 255, and 16 gives
    // (4080+15)/31 = 132.
    return static_cast<std::uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  int width = 0;
  int height = 0;  // rows, positive
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  std::size_t paletteOffset = 0;
  int paletteEntryBytes = 4;
  int paletteCount = 0;
  std::size_t pixelOffset = 0;
};

// The "BM" file header is optional: without it the info header starts at byte 0 and, lacking a
// pixel offset, the pixels are taken to follow the colour table.
Status ParseHeader(const std::uint8_t* data, std::size_t size, Header& h) {
  const bool hasFileHeader = size >= 2 && data[0] == 'B' && data[1] == 'M';
  const std::size_t infoAt = hasFileHeader ? kFileHeaderBytes : 0;
  // 16 bytes hold the size word, width, height, planes and bit count of either layout, so every
  // read below up to offset 15 stays inside the data.
  if (size < infoAt + 16) return Fail("the file is too short for its header");
  const std::uint8_t* info = data + infoAt;
  const std::uint32_t headerSize = Load32(info);
  if (!IsKnownHeaderSize(headerSize)) return Fail("unknown info header size " + std::to_string(headerSize));
  // Cannot wrap: the check above already ensures size >= infoAt + 16.
  if (size - infoAt < headerSize) return Fail("the info header is truncated");

  std::int64_t height = 0;
  std::uint32_t coloursUsed = 0;
  if (headerSize == 12) {
    h.width = Load16(info + 4);
    height = Load16(info + 6);
    h.bitCount = Load16(info + 10);
    h.paletteEntryBytes = 3;
  } else {
    h.width = static_cast<std::int32_t>(Load32(info + 4));
    height = static_cast<std::int32_t>(Load32(info + 8));
    h.bitCount = Load16(info + 14);
    // A 16-byte header stops before the compression word and so stays kRgb; only headers of 36
    // bytes or more give a count of colours used.
    if (headerSize >= 20) h.compression = Load32(info + 16);
    if (headerSize >= 36) coloursUsed = Load32(info + 32);
  }
  // A negative height means the top row is stored first; its magnitude is the row count. Height is
  // 64-bit here, so negating the most negative 32-bit value cannot overflow.
  h.topDown = height < 0;
  if (height < 0) height = -height;
  if (h.width <= 0 || height == 0) return Fail("the image has no pixels");
  if (h.width > kMaxImageDimension || height > kMaxImageDimension) return Fail("the image is larger than allowed");
  h.height = static_cast<int>(height);

  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail("bit depth " + std::to_string(h.bitCount) + " is not supported");
  }
  // Bit-field compression is refused at these two header sizes, so such files only pass as RGB or
  // RLE.
  const bool os2v2 = headerSize == 16 || headerSize == 64;  // compression numbers mean other things there
  const bool rleOk = (h.compression == kRle8 && h.bitCount == 8) || (h.compression == kRle4 && h.bitCount == 4);
  const bool fieldsOk = (h.compression == kBitFields || h.compression == kAlphaBitFields) && !os2v2 &&
                        (h.bitCount == 16 || h.bitCount == 32);
  if (h.compression != kRgb && !rleOk && !fieldsOk) {
    return Fail("compression " + std::to_string(h.compression) + " is not supported at " +
                std::to_string(h.bitCount) + " bits");
  }
  // RLE rows are always placed bottom-up, so a negative height with RLE is refused here instead.
  if (rleOk && h.topDown) return Fail("RLE images cannot be stored top-down");

  std::size_t tableAt = infoAt + headerSize;
  if (fieldsOk) {
    const int count = h.compression == kAlphaBitFields ? 4 : 3;
    if (headerSize >= 52) {
      // Reads only the mask words the header holds, at info offsets 40 to 55: a 52-byte header
      // gives red, green and blue, and 56 bytes or more give alpha as well.
      for (int i = 0; i < 4 && 40 + 4 * i + 4 <= static_cast<int>(headerSize); ++i) h.masks[i] = Load32(info + 40 + 4 * i);
      if (h.compression == kBitFields && headerSize < 56) h.masks[3] = 0;
    } else {
      // Shorter headers are followed by the mask words themselves, so the colour table (if any)
      // starts after them.
      if (size - tableAt < static_cast<std::size_t>(4 * count)) return Fail("the colour masks are truncated");
      for (int i = 0; i < count; ++i) h.masks[i] = Load32(data + tableAt + 4 * i);
      tableAt += 4 * count;
    }
  } else if (h.bitCount == 16) {
    // Uncompressed 16-bit pixels default to 5-5-5 and 32-bit ones to 8-8-8, both with no alpha
    // mask, so Channel::read gives them alpha 255.
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bitCount == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  }

  h.paletteOffset = tableAt;
  std::uint64_t tableEntries = coloursUsed;
  if (h.bitCount <= 8) {
    const int full = 1 << h.bitCount;
    // A count of 0, or one above what the depth can index, means the full table: a 4-bit image
    // with 0 colours used gets 16 entries. Dividing the remaining bytes avoids overflowing the
    // product.
    if (tableEntries == 0 || tableEntries > static_cast<std::uint64_t>(full)) tableEntries = full;
    h.paletteCount = static_cast<int>(tableEntries);
    if ((size - tableAt) / h.paletteEntryBytes < tableEntries) return Fail("the colour table is truncated");
  }
  // For depths above 8 the colours-used count is still added, so the fallback pixel offset lies
  // past a table of that many entries.
  const std::uint64_t tableEnd = tableAt + tableEntries * static_cast<std::uint64_t>(h.paletteEntryBytes);

  const std::uint32_t offBits = hasFileHeader ? Load32(data + 10) : 0;
  // Without a file header or with an offset of 0, pixels start where the colour table ends,
  // clamped to the data's size.
  h.pixelOffset = offBits != 0 ? offBits : static_cast<std::size_t>(std::min<std::uint64_t>(tableEnd, size));
  // Keeps size - pixelOffset in the decoders from wrapping.
  if (h.pixelOffset > size) return Fail("the pixel data offset lies beyond the end of the file");
  return {};
}

// Only the format reported in info; the pixels are always decoded to A8R8G8B8. Paletted images
// have all-zero masks and so report X8R8G8B8, as do 16-bit masks not listed here.
Format ReportedFormat(const Header& h) {
  const std::uint32_t* m = h.masks;
  auto is = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    return m[0] == r && m[1] == g && m[2] == b && m[3] == a;
  };
  if (h.bitCount == 24) return Format::R8G8B8;
  if (h.bitCount == 16) {
    if (is(0x7C00, 0x3E0, 0x1F, 0)) return Format::X1R5G5B5;
    if (is(0x7C00, 0x3E0, 0x1F, 0x8000)) return Format::A1R5G5B5;
    if (is(0xF800, 0x7E0, 0x1F, 0)) return Format::R5G6B5;
    if (is(0xF00, 0xF0, 0xF, 0)) return Format::X4R4G4B4;
    if (is(0xF00, 0xF0, 0xF, 0xF000)) return Format::A4R4G4B4;
  }
  return m[3] != 0 ? Format::A8R8G8B8 : Format::X8R8G8B8;
}

struct Pixels {
  const Header& h;
  std::uint32_t palette[256] = {};
  std::uint32_t* argb;  // top row first

  Pixels(const Header& header, const std::uint8_t* data, std::uint32_t* out) : h(header), argb(out) {
    for (int i = 0; i < h.paletteCount; ++i) {
      const std::uint8_t* e = data + h.paletteOffset + static_cast<std::size_t>(i) * h.paletteEntryBytes;
      // Entries are stored blue, green, red; a fourth byte in 4-byte entries is ignored and every
      // entry is made opaque.
      palette[i] = kOpaqueBlack | std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
    }
  }
  // Row `r` as stored in the file (0 = first stored row).
  std::uint32_t* storedRow(int r) const {
    // Bottom-up files store the bottom row first, so stored row 0 becomes output row height - 1.
    const int y = h.topDown ? r : h.height - 1 - r;
    return argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width);
  }
  // An index past a short colour table reads as opaque black instead of past the table.
  std::uint32_t colour(int index) const { return index < h.paletteCount ? palette[index] : kOpaqueBlack; }
};

void DecodeRow(const Pixels& px, const std::uint8_t* src, std::uint32_t* dst) {
  const Header& h = px.h;
  switch (h.bitCount) {
    case 1: case 4: case 8: {
      const int perByte = 8 / h.bitCount, mask = (1 << h.bitCount) - 1;
      for (int x = 0; x < h.width; ++x) {
        // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by 0;
        // at 1 bit x = 0 takes bit 7.
        const int shift = 8 - h.bitCount * (x % perByte + 1);
        dst[x] = px.colour((src[x / perByte] >> shift) & mask);
      }
      break;
    }
    case 24:
      for (int x = 0; x < h.width; ++x, src += 3) {
        dst[x] = kOpaqueBlack | std::uint32_t{src[2]} << 16 | std::uint32_t{src[1]} << 8 | src[0];
      }
      break;
    default: {
      // An empty alpha mask reads as 255 and empty colour masks as 0.
      const Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]), a(h.masks[3]);
      const int bytes = h.bitCount / 8;
      for (int x = 0; x < h.width; ++x, src += bytes) {
        const std::uint32_t v = bytes == 2 ? Load16(src) : Load32(src);
        dst[x] = a.read(v, 255) << 24 | r.read(v, 0) << 16 | g.read(v, 0) << 8 | b.read(v, 0);
      }
      break;
    }
  }
}

Status DecodeUncompressed(const std::uint8_t* data, std::size_t size, const Pixels& px) {
  const Header& h = px.h;
  const std::uint64_t usedBytes = (static_cast<std::uint64_t>(h.width) * h.bitCount + 7) / 8;
  // Rows are padded to whole 4-byte words; only the last row is required to hold just its used
  // bytes. Width 3 at 24 bits: 9 used bytes, stride 12, so 4 rows need 3*12 + 9 = 45 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
  if (size - h.pixelOffset < stride * static_cast<std::uint64_t>(h.height - 1) + usedBytes) {
    return Fail("the pixel data is truncated");
  }
  for (int r = 0; r < h.height; ++r) DecodeRow(px, data + h.pixelOffset + r * stride, px.storedRow(r));
  return {};
}

// RLE8 and RLE4: runs of one index (RLE4: two alternating indices), absolute runs padded to
// whole 16-bit words, and escapes for end of line, end of bitmap and a jump ahead.
Status DecodeRle(const std::uint8_t* data, std::size_t size, const Pixels& px) {
  const Header& h = px.h;
  const bool four = h.compression == kRle4;
  ByteReader in(data + h.pixelOffset, size - h.pixelOffset);
  // RLE files are bottom-up (ParseHeader refuses top-down), and storedRow turns stored row y into
  // the output row.
  int x = 0, y = 0;  // y counts stored rows, bottom first
  auto place = [&](int count) -> Status {
    if (y >= h.height) return Fail("RLE data runs past the last row");
    // Checked before every write so that a run never reaches past its row or past the last row.
    if (count > h.width - x) return Fail("an RLE run passes the end of a row");
    return {};
  };
  for (;;) {
    const std::uint8_t* pair = in.take(2);
    if (pair == nullptr) {
      // A stream whose rows all ended with end-of-line but lack the end-of-bitmap escape is
      // accepted.
      if (y >= h.height) return {};  // every row done; the end marker is missing
      return Fail("the RLE data ends before the end of the bitmap");
    }
    const int count = pair[0], value = pair[1];
    if (count > 0) {
      if (Status s = place(count); !s) return s;
      std::uint32_t* row = px.storedRow(y);
      for (int i = 0; i < count; ++i) {
        // RLE4 runs alternate the value's high and low nibble: count 5 with value 0x12 gives
        // indices 1, 2, 1, 2, 1.
        const int index = four ? (i % 2 == 0 ? value >> 4 : value & 15) : value;
        row[x++] = px.colour(index);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return {};
    } else if (value == 2) {  // jump right and up
      const std::uint8_t* delta = in.take(2);
      if (delta == nullptr) return Fail("the RLE data ends inside a jump");
      x += delta[0];
      y += delta[1];
      // A jump may land exactly on the right edge or one row past the last; the next run's place()
      // check refuses to write there.
      if (x > h.width || y > h.height) return Fail("an RLE jump leaves the bitmap");
    } else {  // absolute run of `value` indices
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      // Absolute runs are padded to an even byte count: RLE4 with 5 indices takes 3 bytes and
      // reads 4.
      const std::uint8_t* run = in.take(bytes + bytes % 2);
      if (run == nullptr) return Fail("the RLE data ends inside an absolute run");
      if (Status s = place(value); !s) return s;
      std::uint32_t* row = px.storedRow(y);
      for (int i = 0; i < value; ++i) {
        const int index = four ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15) : run[i];
        row[x++] = px.colour(index);
      }
    }
  }
}

}  // namespace

bool LooksLikeDib(const std::uint8_t* data, std::size_t size) {
  // A headerless DIB is recognised only by its first word being a known info header size, so data
  // starting with "BM" is left to the BMP path.
  return size >= 16 && IsKnownHeaderSize(Load32(data)) && !(data[0] == 'B' && data[1] == 'M');
}

Status ReadBmp(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image) {
  Header h;
  if (Status s = ParseHeader(data, size, h); !s) return s;
  // Reset first so that nothing from the caller's earlier contents is left in info.
  info = ImageInfo{};
  info.width = h.width;
  info.height = h.height;
  info.format = ReportedFormat(h);
  info.fileType = size >= 2 && data[0] == 'B' && data[1] == 'M' ? FileType::Bmp : FileType::Dib;
  // With no image only the header is checked; the pixel data is not looked at.
  if (image == nullptr) return {};

  // The limit is checked for the A8R8G8B8 image actually allocated, not for the reported format.
  if (Status s = CheckImageSize("BMP", Format::A8R8G8B8, h.width, h.height, 1, 1, 1, options); !s) return s;
  image->allocate(Format::A8R8G8B8, ResourceType::Texture, h.width, h.height, 1, 1);
  std::uint32_t* argb = reinterpret_cast<std::uint32_t*>(image->surface(0, 0).bytes.data());
  // RLE jumps, early end-of-line and end-of-bitmap escapes leave pixels unwritten, so they keep
  // this value.
  std::fill(argb, argb + static_cast<std::size_t>(h.width) * h.height, kOpaqueBlack);
  const Pixels px(h, data, argb);
  return h.compression == kRle8 || h.compression == kRle4 ? DecodeRle(data, size, px)
                                                          : DecodeUncompressed(data, size, px);
}

void WriteBmp(const ArgbPicture& picture, std::vector<std::uint8_t>& out) {
  // 24-bit rows padded to 4 bytes; with alpha, 32-bit pixels described by a header with masks.
  const bool alpha = picture.hasAlpha;
  // 108 bytes: the 40-byte header, four mask words, the colour-space word and 48 bytes of end
  // points and gamma (40 + 16 + 4 + 48).
  const std::uint32_t infoBytes = alpha ? 108 : 40;
  // 24-bit rows round up to 4 bytes: width 5 takes 15 bytes, stored as 16; 32-bit rows are always
  // whole words.
  const std::uint32_t stride = alpha ? picture.width * 4u : (picture.width * 3u + 3u) & ~3u;
  const std::uint32_t offset = kFileHeaderBytes + infoBytes;
  const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(picture.height);
  out.clear();
  out.reserve(offset + imageBytes);
  out.push_back('B');
  out.push_back('M');
  // Total file size, then a zero reserved word.
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, infoBytes);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));  // positive: bottom row first
  Put16(out, 1);
  Put16(out, alpha ? 32 : 24);
  Put32(out, alpha ? kBitFields : kRgb);
  Put32(out, imageBytes);
  Put32(out, 2835);  // 72 dots per inch, in dots per metre
  Put32(out, 2835);
  // Colours used and colours important are 0: the written images have no colour table.
  Put32(out, 0);
  Put32(out, 0);
  if (alpha) {
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
    Put32(out, 0x73524742);  // colour space "sRGB"
    out.resize(out.size() + 48, 0);  // end points and gamma, unused for sRGB
  }
  // The B, G, R (, A) byte order of each pixel matches the masks written above when read as a
  // little-endian word.
  PutBottomUpRows(picture, stride, out);
}

}  // namespace zarvo::platform::gfxutil::codec
