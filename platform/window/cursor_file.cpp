/*
 * Parses the bytes of a cursor or icon file held in memory into one ARGB image of a requested
 * square size. ReadCursor and ReadIcon both go through ReadDirectoryFile. It checks the directory
 * header, reads every directory entry and picks the entry nearest the size. That entry goes to
 * DecodeBitmap, or to DecodePng for PNG data in icons, and ScaleTo brings the result to the size.
 * Reader's has check comes before its unchecked accessors are used, and failures return false or
 * nullopt with a reason written through Fail.
 */
#include "platform/window/cursor_file.h"

#include <cstdlib>
#include <cstring>

#include "platform/gfxutil/image_io.h"

namespace zarvo::platform::window {
namespace {

// The directory is a 6-byte header (reserved word, type, count) followed by one 16-byte entry per
// image; the bitmap header that opens each image is at least 40 bytes.
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::size_t kBitmapHeader = 40;
// 256 is also what a zero width or height byte in a directory entry stands for, since one byte
// cannot hold it.
constexpr int kMaxSide = 256;
constexpr std::uint32_t kIconType = 1, kCursorType = 2;

// Little-endian reads that fail instead of reading past the end.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Checks the offset first so the subtraction cannot wrap: offset 10 in 8 bytes fails outright.
  // The accessors below read without checking, so callers test has before using them.
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint32_t u8(std::size_t at) const { return bytes_[at]; }
  // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
  std::uint32_t u16(std::size_t at) const { return bytes_[at] | (bytes_[at + 1] << 8); }
  std::uint32_t u32(std::size_t at) const {
    return u16(at) | (static_cast<std::uint32_t>(u16(at + 2)) << 16);
  }
  std::span<const std::uint8_t> span(std::size_t at, std::size_t count) const {
    return bytes_.subspan(at, count);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Built from one directory entry; size and offset locate the image's bytes within the whole file.
struct Entry {
  int width, height;  // from the directory, only used to pick an image
  int hotX, hotY;
  std::uint32_t size, offset;
};

// Returns false so a caller can write return Fail(...); error may be null.
bool Fail(std::string* error, const char* reason) {
  if (error != nullptr) *error = reason;
  return false;
}

// The directory entry whose size is nearest to the wanted one (an exact match wins).
const Entry& Nearest(const std::vector<Entry>& entries, int size) {
  // Scores the sum of the width and height differences. With a wanted 32, entries of 16x16 and
  // 48x48 both score 32, and the strict comparison keeps whichever came first. entries must not be
  // empty.
  const Entry* best = &entries.front();
  for (const Entry& e : entries) {
    if (std::abs(e.width - size) + std::abs(e.height - size) <
        std::abs(best->width - size) + std::abs(best->height - size)) {
      best = &e;
    }
  }
  return *best;
}

// Rows are padded to a multiple of 4 bytes: width 5 at 1 bit gives 4 bytes, and width 5 at 24 bits
// gives (120 + 31) / 32 * 4 = 16 bytes.
std::size_t RowBytes(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

// An image stored as a PNG file inside the directory.
bool DecodePng(std::span<const std::uint8_t> bytes, CursorImage& out, std::string* error) {
  namespace gu = platform::gfxutil;
  gu::DecodeOptions options;
  // Caps the decoder at four bytes per pixel of the largest allowed side.
  options.maxBytes = std::uint64_t{4} * kMaxSide * kMaxSide;
  gu::Image image;
  const gu::Status status = gu::DecodeImage(bytes.data(), bytes.size(), options, image);
  if (!status.ok()) return Fail(error, "PNG image cannot be decoded");
  // Only 32-bit ARGB results are copied, so any other decoded format is refused along with
  // oversized images.
  if (image.width() > kMaxSide || image.height() > kMaxSide || image.format() != gu::Format::A8R8G8B8) {
    return Fail(error, "PNG image size out of range");
  }
  out.width = image.width();
  out.height = image.height();
  out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
  gu::ReadArgbRect(image.view(), {0, 0, out.width, out.height}, out.argb.data());
  return true;
}

// Decodes one bitmap (header, palette, colour rows, mask rows; rows stored bottom first), or
// for icons a PNG image.
bool DecodeBitmap(const Reader& in, const Entry& entry, bool pngAllowed, CursorImage& out, std::string* error) {
  std::size_t at = entry.offset;
  // Requiring at least 8 bytes lets the 4-byte signature comparison below stay inside the image.
  if (!in.has(at, entry.size) || entry.size < 8) return Fail(error, "image data lies outside the file");
  static const std::uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
  if (std::memcmp(in.span(at, 4).data(), kPng, 4) == 0) {
    if (!pngAllowed) return Fail(error, "PNG cursor images are not supported");
    return DecodePng(in.span(at, entry.size), out, error);
  }
  if (entry.size < kBitmapHeader) return Fail(error, "bitmap header is cut short");
  Reader image(in.span(at, entry.size));
  // headerSize says where the palette begins, so a larger header is skipped rather than parsed.
  std::uint32_t headerSize = image.u32(0);
  auto width = static_cast<std::int32_t>(image.u32(4));
  auto doubledHeight = static_cast<std::int32_t>(image.u32(8));
  int bits = static_cast<int>(image.u16(14));
  std::uint32_t compression = image.u32(16);
  std::uint32_t coloursUsed = image.u32(32);
  if (headerSize < kBitmapHeader || headerSize > entry.size) return Fail(error, "bad bitmap header size");
  // The header height covers the colour rows and the mask rows stacked, so it must be even; 64
  // means a 32-pixel-high image.
  if (width < 1 || width > kMaxSide || doubledHeight < 2 || doubledHeight > 2 * kMaxSide || doubledHeight % 2 != 0) {
    return Fail(error, "bitmap size out of range");
  }
  if (compression != 0) return Fail(error, "compressed cursor bitmaps are not supported");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return Fail(error, "unsupported bits per pixel");
  }
  int height = doubledHeight / 2;

  std::size_t paletteCount = 0;
  // A zero or too-large colour count means the full 2^bits palette, for example 16 entries at 4
  // bits.
  if (bits <= 8) {
    std::size_t full = std::size_t{1} << bits;
    paletteCount = coloursUsed == 0 || coloursUsed > full ? full : coloursUsed;
  }
  std::size_t palette = headerSize;
  std::size_t colourRows = palette + paletteCount * 4;
  std::size_t colourStride = RowBytes(width, bits);
  std::size_t maskRows = colourRows + colourStride * height;
  std::size_t maskStride = RowBytes(width, 1);
  // After the header come the palette, the colour rows, then the mask rows. A 32-bit image may
  // lack the mask and rely on its alpha instead.
  bool hasMask = image.has(maskRows, maskStride * height);
  if (!image.has(colourRows, colourStride * height)) return Fail(error, "bitmap pixels are cut short");
  if (!hasMask && bits != 32) return Fail(error, "cursor mask is cut short");

  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<std::size_t>(width) * height, 0);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first, so output row 0 reads the last stored row.
    std::size_t row = colourRows + colourStride * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      if (bits == 32) {
        pixel = image.u32(row + 4 * x);
        // A single non-zero alpha marks the image as carrying alpha, and the mask pass below is
        // then skipped.
        anyAlpha |= (pixel >> 24) != 0;
      } else if (bits == 24) {
        pixel = image.u8(row + 3 * x) | image.u8(row + 3 * x + 1) << 8 | image.u8(row + 3 * x + 2) << 16;
      } else {
        std::size_t bit = static_cast<std::size_t>(x) * bits;
        // Pixels are packed from the high bits: at 4 bits, x = 0 shifts by 4 (high nibble) and x =
        // 1 by 0 (low nibble). An index beyond the palette leaves the pixel black.
        std::uint32_t index = (image.u8(row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index < paletteCount) pixel = image.u32(palette + 4 * index) & 0xFFFFFF;
      }
      out.argb[static_cast<std::size_t>(y) * width + x] = pixel;
    }
  }
  // Without an alpha channel the mask decides: a set bit is transparent where the colour is
  // black (a set bit over a colour inverts the screen, which is shown here as the colour).
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y) {
      std::size_t row = maskRows + maskStride * (height - 1 - y);
      for (int x = 0; x < width; ++x) {
        std::uint32_t& pixel = out.argb[static_cast<std::size_t>(y) * width + x];
        // Without a mask, which only a 32-bit image can lack, maskBit stays false and every pixel
        // becomes opaque.
        bool maskBit = hasMask && ((image.u8(row + x / 8) >> (7 - x % 8)) & 1) != 0;
        pixel = (pixel & 0xFFFFFF) | ((maskBit && (pixel & 0xFFFFFF) == 0) ? 0u : 0xFF000000u);
      }
    }
  }
  // A hot spot outside the image is pulled to its last column or row.
  out.hotX = entry.hotX < width ? entry.hotX : width - 1;
  out.hotY = entry.hotY < height ? entry.hotY : height - 1;
  return true;
}

