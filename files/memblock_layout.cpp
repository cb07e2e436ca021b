/*
 * Reads and writes 32-bit little-endian header words with bounds checks, and validates the
 * picture, sound and mesh layouts of a memblock. Each check first confirms the header fits with
 * Fits(size, header, 0), then reads its fields through Word. The picture and mesh checks then work
 * out the data size in 64 bits and confirm with Fits that the data follows inside the block. A
 * check fills `out` only when it returns 0.
 */
#include "files/memblock_layout.h"

namespace zarvo::memblock_layout {
namespace {

constexpr std::uint32_t kMaxEdge = 0x7FFFFFFF;  // edges are signed 32-bit numbers everywhere else

}  // namespace

std::uint32_t Word(std::span<const std::uint8_t> block, std::size_t offset) {
  // Testing offset first keeps size - offset from wrapping. Example: a 12-byte block reads a word
  // at offset 8 but gives 0 at offset 10.
  if (offset > block.size() || block.size() - offset < 4) return 0;
  const std::uint8_t* b = block.data() + offset;
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
}

void PutWord(std::span<std::uint8_t> block, std::size_t offset, std::uint32_t value) {
  if (offset > block.size() || block.size() - offset < 4) return;
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool Fits(std::uint64_t blockBytes, std::uint64_t headerBytes, std::uint64_t dataBytes) {
  return blockBytes >= headerBytes && dataBytes <= blockBytes - headerBytes;
}

int CheckPicture(std::span<const std::uint8_t> block, Picture* out) {
  if (!Fits(block.size(), kPictureHeaderBytes, 0)) return kBadLayout;
  Picture picture{Word(block, 0), Word(block, 4), Word(block, 8), 0};
  if (picture.width == 0 || picture.height == 0 || picture.width > kMaxEdge || picture.height > kMaxEdge) {
    return kBadLayout;
  }
  if (picture.depth != 16 && picture.depth != 24 && picture.depth != 32) return kBadLayout;
  // Below 2^31 x 2^31 x 4 = 2^64: the product cannot wrap.
  picture.dataBytes = std::uint64_t{picture.width} * picture.height * (picture.depth / 8);
  // Example: 2 x 2 at depth 24 needs 12 data bytes, so the block must hold at least 24.
  if (!Fits(block.size(), kPictureHeaderBytes, picture.dataBytes)) return kBadLayout;
  if (out != nullptr) *out = picture;
  return 0;
}

int CheckSound(std::span<const std::uint8_t> block, Sound* out) {
  if (!Fits(block.size(), kSoundHeaderBytes, 0)) return kBadLayout;
  if (out != nullptr) {
    *out = Sound{Word(block, 0),  Word(block, 4),  Word(block, 8),  Word(block, 12),
                 Word(block, 16), Word(block, 20), Word(block, 24), block.size() - kSoundHeaderBytes};
  }
  return 0;
}

int CheckMesh(std::span<const std::uint8_t> block, Mesh* out) {
  if (!Fits(block.size(), kMeshHeaderBytes, 0)) return kBadLayout;
  Mesh mesh{Word(block, 0), Word(block, 4), Word(block, 8), 0};
  mesh.dataBytes = std::uint64_t{mesh.vertexBytes} * mesh.vertexCount;  // below 2^64
  // A vertex count of 0 is accepted with no data; a vertex size of 0 is not.
  if (mesh.vertexBytes == 0 || !Fits(block.size(), kMeshHeaderBytes, mesh.dataBytes)) return kBadLayout;
  if (out != nullptr) *out = mesh;
  return 0;
}

}  // namespace zarvo::memblock_layout
