// Buffer pools: the meshes of all objects share a few large device buffers, one family per
// vertex format, so drawing switches buffers rarely. A mesh takes a place at the end of a
// buffer with room when it is first drawn; a deleted mesh leaves a hole. A buffer whose meshes are all gone is
// released, and one that is more than half holes moves its meshes out and is released too.
#include <algorithm>
#include <cstring>

#include "basic3d/draw_internal.h"

namespace zarvo::basic3d {
namespace {

// A format's first buffer is small; each further one doubles, up to the largest a 16-bit index
// reaches, so small scenes hold little memory and large ones switch buffers rarely.
constexpr std::uint32_t kFirstPoolVertices = 4096, kPoolVertices = 65535;
constexpr std::uint32_t kPoolIndices = 3 * 65535;

template <class Pool, class Same>
std::uint32_t UsualSize(const std::list<Pool>& pools, std::uint32_t first, std::uint32_t largest, Same same) {
  std::uint64_t size = first;
  for (const Pool& pool : pools) {
    if (same(pool)) size *= 2;
  }
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, largest));
}

template <class Pool>
void ErasePool(std::list<Pool>& pools, const Pool* pool) {
  pools.remove_if([pool](const Pool& p) { return &p == pool; });
}

// Copies `bytes` bytes into the buffer at `offset`.
bool Fill(gfx::Buffer& buffer, std::uint32_t offset, const void* data, std::size_t bytes) {
  if (bytes == 0) return true;
  void* p = nullptr;
  if (!gfx::Succeeded(buffer.lock(offset, static_cast<std::uint32_t>(bytes), &p, 0))) return false;
  std::memcpy(p, data, bytes);
  buffer.unlock();
  return true;
}

// A buffer of at least `needed` elements: the usual size, halved on failure down to `needed`.
template <class Create>
gfx::Ref<gfx::Buffer> MakeBuffer(std::uint32_t usual, std::uint32_t needed, std::uint32_t elementBytes,
                                 std::uint32_t& capacity, Create create) {
  for (std::uint32_t size = std::max(usual, needed); size >= needed && size > 0; size /= 2) {
    if (static_cast<std::uint64_t>(size) * elementBytes > gfx::kMaxBufferBytes) continue;
    gfx::Buffer* buffer = nullptr;
    if (gfx::Succeeded(create(size * elementBytes, &buffer))) {
      capacity = size;
      return gfx::Ref<gfx::Buffer>::adopt(buffer);
    }
  }
  return {};
}

// Meshes share a buffer when their vertices have one format: the same code, and for code 0 the
// same declaration, element by element.
bool SameFormat(const VertexPool& pool, const MeshRecord& mesh) {
  if (pool.fvf != mesh.fvf) return false;
  return mesh.fvf != 0 || (pool.declaration.size() == mesh.declaration.size() &&
                           std::memcmp(pool.declaration.data(), mesh.declaration.data(),
                                       mesh.declaration.size() * sizeof(gfx::VertexElement)) == 0);
}

VertexPool* VertexPoolFor(gfx::Device& d, const MeshRecord& mesh) {
  const auto count = static_cast<std::uint32_t>(mesh.vertexCount);
  DrawManager& dm = State().draw;
  for (VertexPool& pool : dm.vertexPools) {
    if (SameFormat(pool, mesh) && !pool.compact && pool.used + count <= pool.capacity) return &pool;
  }
  VertexPool pool;
  pool.fvf = mesh.fvf;
  pool.stride = mesh.vertexSize;
  if (mesh.fvf == 0) {
    gfx::VertexDeclaration* layout = nullptr;
    if (mesh.declaration.empty() || !gfx::Succeeded(d.createVertexDeclaration(mesh.declaration.data(), &layout))) {
      return nullptr;
    }
    pool.declaration = mesh.declaration;
    pool.layout = gfx::Ref<gfx::VertexDeclaration>::adopt(layout);
  }
  const auto stride = static_cast<std::uint32_t>(mesh.vertexSize);
  const std::uint32_t usual = UsualSize(dm.vertexPools, kFirstPoolVertices, kPoolVertices,
                                        [&mesh](const VertexPool& p) { return SameFormat(p, mesh); });
  pool.buffer = MakeBuffer(usual, count, stride, pool.capacity, [&](std::uint32_t bytes, gfx::Buffer** out) {
    return d.createVertexBuffer(bytes, gfx::usage::WriteOnly, mesh.fvf, gfx::Pool::Default, out);
  });
  if (!pool.buffer) return nullptr;
  dm.vertexPools.push_back(std::move(pool));
  return &dm.vertexPools.back();
}

