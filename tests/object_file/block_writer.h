// Object images built byte by byte for the tests: a block writer (code, size, payload, nested
// lists) and the lists of the format in the order the format's tables give, with every block
// present. A canonical fixture built here is exactly what saving its object writes back.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/state.h"
#include "platform/gfxutil/maths.h"

namespace zarvo::testing {

namespace gu = platform::gfxutil;
namespace gfx = platform::gfx;

// Little-endian bytes of a value.
template <class T>
std::string BytesOf(const T& value) {
  std::string s(sizeof(T), '\0');
  std::memcpy(s.data(), &value, sizeof(T));
  return s;
}
template <class T>
std::string BytesOf(const std::vector<T>& values) {
  std::string s(values.size() * sizeof(T), '\0');
  if (!values.empty()) std::memcpy(s.data(), values.data(), s.size());
  return s;
}

// A list of blocks under construction.
class Blocks {
 public:
  // A block with any payload; `size` overrides the size field (for hostile fixtures).
  Blocks& raw(std::int32_t code, std::string_view payload, std::optional<std::uint32_t> size = std::nullopt) {
    bytes_ += BytesOf(code);
    bytes_ += BytesOf(size.value_or(static_cast<std::uint32_t>(payload.size())));
    bytes_ += payload;
    return *this;
  }
  Blocks& i32(std::int32_t code, std::int32_t v) { return raw(code, BytesOf(v)); }
  Blocks& u32(std::int32_t code, std::uint32_t v) { return raw(code, BytesOf(v)); }
  Blocks& f32(std::int32_t code, float v) { return raw(code, BytesOf(v)); }
  Blocks& flag(std::int32_t code, std::uint8_t v) { return raw(code, std::string(1, static_cast<char>(v))); }
  Blocks& text(std::int32_t code, std::string_view s) {
    return raw(code, BytesOf(static_cast<std::int32_t>(s.size())) + std::string(s));
  }
  template <class T>
  Blocks& value(std::int32_t code, const T& v) {
    return raw(code, BytesOf(v));
  }
  Blocks& nest(std::int32_t code, const Blocks& list) { return raw(code, list.str()); }
  // Bytes with no block header of their own (the frame lists after a 138 count).
  Blocks& append(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
  }
  Blocks& end() { return append(std::string(8, '\0')); }

