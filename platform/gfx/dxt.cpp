// Decoding of DXT blocks.
#include "platform/gfx/dxt.h"

#include <algorithm>

namespace zarvo::platform::gfx {
namespace {

// Widens each 5- or 6-bit field to 8 bits by copying its top bits into the low bits, so 31 becomes
// 255 and 0 stays 0; for example, red 31 gives 248 | 7 = 255. The result is always opaque.
std::uint32_t Expand565(std::uint32_t c) {
  std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// a * wa + b * wb over (wa + wb), channel by channel, alpha 255.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int wa, int wb) {
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Integer division truncates, so channels 255 and 0 mixed 2:1 give 510 / 3 = 170.
    out |= ((ca * wa + cb * wb) / (wa + wb)) << shift;
  }
  return out;
}

std::uint16_t Load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The colour half of a block: 16 texels from two 565 end points and 2-bit indices.
// `threeColour` allows DXT1's mode with transparent black when the first end point is not
// larger than the second.
void DecodeColours(const std::uint8_t* block, bool threeColour, std::uint32_t texels[16]) {
  std::uint16_t c0 = Load16(block), c1 = Load16(block + 2);
  std::uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
  // The raw 16-bit values are compared unsigned. Equal end points select the three-colour mode in
  // DXT1. The colour halves of DXT2 to DXT5 always take four colours.
  if (c0 > c1 || !threeColour) {
    palette[2] = Mix(palette[0], palette[1], 2, 1);
    palette[3] = Mix(palette[0], palette[1], 1, 2);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1);
    palette[3] = 0;  // transparent black
  }
  for (int i = 0; i < 16; ++i) {
    // Each of the four index bytes holds one row, with the leftmost texel in the lowest two bits;
    // for example, texel 6 reads bits 4-5 of byte 5.
    int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    texels[i] = palette[index];
  }
}

void ApplyExplicitAlpha(const std::uint8_t* block, std::uint32_t texels[16]) {
  for (int i = 0; i < 16; ++i) {
    // Each byte holds two 4-bit alphas, low nibble first. Repeating the nibble maps 15 to 255 and
    // 8 to 136.
    std::uint32_t a4 = (block[i / 2] >> (4 * (i % 2))) & 15;
    texels[i] = (texels[i] & 0x00FFFFFFu) | ((a4 << 4 | a4) << 24);
  }
}

void ApplyInterpolatedAlpha(const std::uint8_t* block, std::uint32_t texels[16]) {
  std::uint32_t a0 = block[0], a1 = block[1];
  std::uint32_t alpha[8] = {a0, a1};
  if (a0 > a1) {
    // With i = 2 this gives (6 * a0 + a1) / 7.
    for (int i = 2; i < 8; ++i) alpha[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
  } else {
    for (int i = 2; i < 6; ++i) alpha[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  std::uint64_t bits = 0;
  // Six bytes make 48 bits of 3-bit indices, little-endian, with texel i at bit 3i.
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) {
    std::uint32_t a = alpha[(bits >> (3 * i)) & 7];
    texels[i] = (texels[i] & 0x00FFFFFFu) | (a << 24);
  }
}

}  // namespace

void DecodeDxtBlock(Format format, const std::uint8_t* block, std::uint32_t texels[16]) {
  switch (format) {
    case Format::Dxt1:
      DecodeColours(block, true, texels);
      break;
    case Format::Dxt2:
    case Format::Dxt3:
      DecodeColours(block + 8, false, texels);
      ApplyExplicitAlpha(block, texels);
      break;
    case Format::Dxt4:
    case Format::Dxt5:
      DecodeColours(block + 8, false, texels);
      ApplyInterpolatedAlpha(block, texels);
      break;
    default:
      // An unknown format yields 16 zero texels (transparent black).
      std::fill(texels, texels + 16, 0u);
      break;
  }
}

void DecodeDxt(Format format, const std::uint8_t* blocks, int blockPitch, int width, int height,
               std::uint32_t* dst, int dstPitch) {
  const int blockBytes = format == Format::Dxt1 ? 8 : 16;
  std::uint32_t texels[16];
  for (int by = 0; by < (height + 3) / 4; ++by) {
    for (int bx = 0; bx < (width + 3) / 4; ++bx) {
      DecodeDxtBlock(format, blocks + by * blockPitch + bx * blockBytes, texels);
      // The block counts round up, so a width of 5 gives two block columns, and the second writes
      // only x = 4.
      for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
        for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
          dst[(by * 4 + y) * dstPitch + bx * 4 + x] = texels[y * 4 + x];
        }
      }
    }
  }
}

}  // namespace zarvo::platform::gfx
