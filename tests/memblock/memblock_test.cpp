// Memblocks: the store's numbers and codes, typed values and their bounds in 64 bits, copies
// (overlapping too), pictures into the layout and back, hostile picture headers, and arrays.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "bitmap/bitmap.h"
#include "files/memblock.h"
#include "files/memblock_layout.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

// Every test starts from an opened display, and Open must return 0 before any memblock command
// runs. Each helper reaches the store only through the public commands, so the tests check what a
// program would see.
class MemblockTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }
  // The memblock's bytes.
  static std::vector<std::uint8_t> Bytes(int memblock) {
    // GetMemblockPtr gives null for a bad number (as the numbers test expects), so a missing block
    // reads back as an empty vector instead of being dereferenced.
    const auto* data = static_cast<const std::uint8_t*>(GetMemblockPtr(memblock));
    return data != nullptr ? std::vector<std::uint8_t>(data, data + GetMemblockSize(memblock))
                           : std::vector<std::uint8_t>();
  }
  // A memblock holding exactly these bytes.
  static void Fill(int memblock, const std::vector<std::uint8_t>& bytes) {
    // MakeMemblock on a number in use reports 5102, so the old block is deleted first; this lets
    // the hostile-header loop refill block 1 each round.
    if (MemblockExist(memblock) == 1) DeleteMemblock(memblock);
    MakeMemblock(memblock, static_cast<std::int64_t>(bytes.size()));
    std::memcpy(GetMemblockPtr(memblock), bytes.data(), bytes.size());
  }
  // The picture layout's 12-byte header is width, height and depth as words at 0, 4 and 8, in the
  // order MemblockDword reads them back; pixel bytes follow it.
  static std::vector<std::uint8_t> Header(std::uint32_t w, std::uint32_t h, std::uint32_t depth) {
    std::vector<std::uint8_t> header(12);
    memblock_layout::PutWord(header, 0, w);
    memblock_layout::PutWord(header, 4, h);
    memblock_layout::PutWord(header, 8, depth);
    return header;
  }
  // Runs the command and returns the code it left (the slot cleared first).
  int codeOf(const std::function<void()>& command) {
    // errorSlot keeps the last code set, so it is cleared first; otherwise a code left by an
    // earlier command would be blamed on this one.
    errorSlot = 0;
    command();
    return errorSlot;
  }
};

// Every typed access is checked for its whole width: a 4-byte read at 12 ends at 16 and passes in
// a 16-byte block, while at 13 it would end at 17 and gives 5105.
TEST_F(MemblockTest, TypedValuesStayInsideTheBlock) {
  MakeMemblock(1, 16);
  EXPECT_EQ(codeOf([] { EXPECT_EQ(MemblockDword(1, 12), 0u); }), 0);
  EXPECT_EQ(codeOf([] { MemblockDword(1, 13); }), 5105);
  EXPECT_EQ(codeOf([] { WriteMemblockWord(1, 15, 7); }), 5105);
  EXPECT_EQ(codeOf([] { WriteMemblockByte(1, 16, 7); }), 5105);
  EXPECT_EQ(codeOf([] { MemblockByte(1, -1); }), 5105);
  // Offsets near INT64_MAX make offset plus size overflow a signed 64-bit sum; both must still be
  // refused rather than wrap round into range.
  EXPECT_EQ(codeOf([] { MemblockFloat(1, INT64_MAX); }), 5105);
  EXPECT_EQ(codeOf([] { MemblockFloat(1, INT64_MAX - 2); }), 5105);
  // A byte must lie in 0..255 and a word in 0..65535; values outside give 5107 and 5108, and -1
  // counts as outside.
  EXPECT_EQ(codeOf([] { WriteMemblockByte(1, 0, 256); }), 5107);
  EXPECT_EQ(codeOf([] { WriteMemblockByte(1, 0, -1); }), 5107);
  EXPECT_EQ(codeOf([] { WriteMemblockWord(1, 0, 65536); }), 5108);
  EXPECT_EQ(MemblockByte(1, 0), 0);  // refused values wrote nothing

  errorSlot = 0;
  WriteMemblockDword(1, 0, 0x01020304);
  WriteMemblockWord(1, 4, 0xBEEF);
  WriteMemblockByte(1, 6, 255);
  WriteMemblockFloat(1, 8, -2.5f);
  // Each value is stored little-endian: 0x01020304 as 04 03 02 01, 0xBEEF as EF BE, and -2.5f
  // (IEEE bits 0xC0200000) as 00 00 20 C0; byte 7 was never written and stays 0.
  const std::vector<std::uint8_t> expected{4, 3, 2, 1, 0xEF, 0xBE, 0xFF, 0, 0, 0, 0x20, 0xC0, 0, 0, 0, 0};
  EXPECT_EQ(Bytes(1), expected);
  EXPECT_EQ(MemblockWord(1, 4), 0xBEEF);
  EXPECT_EQ(MemblockFloat(1, 8), -2.5f);
  EXPECT_EQ(errorSlot, 0);
}

