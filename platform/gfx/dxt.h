// Block-compressed formats DXT1 to DXT5: 4x4 texel blocks of 8 (DXT1) or 16 bytes.
#pragma once

#include <cstdint>

#include "platform/gfx/format.h"

namespace zarvo::platform::gfx {

// Decodes one block into 16 texels, row by row, as 0xAARRGGBB.
void DecodeDxtBlock(Format format, const std::uint8_t* block, std::uint32_t texels[16]);

// Decodes a compressed image of width x height texels; block rows are `blockPitch` bytes
// apart, destination rows `dstPitch` texels apart.
void DecodeDxt(Format format, const std::uint8_t* blocks, int blockPitch, int width, int height,
               std::uint32_t* dst, int dstPitch);

// Encodes width x height texels (rows `srcPitch` texels apart) into blocks; block rows are
// `blockPitch` bytes apart. Edge blocks repeat the last row and column.
void EncodeDxt(Format format, const std::uint32_t* src, int srcPitch, int width, int height,
               std::uint8_t* blocks, int blockPitch);

}  // namespace zarvo::platform::gfx