  const std::string& str() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// The 24-byte header.
inline std::string Header(std::uint32_t version = 1062, std::string_view magic = "MAGICKVO") {
  return BytesOf(static_cast<std::int32_t>(magic.size())) + std::string(magic) + BytesOf(version) +
         std::string(8, '\0');
}

// ---- The format's lists, every block in the table's order ----------------------------------------
inline Blocks Terminator() { return Blocks().end(); }

struct FrameSpec {
  std::string name = "frame";
  gu::Mat4 rest = gu::MatrixIdentity();
  Blocks mesh = Terminator(), child = Terminator(), sibling = Terminator();
  gu::Vec3 offset, rotation, scale{1, 1, 1};
  Blocks extra;  // blocks placed first in the list (unknown codes, repeats)
};
inline Blocks Frame(const FrameSpec& f) {
  return Blocks(f.extra)
      .text(101, f.name)
      .value(102, f.rest)
      .nest(103, f.mesh)
      .nest(104, f.child)
      .nest(105, f.sibling)
      .value(106, f.offset)
      .value(107, f.rotation)
      .value(108, f.scale)
      .end();
}

// An entry list block: the count, then the entries each ended by a terminator, then one more.
inline void Entries(Blocks& mesh, std::int32_t countCode, std::int32_t listCode, const std::vector<Blocks>& entries,
                    std::int32_t count = -1) {
  mesh.i32(countCode, count < 0 ? static_cast<std::int32_t>(entries.size()) : count);
  Blocks list;
  for (const Blocks& e : entries) list.append(e.str()).end();
  mesh.nest(listCode, list.end());
}

// Position, normal and one texture pair: format 0x112, 32 bytes.
struct Vertex {
  gu::Vec3 position, normal{0, 0, -1};
  float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 32);
inline std::vector<Vertex> Triangle() { return {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}}; }

constexpr gfx::Material kWhite{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0};

struct MeshSpec {
  std::uint32_t fvf = 0x112;
  std::int32_t vertexSize = 32, vertexCount = 3, indexCount = 0;
  std::vector<gfx::VertexElement> declaration;  // written (padded to 65) when fvf is 0
  std::vector<Blocks> subFrames;                // frame lists after the 138 count
  std::string vertices = BytesOf(Triangle());
  std::vector<std::uint16_t> indices;
  std::int32_t primitive = 4, drawVertices = 3, drawPrimitives = 1;
  std::vector<Blocks> bones, slots, ranges;
  std::int32_t boneCount = -1, slotCount = -1, rangeCount = -1;  // -1: the number of entries
  std::uint8_t useMaterial = 0, useRanges = 0;
  gfx::Material material = kWhite;
  std::uint8_t wireframe = 0, lighting = 1, culling = 1, fog = 1, ambient = 1, transparency = 0, ghost = 0;
  std::int32_t ghostMode = 2;
  std::uint8_t visible = 1, keptFlag = 0;
  bool effect = false;
  std::string effectName;
  std::uint32_t keptValue = 0;
  std::uint8_t depthBiasOn = 0;
  float slopeBias = 0, bias = 0;
  std::uint8_t depthTest = 1, depthWrite = 1;
  std::int32_t alphaTest = 0;
  Blocks extra;  // blocks placed first in the list
};
inline Blocks Mesh(const MeshSpec& m) {
  Blocks b(m.extra);
  b.u32(111, m.fvf).i32(112, m.vertexSize).i32(113, m.vertexCount).i32(114, m.indexCount);
  if (m.fvf == 0) {
    std::vector<gfx::VertexElement> elements = m.declaration;
    elements.resize(65, gfx::kDeclEnd);
    b.raw(120, BytesOf(elements));
  }
  b.i32(138, static_cast<std::int32_t>(m.subFrames.size()));
  for (const Blocks& f : m.subFrames) b.append(f.str());
  b.raw(115, m.vertices);
  if (m.indexCount != 0) b.raw(116, BytesOf(m.indices));
  b.i32(117, m.primitive).i32(118, m.drawVertices).i32(119, m.drawPrimitives);
  Entries(b, 121, 122, m.bones, m.boneCount);
  b.flag(125, m.useMaterial).value(126, m.material);
  Entries(b, 127, 128, m.slots, m.slotCount);
  b.flag(123, m.useRanges);
  Entries(b, 124, 139, m.ranges, m.rangeCount);
  b.flag(129, m.wireframe).flag(130, m.lighting).flag(131, m.culling).flag(132, m.fog).flag(133, m.ambient);
  b.flag(134, m.transparency).flag(135, m.ghost).i32(136, m.ghostMode).flag(140, m.visible).flag(137, m.keptFlag);
  if (m.effect) b.text(154, m.effectName);
  b.u32(155, m.keptValue).flag(156, m.depthBiasOn).f32(157, m.slopeBias).f32(158, m.bias);
  return b.flag(159, m.depthTest).flag(160, m.depthWrite).i32(166, m.alphaTest).end();
}

// Entries without their terminator (Entries adds it).
inline Blocks Bone(std::string_view name, const std::vector<std::int32_t>& vertices, const std::vector<float>& weights,
                   const gu::Mat4& offset = gu::MatrixIdentity()) {
  Blocks b;
  b.text(301, name).i32(302, static_cast<std::int32_t>(vertices.size()));
  if (!vertices.empty()) b.raw(303, BytesOf(vertices)).raw(304, BytesOf(weights));
  return b.value(305, offset);
}

struct SlotSpec {
  std::string name;
  std::int32_t stage = 0;
  std::uint32_t colourOp = 4, arg1 = 2, arg2 = 0, addressU = 1, addressV = 1, mag = 2, min = 2, mip = 2;
  std::int32_t texCoordMode = 0, kept1 = 0, kept2 = 0;
};
inline Blocks Slot(const SlotSpec& s) {
  return Blocks()
      .text(141, s.name)
      .i32(142, s.stage)
      .u32(143, s.colourOp)
      .u32(144, s.arg1)
      .u32(145, s.arg2)
      .u32(146, s.addressU)
      .u32(147, s.addressV)
      .u32(148, s.mag)
      .u32(149, s.min)
      .u32(150, s.mip)
      .i32(151, s.texCoordMode)
      .i32(152, s.kept1)
      .i32(153, s.kept2);
}

inline Blocks Range(std::string_view name, const gfx::Material& material, std::int32_t first, std::int32_t count,
                    std::int32_t primitives) {
  return Blocks().text(161, name).value(162, material).i32(163, first).i32(164, count).i32(165, primitives);
}

// Keys as the format packs them.
struct VectorKeyBytes {
  std::uint32_t time;
  gu::Vec3 value, step;
};
struct RotationKeyBytes {
  std::uint32_t time;
  gu::Quat rotation;
};
struct MatrixKeyBytes {
  std::uint32_t time;
  gu::Mat4 matrix, step;
};

struct TrackSpec {
  std::string name;
  std::vector<VectorKeyBytes> positions, scales;
  std::vector<RotationKeyBytes> rotations;
  std::vector<MatrixKeyBytes> matrices;
  bool table = false;
  std::vector<std::int32_t> vertexColumns;
  std::int32_t rows = 0, columns = 0;
  std::vector<gu::Mat4> matrixTable;
  Blocks next;   // the next track's list; empty: none
  Blocks extra;  // blocks placed first in the list
};
inline Blocks Track(const TrackSpec& t) {
  Blocks b(t.extra);
  b.text(211, t.name);
  b.i32(212, static_cast<std::int32_t>(t.positions.size()));
  if (!t.positions.empty()) b.raw(213, BytesOf(t.positions));
  b.i32(214, static_cast<std::int32_t>(t.rotations.size()));
  if (!t.rotations.empty()) b.raw(215, BytesOf(t.rotations));
  b.i32(216, static_cast<std::int32_t>(t.scales.size()));
  if (!t.scales.empty()) b.raw(217, BytesOf(t.scales));
  b.i32(218, static_cast<std::int32_t>(t.matrices.size()));
  if (!t.matrices.empty()) b.raw(219, BytesOf(t.matrices));
  if (t.table) {
    b.i32(400, 0).i32(402, static_cast<std::int32_t>(t.vertexColumns.size())).raw(401, BytesOf(t.vertexColumns));
    b.i32(403, t.rows).i32(404, t.columns).raw(405, BytesOf(t.matrixTable));
  }
  if (t.next.size() > 0) b.nest(220, t.next);
  return b.end();
}

inline Blocks AnimationSetList(std::string_view name, std::int32_t length, const Blocks& tracks) {
  Blocks b;
  b.text(201, name).i32(202, length);
  if (tracks.size() > 0) b.nest(203, tracks);
  return b.end();
}

// A whole image: header, root frame list, animation list, data block, terminator.
inline std::string Image(const Blocks& root, const Blocks& animation = Terminator(), std::string_view data = {},
                         std::uint32_t version = 1062) {
  Blocks top;
  top.nest(1, root).nest(2, animation).raw(406, BytesOf(static_cast<std::int32_t>(data.size())) + std::string(data));
  return Header(version) + top.end().str();
}

}  // namespace zarvo::testing
