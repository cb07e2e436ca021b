#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/dxt.h"
#include "platform/gfx/format.h"

namespace zarvo::platform::gfx {
namespace {

TEST(PixelFormats, BitsPerPixel) {
  struct Case {
    Format format;
    int bits;
  };
  for (Case c : {Case{Format::X8R8G8B8, 32}, Case{Format::R8G8B8, 24}, Case{Format::R5G6B5, 16},
                 Case{Format::A4R4G4B4, 16}, Case{Format::A8, 8}, Case{Format::L8, 8}, Case{Format::D24S8, 32},
                 Case{Format::D16, 16}, Case{Format::Dxt1, 4}, Case{Format::Dxt5, 8}, Case{Format::Unknown, 0},
                 Case{static_cast<Format>(12345), 0}}) {
    EXPECT_EQ(FormatBits(c.format), c.bits) << static_cast<int>(c.format);
  }
}

// Packed 16-bit layouts, worked out bit by bit from their channel positions.
TEST(PixelFormats, SixteenBitPacking) {
  struct Case {
    Format format;
    std::uint32_t argb;
    std::uint16_t packed;
  };
  for (Case c : {Case{Format::R5G6B5, 0xFFFF0000, 0xF800}, Case{Format::R5G6B5, 0xFF00FF00, 0x07E0},
                 Case{Format::R5G6B5, 0xFF0000FF, 0x001F}, Case{Format::A1R5G5B5, 0x80FF0000, 0xFC00},
                 Case{Format::A1R5G5B5, 0x7F00FF00, 0x03E0}, Case{Format::X1R5G5B5, 0xFFFFFFFF, 0x7FFF},
                 Case{Format::A4R4G4B4, 0x12345678, 0x1357}, Case{Format::A8R3G3B2, 0x80FF00FF, 0x80E3},
                 Case{Format::A8L8, 0x40FFFFFF, 0x40FF}}) {
    std::uint8_t bytes[2];
    WriteArgb(c.format, bytes, c.argb);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, c.packed) << std::hex << c.argb;
  }
}

TEST(PixelFormats, WideningRepeatsTheHighBits) {
  std::uint16_t white565 = 0xFFFF, mid = 0x8410;  // r 16, g 32, b 16
  EXPECT_EQ(ReadArgb(Format::R5G6B5, &white565), 0xFFFFFFFFu);
  EXPECT_EQ(ReadArgb(Format::R5G6B5, &mid), 0xFF848284u);
  std::uint8_t l = 0x80;
  EXPECT_EQ(ReadArgb(Format::L8, &l), 0xFF808080u);
  EXPECT_EQ(ReadArgb(Format::A8, &l), 0x80000000u);
  std::uint8_t rgb[3] = {0x03, 0x02, 0x01};  // stored blue, green, red
  EXPECT_EQ(ReadArgb(Format::R8G8B8, rgb), 0xFF010203u);
  std::uint32_t g16r16 = 0xFFFF0000u;  // green full, red zero, blue reads as full
  EXPECT_EQ(ReadArgb(Format::G16R16, &g16r16), 0xFF00FFFFu);
}

TEST(PixelFormats, PackedValuesSurviveARoundTrip) {
  for (Format f : {Format::R5G6B5, Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4, Format::X4R4G4B4,
                   Format::A8R3G3B2, Format::A8L8}) {
    for (std::uint32_t v = 0; v < 0x10000; v += 97) {
      std::uint16_t in = static_cast<std::uint16_t>(v), out = 0;
      if (f == Format::X1R5G5B5) in &= 0x7FFF;
      if (f == Format::X4R4G4B4) in &= 0x0FFF;
      WriteArgb(f, &out, ReadArgb(f, &in));
      ASSERT_EQ(out, in) << static_cast<int>(f) << " " << v;
    }
  }
}

TEST(PixelFormats, RowConversionMatchesPixelConversion) {
  const std::uint32_t argb[5] = {0xFF102030, 0x80FFFFFF, 0x00000000, 0x7F7F7F7F, 0xFFFF00FF};
  for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8, Format::R8G8B8, Format::R5G6B5, Format::A4R4G4B4, Format::L8}) {
    std::uint8_t row[5 * 4], one[4];
    std::uint32_t back[5];
    RowFromArgb(f, argb, row, 5);
    RowToArgb(f, row, back, 5);
    const int bytes = FormatBits(f) / 8;
    for (int i = 0; i < 5; ++i) {
      WriteArgb(f, one, argb[i]);
      EXPECT_EQ(std::memcmp(one, row + i * bytes, bytes), 0) << static_cast<int>(f);
      EXPECT_EQ(back[i], ReadArgb(f, one)) << static_cast<int>(f);
    }
  }
}

