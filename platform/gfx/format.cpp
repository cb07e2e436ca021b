/*
 * Converts single pixels and rows between the declared formats and 0xAARRGGBB, and reports sizes
 * and classes of format codes. Formats that fit one word get a Packed entry: reads go LoadWord,
 * Field and Widen per channel, then Argb; writes go Narrow per channel into a word, then
 * StoreWord. R8G8B8 and A16B16G16R16 are handled byte by byte, and the row functions copy A8R8G8B8
 * and X8R8G8B8 with memcpy. Codes without a conversion read as 0 and are never written.
 */
#include "platform/gfx/format.h"

#include <cstring>

namespace zarvo::platform::gfx {
namespace {

// n-bit channel value to 8 bits by repeating its bits (31 -> 255, 16 -> 132 for 5 bits).
constexpr std::uint32_t Widen(std::uint32_t v, int bits) {
  // Wider channels keep only their top eight bits: 1023 in 10 bits gives 255.
  if (bits >= 8) return v >> (bits - 8);
  std::uint32_t out = 0;
  int filled = 0;
  // Copies of v are concatenated until 8 bits are filled, then the surplus low bits are dropped: 5
  // bits take two copies and a shift of 2, 3 bits take three copies and a shift of 1.
  while (filled < 8) {
    out = (out << bits) | v;
    filled += bits;
  }
  return out >> (filled - 8);
}

// 8-bit channel value to n bits, keeping the high bits (or repeating them for n > 8).
constexpr std::uint32_t Narrow(std::uint32_t v8, int bits) {
  // The high bits undo Widen exactly: 132 to 5 bits is 132 >> 3 = 16.
  if (bits <= 8) return v8 >> (8 - bits);
  std::uint32_t out = 0;
  int filled = 0;
  // Repeating the byte makes 255 all ones: 0xFFFF >> 6 = 1023 for 10 bits, and v8 * 257 for 16.
  while (filled < bits) {
    out = (out << 8) | v8;
    filled += 8;
  }
  return out >> (filled - bits);
}

constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// A format laid out as up to four channels in one 8-, 16- or 32-bit word.
struct Packed {
  int bytes;
  int aBits, aShift;  // aBits 0: alpha reads as 255
  int rBits, rShift;
  int gBits, gShift;
  int bBits, bShift;  // bBits 0 with rBits/gBits set: blue reads as 255 (two-channel formats)
  bool luminance;     // r holds luminance for all three colour channels
};

// Entries read bytes, then bits and shift for a, r, g, b, then the luminance flag; false sends
// ReadArgb and WriteArgb to their byte-wise cases or to nothing.
bool PackedLayout(Format f, Packed& p) {
  switch (f) {
    case Format::A8R8G8B8: p = {4, 8, 24, 8, 16, 8, 8, 8, 0, false}; return true;
    case Format::X8R8G8B8: p = {4, 0, 0, 8, 16, 8, 8, 8, 0, false}; return true;
    case Format::A8B8G8R8: p = {4, 8, 24, 8, 0, 8, 8, 8, 16, false}; return true;
    case Format::X8B8G8R8: p = {4, 0, 0, 8, 0, 8, 8, 8, 16, false}; return true;
    case Format::A2B10G10R10: p = {4, 2, 30, 10, 0, 10, 10, 10, 20, false}; return true;
    case Format::A2R10G10B10: p = {4, 2, 30, 10, 20, 10, 10, 10, 0, false}; return true;
    // No blue here, so reads give blue 255 and writes drop it.
    case Format::G16R16: p = {4, 0, 0, 16, 0, 16, 16, 0, 0, false}; return true;
    case Format::R5G6B5: p = {2, 0, 0, 5, 11, 6, 5, 5, 0, false}; return true;
    case Format::X1R5G5B5: p = {2, 0, 0, 5, 10, 5, 5, 5, 0, false}; return true;
    case Format::A1R5G5B5: p = {2, 1, 15, 5, 10, 5, 5, 5, 0, false}; return true;
    case Format::A4R4G4B4: p = {2, 4, 12, 4, 8, 4, 4, 4, 0, false}; return true;
    case Format::X4R4G4B4: p = {2, 0, 0, 4, 8, 4, 4, 4, 0, false}; return true;
    case Format::A8R3G3B2: p = {2, 8, 8, 3, 5, 3, 2, 2, 0, false}; return true;
    case Format::R3G3B2: p = {1, 0, 0, 3, 5, 3, 2, 2, 0, false}; return true;
    case Format::A8L8: p = {2, 8, 8, 8, 0, 0, 0, 0, 0, true}; return true;
    case Format::A4L4: p = {1, 4, 4, 4, 0, 0, 0, 0, 0, true}; return true;
    case Format::L8: p = {1, 0, 0, 8, 0, 0, 0, 0, 0, true}; return true;
    // Only alpha, so colour reads as black.
    case Format::A8: p = {1, 8, 0, 0, 0, 0, 0, 0, 0, false}; return true;
    default: return false;
  }
}

// Two-byte words are little-endian; four-byte words use host order, as do the memcpy row paths, so
// both paths agree.
std::uint32_t LoadWord(const void* pixel, int bytes) {
  const auto* b = static_cast<const std::uint8_t*>(pixel);
  switch (bytes) {
    case 1: return b[0];
    case 2: return static_cast<std::uint32_t>(b[0] | b[1] << 8);
    default: {
      std::uint32_t v;
      std::memcpy(&v, b, 4);
      return v;
    }
  }
}

void StoreWord(void* pixel, int bytes, std::uint32_t v) {
  auto* b = static_cast<std::uint8_t*>(pixel);
  switch (bytes) {
    case 1: b[0] = static_cast<std::uint8_t>(v); break;
    case 2:
      b[0] = static_cast<std::uint8_t>(v);
      b[1] = static_cast<std::uint8_t>(v >> 8);
      break;
    default: std::memcpy(b, &v, 4); break;
  }
}

// Widths here are at most 16, so the 1u shift stays in range.
std::uint32_t Field(std::uint32_t word, int bits, int shift) { return (word >> shift) & ((1u << bits) - 1); }

// Missing alpha reads as 255: R5G6B5 0xF800 gives red 31, widened to 255, so 0xFFFF0000.
std::uint32_t UnpackArgb(const Packed& p, std::uint32_t w) {
  std::uint32_t a = p.aBits ? Widen(Field(w, p.aBits, p.aShift), p.aBits) : 255;
  if (p.luminance) {
    std::uint32_t l = Widen(Field(w, p.rBits, p.rShift), p.rBits);
    return Argb(a, l, l, l);
  }
  std::uint32_t r = p.rBits ? Widen(Field(w, p.rBits, p.rShift), p.rBits) : 0;
  std::uint32_t g = p.gBits ? Widen(Field(w, p.gBits, p.gShift), p.gBits) : 0;
  // A missing blue is 255 only when red exists (G16R16); A8 keeps all colour at 0.
  std::uint32_t b = p.bBits ? Widen(Field(w, p.bBits, p.bShift), p.bBits) : (p.rBits ? 255 : 0);
  return Argb(a, r, g, b);
}

// Channels the format lacks are dropped and unused bits stay 0.
std::uint32_t PackArgb(const Packed& p, std::uint32_t argb) {
  std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  std::uint32_t w = 0;
  if (p.aBits) w |= Narrow(a, p.aBits) << p.aShift;
  if (p.luminance) {
    // The weights sum to 256, so white stays 255; pure red 255 gives (13770 + 128) >> 8 = 54.
    std::uint32_t l = (r * 54 + g * 183 + b * 19 + 128) >> 8;  // Rec. 709 weights in 8.8
    if (l > 255) l = 255;
    return w | Narrow(l, p.rBits) << p.rShift;
  }
  if (p.rBits) w |= Narrow(r, p.rBits) << p.rShift;
  if (p.gBits) w |= Narrow(g, p.gBits) << p.gShift;
  if (p.bBits) w |= Narrow(b, p.bBits) << p.bShift;
  return w;
}

}  // namespace

// DXT sizes are averages over a 4x4 block; RowBytes handles compressed formats first because
// DXT1's 4 / 8 is 0.
int FormatBits(Format format) {
  switch (format) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::A2B10G10R10: case Format::A8B8G8R8:
    case Format::X8B8G8R8: case Format::G16R16: case Format::A2R10G10B10: case Format::X8L8V8U8:
    case Format::Q8W8V8U8: case Format::V16U16: case Format::D32: case Format::D24S8: case Format::D24X8:
    case Format::D24X4S4: case Format::Index32:
      return 32;
    case Format::R8G8B8:
      return 24;
    case Format::R5G6B5: case Format::X1R5G5B5: case Format::A1R5G5B5: case Format::A4R4G4B4:
    case Format::A8R3G3B2: case Format::X4R4G4B4: case Format::A8P8: case Format::A8L8: case Format::V8U8:
    case Format::L6V5U5: case Format::D16Lockable: case Format::D15S1: case Format::D16: case Format::Index16:
      return 16;
    case Format::R3G3B2: case Format::A8: case Format::P8: case Format::L8: case Format::A4L4:
    case Format::Dxt2: case Format::Dxt3: case Format::Dxt4: case Format::Dxt5:
      return 8;
    case Format::A16B16G16R16:
      return 64;
    case Format::Dxt1:
      return 4;
    default:
      return 0;
  }
}

