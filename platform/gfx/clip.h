// Clipping of transformed primitives against the view volume (near and far planes, and a guard
// band around the viewport that keeps screen positions small) and the user clip planes, in clip
// space. New vertices take every attribute interpolated along the clipped edge, and their
// screen positions through the viewport mapping.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/vertex_fetch.h"

namespace zarvo::platform::gfx {

// An allocator whose resize leaves new elements as they come: vertex processing writes the
// vertices right after the arrays grow, and only the parts the draw uses.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}  // NOLINT: rebinding converts
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
};

// The vertices of a draw after vertex processing, screen and clip data side by side (clip data
// only for transformed draws). Clipping appends to both.
using ScreenVertices = std::vector<ScreenVertex, UninitialisedAllocator<ScreenVertex>>;
struct VertexArrays {
  ScreenVertices screen;
  std::vector<ClipVertex, UninitialisedAllocator<ClipVertex>> clip;
};

// A clipped polygon: vertex indices in order, and per edge (from vertex i to i + 1) whether it
// lies on an edge of the original primitive (wireframe draws only those).
constexpr int kMaxClippedVertices = 3 + 7 + kMaxClipPlanes;
struct ClippedPolygon {
  int count = 0;
  std::uint32_t v[kMaxClippedVertices];
  bool original[kMaxClippedVertices];
};

// Clips triangle a, b, c against every plane one of its vertices lies outside of. Nothing is
// left when all three lie outside one plane or a position is not a number.
void ClipTriangle(VertexArrays& arrays, std::uint32_t a, std::uint32_t b, std::uint32_t c, const VertexSetup& setup,
                  ClippedPolygon& out);
// The same for a line: false when nothing is left, else its two ends (new vertices appended).
bool ClipLine(VertexArrays& arrays, std::uint32_t& a, std::uint32_t& b, const VertexSetup& setup);

}  // namespace zarvo::platform::gfx
