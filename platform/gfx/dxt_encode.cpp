// Encoding of DXT blocks.
//
// Colours: a block of one colour takes, per channel, the pair of 5- or 6-bit end points whose
// two-thirds mix comes nearest to it, so it decodes exactly whenever the format can express
// the colour (any 565 colour and most others) and otherwise within 1 per channel. Other
// blocks take end points on the principal axis of their colours, refined twice by least
// squares; a block of two 565 colours keeps both exactly. DXT1 texels with alpha below 128
// become transparent black through the three-colour mode. Alpha: DXT3 stores alpha rounded
// to 4 bits; DXT5 picks the better of its two interpolation modes. DXT2 and DXT4 are written
// like DXT3 and DXT5 (colours are not premultiplied).
//
// Palettes are read back through the decoder, so the encoder picks indices for exactly the
// colours the decoder will produce.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/gfx/dxt.h"

namespace zarvo::platform::gfx {
namespace {

constexpr std::uint8_t kIndicesZeroToThree = 0xE4;  // texels 0..3 use indices 0, 1, 2, 3

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

struct Colour {
  float r = 0, g = 0, b = 0;
};

Colour ToColour(std::uint32_t argb) {
  return {static_cast<float>(Channel(argb, 16)), static_cast<float>(Channel(argb, 8)), static_cast<float>(Channel(argb, 0))};
}

std::uint16_t Pack565(float r, float g, float b) {
  auto q = [](float v, int max) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f) * static_cast<float>(max) / 255.0f));
  };
  return static_cast<std::uint16_t>(q(r, 31) << 11 | q(g, 63) << 5 | q(b, 31));
}

// The four colours of end points c0, c1 as the decoder produces them (DXT1 with c0 <= c1:
// three colours and transparent black).
std::array<std::uint32_t, 4> Palette(std::uint16_t c0, std::uint16_t c1, bool dxt1) {
  std::uint8_t block[16] = {};
  std::uint8_t* colour = dxt1 ? block : block + 8;
  colour[0] = static_cast<std::uint8_t>(c0), colour[1] = static_cast<std::uint8_t>(c0 >> 8);
  colour[2] = static_cast<std::uint8_t>(c1), colour[3] = static_cast<std::uint8_t>(c1 >> 8);
  colour[4] = kIndicesZeroToThree;
  std::uint32_t texels[16];
  DecodeDxtBlock(dxt1 ? Format::Dxt1 : Format::Dxt3, block, texels);
  return {texels[0], texels[1], texels[2], texels[3]};
}

int Distance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return sum;
}

// ---- Colour half ----------------------------------------------------------------------------

struct ColourBlock {
  std::uint16_t c0 = 0, c1 = 0;
  std::uint8_t index[16] = {};
  int error = 0;
};

// Indices for the given end points: the nearest palette colour per texel; transparent texels
// take index 3 (only in DXT1's three-colour mode, where c0 <= c1).
ColourBlock Assign(std::uint16_t c0, std::uint16_t c1, const std::uint32_t texels[16], const bool transparent[16],
                   bool dxt1) {
  ColourBlock block{c0, c1};
  const auto palette = Palette(c0, c1, dxt1);
  const int usable = dxt1 && c0 <= c1 ? 3 : 4;
  for (int i = 0; i < 16; ++i) {
    if (transparent[i]) {
      block.index[i] = 3;
      continue;
    }
    int best = 0, bestDistance = Distance(texels[i], palette[0]);
    for (int k = 1; k < usable; ++k) {
      const int d = Distance(texels[i], palette[k]);
      if (d < bestDistance) best = k, bestDistance = d;
    }
    block.index[i] = static_cast<std::uint8_t>(best);
    block.error += bestDistance;
  }
  return block;
}