bool IsCompressed(Format f) {
  return f == Format::Dxt1 || f == Format::Dxt2 || f == Format::Dxt3 || f == Format::Dxt4 || f == Format::Dxt5;
}

bool IsDepthFormat(Format f) {
  switch (f) {
    case Format::D16Lockable: case Format::D32: case Format::D15S1: case Format::D24S8: case Format::D24X8:
    case Format::D24X4S4: case Format::D16:
      return true;
    default:
      return false;
  }
}

bool HasStencil(Format f) { return f == Format::D15S1 || f == Format::D24S8 || f == Format::D24X4S4; }

bool HasAlpha(Format f) {
  switch (f) {
    case Format::A8R8G8B8: case Format::A1R5G5B5: case Format::A4R4G4B4: case Format::A8:
    case Format::A8R3G3B2: case Format::A2B10G10R10: case Format::A8B8G8R8: case Format::A2R10G10B10:
    case Format::A16B16G16R16: case Format::A8P8: case Format::A8L8: case Format::A4L4:
    case Format::Dxt1: case Format::Dxt2: case Format::Dxt3: case Format::Dxt4: case Format::Dxt5:
      return true;
    default:
      return false;
  }
}

// Exactly the formats ReadArgb and WriteArgb convert: a Packed layout or one of the two byte-wise
// cases.
bool IsConvertible(Format f) {
  Packed p;
  return PackedLayout(f, p) || f == Format::R8G8B8 || f == Format::A16B16G16R16;
}

