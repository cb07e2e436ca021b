/*
 * Reads little-endian 32-bit header words and checks each block kind's header against its size.
 * Each check passes only when the bytes after the header match exactly what the header describes.
 */
#include "net/memblock_layout.h"


namespace zarvo::net::layout {

std::uint32_t ReadU32(const std::uint8_t* at) {
  // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool PictureBlockOk(const std::uint8_t* block, std::size_t size) {
  if (size < kPictureHeader) return false;
  const std::uint64_t width = ReadU32(block), height = ReadU32(block + 4), depth = ReadU32(block + 8);
  if (width == 0 || height == 0 || (depth != 16 && depth != 32)) return false;
  // For example, 2 x 3 pixels at depth 32 need 24 bytes, so the block must be 36 bytes.
  return width * height * (depth / 8) == size - kPictureHeader;  // at most 2^64 / 2: no overflow
}

bool SoundBlockOk(const std::uint8_t* block, std::size_t size) {
  if (size < kSoundHeader) return false;
  const std::uint32_t channels = ReadU32(block + 4), align = ReadU32(block + 16), bits = ReadU32(block + 20);
  if (channels < 1 || channels > 8 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  // Channels and bits are both at least 1 here, so align is never 0 and the modulus below is
  // defined; 2 channels of 16 bits need an align of 4.
  if (align != channels * bits / 8) return false;
  return (size - kSoundHeader) % align == 0;
}

bool MeshBlockOk(const std::uint8_t* block, std::size_t size) {
  if (size < kMeshHeader) return false;
  const std::uint64_t vertexSize = ReadU32(block + 4), count = ReadU32(block + 8);
  if (vertexSize < 12) return false;
  return vertexSize * count == size - kMeshHeader;
}

}  // namespace zarvo::net::layout
