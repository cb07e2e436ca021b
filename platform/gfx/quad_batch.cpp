// Batches of pre-transformed quads (sprites, pasted images): each quad is the two triangles of
// its strip, given to the draw path in chunks, so that one call collects thousands of quads;
// the assembler turns each axis-aligned quad into a rectangle straight away.
#include <algorithm>

#include "platform/gfx/device.h"

namespace zarvo::platform::gfx {

Result Device::drawQuads(const void* vertices, std::uint32_t quadCount, std::uint32_t stride) {
  if (vertices == nullptr || quadCount == 0) return Result::InvalidCall;
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  for (std::uint32_t first = 0; first < quadCount; first += kQuadsPerBatch) {
    const std::uint32_t count = std::min(kQuadsPerBatch, quadCount - first);
    const Result r = drawQuadList(bytes + static_cast<std::size_t>(first) * 4 * stride, count, stride);
    if (r != Result::Ok) return r;
  }
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
