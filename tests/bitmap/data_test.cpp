// The raw pixel services of the memblock conversions: a bitmap's bytes out, and a bitmap made
// or refilled from bytes, in the data's own depth, never reading past the bytes given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bitmap/bitmap.h"
#include "bitmap/bitmap_internal.h"
#include "draw2d/draw2d.h"
#include "tests/bitmap/bitmap_fixture.h"

namespace zarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// Bytes on the heap in a block of exactly their size, so the sanitizer sees any read past them.
class ExactBytes {
 public:
  // Copies the vector into a heap block of exactly its length, so a read past the last byte leaves
  // the allocation.
  explicit ExactBytes(const Bytes& bytes) : size_(bytes.size()), data_(new std::uint8_t[bytes.size()]) {
    std::memcpy(data_.get(), bytes.data(), size_);
  }
  const std::uint8_t* data() const { return data_.get(); }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  // Owns the block, which makes an ExactBytes movable but not copyable; data() stays valid only
  // while this object lives.
  std::unique_ptr<std::uint8_t[]> data_;
};

// Each pixel gives its lowest bytesPerPixel bytes, lowest first, and any higher bits are dropped;
// for example, 0xF800 with 2 bytes gives 00 F8, and 0x11223344 with 4 bytes gives 44 33 22 11.
Bytes LittleEndian(const Pixels& pixels, int bytesPerPixel) {
  Bytes out;
  for (std::uint32_t p : pixels) {
    for (int i = 0; i < bytesPerPixel; ++i) out.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
  }
  return out;
}

using BitmapData = testing::BitmapTest;

TEST_F(BitmapData, ABitmapComesOutRowByRowWithoutGaps) {
  CreateBitmap(1, 2, 2);
  fill(1, 2, {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u});
  bitmap::BitmapPixels out;
  ASSERT_TRUE(bitmap::GetBitmapData(1, out));
  EXPECT_EQ(out.width, 2);
  EXPECT_EQ(out.height, 2);
  EXPECT_EQ(out.depth, 32);
  // Rows come out top to bottom with no padding, each 32-bit pixel in little-endian order:
  // 0x11223344 becomes 44 33 22 11.
  EXPECT_EQ(out.bytes, (Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,  //
                              0xCC, 0xBB, 0xAA, 0x99, 0x00, 0xFF, 0xEE, 0xDD}));

  ASSERT_TRUE(bitmap::GetBitmapData(0, out));  // the screen
  EXPECT_EQ(out.width, 640);
  // The screen gives 640 x 480 pixels of 4 bytes each, 1,228,800 bytes.
  EXPECT_EQ(out.bytes.size(), 640u * 480u * 4u);

  SetBitmapFormat(23);
  CreateBitmap(2, 3, 1);
  fill(2, 3, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu});
  ASSERT_TRUE(bitmap::GetBitmapData(2, out));
  EXPECT_EQ(out.depth, 16);
  // Pure red, green and blue become the 16-bit values 0xF800, 0x07E0 and 0x001F, written low byte
  // first: 00 F8, E0 07, 1F 00.
  EXPECT_EQ(out.bytes, (Bytes{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}));

  // The slot is cleared so that each check sees only the code of the call before it.
  errorSlot = 0;
  EXPECT_FALSE(bitmap::GetBitmapData(3, out));
  EXPECT_EQ(errorSlot, 1002);
  // A number above the range reports 1001 rather than the 1002 that bitmap 3, which is in range
  // but absent, reports just above.
  EXPECT_FALSE(bitmap::GetBitmapData(22'000'001, out));
  EXPECT_EQ(errorSlot, 1001);
}

TEST_F(BitmapData, DataMakesANewBitmapInItsOwnDepthAndKeepsTheSelection) {
  const Pixels pixels{0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u, 0x01020304u, 0x05060708u};
  const ExactBytes data(LittleEndian(pixels, 4));
  // Three by two pixels at 4 bytes each need exactly the 24 bytes given.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(32, 9, 3, 2, data.data(), data.size()));
  // Making a bitmap from data leaves the screen selected, unlike CreateBitmap.
  EXPECT_EQ(CurrentBitmap(), 0);
  EXPECT_EQ(BitmapWidth(9), 3);
  EXPECT_EQ(BitmapHeight(9), 2);
  EXPECT_EQ(BitmapDepth(9), 32);
  EXPECT_EQ(rows(9, 3, 2), pixels);

  // 16-bit data while new bitmaps are 32-bit: the bitmap is made in 16 bits.
  const ExactBytes half(LittleEndian({0xF800, 0x07E0}, 2));
  // The depth comes from the data's 16, not from the bitmap format, which is still the default 32.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(16, 10, 2, 1, half.data(), half.size()));
  EXPECT_EQ(BitmapDepth(10), 16);
  EXPECT_EQ(rows(10, 2, 1), (Pixels{0xF800, 0x07E0}));
}

