// Batches of pre-transformed quads (sprites, pasted images): each quad is the two triangles of
// its strip, given to the draw path as an indexed triangle list in chunks, so that one call
// collects thousands of quads and the assembler merges each axis-aligned quad into a rectangle.
#include <algorithm>
#include <vector>

#include "platform/gfx/device.h"

namespace zarvo::platform::gfx {
namespace {

// Quads per draw call: 4 vertices each, one batch's worth of vertices.
constexpr std::uint32_t kChunkQuads = 4096;

// The triangle-list indices of `quads` strips of 4 vertices: (0, 1, 2) and (2, 1, 3), the
// strip's two triangles with the second's winding turned back as the strip does.
const std::vector<std::uint32_t>& StripIndices() {
  static const std::vector<std::uint32_t> indices = [] {
    std::vector<std::uint32_t> out;
    out.reserve(kChunkQuads * 6);
    for (std::uint32_t q = 0; q < kChunkQuads; ++q) {
      const std::uint32_t b = q * 4;
      for (std::uint32_t i : {b, b + 1, b + 2, b + 2, b + 1, b + 3}) out.push_back(i);
    }
    return out;
  }();
  return indices;
}

}  // namespace

Result Device::drawQuads(const void* vertices, std::uint32_t quadCount, std::uint32_t stride) {
  if (vertices == nullptr || quadCount == 0) return Result::InvalidCall;
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  const std::uint32_t* indices = StripIndices().data();
  for (std::uint32_t first = 0; first < quadCount; first += kChunkQuads) {
    const std::uint32_t count = std::min(kChunkQuads, quadCount - first);
    const Result r = drawUserMemory(PrimitiveType::TriangleList, count * 2, count * 4, indices, Format::Index32,
                                    bytes + static_cast<std::size_t>(first) * 4 * stride, stride);
    if (r != Result::Ok) return r;
  }
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