// 257 is accepted while 0, 258 and -1 give 5101, and queries on a bad number report 5101 as well
// as returning 0 or null.
TEST_F(MemblockTest, NumbersSizesAndExistence) {
  EXPECT_EQ(codeOf([] { MakeMemblock(257, 4); }), 0);  // 257 is usable
  EXPECT_EQ(MemblockExist(257), 1);
  for (int bad : {0, 258, -1}) {
    EXPECT_EQ(codeOf([&] { MakeMemblock(bad, 4); }), 5101) << bad;
    EXPECT_EQ(codeOf([&] { EXPECT_EQ(MemblockExist(bad), 0); }), 5101) << bad;
    EXPECT_EQ(codeOf([&] { EXPECT_EQ(GetMemblockPtr(bad), nullptr); }), 5101) << bad;
  }
  EXPECT_EQ(codeOf([] { MakeMemblock(257, 4); }), 5102);
  EXPECT_EQ(codeOf([] { MakeMemblock(2, 0); }), 5106);
  EXPECT_EQ(codeOf([] { MakeMemblock(2, -5); }), 5106);
  // Sizes of 0 or less give 5106, while a size of INT64_MAX gives its own code, 5104.
  EXPECT_EQ(codeOf([] { MakeMemblock(2, INT64_MAX); }), 5104);
  // 5103 is the code for a valid number with no block behind it, whether deleting, asking the size
  // or reading.
  EXPECT_EQ(codeOf([] { DeleteMemblock(2); }), 5103);
  EXPECT_EQ(codeOf([] { EXPECT_EQ(GetMemblockSize(2), 0); }), 5103);
  EXPECT_EQ(codeOf([] { MemblockByte(2, 0); }), 5103);
  EXPECT_EQ(GetMemblockSize(257), 4);
  DeleteMemblock(257);
  EXPECT_EQ(MemblockExist(257), 0);
}

// CopyMemblock's arguments are source, destination, source position, destination position and byte
// count, as the copy of 5..8 into block 2 below shows.
TEST_F(MemblockTest, CopiesCheckEveryRangeAndMayOverlap) {
  Fill(1, {1, 2, 3, 4, 5, 6, 7, 8});
  MakeMemblock(2, 4);
  MakeMemblock(256, 4);
  // Block 256 exists yet is refused with 5101 here, as is 257: the copy accepts a narrower range
  // of numbers than MakeMemblock does.
  EXPECT_EQ(codeOf([] { CopyMemblock(256, 1, 0, 0, 1); }), 5101);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 257, 0, 0, 1); }), 5101);
  EXPECT_EQ(codeOf([] { CopyMemblock(3, 9, 0, 0, 1); }), 5103);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 0, 0, 0); }), 0);
  // Each range is checked against its own block: 6 + 3 passes the source's 8 bytes, 2 + 3 passes
  // the destination's 4, and 4 + INT64_MAX overflows.
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 6, 0, 3); }), 5105);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 0, 2, 3); }), 5105);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 0, 0, -1); }), 5105);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 4, 0, INT64_MAX); }), 5105);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, -1, 0, 1); }), 5105);
  EXPECT_EQ(codeOf([] { CopyMemblock(1, 2, 8, 0, 0); }), 5105);  // a position must be inside its block
  // None of the refused copies wrote anything into block 2.
  EXPECT_EQ(Bytes(2), std::vector<std::uint8_t>(4, 0));

  CopyMemblock(1, 2, 4, 0, 4);
  EXPECT_EQ(Bytes(2), (std::vector<std::uint8_t>{5, 6, 7, 8}));
  // Copying 0..5 onto 2..7 must act as if read in full first; a front-to-back byte loop would give
  // 1, 2, 1, 2, 1, 2, 1, 2.
  CopyMemblock(1, 1, 0, 2, 6);  // forwards over itself
  EXPECT_EQ(Bytes(1), (std::vector<std::uint8_t>{1, 2, 1, 2, 3, 4, 5, 6}));
  CopyMemblock(1, 1, 2, 0, 6);  // backwards over itself
  EXPECT_EQ(Bytes(1), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 5, 6}));
}