// Nearest-neighbour scaling to size by size, hot spot included.
void ScaleTo(CursorImage& image, int size) {
  if (image.width == size && image.height == size) return;
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(size) * size);
  // Each output pixel takes the source pixel at the proportional position: from 48 to 32 pixels,
  // output x = 10 reads source x = 15, and a hot spot of 10 becomes 10 * 32 / 48 = 6.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      scaled[static_cast<std::size_t>(y) * size + x] =
          image.argb[static_cast<std::size_t>(y * image.height / size) * image.width + x * image.width / size];
    }
  }
  image.hotX = image.hotX * size / image.width;
  image.hotY = image.hotY * size / image.height;
  image.width = image.height = size;
  image.argb = std::move(scaled);
}

// A cursor or icon file (by `type`): the directory, then the image nearest to `size`.
std::optional<CursorImage> ReadDirectoryFile(std::span<const std::uint8_t> bytes, std::uint32_t type, int size,
                                             std::string* error) {
  Reader in(bytes);
  const bool icon = type == kIconType;
  // Bounding the requested size keeps ScaleTo from building anything larger than 256 by 256.
  if (size < 1 || size > kMaxSide) {
    Fail(error, "requested image size out of range");
    return std::nullopt;
  }
  // The first word must be zero and the second must match the expected type, so a cursor file is
  // not read as an icon or the reverse.
  if (!in.has(0, kDirectoryHeader) || in.u16(0) != 0 || in.u16(2) != type) {
    Fail(error, icon ? "not an icon file" : "not a cursor file");
    return std::nullopt;
  }
  std::uint32_t count = in.u16(4);
  // count is at most 65535, so count * 16 cannot overflow; every entry is known to lie inside the
  // file before the loop reads it.
  if (count == 0 || !in.has(kDirectoryHeader, count * kDirectoryEntry)) {
    Fail(error, "image directory is empty or cut short");
    return std::nullopt;
  }
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t at = kDirectoryHeader + i * kDirectoryEntry;
    int w = static_cast<int>(in.u8(at)), h = static_cast<int>(in.u8(at + 1));
    // Entry layout: width and height bytes at 0 and 1, hot spot words at 4 and 6, data size at 8
    // and data offset at 12.
    entries.push_back({w == 0 ? kMaxSide : w, h == 0 ? kMaxSide : h, static_cast<int>(in.u16(at + 4)),
                       static_cast<int>(in.u16(at + 6)), in.u32(at + 8), in.u32(at + 12)});
  }
  // Icons keep planes and bits per pixel where cursors keep the hot spot.
  if (icon) {
    for (Entry& e : entries) e.hotX = e.hotY = 0;
  }
  CursorImage image;
  // Only the chosen entry is decoded, so its failure fails the whole read; icons pass true to
  // allow PNG data.
  if (!DecodeBitmap(in, Nearest(entries, size), icon, image, error)) return std::nullopt;
  ScaleTo(image, size);
  return image;
}

}  // namespace

// Cursor images must be bitmaps; PNG data in a cursor file is refused.
std::optional<CursorImage> ReadCursor(std::span<const std::uint8_t> bytes, int size, std::string* error) {
  return ReadDirectoryFile(bytes, kCursorType, size, error);
}

std::optional<CursorImage> ReadIcon(std::span<const std::uint8_t> bytes, int size, std::string* error) {
  return ReadDirectoryFile(bytes, kIconType, size, error);
}

}  // namespace zarvo::platform::window
