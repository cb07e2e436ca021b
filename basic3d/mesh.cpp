// Meshes: set-up from a vertex format, vertex writing through the device's own layout table,
// bounds, and the texture-slot steps the builders and texturing commands share.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "basic3d/state_internal.h"
#include "image/image.h"
#include "platform/gfx/vertex_fetch.h"

namespace zarvo::basic3d {
namespace {

// Meshes larger than a device buffer could ever hold are refused when they are set up.
constexpr long long kMaxMeshBytes = gfx::kMaxBufferBytes;

// Copies only as many floats as the element holds: a three-component position takes x, y, z, a
// four-component one also takes the trailing 1. An element the format lacks is skipped.
void PutFloats(std::uint8_t* vertex, const gfx::ElementSource& element, const float* values, int count) {
  if (!element.present()) return;
  const int room = gfx::ComponentCount(element.type);
  std::memcpy(vertex + element.offset, values, sizeof(float) * static_cast<std::size_t>(std::min(room, count)));
}

// With a texture, stage output is texture times diffuse; without one (no image, or no texture for
// it), the stage passes the diffuse colour through. The name changes only for a positive image
// whose name fits in kNameBytes; otherwise the earlier name stays.
void SlotFromImage(TextureSlot& slot, int image) {
  slot.image = image;
  slot.texture = GetImageTexture(image);
  if (slot.texture) {
    slot.colourOp = static_cast<std::uint32_t>(gfx::TexOp::Modulate);
    slot.colourArg1 = gfx::ta::Texture;
    slot.colourArg2 = gfx::ta::Diffuse;
  } else {
    slot.colourOp = static_cast<std::uint32_t>(gfx::TexOp::SelectArg1);
    slot.colourArg1 = gfx::ta::Diffuse;
  }
  if (image > 0) {
    const char* name = ImageName(image);
    if (name != nullptr && std::strlen(name) < kNameBytes) slot.name = name;
  }
}

// Only appends, never shrinks; each new slot's stage is its index, so growing a one-slot mesh to
// three adds stages 1 and 2.
void GrowSlots(MeshRecord& mesh, std::size_t count) {
  while (mesh.slots.size() < count) {
    mesh.slots.emplace_back();
    mesh.slots.back().stage = static_cast<int>(mesh.slots.size() - 1);
  }
}

// Stage 0 without a second texture, showing the diffuse colour with its own coordinates.
TextureSlot& ResetSlotZero(MeshRecord& mesh) {
  GrowSlots(mesh, 1);
  TextureSlot& slot = mesh.slots[0];
  slot.second = {};
  slot.stage = 0;
  slot.colourOp = static_cast<std::uint32_t>(gfx::TexOp::SelectArg1);
  slot.colourArg1 = slot.colourArg2 = gfx::ta::Diffuse;
  slot.texCoordMode = 0;
  return slot;
}

}  // namespace

// Index bytes are counted at two per index. For example, a 16-byte vertex and 100 vertices give a
// 1600-byte vertex array, all zeroed. On refusal the mesh is left untouched.
bool SetupMesh(MeshRecord& mesh, std::uint32_t fvf, long long vertexCount, long long indexCount) {
  const gfx::VertexLayout layout = gfx::DescribeFvf(fvf);
  if (!layout.valid || !layout.position.present() || vertexCount < 0 || indexCount < 0) return false;
  const long long size = layout.extent[0];
  if (vertexCount * size > kMaxMeshBytes || indexCount * 2 > kMaxMeshBytes) return false;
  // A format-code mesh has no declaration, so its position is read as a Float3 at offset 0. Dirty
  // buffers make the pools upload it again.
  mesh.fvf = fvf;
  mesh.declaration.clear();
  mesh.positionOffset = 0;
  mesh.positionType = gfx::DeclType::Float3;
  mesh.vertexSize = static_cast<int>(size);
  mesh.vertices.assign(static_cast<std::size_t>(vertexCount * size), 0);
  mesh.indices.assign(static_cast<std::size_t>(indexCount), 0);
  mesh.restVertices.clear();
  mesh.vertexCount = static_cast<int>(vertexCount);
  mesh.indexCount = static_cast<int>(indexCount);
  mesh.buffersDirty = true;
  mesh.unfit = false;
  return true;
}

// The caller keeps n below vertexCount; nothing here checks it. A point-size element is always set
// to 1, and the diffuse colour is copied as its raw four bytes.
void WriteVertex(MeshRecord& mesh, int n, gu::Vec3 position, gu::Vec3 normal, std::uint32_t diffuse, float u,
                 float v) {
  const gfx::VertexLayout layout = gfx::DescribeFvf(mesh.fvf);
  std::uint8_t* vertex = mesh.vertices.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(mesh.vertexSize);
  const float p[4] = {position.x, position.y, position.z, 1};
  PutFloats(vertex, layout.position, p, 4);
  PutFloats(vertex, layout.normal, &normal.x, 3);
  const float one = 1;
  PutFloats(vertex, layout.pointSize, &one, 1);
  if (layout.diffuse.present()) std::memcpy(vertex + layout.diffuse.offset, &diffuse, 4);
  const float uv[2] = {u, v};
  PutFloats(vertex, layout.texCoord[0], uv, 2);
}

gu::Vec3 VertexPosition(const MeshRecord& mesh, int n) {
  const std::uint8_t* at = mesh.vertices.data() + static_cast<std::size_t>(n) * static_cast<std::size_t>(mesh.vertexSize) +
                           mesh.positionOffset;
  gu::Vec3 p;
  // Float3 is read directly; any other declared position type is converted through ReadElement,
  // dropping w.
  if (mesh.positionType == gfx::DeclType::Float3) {
    std::memcpy(&p, at, sizeof p);
  } else {  // a declaration's position of another type
    const gu::Vec4 v = gfx::ReadElement(at, mesh.positionType);
    p = {v.x, v.y, v.z};
  }
  return p;
}

// Seeding lo and hi with vertex 0 keeps the box exact; with no vertices the box is all zero.
void ComputeBox(MeshRecord& mesh) {
  CollisionData& c = mesh.collision;
  c.radius = 0;
  if (mesh.vertexCount == 0) {
    c.min = c.max = c.centre = {};
    return;
  }
  gu::Vec3 lo = VertexPosition(mesh, 0), hi = lo;
  ForEachPosition(mesh, [&lo, &hi](gu::Vec3 p) {
    lo = gu::Minimize(lo, p);
    hi = gu::Maximize(hi, p);
  });
  c.min = lo;
  c.max = hi;
  c.centre = (lo + hi) * 0.5f;
}

// The radius is measured from the box centre, comparing squared lengths and taking one root. For
// example, vertices (0,0,0) and (2,0,0) give centre (1,0,0) and radius 1.
void ComputeBounds(MeshRecord& mesh) {
  ComputeBox(mesh);
  float farthest = 0;  // squared
  const gu::Vec3 centre = mesh.collision.centre;
  ForEachPosition(mesh, [&](gu::Vec3 p) { farthest = std::max(farthest, gu::LengthSq(p - centre)); });
  mesh.collision.radius = std::sqrt(farthest);
}

void PrepareMesh(MeshRecord& mesh, int image) {
  SlotFromImage(ResetSlotZero(mesh), image);
  mesh.useMaterial = false;
}

void ResetTextures(MeshRecord& mesh) {
  ResetSlotZero(mesh);
  mesh.alphaValue = 0;
  mesh.alphaFactor = false;
}

// Setting a stage beyond the slots present first adds default slots up to it.
void SetSlotImage(MeshRecord& mesh, int stage, int image) {
  GrowSlots(mesh, static_cast<std::size_t>(stage) + 1);
  TextureSlot& slot = mesh.slots[static_cast<std::size_t>(stage)];
  slot.stage = stage;
  slot.texCoordMode = 0;
  SlotFromImage(slot, image);
  mesh.useMaterial = false;
}

std::unique_ptr<MeshRecord> CopyMesh(const MeshRecord& mesh) {
  auto copy = std::make_unique<MeshRecord>(mesh);
  for (BoneRecord& bone : copy->bones) bone.frame = nullptr;  // bound again when its object is finished
  // The copy gets fresh draw state and dirty buffers, and unfit is cleared so the pools try it
  // again.
  copy->draw = {};
  copy->unfit = false;
  copy->buffersDirty = true;
  return copy;
}

}  // namespace zarvo::basic3d