// Puts the end points in the order the mode needs: c0 > c1 for four colours (DXT1 reads
// c0 <= c1 as the three-colour mode), c0 <= c1 for three colours.
ColourBlock Ordered(std::uint16_t a, std::uint16_t b, const std::uint32_t texels[16], const bool transparent[16],
                    bool dxt1, bool threeColour) {
  if (threeColour) return Assign(std::min(a, b), std::max(a, b), texels, transparent, dxt1);
  if (a == b) {  // one colour: index 0 in either mode
    ColourBlock block = Assign(a, b, texels, transparent, false);
    for (std::uint8_t& i : block.index) i = 0;
    return block;
  }
  return Assign(std::max(a, b), std::min(a, b), texels, transparent, dxt1);
}

// Per 8-bit value, the 5- or 6-bit end points whose two-thirds mix (2 * e0 + e1) / 3 comes
// nearest to it, measured through the decoder.
struct SingleColourTable {
  std::uint8_t first[256] = {}, second[256] = {};
  SingleColourTable(int bits, int shift) {
    int best[256];
    std::fill(best, best + 256, 1 << 20);
    const int count = 1 << bits;
    for (int a = 0; a < count; ++a) {
      for (int b = 0; b < count; ++b) {
        const auto palette = Palette(static_cast<std::uint16_t>(a << shift), static_cast<std::uint16_t>(b << shift), false);
        const int mixed = Channel(palette[2], shift == 11 ? 16 : shift == 5 ? 8 : 0);
        for (int v = std::max(0, mixed - 3); v <= std::min(255, mixed + 3); ++v) {
          const int d = std::abs(v - mixed);
          if (d < best[v]) best[v] = d, first[v] = static_cast<std::uint8_t>(a), second[v] = static_cast<std::uint8_t>(b);
        }
      }
    }
  }
};

ColourBlock SingleColour(std::uint32_t colour, const std::uint32_t texels[16], const bool transparent[16], bool dxt1) {
  static const SingleColourTable red(5, 11), green(6, 5), blue(5, 0);
  const int r = Channel(colour, 16), g = Channel(colour, 8), b = Channel(colour, 0);
  const auto c0 = static_cast<std::uint16_t>(red.first[r] << 11 | green.first[g] << 5 | blue.first[b]);
  const auto c1 = static_cast<std::uint16_t>(red.second[r] << 11 | green.second[g] << 5 | blue.second[b]);
  ColourBlock block = Ordered(c0, c1, texels, transparent, dxt1, false);
  const std::uint8_t mix = c0 == c1 ? 0 : c0 > c1 ? 2 : 3;  // the two-thirds mix, whichever way round
  for (std::uint8_t& i : block.index) i = mix;
  return block;
}

// End points along the principal axis of the texels' colours.
void PrincipalEnds(const Colour* colours, int count, Colour& low, Colour& high) {
  Colour mean;
  for (int i = 0; i < count; ++i) mean.r += colours[i].r, mean.g += colours[i].g, mean.b += colours[i].b;
  mean.r /= count, mean.g /= count, mean.b /= count;
  float c[6] = {};  // rr, rg, rb, gg, gb, bb
  for (int i = 0; i < count; ++i) {
    const float r = colours[i].r - mean.r, g = colours[i].g - mean.g, b = colours[i].b - mean.b;
    c[0] += r * r, c[1] += r * g, c[2] += r * b, c[3] += g * g, c[4] += g * b, c[5] += b * b;
  }
  // Power iteration, from the covariance row of the widest channel (a start of (1, 1, 1)
  // would be orthogonal to the axis of, say, red against blue).
  const int widest = c[0] >= c[3] && c[0] >= c[5] ? 0 : c[3] >= c[5] ? 1 : 2;
  const float rows[3][3] = {{c[0], c[1], c[2]}, {c[1], c[3], c[4]}, {c[2], c[4], c[5]}};
  float ax = rows[widest][0], ay = rows[widest][1], az = rows[widest][2];
  if (std::max({std::abs(ax), std::abs(ay), std::abs(az)}) < 1e-6f) ax = ay = az = 1;
  for (int step = 0; step < 8; ++step) {
    const float x = c[0] * ax + c[1] * ay + c[2] * az, y = c[1] * ax + c[3] * ay + c[4] * az,
                z = c[2] * ax + c[4] * ay + c[5] * az;
    const float length = std::max({std::abs(x), std::abs(y), std::abs(z)});
    if (length < 1e-6f) break;
    ax = x / length, ay = y / length, az = z / length;
  }
  float lo = 1e30f, hi = -1e30f;
  for (int i = 0; i < count; ++i) {
    const float t = (colours[i].r - mean.r) * ax + (colours[i].g - mean.g) * ay + (colours[i].b - mean.b) * az;
    lo = std::min(lo, t), hi = std::max(hi, t);
  }
  const float norm = ax * ax + ay * ay + az * az;
  lo /= norm, hi /= norm;
  low = {mean.r + lo * ax, mean.g + lo * ay, mean.b + lo * az};
  high = {mean.r + hi * ax, mean.g + hi * ay, mean.b + hi * az};
}