TEST(PixelFormats, StorageOfCompressedFormats) {
  EXPECT_EQ(RowBytes(Format::Dxt1, 10), 24);  // 3 blocks of 8 bytes
  EXPECT_EQ(RowBytes(Format::Dxt5, 4), 16);
  EXPECT_EQ(StorageRows(Format::Dxt3, 5), 2);
  EXPECT_EQ(RowBytes(Format::R5G6B5, 7), 14);
  EXPECT_EQ(RowBytes(Format::A8R8G8B8, -1), 0);
}

// Hand-built blocks: end points red (0xF800) and blue (0x001F).
TEST(Dxt, Dxt1FourColourAndThreeColourModes) {
  std::uint32_t t[16];
  // c0 > c1: four colours; indices 0,1,2,3 in the first row.
  const std::uint8_t four[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
  DecodeDxtBlock(Format::Dxt1, four, t);
  EXPECT_EQ(t[0], 0xFFFF0000u);
  EXPECT_EQ(t[1], 0xFF0000FFu);
  EXPECT_EQ(t[2], 0xFFAA0055u);  // two thirds red, one third blue
  EXPECT_EQ(t[3], 0xFF5500AAu);
  EXPECT_EQ(t[4], 0xFFFF0000u);  // second row: index 0
  // c0 <= c1: three colours and transparent black.
  const std::uint8_t three[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
  DecodeDxtBlock(Format::Dxt1, three, t);
  EXPECT_EQ(t[2], 0xFF7F007Fu);
  EXPECT_EQ(t[3], 0x00000000u);
}

TEST(Dxt, Dxt3AndDxt5Alpha) {
  std::uint32_t t[16];
  std::uint8_t dxt3[16] = {0x0F, 0xF0};  // texel 0 alpha 15, texel 1 alpha 0, texel 2 alpha 0, texel 3 alpha 15
  dxt3[8] = 0xFF;
  dxt3[9] = 0xFF;  // white colour end points
  DecodeDxtBlock(Format::Dxt3, dxt3, t);
  EXPECT_EQ(t[0], 0xFFFFFFFFu);
  EXPECT_EQ(t[1], 0x00FFFFFFu);
  EXPECT_EQ(t[3], 0xFFFFFFFFu);

  // DXT5 with a0 = 200 > a1 = 60: index 2 is (6 * 200 + 60) / 7 = 180; a0 <= a1 mode: index 7 is 255.
  std::uint8_t dxt5[16] = {200, 60, 0x02};  // texel 0 uses index 2
  DecodeDxtBlock(Format::Dxt5, dxt5, t);
  EXPECT_EQ(t[0] >> 24, 180u);
  EXPECT_EQ(t[1] >> 24, 200u);  // index 0
  std::uint8_t low[16] = {10, 20, 0x07};  // six-value mode, texel 0 index 7
  DecodeDxtBlock(Format::Dxt5, low, t);
  EXPECT_EQ(t[0] >> 24, 255u);
}

TEST(Dxt, PartialBlocksAreClippedToTheImage) {
  // A 5x1 image takes two DXT1 blocks; only the texels inside are written.
  std::uint8_t blocks[16] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0, 0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  std::uint32_t out[6] = {1, 1, 1, 1, 1, 0xDEADBEEF};
  DecodeDxt(Format::Dxt1, blocks, 16, 5, 1, out, 5);
  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[4], 0xFF0000FFu);
  EXPECT_EQ(out[5], 0xDEADBEEFu);
}

}  // namespace
}  // namespace zarvo::platform::gfx
