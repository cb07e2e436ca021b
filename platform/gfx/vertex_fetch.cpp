#include "platform/gfx/vertex_fetch.h"

#include <cstring>

namespace zarvo::platform::gfx {
namespace {

float LoadFloat(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

VertexLayout DescribeFvf(std::uint32_t code) {
  VertexLayout l;
  int offset;
  switch (code & fvf::PositionMask) {
    case fvf::Xyz: offset = 12; break;
    case fvf::XyzRhw:
    case fvf::XyzW: offset = 16; break;
    case fvf::XyzB1: offset = 16; break;
    case fvf::XyzB2: offset = 20; break;
    case fvf::XyzB3: offset = 24; break;
    case fvf::XyzB4: offset = 28; break;
    case fvf::XyzB5: offset = 32; break;
    default: return l;  // no position: nothing to draw with
  }
  l.position = code & fvf::PositionMask;
  if (code & fvf::Normal) {
    if (l.position == fvf::XyzRhw) return l;  // screen positions carry no normal
    l.normal = offset;
    offset += 12;
  }
  if (code & fvf::PSize) l.pointSize = offset, offset += 4;
  if (code & fvf::Diffuse) l.diffuse = offset, offset += 4;
  if (code & fvf::Specular) l.specular = offset, offset += 4;
  l.texCoordSets = static_cast<int>((code & fvf::TexCountMask) >> fvf::TexCountShift);
  if (l.texCoordSets > 8) return l;
  for (int i = 0; i < l.texCoordSets; ++i) {
    l.texCoord[i] = offset;
    l.texCoordSize[i] = fvf::TexCoordSize(code, i);
    offset += 4 * l.texCoordSize[i];
  }
  l.size = offset;
  l.valid = true;
  return l;
}

Result ProcessVertices(const VertexLayout& layout, const std::uint8_t* data, std::uint32_t stride,
                       std::uint32_t count, std::vector<ScreenVertex>& out) {
  if (layout.position != fvf::XyzRhw) return Result::NotAvailable;
  out.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* v = data + static_cast<std::size_t>(i) * stride;
    ScreenVertex& s = out[i];
    s.x = LoadFloat(v);
    s.y = LoadFloat(v + 4);
    s.z = LoadFloat(v + 8);
    s.rhw = LoadFloat(v + 12);
    if (layout.diffuse >= 0) std::memcpy(&s.diffuse, v + layout.diffuse, 4);
    if (layout.texCoordSets > 0) {
      s.u = LoadFloat(v + layout.texCoord[0]);
      s.v = layout.texCoordSize[0] >= 2 ? LoadFloat(v + layout.texCoord[0] + 4) : 0.0f;
    }
  }
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
