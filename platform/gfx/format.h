// Pixel formats: the numeric codes programs, files and memory blocks carry, their sizes, and
// conversion of single pixels and whole rows to and from 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace zarvo::platform::gfx {

constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

enum class Format : std::uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  R3G3B2 = 27,
  A8 = 28,
  A8R3G3B2 = 29,
  X4R4G4B4 = 30,
  A2B10G10R10 = 31,
  A8B8G8R8 = 32,
  X8B8G8R8 = 33,
  G16R16 = 34,
  A2R10G10B10 = 35,
  A16B16G16R16 = 36,
  A8P8 = 40,
  P8 = 41,
  L8 = 50,
  A8L8 = 51,
  A4L4 = 52,
  V8U8 = 60,
  L6V5U5 = 61,
  X8L8V8U8 = 62,
  Q8W8V8U8 = 63,
  V16U16 = 64,
  D16Lockable = 70,
  D32 = 71,
  D15S1 = 73,
  D24S8 = 75,
  D24X8 = 77,
  D24X4S4 = 79,
  D16 = 80,
  Index16 = 101,
  Index32 = 102,
  Dxt1 = FourCC('D', 'X', 'T', '1'),
  Dxt2 = FourCC('D', 'X', 'T', '2'),
  Dxt3 = FourCC('D', 'X', 'T', '3'),
  Dxt4 = FourCC('D', 'X', 'T', '4'),
  Dxt5 = FourCC('D', 'X', 'T', '5'),
};

// Bits per pixel (DXT1: 4, DXT2..5: 8); 0 for codes this layer does not know.
int FormatBits(Format format);
inline int FormatBits(std::uint32_t code) { return FormatBits(static_cast<Format>(code)); }

bool IsCompressed(Format format);    // DXT1..DXT5: stored as 4x4 blocks
bool IsDepthFormat(Format format);   // depth(-stencil) formats
bool HasStencil(Format format);      // D15S1, D24S8, D24X4S4
bool HasAlpha(Format format);        // carries an alpha channel (DXT1 counts: 1-bit alpha)
// Colour formats whose pixels ReadArgb/WriteArgb convert (every uncompressed colour format
// except the palette and signed bump-map ones).
bool IsConvertible(Format format);
// Bytes of one row of `width` pixels (for DXT: one row of 4x4 blocks).
int RowBytes(Format format, int width);
// Rows of storage for `height` pixel rows (DXT: rows of blocks).
int StorageRows(Format format, int height);

// One pixel to and from 0xAARRGGBB. Formats without alpha read as alpha 255; narrowing keeps
// the high bits of each channel, widening repeats them, so packed values survive a round trip.
// X8R8G8B8 stores the colour's alpha byte in its unused byte; reads give alpha 255.
std::uint32_t ReadArgb(Format format, const void* pixel);
void WriteArgb(Format format, void* pixel, std::uint32_t argb);

// Whole rows, with a straight path for the 32-bit formats.
void RowToArgb(Format format, const void* src, std::uint32_t* dst, int count);
void RowFromArgb(Format format, const std::uint32_t* src, void* dst, int count);

}  // namespace zarvo::platform::gfx
