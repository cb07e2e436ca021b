// DXT encoding, checked by decoding again. Quality promised: solid blocks decode exactly for
// every 565 colour and within 1 per channel for any colour; blocks of two 565 colours keep
// both; colours along one gradient stay within 13 per channel (a block whose colours spread
// in two directions cannot, with four colours on a line); DXT5 alpha of one value is exact.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/dxt.h"

namespace zarvo::platform::gfx {
namespace {

constexpr Format kAll[] = {Format::Dxt1, Format::Dxt2, Format::Dxt3, Format::Dxt4, Format::Dxt5};

// Encodes and decodes width x height texels.
std::vector<std::uint32_t> RoundTrip(Format f, const std::vector<std::uint32_t>& texels, int width, int height) {
  const int blocksAcross = (width + 3) / 4, blockBytes = f == Format::Dxt1 ? 8 : 16;
  std::vector<std::uint8_t> blocks(static_cast<std::size_t>(blocksAcross * blockBytes * ((height + 3) / 4)));
  EncodeDxt(f, texels.data(), width, width, height, blocks.data(), blocksAcross * blockBytes);
  std::vector<std::uint32_t> out(texels.size());
  DecodeDxt(f, blocks.data(), blocksAcross * blockBytes, width, height, out.data(), width);
  return out;
}

int ChannelError(std::uint32_t a, std::uint32_t b, int shift) {
  return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

int ColourError(std::uint32_t a, std::uint32_t b) {
  return std::max({ChannelError(a, b, 16), ChannelError(a, b, 8), ChannelError(a, b, 0)});
}

std::uint32_t From565(int r, int g, int b) {
  return 0xFF000000u | static_cast<std::uint32_t>(r << 3 | r >> 2) << 16 | static_cast<std::uint32_t>(g << 2 | g >> 4) << 8 |
         static_cast<std::uint32_t>(b << 3 | b >> 2);
}

TEST(DxtEncode, SolidBlocksOfA565ColourAreExact) {
  for (Format f : kAll) {
    for (int r = 0; r < 32; r += 3) {
      for (int g = 0; g < 64; g += 5) {
        for (int b = 0; b < 32; b += 7) {
          const std::uint32_t c = From565(r, g, b);
          const auto out = RoundTrip(f, std::vector<std::uint32_t>(16, c), 4, 4);
          ASSERT_EQ(out[5], c) << static_cast<std::uint32_t>(f) << " " << r << "," << g << "," << b;
        }
      }
    }
  }
}

TEST(DxtEncode, SolidBlocksOfAnyColourAreWithinOne) {
  for (Format f : kAll) {
    for (int v = 0; v < 256; ++v) {
      // Each channel through every value, the others at awkward values.
      for (std::uint32_t c : {0xFF000000u | v << 16 | 0x0301, 0xFF000000u | 0x7D00FE | v << 8, 0xFF7F8000u | v}) {
        const auto out = RoundTrip(f, std::vector<std::uint32_t>(16, c), 4, 4);
        ASSERT_LE(ColourError(out[0], c), 1) << std::hex << c;
        ASSERT_EQ(out[0], out[15]);
      }
    }
  }
}

TEST(DxtEncode, TwoColourBlocksKeepBothEndPoints) {
  const std::uint32_t a = From565(4, 35, 8), b = From565(20, 10, 30);
  std::vector<std::uint32_t> block(16);
  for (int i = 0; i < 16; ++i) block[i] = (i + i / 4) % 2 ? a : b;  // checkerboard
  for (Format f : kAll) {
    EXPECT_EQ(RoundTrip(f, block, 4, 4), block) << static_cast<std::uint32_t>(f);
  }
  // The end points themselves are the two colours.
  std::uint8_t out[8];
  EncodeDxt(Format::Dxt1, block.data(), 4, 4, 4, out, 8);
  const int c0 = out[0] | out[1] << 8, c1 = out[2] | out[3] << 8;
  EXPECT_EQ(std::max(c0, c1), 20 << 11 | 10 << 5 | 30);
  EXPECT_EQ(std::min(c0, c1), 4 << 11 | 35 << 5 | 8);
}

TEST(DxtEncode, SmoothGradientsStayClose) {
  // 16x16, red rising and blue falling 16 per texel across: a block spans 48 levels, so four
  // palette colours 16 apart leave at most 8, plus 565 rounding of the end points (4) and the
  // decoder's truncating thirds (1).
  std::vector<std::uint32_t> image(256);
  for (int i = 0; i < 256; ++i) image[i] = 0xFF004000u | (i % 16 * 16) << 16 | (255 - i % 16 * 16);
  for (Format f : kAll) {
    const auto out = RoundTrip(f, image, 16, 16);
    for (int i = 0; i < 256; ++i) ASSERT_LE(ColourError(out[i], image[i]), 13) << static_cast<std::uint32_t>(f) << " texel " << i;
  }
}

TEST(DxtEncode, Alpha) {
  // DXT5: one alpha value is exact; 0 and 255 with two inner values use the six-value mode.
  for (int a = 0; a < 256; ++a) {
    const std::uint32_t c = static_cast<std::uint32_t>(a) << 24 | 0x102030;
    ASSERT_EQ(RoundTrip(Format::Dxt5, std::vector<std::uint32_t>(16, c), 4, 4)[0] >> 24, static_cast<std::uint32_t>(a));
  }
  std::vector<std::uint32_t> mixed(16);
  const std::uint32_t alphas[4] = {0, 255, 100, 150};
  for (int i = 0; i < 16; ++i) mixed[i] = alphas[i % 4] << 24 | 0xFFFFFF;
  const auto five = RoundTrip(Format::Dxt5, mixed, 4, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(five[i] >> 24, alphas[i % 4]) << "texel " << i;

  // DXT3: four bits, so multiples of 17 are exact and the rest within 8.
  const auto three = RoundTrip(Format::Dxt3, mixed, 4, 4);
  EXPECT_EQ(three[0] >> 24, 0u);
  EXPECT_EQ(three[1] >> 24, 255u);
  EXPECT_EQ(three[2] >> 24, 102u);  // 100 rounds to 6, widened to 0x66

  // DXT1: alpha below 128 becomes transparent black, the rest opaque with its colour.
  std::vector<std::uint32_t> holes(16, 0xFFFF0000);
  holes[0] = 0x7FFF0000, holes[5] = 0x00000000, holes[10] = 0x80FF0000;
  const auto one = RoundTrip(Format::Dxt1, holes, 4, 4);
  EXPECT_EQ(one[0], 0u);
  EXPECT_EQ(one[5], 0u);
  EXPECT_EQ(one[10], 0xFFFF0000u);
  EXPECT_EQ(one[15], 0xFFFF0000u);
  EXPECT_EQ(RoundTrip(Format::Dxt1, std::vector<std::uint32_t>(16, 0), 4, 4)[3], 0u);
}

TEST(DxtEncode, PartialEdgeBlocks) {
  // 5x5: the right and bottom blocks hold one real column or row; the rest repeats it.
  std::vector<std::uint32_t> image(25, 0xFF0000FF);
  for (int i = 0; i < 5; ++i) image[i * 5 + 4] = 0xFFFF0000;  // last column red
  const auto out = RoundTrip(Format::Dxt1, image, 5, 5);
  EXPECT_EQ(out, image);
}

}  // namespace
}  // namespace zarvo::platform::gfx
