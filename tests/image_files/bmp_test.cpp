// BMP and DIB reading, from files built byte by byte.
#include <gtest/gtest.h>

#include "tests/image_files/image_test_support.h"

namespace zarvo::platform::gfxutil {
namespace {

using testing::Bytes;
using testing::DecodeOk;
using testing::PixelAt;

constexpr std::uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                        kWhite = 0xFFFFFFFF;

struct BmpLayout {
  int width, height, bits;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette = {};  // 0xRRGGBB
  std::vector<std::uint32_t> masks = {};    // after a 40-byte header, or inside a 108-byte one
  int headerSize = 40;
  bool fileHeader = true;
};

std::vector<std::uint8_t> MakeBmp(const BmpLayout& s, const std::vector<std::uint8_t>& pixels) {
  Bytes info;
  if (s.headerSize == 12) {
    info.u32(12).u16(s.width).u16(s.height).u16(1).u16(s.bits);
  } else {
    info.u32(s.headerSize).u32(s.width).u32(s.height).u16(1).u16(s.bits).u32(s.compression);
    info.u32(static_cast<std::uint32_t>(pixels.size())).u32(2835).u32(2835).u32(s.palette.size()).u32(0);
    if (s.headerSize == 108) {
      for (int i = 0; i < 4; ++i) info.u32(i < static_cast<int>(s.masks.size()) ? s.masks[i] : 0);
      info.text("BGRs").zeros(48);
    } else {
      for (std::uint32_t m : s.masks) info.u32(m);
    }
  }
  for (std::uint32_t c : s.palette) {
    info.u8({static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c >> 16)});
    if (s.headerSize != 12) info.u8({0});
  }
  Bytes file;
  if (s.fileHeader) {
    file.text("BM").u32(14 + info.size() + pixels.size()).u32(0).u32(14 + info.size());
  }
  file.data.insert(file.data.end(), info.data.begin(), info.data.end());
  file.data.insert(file.data.end(), pixels.begin(), pixels.end());
  return file.data;
}

const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

TEST(BmpReader, TwentyFourBitRowsAreBottomUpAndPadded) {
  // Bottom row first: blue, white, two bytes of padding; then red, green, padding.
  const auto file = MakeBmp({2, 2, 24}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0});
  ImageInfo info;
  const Image image = DecodeOk(file, &info);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.format, Format::R8G8B8);
  EXPECT_EQ(info.fileType, FileType::Bmp);
  EXPECT_EQ(info.resourceType, ResourceType::Texture);
  EXPECT_EQ(info.mipLevels, 1);
  EXPECT_EQ(PixelAt(image, 0, 0), kRed);
  EXPECT_EQ(PixelAt(image, 1, 0), kGreen);
  EXPECT_EQ(PixelAt(image, 0, 1), kBlue);
  EXPECT_EQ(PixelAt(image, 1, 1), kWhite);
}