// End points that best fit the texels for the current indices (least squares), or false
// when the indices do not pin down two end points.
bool FitEnds(const ColourBlock& block, const std::uint32_t texels[16], const bool transparent[16], bool threeColour,
             Colour& e0, Colour& e1) {
  // Weight of c0 for each index; c1 gets the rest.
  const float weight[4] = {1.0f, 0.0f, threeColour ? 0.5f : 2.0f / 3.0f, threeColour ? 0.0f : 1.0f / 3.0f};
  float aa = 0, ab = 0, bb = 0;
  Colour ax, bx;
  for (int i = 0; i < 16; ++i) {
    if (transparent[i] || (threeColour && block.index[i] == 3)) continue;
    const float a = weight[block.index[i]], b = 1.0f - a;
    const Colour c = ToColour(texels[i]);
    aa += a * a, ab += a * b, bb += b * b;
    ax.r += a * c.r, ax.g += a * c.g, ax.b += a * c.b;
    bx.r += b * c.r, bx.g += b * c.g, bx.b += b * c.b;
  }
  const float det = aa * bb - ab * ab;
  if (std::abs(det) < 1e-6f) return false;
  e0 = {(ax.r * bb - bx.r * ab) / det, (ax.g * bb - bx.g * ab) / det, (ax.b * bb - bx.b * ab) / det};
  e1 = {(bx.r * aa - ax.r * ab) / det, (bx.g * aa - ax.g * ab) / det, (bx.b * aa - ax.b * ab) / det};
  return true;
}

ColourBlock EncodeColours(const std::uint32_t texels[16], bool dxt1) {
  bool transparent[16];
  Colour opaque[16];
  int count = 0;
  bool solid = true;
  for (int i = 0; i < 16; ++i) {
    transparent[i] = dxt1 && (texels[i] >> 24) < 128;
    if (transparent[i]) continue;
    opaque[count++] = ToColour(texels[i]);
    solid = solid && (texels[i] & 0xFFFFFF) == (texels[0] & 0xFFFFFF);
  }
  const bool threeColour = count < 16;  // only DXT1 has transparent texels
  if (count == 0) return Ordered(0, 0, texels, transparent, dxt1, true);
  if (solid && !threeColour) return SingleColour(texels[0], texels, transparent, dxt1);

  Colour low, high;
  PrincipalEnds(opaque, count, low, high);
  ColourBlock best = Ordered(Pack565(low.r, low.g, low.b), Pack565(high.r, high.g, high.b), texels, transparent,
                             dxt1, threeColour);
  for (int round = 0; round < 2 && best.error > 0; ++round) {
    Colour e0, e1;
    if (!FitEnds(best, texels, transparent, threeColour && dxt1, e0, e1)) break;
    const ColourBlock next = Ordered(Pack565(e0.r, e0.g, e0.b), Pack565(e1.r, e1.g, e1.b), texels, transparent,
                                     dxt1, threeColour);
    if (next.error >= best.error) break;
    best = next;
  }
  return best;
}

void StoreColours(const ColourBlock& block, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(block.c0), out[1] = static_cast<std::uint8_t>(block.c0 >> 8);
  out[2] = static_cast<std::uint8_t>(block.c1), out[3] = static_cast<std::uint8_t>(block.c1 >> 8);
  for (int row = 0; row < 4; ++row) {
    out[4 + row] = static_cast<std::uint8_t>(block.index[row * 4] | block.index[row * 4 + 1] << 2 |
                                             block.index[row * 4 + 2] << 4 | block.index[row * 4 + 3] << 6);
  }
}