int RowBytes(Format format, int width) {
  if (width <= 0) return 0;
  // Blocks span 4 columns, 8 bytes each for DXT1 and 16 otherwise: width 5 needs 2 blocks, so 16
  // or 32 bytes.
  if (IsCompressed(format)) return ((width + 3) / 4) * (format == Format::Dxt1 ? 8 : 16);
  return width * (FormatBits(format) / 8);
}

int StorageRows(Format format, int height) {
  if (height <= 0) return 0;
  // Height 5 in a DXT format needs 2 block rows.
  return IsCompressed(format) ? (height + 3) / 4 : height;
}

std::uint32_t ReadArgb(Format format, const void* pixel) {
  Packed p;
  if (PackedLayout(format, p)) return UnpackArgb(p, LoadWord(pixel, p.bytes));
  const auto* b = static_cast<const std::uint8_t*>(pixel);
  // Bytes are blue, green, red, like the low three bytes of a little-endian ARGB word.
  if (format == Format::R8G8B8) return Argb(255, b[2], b[1], b[0]);
  // Channels are little-endian 16-bit values in R, G, B, A order, so the high bytes are at offsets
  // 1, 3, 5 and 7.
  if (format == Format::A16B16G16R16) return Argb(b[7], b[1], b[3], b[5]);  // high byte of each channel
  return 0;
}

void WriteArgb(Format format, void* pixel, std::uint32_t argb) {
  if (format == Format::X8R8G8B8) {  // the unused byte keeps what was written, as row copies do
    StoreWord(pixel, 4, argb);
    return;
  }
  Packed p;
  if (PackedLayout(format, p)) {
    StoreWord(pixel, p.bytes, PackArgb(p, argb));
    return;
  }
  auto* b = static_cast<std::uint8_t*>(pixel);
  auto channel = [&](int shift) { return static_cast<std::uint8_t>(argb >> shift); };
  if (format == Format::R8G8B8) {
    b[0] = channel(0);
    b[1] = channel(8);
    b[2] = channel(16);
  } else if (format == Format::A16B16G16R16) {
    // Memory order is R, G, B, A; each byte written twice makes 0x80 into 0x8080.
    const std::uint8_t rgba[4] = {channel(16), channel(8), channel(0), channel(24)};
    for (int i = 0; i < 4; ++i) b[2 * i] = b[2 * i + 1] = rgba[i];  // 8 bits widened: v * 257
  }
}

void RowToArgb(Format format, const void* src, std::uint32_t* dst, int count) {
  if (format == Format::A8R8G8B8) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * 4);
    return;
  }
  if (format == Format::X8R8G8B8) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * 4);
    // The unused byte may hold anything, so alpha is forced to 255 as ReadArgb does.
    for (int i = 0; i < count; ++i) dst[i] |= 0xFF000000u;
    return;
  }
  // Stride is 3 bytes for R8G8B8 and 8 for A16B16G16R16; unconvertible formats fill dst with 0.
  const int bytes = FormatBits(format) / 8;
  const auto* s = static_cast<const std::uint8_t*>(src);
  for (int i = 0; i < count; ++i) dst[i] = ReadArgb(format, s + i * bytes);
}

void RowFromArgb(Format format, const std::uint32_t* src, void* dst, int count) {
  // X8R8G8B8 keeps the alpha byte, as WriteArgb does.
  if (format == Format::A8R8G8B8 || format == Format::X8R8G8B8) {
    std::memcpy(dst, src, static_cast<std::size_t>(count) * 4);
    return;
  }
  const int bytes = FormatBits(format) / 8;
  auto* d = static_cast<std::uint8_t*>(dst);
  for (int i = 0; i < count; ++i) WriteArgb(format, d + i * bytes, src[i]);
}

}  // namespace zarvo::platform::gfx