// Two by two at 32 bits is the 12-byte header plus 4 × 4 pixel bytes, the pixels stored as the
// words' in-memory bytes.
TEST_F(MemblockTest, ATwoByTwoImageIs28BytesAndComesBack) {
  const std::uint32_t pixels[4] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0};
  image::SetImageData(1, 2, 2, 32, reinterpret_cast<const std::uint8_t*>(pixels), sizeof pixels);
  MakeMemblockFromImage(3, 1);
  ASSERT_EQ(errorSlot, 0);
  std::vector<std::uint8_t> expected = Header(2, 2, 32);
  expected.insert(expected.end(), reinterpret_cast<const std::uint8_t*>(pixels),
                  reinterpret_cast<const std::uint8_t*>(pixels) + 16);
  EXPECT_EQ(Bytes(3), expected);

  // Changing the block before the conversion shows the image is built from the block's current
  // bytes: the low byte of 0xFF102030 becomes 0x31.
  WriteMemblockByte(3, 12, 0x31);  // blue of the first pixel
  MakeImageFromMemblock(2, 3);
  image::ImageData data;
  ASSERT_TRUE(image::GetImageData(2, data));
  EXPECT_EQ(data.width, 2);
  EXPECT_EQ(data.depth, 32);
  std::uint32_t first = 0;
  std::memcpy(&first, data.pixels.data(), 4);
  EXPECT_EQ(first, 0xFF102031u);
}

// Three 16-bit pixels are 6 bytes; the identical bytes coming back, header included, show the
// image keeps depth 16 rather than widening it.
TEST_F(MemblockTest, SixteenBitPicturesRoundTrip) {
  std::vector<std::uint8_t> block = Header(3, 1, 16);
  for (std::uint8_t b : {0x1F, 0x80, 0xE0, 0x03, 0x00, 0xFC}) block.push_back(b);
  Fill(1, block);
  MakeImageFromMemblock(4, 1);
  MakeMemblockFromImage(2, 4);
  EXPECT_EQ(Bytes(2), block);
}

// Each 3-byte pixel gains a fourth byte 0xFF, and the header's depth reads 32 on the way back.
TEST_F(MemblockTest, TwentyFourBitPicturesBecomeOpaqueArgb) {
  std::vector<std::uint8_t> block = Header(2, 1, 24);
  for (std::uint8_t b : {0x30, 0x20, 0x10, 0x60, 0x50, 0x40}) block.push_back(b);
  Fill(1, block);
  MakeImageFromMemblock(4, 1);
  EXPECT_EQ(errorSlot, 0);
  MakeMemblockFromImage(2, 4);
  std::vector<std::uint8_t> expected = Header(2, 1, 32);
  for (std::uint8_t b : {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF}) expected.push_back(b);
  EXPECT_EQ(Bytes(2), expected);
}

// Each block must be refused by both builders, leaving image 5 at width 1 and bitmap 3 unmade. The
// cases cover a block under 12 bytes, 2 × 2 × 4 = 16 bytes wanted but 10 given, 0xFFFFFFFF as a
// width, zero height, sizes of 2^34 bytes and more, depths 0 and 8, and 20000 × 2 = 40000 bytes
// present, so that case fails only on its width.
TEST_F(MemblockTest, HostileHeadersReport5105AndLeaveTheImage) {
  const std::uint32_t pixel = 0xFF00FF00;
  image::SetImageData(5, 1, 1, 32, reinterpret_cast<const std::uint8_t*>(&pixel), 4);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
  };
  // Padding with 0x77 after the header means only the data's length matters, not its content.
  auto withData = [](std::vector<std::uint8_t> header, std::size_t bytes) {
    header.resize(header.size() + bytes, 0x77);
    return header;
  };
  const Case cases[] = {
      {"shorter than a header", {2, 0, 0, 0, 2, 0, 0, 0}},
      {"pixels past the data", withData(Header(2, 2, 32), 10)},
      {"negative width", withData(Header(0xFFFFFFFF, 1, 32), 64)},
      {"zero height", withData(Header(4, 0, 32), 64)},
      {"65536 x 65536", withData(Header(65536, 65536, 32), 64)},
      {"beyond 32 bits", withData(Header(0x7FFFFFFF, 0x7FFFFFFF, 32), 64)},
      {"depth 0", withData(Header(2, 2, 0), 64)},
      {"depth 8", withData(Header(2, 2, 8), 64)},
      {"wider than any surface", withData(Header(20000, 1, 16), 40000)},
  };
  for (const Case& c : cases) {
    Fill(1, c.block);
    EXPECT_EQ(codeOf([] { MakeImageFromMemblock(5, 1); }), 5105) << c.what;
    EXPECT_EQ(codeOf([] { MakeBitmapFromMemblock(3, 1); }), 5105) << c.what;
    EXPECT_EQ(ImageWidth(5), 1) << c.what;
    EXPECT_EQ(BitmapExists(3), 0) << c.what;
  }
}

