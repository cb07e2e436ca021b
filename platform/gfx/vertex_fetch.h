// Vertex fetch and vertex processing: where the parts of a vertex sit for a flexible vertex
// format code, and the conversion of vertices into screen vertices. Pre-transformed vertices
// (XYZRHW) pass straight through; the transform and lighting pipeline plugs in here for the
// other position types.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/span.h"
#include "platform/gfx/state.h"

namespace zarvo::platform::gfx {

struct VertexLayout {
  bool valid = false;
  std::uint32_t position = 0;  // the position bits: fvf::Xyz, fvf::XyzRhw, ...
  int size = 0;                // bytes per vertex
  int diffuse = -1, specular = -1, normal = -1, pointSize = -1;  // byte offsets, -1 when absent
  int texCoordSets = 0;
  int texCoord[8] = {};      // byte offset of each set
  int texCoordSize[8] = {};  // its number of floats
};

VertexLayout DescribeFvf(std::uint32_t code);

// Screen vertices for `count` vertices of `stride` bytes. NotAvailable for position types that
// need the transform pipeline.
Result ProcessVertices(const VertexLayout& layout, const std::uint8_t* data, std::uint32_t stride,
                       std::uint32_t count, std::vector<ScreenVertex>& out);

}  // namespace zarvo::platform::gfx