// ---- Alpha halves ---------------------------------------------------------------------------

void EncodeExplicitAlpha(const std::uint32_t texels[16], std::uint8_t* out) {
  std::memset(out, 0, 8);
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t a4 = ((texels[i] >> 24) * 15 + 127) / 255;
    out[i / 2] = static_cast<std::uint8_t>(out[i / 2] | a4 << (4 * (i % 2)));
  }
}

// Interpolated alpha with end points a0, a1: indices nearest to each texel; returns the
// squared error and writes the 8 bytes.
int TryInterpolatedAlpha(int a0, int a1, const std::uint32_t texels[16], std::uint8_t* out) {
  std::uint8_t probe[16] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t(i) << (3 * i);  // texel i uses index i
  for (int i = 0; i < 6; ++i) probe[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  std::uint32_t decoded[16];
  DecodeDxtBlock(Format::Dxt5, probe, decoded);
  bits = 0;
  int error = 0;
  for (int i = 0; i < 16; ++i) {
    const int a = static_cast<int>(texels[i] >> 24);
    int best = 0, bestDistance = 1 << 20;
    for (int k = 0; k < 8; ++k) {
      const int d = std::abs(a - static_cast<int>(decoded[k] >> 24));
      if (d < bestDistance) best = k, bestDistance = d;
    }
    bits |= std::uint64_t(best) << (3 * i);
    error += bestDistance * bestDistance;
  }
  out[0] = static_cast<std::uint8_t>(a0), out[1] = static_cast<std::uint8_t>(a1);
  for (int i = 0; i < 6; ++i) out[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return error;
}

void EncodeInterpolatedAlpha(const std::uint32_t texels[16], std::uint8_t* out) {
  int lo = 255, hi = 0, innerLo = 255, innerHi = 0;
  for (int i = 0; i < 16; ++i) {
    const int a = static_cast<int>(texels[i] >> 24);
    lo = std::min(lo, a), hi = std::max(hi, a);
    if (a != 0 && a != 255) innerLo = std::min(innerLo, a), innerHi = std::max(innerHi, a);
  }
  // Eight values between hi and lo, or six between the inner values plus exact 0 and 255.
  const int eight = TryInterpolatedAlpha(hi, lo, texels, out);
  if (eight == 0) return;
  std::uint8_t six[8];
  if (innerLo > innerHi) innerLo = innerHi = lo;
  if (TryInterpolatedAlpha(innerLo, innerHi, texels, six) < eight) std::memcpy(out, six, 8);
}

}  // namespace

void EncodeDxt(Format format, const std::uint32_t* src, int srcPitch, int width, int height, std::uint8_t* blocks,
               int blockPitch) {
  const bool dxt1 = format == Format::Dxt1;
  const int blockBytes = dxt1 ? 8 : 16;
  std::uint32_t texels[16];
  for (int by = 0; by < (height + 3) / 4; ++by) {
    for (int bx = 0; bx < (width + 3) / 4; ++bx) {
      for (int i = 0; i < 16; ++i) {  // edge blocks repeat the last row and column
        const int x = std::min(bx * 4 + i % 4, width - 1), y = std::min(by * 4 + i / 4, height - 1);
        texels[i] = src[static_cast<std::ptrdiff_t>(y) * srcPitch + x];
      }
      std::uint8_t* out = blocks + static_cast<std::ptrdiff_t>(by) * blockPitch + bx * blockBytes;
      if (format == Format::Dxt2 || format == Format::Dxt3) EncodeExplicitAlpha(texels, out);
      if (format == Format::Dxt4 || format == Format::Dxt5) EncodeInterpolatedAlpha(texels, out);
      StoreColours(EncodeColours(texels, dxt1), dxt1 ? out : out + 8);
    }
  }
}

}  // namespace zarvo::platform::gfx