// The memblock number is checked before the image: 258 gives 5101 even though image 9 is also
// missing (502); image numbers 0 and 22000001 give 501, and bitmap faults give 1001 and 1002.
TEST_F(MemblockTest, PictureConversionsReportTheirModulesCodes) {
  MakeMemblock(1, 16);
  EXPECT_EQ(codeOf([] { MakeMemblockFromImage(1, 0); }), 501);
  EXPECT_EQ(codeOf([] { MakeMemblockFromImage(1, 22000001); }), 501);
  EXPECT_EQ(codeOf([] { MakeMemblockFromImage(1, 9); }), 502);
  EXPECT_EQ(codeOf([] { MakeMemblockFromImage(258, 9); }), 5101);
  EXPECT_EQ(codeOf([] { MakeImageFromMemblock(0, 1); }), 501);
  EXPECT_EQ(codeOf([] { MakeImageFromMemblock(1, 2); }), 5103);
  EXPECT_EQ(codeOf([] { MakeMemblockFromBitmap(1, 7); }), 1002);
  EXPECT_EQ(codeOf([] { MakeBitmapFromMemblock(-1, 1); }), 1001);
  EXPECT_EQ(GetMemblockSize(1), 16);  // nothing replaced it
}

// Bitmap 0 is the 640 × 480 screen at 32 bits, so its block is 12 + 1,228,800 bytes.
TEST_F(MemblockTest, TheScreenIsBitmapZero) {
  MakeMemblock(1, 4);
  MakeMemblockFromBitmap(1, 0);  // a number in use is replaced
  ASSERT_EQ(errorSlot, 0);
  EXPECT_EQ(GetMemblockSize(1), 12 + 640 * 480 * 4);
  EXPECT_EQ(MemblockDword(1, 0), 640u);
  EXPECT_EQ(MemblockDword(1, 4), 480u);
  EXPECT_EQ(MemblockDword(1, 8), 32u);

  std::vector<std::uint8_t> block = Header(1, 1, 32);
  for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) block.push_back(b);
  Fill(2, block);
  MakeBitmapFromMemblock(6, 2);
  EXPECT_EQ(BitmapWidth(6), 1);
  MakeMemblockFromBitmap(3, 6);
  EXPECT_EQ(Bytes(3), block);
}

// Three int32 values make 12 bytes, and -2 reads back as 0xFFFFFFFE. Reading into an array copies
// only the smaller of the two sizes, so a 2-element array takes 8 bytes and a 4-element one keeps
// its last 9.
TEST_F(MemblockTest, ArraysCopyTheSmallerSize) {
  std::vector<std::int32_t> values{1, -2, 3};
  MakeMemblockFromArray(7, std::span(values));
  ASSERT_EQ(GetMemblockSize(7), 12);
  EXPECT_EQ(MemblockDword(7, 4), static_cast<std::uint32_t>(-2));

  std::int32_t fewer[2] = {};
  MakeArrayFromMemblock(std::span(fewer), 7);
  EXPECT_EQ(fewer[1], -2);
  std::int32_t more[4] = {9, 9, 9, 9};
  MakeArrayFromMemblock(std::span(more), 7);
  EXPECT_EQ(more[2], 3);
  EXPECT_EQ(more[3], 9);

  // A default span (null data) gives 109, while a zero-length span over real data gives 53; no
  // block 8 is made either way.
  EXPECT_EQ(codeOf([] { MakeMemblockFromArray(8, std::span<const int>()); }), 109);
  EXPECT_EQ(codeOf([&] { MakeMemblockFromArray(8, std::span(values).first(0)); }), 53);
  EXPECT_EQ(codeOf([&] { MakeArrayFromMemblock(std::span(more), 0); }), 5101);
  EXPECT_EQ(codeOf([&] { MakeArrayFromMemblock(std::span<int>(), 7); }), 109);
  EXPECT_EQ(MemblockExist(8), 0);
}

}  // namespace
}  // namespace zarvo
