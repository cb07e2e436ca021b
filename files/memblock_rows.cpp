// The image and bitmap rows of the conversion table: pictures in the memblock layout of
// memblock_layout.h, copied straight between the picture and the memblock.
#include <cstring>
#include <vector>

#include "bitmap/bitmap_internal.h"
#include "files/memblock_internal.h"
#include "files/memblock_layout.h"
#include "image/image_internal.h"
#include "platform/gfx/surface.h"

namespace zarvo::memblock {
namespace {

namespace layout = memblock_layout;

// Highest image or bitmap number the rows accept; images start at 1 and bitmaps at 0.
constexpr int kMaxPictureNumber = 22'000'000;
constexpr int kImageBadNumber = 501, kImageMissing = 502, kImageUnreadable = 507;
constexpr int kBitmapBadNumber = 1001;

Shape PictureShape(int width, int height, int depth) {
  Shape shape;
  shape.words[0] = static_cast<std::uint32_t>(width);
  shape.words[1] = static_cast<std::uint32_t>(height);
  shape.words[2] = static_cast<std::uint32_t>(depth);
  // Worked out in 64 bits from the unsigned edges. Example: 640 x 480 at depth 32 gives 640 * 480
  // * 4 = 1,228,800 data bytes.
  shape.dataBytes = std::uint64_t{static_cast<std::uint32_t>(width)} * static_cast<std::uint32_t>(height) *
                    static_cast<std::uint32_t>(depth / 8);
  return shape;
}

// A picture layout no surface could hold is as bad as a malformed one.
int CheckPicture(std::span<const std::uint8_t> block) {
  layout::Picture picture;
  if (const int code = layout::CheckPicture(block, &picture); code != 0) return code;
  // Adds the surface edge limit to the layout's own 2^31 - 1 cap.
  const auto edge = static_cast<std::uint32_t>(platform::gfx::kMaxSurfaceEdge);
  return picture.width > edge || picture.height > edge ? layout::kBadLayout : 0;
}

// A checked picture's pixels as 16 or 32 bits per pixel: 24-bit rows (blue, green, red) widen
// to opaque A8R8G8B8 in `widened`; the others are used where they are.
struct Pixels {
  int width, height, depth;
  const std::uint8_t* bytes;
  std::size_t size;
};
Pixels PixelsOf(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& widened) {
  layout::Picture picture;
  // The result is ignored because set runs only after the row's check has accepted this block, so
  // the header is known to pass.
  layout::CheckPicture(block, &picture);
  const std::uint8_t* data = block.data() + layout::kPictureHeaderBytes;
  Pixels pixels{static_cast<int>(picture.width), static_cast<int>(picture.height), static_cast<int>(picture.depth),
                data, static_cast<std::size_t>(picture.dataBytes)};
  if (picture.depth != 24) return pixels;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  // Example: a 2 x 1 picture at depth 24 has 6 data bytes and widens to 8, each pixel's three
  // bytes followed by alpha 0xFF.
  widened.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(&widened[i * 4], data + i * 3, 3);
    widened[i * 4 + 3] = 0xFF;
  }
  // The result points into `widened`, so the caller's vector must outlive the use of these pixels,
  // as it does in SetImage and SetBitmap.
  return {pixels.width, pixels.height, 32, widened.data(), widened.size()};
}

// ---- Images -------------------------------------------------------------------------------------

int ImageNumberCode(int image) { return image >= 1 && image <= kMaxPictureNumber ? 0 : kImageBadNumber; }

int GetImage(int image, const PlaceFn& place) {
  if (const int code = ImageNumberCode(image); code != 0) return code;
  // The image module calls back with the picture's size, and the memblock module's place callback
  // supplies the memory for its pixels.
  switch (image::ReadImageData(image, [&](const image::ImageData& data) {
    return place(PictureShape(data.width, data.height, data.depth));
  })) {
    case image::ImageRead::Copied: return 0;
    case image::ImageRead::Missing: return kImageMissing;
    case image::ImageRead::Unreadable: return kImageUnreadable;
    case image::ImageRead::NoPlace: return kNoPlace;
  }
  // Reached only for a read result the switch does not list; nothing more is reported.
  return kReported;
}

void SetImage(int image, std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> widened;
  const Pixels p = PixelsOf(block, widened);
  image::SetImageData(image, p.width, p.height, p.depth, p.bytes, p.size);
}

// ---- Bitmaps ------------------------------------------------------------------------------------

int BitmapNumberCode(int bitmap) { return bitmap >= 0 && bitmap <= kMaxPictureNumber ? 0 : kBitmapBadNumber; }

int GetBitmap(int bitmap, const PlaceFn& place) {
  // Stays true when place is never called, so a failure before placing counts as already reported
  // by the bitmap module.
  bool placed = true;
  const bool copied = bitmap::ReadBitmapData(bitmap, [&](const bitmap::BitmapPixels& data) {
    std::uint8_t* into = place(PictureShape(data.width, data.height, data.depth));
    placed = into != nullptr;
    return into;
  });
  if (copied) return 0;
  return placed ? kReported : kNoPlace;  // the bitmap module reports 1001 and 1002 itself
}

void SetBitmap(int bitmap, std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> widened;
  const Pixels p = PixelsOf(block, widened);
  bitmap::MakeBitmapFromData(p.depth, bitmap, p.width, p.height, p.bytes, p.size);
}

}  // namespace

void PassCoreData(CoreData* /*core*/) {
  // The core record is not used. Binding these rows is what enables the image and bitmap
  // conversion commands, which do nothing while a row is empty.
  SetConversion(Kind::Image, {.headerBytes = layout::kPictureHeaderBytes,
                              .get = GetImage,
                              .checkTarget = ImageNumberCode,
                              .check = CheckPicture,
                              .set = SetImage});
  SetConversion(Kind::Bitmap, {.headerBytes = layout::kPictureHeaderBytes,
                               .get = GetBitmap,
                               .checkTarget = BitmapNumberCode,
                               .check = CheckPicture,
                               .set = SetBitmap});
}

}  // namespace zarvo::memblock
