// Vertex declarations: a list of elements (stream, offset, type, usage) that describes a vertex
// in place of a flexible vertex format code.
#pragma once

#include <vector>

#include "platform/gfx/resource.h"
#include "platform/gfx/vertex_fetch.h"

namespace zarvo::platform::gfx {

class VertexDeclaration : public Resource {
 public:
  // Reads elements up to the end marker (at most kMaxDeclElements before it). Null with
  // InvalidCall for a list without an end, an unknown type or usage, a stream beyond the
  // device's, or a usage given twice.
  static VertexDeclaration* create(const VertexElement* elements, Result& result);

  // The elements with the end marker; `count` receives their number. With a null `out` only
  // the count is given.
  Result getDeclaration(VertexElement* out, int* count) const;
  const VertexLayout& layout() const { return layout_; }

 private:
  VertexDeclaration() = default;
  std::vector<VertexElement> elements_;  // with the end marker
  VertexLayout layout_;
};

}  // namespace zarvo::platform::gfx