TEST_F(BitmapData, ThirtyTwoBitDataIsNeverWrittenIntoASixteenBitSurface) {
  SetBitmapFormat(23);
  CreateBitmap(4, 2, 1);
  // Bitmap 4 stays 16-bit, while new bitmaps go back to the screen's format.
  SetBitmapFormat(-1);
  const ExactBytes data(LittleEndian({0xFFFF0000u, 0xFF0000FFu}, 4));
  // The same number and size with a different depth makes a new 32-bit surface instead of writing
  // 4-byte pixels into 2-byte ones.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(32, 4, 2, 1, data.data(), data.size()));
  EXPECT_EQ(BitmapDepth(4), 32);
  EXPECT_EQ(rows(4, 2, 1), (Pixels{0xFFFF0000u, 0xFF0000FFu}));
}

TEST_F(BitmapData, TheSameSizeAndDepthRefillsTheBitmapInPlace) {
  CreateBitmap(5, 2, 1);  // selected
  const ExactBytes data(LittleEndian({0xFF112233u, 0xFF445566u}, 4));
  // The size and depth match bitmap 5, so its pixels are overwritten, and Point reads them because
  // bitmap 5 is still selected.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(32, 5, 2, 1, data.data(), data.size()));
  EXPECT_EQ(Point(1, 0), 0xFF445566u);
  // Another size makes the bitmap again, and drawing follows it to the new surface.
  const ExactBytes bigger(LittleEndian(Pixels(9, 0xFF000000u), 4));
  // A 3 x 3 bitmap at 32 bits needs 9 pixels of 4 bytes, 36 bytes.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(32, 5, 3, 3, bigger.data(), bigger.size()));
  EXPECT_EQ(CurrentBitmap(), 5);
  // (2, 2) exists only on the new 3 x 3 surface, so this dot lands there only if drawing was moved
  // off the old 2 x 1 one.
  Dot(2, 2, 0xFF00FF00u);
  EXPECT_EQ(raw(5, 2, 2), 0xFF00FF00u);
  EXPECT_EQ(BitmapWidth(5), 3);
}

TEST_F(BitmapData, TheScreenTakesThePartThatFitsConverted) {
  const ExactBytes data(LittleEndian({0xF800, 0x001F}, 2));
  // The screen keeps its 640 x 480 x 32 and takes the two 16-bit pixels converted: 0xF800 becomes
  // 0xFFFF0000 and 0x001F becomes 0xFF0000FF.
  ASSERT_TRUE(bitmap::MakeBitmapFromData(16, 0, 2, 1, data.data(), data.size()));
  EXPECT_EQ(BitmapWidth(0), 640);
  EXPECT_EQ(BitmapDepth(0), 32);
  EXPECT_EQ(raw(CurrentBitmap(), 0, 0), 0xFFFF0000u);
  EXPECT_EQ(raw(CurrentBitmap(), 1, 0), 0xFF0000FFu);
  // Only the two written pixels differ from zero; the rest of the screen stays as it was.
  EXPECT_EQ(snapshot().countNot(0), 2);
}

TEST_F(BitmapData, DataThatDoesNotHoldWhatItsHeaderSaysChangesNothing) {
  // Each case takes its first `size` bytes from these 16.
  const Bytes four(16, 0xAB);
  struct Case {
    const char* what;
    int depth, number, width, height;
    std::size_t size;
    int code;
  };
  // A 2 x 2 bitmap at 32 bits needs 16 bytes, so 15 is one short; 65536 x 65536 is 2^32, which
  // wraps to 0 in 32 bits. Code 0 means the call fails without setting the error slot; only the
  // bad numbers report 1001.
  const Case cases[] = {
      {"one byte short", 32, 1, 2, 2, 15, 0},
      {"24 bits", 24, 1, 2, 2, 16, 0},
      {"8 bits", 8, 1, 2, 2, 16, 0},
      {"no width", 32, 1, 0, 2, 16, 0},
      {"negative height", 32, 1, 2, -2, 16, 0},
      {"wider than any surface", 16, 1, 16385, 0, 16, 0},
      {"a size that wraps 32 bits", 32, 1, 65536, 65536, 16, 0},
      {"negative number", 32, -1, 2, 2, 16, 1001},
      {"above the range", 32, 22'000'001, 2, 2, 16, 1001},
  };
  for (const Case& c : cases) {
    errorSlot = 0;
    // The copy is exactly c.size bytes long, so any read beyond what the header asks for goes past
    // the block.
    const ExactBytes data(Bytes(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(c.size)));
    EXPECT_FALSE(bitmap::MakeBitmapFromData(c.depth, c.number, c.width, c.height, data.data(), data.size()))
        << c.what;
    EXPECT_EQ(errorSlot, c.code) << c.what;
    // No case may leave bitmap 1 made.
    EXPECT_EQ(BitmapExists(1), 0) << c.what;
  }
  // A null pointer fails even when the size given would be enough for one 32-bit pixel.
  EXPECT_FALSE(bitmap::MakeBitmapFromData(32, 1, 1, 1, nullptr, 4));
  EXPECT_EQ(snapshot().countNot(0), 0);  // the screen untouched
}

}  // namespace
}  // namespace zarvo
