// The memblock layouts of images, bitmaps, sounds and meshes, and the checks a block must pass
// before anything is made from it. Pure functions over bytes: they need nothing else of the
// engine, so any module that receives such a block (from a file or the network) can check it.
//
// Every header field is a 32-bit little-endian word; sizes are worked out in 64 bits, so no
// header can make them wrap. A check returns 0 when the block is sound and kBadLayout (5105,
// the memblock module's code) when it is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zarvo::memblock_layout {

inline constexpr int kBadLayout = 5105;

inline constexpr std::size_t kPictureHeaderBytes = 12;  // width, height, depth
inline constexpr std::size_t kSoundHeaderBytes = 28;    // the wave format, each field widened
inline constexpr std::size_t kMeshHeaderBytes = 12;     // format code, vertex size, vertex count

// The header word at `offset` (0 when the block is too short to hold it).
std::uint32_t Word(std::span<const std::uint8_t> block, std::size_t offset);
void PutWord(std::span<std::uint8_t> block, std::size_t offset, std::uint32_t value);

// The rule every conversion out of a memblock follows: the block holds the header, and the data
// the header describes fits in what follows it.
bool Fits(std::uint64_t blockBytes, std::uint64_t headerBytes, std::uint64_t dataBytes);

// ---- Images and bitmaps ---------------------------------------------------------------------------
struct Picture {
  std::uint32_t width = 0, height = 0, depth = 0;
  std::uint64_t dataBytes = 0;  // width x height x depth / 8
};
// Width and height from 1 to 2^31 - 1 and depth 16, 24 or 32, with every pixel inside the block.
int CheckPicture(std::span<const std::uint8_t> block, Picture* out);

// ---- Sounds ---------------------------------------------------------------------------------------
struct Sound {
  std::uint32_t formatTag = 0, channels = 0, samplesPerSecond = 0, averageBytesPerSecond = 0;
  std::uint32_t blockAlign = 0, bitsPerSample = 0, extraBytes = 0;
  std::uint64_t dataBytes = 0;  // everything after the header
};
// The header is there; the sample data is the rest of the block. (Which wave formats a sound
// can be made of is the sound module's question.)
int CheckSound(std::span<const std::uint8_t> block, Sound* out);

// ---- Meshes ---------------------------------------------------------------------------------------
struct Mesh {
  std::uint32_t format = 0, vertexBytes = 0, vertexCount = 0;
  std::uint64_t dataBytes = 0;  // vertexBytes x vertexCount
};
// A vertex size from 1 up and every vertex inside the block.
int CheckMesh(std::span<const std::uint8_t> block, Mesh* out);

}  // namespace zarvo::memblock_layout
