// Header checks of the memblock layouts that pictures, sounds and meshes travel in: a block
// passes only when its header describes exactly the bytes it has (sizes in 64-bit arithmetic,
// so no header can make a reader run past the block).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvo::net::layout {

constexpr std::size_t kPictureHeader = 12;  // width, height, depth
constexpr std::size_t kSoundHeader = 28;    // the wave format, each field widened to 32 bits
constexpr std::size_t kMeshHeader = 12;     // vertex format, vertex size, vertex count

std::uint32_t ReadU32(const std::uint8_t* at);

// Image and bitmap blocks: width and height at least 1, depth 16 or 32, pixels filling the rest.
bool PictureBlockOk(const std::uint8_t* block, std::size_t size);
// Sound blocks: 1 to 8 channels of 8, 16, 24 or 32 bits, the block align they imply, sample
// data a whole number of blocks.
bool SoundBlockOk(const std::uint8_t* block, std::size_t size);
// Mesh blocks: a vertex size of at least 12 bytes (a position) and count x size vertex bytes.
bool MeshBlockOk(const std::uint8_t* block, std::size_t size);

}  // namespace zarvo::net::layout