IndexPool* IndexPoolFor(gfx::Device& d, std::uint32_t count) {
  DrawManager& dm = State().draw;
  for (IndexPool& pool : dm.indexPools) {
    if (pool.used + count <= pool.capacity) return &pool;
  }
  IndexPool pool;
  const std::uint32_t usual =
      UsualSize(dm.indexPools, 3 * kFirstPoolVertices, kPoolIndices, [](const IndexPool&) { return true; });
  pool.buffer = MakeBuffer(usual, count, 2, pool.capacity, [&](std::uint32_t bytes, gfx::Buffer** out) {
    return d.createIndexBuffer(bytes, gfx::usage::WriteOnly, gfx::Format::Index16, gfx::Pool::Default, out);
  });
  if (!pool.buffer) return nullptr;
  dm.indexPools.push_back(std::move(pool));
  return &dm.indexPools.back();
}

// The meshes of a buffer that is mostly holes move to fresh places; the buffer goes.
void Compact(VertexPool* pool) {
  std::vector<MeshRecord*> members = pool->members;
  for (MeshRecord* mesh : members) RemoveMeshFromPools(*mesh);  // the last one releases the pool
  for (MeshRecord* mesh : members) AddMeshToPools(*mesh);
}

}  // namespace

bool AddMeshToPools(MeshRecord& mesh) {
  gfx::Device* d = Device();
  if (d == nullptr || mesh.vertexCount == 0 || mesh.unfit) return false;
  const gfx::Caps caps = d->caps();
  const bool indexed = mesh.indexCount > 0;
  const auto count = static_cast<std::uint32_t>(mesh.vertexCount);
  if (static_cast<std::uint32_t>(mesh.drawPrimitives) > caps.maxPrimitiveCount || (indexed && count > 65536) ||
      (indexed && static_cast<std::uint32_t>(mesh.indexCount) / 3 > caps.maxPrimitiveCount)) {
    mesh.unfit = true;
    return false;
  }
  VertexPool* vertices = VertexPoolFor(*d, mesh);
  IndexPool* indices = indexed ? IndexPoolFor(*d, static_cast<std::uint32_t>(mesh.indexCount)) : nullptr;
  if (vertices == nullptr || (indexed && indices == nullptr)) {
    mesh.unfit = true;
    if (vertices != nullptr && vertices->members.empty()) ErasePool(State().draw.vertexPools, vertices);
    return false;
  }
  DrawRecord& r = mesh.draw;
  r.vertices = vertices;
  r.firstVertex = vertices->used;
  r.member = static_cast<std::uint32_t>(vertices->members.size());
  vertices->members.push_back(&mesh);
  vertices->used += count;
  vertices->live += count;
  if (indices != nullptr) {
    r.indices = indices;
    r.firstIndex = indices->used;
    indices->used += static_cast<std::uint32_t>(mesh.indexCount);
    indices->live += static_cast<std::uint32_t>(mesh.indexCount);
  }
  UploadMesh(mesh);
  return true;
}

void UploadMesh(MeshRecord& mesh) {
  const DrawRecord& r = mesh.draw;
  if (r.vertices == nullptr) return;
  const auto stride = static_cast<std::uint32_t>(r.vertices->stride);
  Fill(*r.vertices->buffer.get(), r.firstVertex * stride, mesh.vertices.data(), mesh.vertices.size());
  if (r.indices != nullptr) Fill(*r.indices->buffer.get(), r.firstIndex * 2, mesh.indices.data(), mesh.indices.size() * 2);
  mesh.buffersDirty = false;
}

void RemoveMeshFromPools(MeshRecord& mesh) {
  DrawRecord r = mesh.draw;
  mesh.draw = {};
  DrawManager& dm = State().draw;
  if (IndexPool* indices = r.indices) {
    indices->live -= static_cast<std::uint32_t>(mesh.indexCount);
    if (indices->live == 0) ErasePool(dm.indexPools, indices);
  }
  VertexPool* pool = r.vertices;
  if (pool == nullptr) return;
  // Swap-remove from the member list, keeping the moved member's position right.
  MeshRecord* last = pool->members.back();
  pool->members[r.member] = last;
  last->draw.member = r.member;
  pool->members.pop_back();
  pool->live -= static_cast<std::uint32_t>(mesh.vertexCount);
  if (pool->members.empty()) {
    ErasePool(dm.vertexPools, pool);
  } else if (!pool->compact && pool->live * 2 < pool->used && pool->used > pool->capacity / 2) {
    pool->compact = true;
    Compact(pool);
  }
}

void ForgetObject(ObjectRecord& object) {
  if (object.master == nullptr) {
    for (MeshRecord* mesh : object.meshes) RemoveMeshFromPools(*mesh);
  }
  RequestResort();
}

void RequestResort() {
  DrawManager& dm = State().draw;
  dm.resort = true;
  dm.sorted.clear();
  dm.drawList.clear();
  dm.transparent.clear();
}

void ResetDrawManager() {
  ModuleState& st = State();
  for (auto& entry : st.objects) {
    for (MeshRecord* mesh : entry.record->meshes) mesh->draw = {};
  }
  for (auto& entry : st.meshes) entry.record->draw = {};
  DrawManager& dm = st.draw;
  dm.vertexPools.clear();
  dm.indexPools.clear();
  RequestResort();
  Cache().reset();
}

}  // namespace zarvo::basic3d