TEST(BmpReader, RunLengthEncoding) {
  struct Case {
    const char* name;
    int width, height, bits;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> expected;  // top row first
  };
  const Case cases[] = {
      // A run of two index-1 pixels, one index-2 pixel, end of line, end of bitmap.
      {"RLE8 runs", 3, 1, 8, {2, 1, 1, 2, 0, 0, 0, 1}, {kRed, kRed, kGreen}},
      // Absolute run of three indices (padded to an even count of bytes), then a run.
      {"RLE8 absolute", 4, 1, 8, {0, 3, 1, 2, 3, 0, 1, 1, 0, 1}, {kRed, kGreen, kBlue, kRed}},
      // Red at the bottom left, then a jump one right and one up, then blue; the skipped
      // pixels are black.
      {"RLE8 jump", 3, 2, 8, {1, 1, 0, 2, 1, 1, 1, 3, 0, 1}, {kBlack, kBlack, kBlue, kRed, kBlack, kBlack}},
      // A run of four alternating nibbles 1, 2.
      {"RLE4 runs", 4, 1, 4, {4, 0x12, 0, 1}, {kRed, kGreen, kRed, kGreen}},
      // Absolute run of three nibbles: two bytes, already even.
      {"RLE4 absolute", 3, 1, 4, {0, 3, 0x31, 0x20, 0, 1}, {kBlue, kRed, kGreen}},
      // No end-of-bitmap marker after the last row: accepted.
      {"RLE8 without end marker", 2, 1, 8, {2, 3, 0, 0}, {kBlue, kBlue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = DecodeOk(MakeBmp({c.width, c.height, c.bits, c.bits == 8 ? 1u : 2u, kPalette}, c.data));
    ASSERT_FALSE(image.empty());
    for (int i = 0; i < c.width * c.height; ++i) {
      EXPECT_EQ(PixelAt(image, i % c.width, i / c.width), c.expected[i]) << "pixel " << i;
    }
  }
}

TEST(BmpReader, PaletteAndPackedDepths) {
  struct Case {
    const char* name;
    BmpLayout layout;
    std::vector<std::uint8_t> data;
    Format format;
    std::vector<std::uint32_t> expected;  // one row
  };
  const Case cases[] = {
      {"1-bit", {3, 1, 1, 0, {0x000000, 0xFFFFFF}}, {0xA0, 0, 0, 0}, Format::X8R8G8B8, {kWhite, kBlack, kWhite}},
      {"4-bit", {3, 1, 4, 0, kPalette}, {0x12, 0x30, 0, 0}, Format::X8R8G8B8, {kRed, kGreen, kBlue}},
      {"8-bit, index past the palette", {2, 1, 8, 0, kPalette}, {3, 200, 0, 0}, Format::X8R8G8B8, {kBlue, kBlack}},
      {"16-bit default 5-5-5", {3, 1, 16}, {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x42, 0, 0}, Format::X1R5G5B5,
       {kRed, kGreen, 0xFF848484}},
      {"16-bit 5-6-5 masks", {2, 1, 16, 3, {}, {0xF800, 0x07E0, 0x001F}}, {0x00, 0xF8, 0xE0, 0x07}, Format::R5G6B5,
       {kRed, kGreen}},
      {"32-bit: the fourth byte is not alpha", {1, 1, 32}, {0x30, 0x20, 0x10, 0x80}, Format::X8R8G8B8, {0xFF102030}},
      {"32-bit with an alpha mask", {1, 1, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 108},
       {0x30, 0x20, 0x10, 0x80}, Format::A8R8G8B8, {0x80102030}},
      {"core header", {1, 1, 24, 0, {}, {}, 12}, {0x30, 0x20, 0x10, 0}, Format::R8G8B8, {0xFF102030}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageInfo info;
    const Image image = DecodeOk(MakeBmp(c.layout, c.data), &info);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(info.format, c.format);
    for (int x = 0; x < c.layout.width; ++x) EXPECT_EQ(PixelAt(image, x, 0), c.expected[x]) << "pixel " << x;
  }
}

TEST(BmpReader, TopDownRowsAndHeaderlessDib) {
  // Height -2: the first stored row is the top row.
  auto file = MakeBmp({1, 2, 8, 0, kPalette}, {1, 0, 0, 0, 2, 0, 0, 0});
  file[22] = 0xFE, file[23] = file[24] = file[25] = 0xFF;
  Image image = DecodeOk(file);
  EXPECT_EQ(PixelAt(image, 0, 0), kRed);
  EXPECT_EQ(PixelAt(image, 0, 1), kGreen);

  // The same bitmap without the 14-byte file header: a packed DIB.
  ImageInfo info;
  image = DecodeOk(MakeBmp({1, 2, 8, 0, kPalette, {}, 40, false}, {1, 0, 0, 0, 2, 0, 0, 0}), &info);
  EXPECT_EQ(info.fileType, FileType::Dib);
  EXPECT_EQ(PixelAt(image, 0, 0), kGreen);  // bottom-up again
  EXPECT_EQ(PixelAt(image, 0, 1), kRed);
}

TEST(BmpReader, MalformedFilesFailWithAReason) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason;
  };
  auto twoByTwo = MakeBmp({2, 2, 24}, std::vector<std::uint8_t>(16, 0x55));
  auto truncated = twoByTwo;
  truncated.resize(truncated.size() - 3);
  auto headerSize41 = twoByTwo;
  headerSize41[14] = 41;
  auto offsetPastEnd = twoByTwo;
  offsetPastEnd[11] = 1;  // pixel data at 54 + 256
  auto paletteShort = MakeBmp({1, 1, 8}, {});  // 8-bit without its 256 colours
  std::vector<Case> cases = {
      {"pixel data cut short", truncated, "truncated"},
      {"unknown header size", headerSize41, "header size"},
      {"bit depth 7", MakeBmp({1, 1, 7}, {0, 0, 0, 0}), "bit depth"},
      {"no width", MakeBmp({0, 1, 24}, {0, 0, 0, 0}), "no pixels"},
      {"absurd width", MakeBmp({100000, 1, 24}, {}), "larger than allowed"},
      {"RLE with 32-bit pixels", MakeBmp({1, 1, 32, 1}, {0, 0, 0, 0}), "not supported"},
      {"RLE run past the row", MakeBmp({2, 1, 8, 1, kPalette}, {3, 1, 0, 1}), "end of a row"},
      {"RLE ends early", MakeBmp({2, 2, 8, 1, kPalette}, {2, 1, 0, 0}), "ends before"},
      {"RLE jump out of the image", MakeBmp({2, 2, 8, 1, kPalette}, {0, 2, 5, 0, 0, 1}), "leaves the bitmap"},
      {"RLE absolute run cut short", MakeBmp({4, 1, 8, 1, kPalette}, {0, 4, 1, 2}), "absolute run"},
      {"colour table cut short", paletteShort, "colour table"},
      {"pixel offset past the end", offsetPastEnd, "beyond the end"},
      // 16000 x 16000 needs a gigabyte: refused before anything is allocated.
      {"huge declared size", MakeBmp({16000, 16000, 8, 1, kPalette}, {0, 1}), "more than allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectDecodeFails(c.file, "BMP", c.reason);
  }
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
