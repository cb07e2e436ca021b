// Grid buffers and drawing: the vertex and index buffers a grid is made with, the copy of its
// heights, normals and tile cells into the vertex buffer, and the two camera passes.
#include <algorithm>
#include <cstring>

#include "matrix/matrix_internal.h"

namespace zarvo::matrix {
namespace {

constexpr std::uint32_t kCreationColour = 0x80FFFFFFu;  // ARGB (128, 255, 255, 255)
// The largest count of 16-bit indices treated as fitting one buffer. At 6 indices per tile this
// allows up to 10,922 tiles, whose 43,688 vertices also stay within 16-bit index values.
constexpr std::uint32_t kMaxIndicesInOneBuffer = 65535;

std::uint32_t Value(gfx::Blend b) { return static_cast<std::uint32_t>(b); }

// A tile's four corners in vertex order A (x0, z0), B (x0, z1), C (x1, z1), D (x1, z0).
constexpr int kCornerDx[4] = {0, 0, 1, 1};
constexpr int kCornerDz[4] = {0, 1, 1, 0};

// Four unshared vertices per tile, so each tile can carry its own texture cell. Example: tile
// (i=2, j=1) with tiles 10 x 5 has corners at x 20 or 30 and y 5 or 10. Its z starts at 0 and its
// corners show the whole texture.
std::vector<GridVertex> FlatVertices(const MatrixRecord& g) {
  static constexpr float kU[4] = {0, 0, 1, 1}, kV[4] = {1, 0, 0, 1};
  std::vector<GridVertex> vertices(static_cast<std::size_t>(g.xsegs) * static_cast<std::size_t>(g.zsegs) * 4);
  const float tw = g.tileWidth(), td = g.tileDepth();
  std::size_t at = 0;
  for (int j = 0; j < g.zsegs; ++j) {
    for (int i = 0; i < g.xsegs; ++i) {
      for (int c = 0; c < 4; ++c) {
        vertices[at++] = {static_cast<float>(i + kCornerDx[c]) * tw, static_cast<float>(j + kCornerDz[c]) * td, 0,
                          0, 0, -1, kCreationColour, kU[c], kV[c]};
      }
    }
  }
  return vertices;
}

// Locks the whole buffer and copies the vector's bytes into it, so the buffer must be at least
// that large. On a failed lock the message is shown and nothing is unlocked.
template <class T>
bool Fill(gfx::Buffer& buffer, const std::vector<T>& data, const char* lockMessage) {
  void* bytes = nullptr;
  if (!gfx::Succeeded(buffer.lock(0, 0, &bytes, 0)) || bytes == nullptr) {
    ShowRuntimeError(lockMessage);
    return false;
  }
  std::memcpy(bytes, data.data(), data.size() * sizeof(T));
  buffer.unlock();
  return true;
}

// One 16-bit index buffer for `tiles` tiles, its first vertex 0: (A, B, C) and (A, C, D).
gfx::Ref<gfx::Buffer> MakeIndexBuffer(gfx::Device& d, std::uint32_t tiles) {
  // Indices count from vertex 0 and the draw call's base vertex moves them, so one buffer serves
  // any run with the same tile count. Example: tile 2 has b = 8 and gives 8, 9, 10, 8, 10, 11.
  std::vector<std::uint16_t> indices(static_cast<std::size_t>(tiles) * 6);
  for (std::uint32_t t = 0; t < tiles; ++t) {
    const auto b = static_cast<std::uint16_t>(4 * t);
    const std::uint16_t six[6] = {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                                  static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)};
    std::copy(six, six + 6, indices.begin() + static_cast<std::ptrdiff_t>(t) * 6);
  }
  gfx::Buffer* raw = nullptr;
  if (!gfx::Succeeded(d.createIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), gfx::usage::WriteOnly,
                                          gfx::Format::Index16, gfx::Pool::Default, &raw))) {
    ShowRuntimeError("Failed to create index buffer for matrix");
    // An empty reference marks failure; BuildGridBuffers checks every range for one.
    return {};
  }
  auto buffer = gfx::Ref<gfx::Buffer>::adopt(raw);
  if (!Fill(*buffer.get(), indices, "Failed to lock index buffer for matrix")) return {};
  return buffer;
}

// The texture cell of tile number t (1-based) for corner c, inset by the trim.
void TileCell(const MatrixRecord& g, int t, int c, float* u, float* v) {
  const float cu = 1.0f / static_cast<float>(g.across), cv = 1.0f / static_cast<float>(g.down);
  // Tiles are numbered row by row. Example: across 4, down 2, tile 6 gives column 1, row 1 and a
  // cell from u 0.25 to 0.5 and v 0.5 to 1. Corner A gets u 0.25 + trimU and v 1 - trimV; corner C
  // gets u 0.5 - trimU and v 0.5 + trimV.
  const int column = (t - 1) % g.across, row = (t - 1) / g.across;
  const float left = static_cast<float>(column) * cu, top = static_cast<float>(row) * cv;
  *u = kCornerDx[c] == 0 ? left + g.trimU : left + cu - g.trimU;
  *v = kCornerDz[c] == 0 ? top + cv - g.trimV : top + g.trimV;
}

void ApplyBlending(gfx::Device& d, const MatrixRecord& g) {
  static constexpr gfx::Blend kGhost[5][2] = {
      {gfx::Blend::One, gfx::Blend::InvSrcColor},      {gfx::Blend::DestColor, gfx::Blend::SrcColor},
      {gfx::Blend::SrcColor, gfx::Blend::One},         {gfx::Blend::SrcAlpha, gfx::Blend::SrcAlpha},
      {gfx::Blend::SrcColor, gfx::Blend::DestColor},
  };
  // Transparency blends by source alpha, and the alpha test passes only alpha above 0, so fully
  // clear texels are discarded.
  if (g.flags.transparency) {
    d.setRenderState(gfx::rs::AlphaBlendEnable, 1);
    d.setRenderState(gfx::rs::SrcBlend, Value(gfx::Blend::SrcAlpha));
    d.setRenderState(gfx::rs::DestBlend, Value(gfx::Blend::InvSrcAlpha));
    d.setRenderState(gfx::rs::AlphaTestEnable, 1);
    d.setRenderState(gfx::rs::AlphaRef, 0);
    d.setRenderState(gfx::rs::AlphaFunc, static_cast<std::uint32_t>(gfx::Cmp::Greater));
  } else {
    d.setRenderState(gfx::rs::AlphaBlendEnable, 0);
    d.setRenderState(gfx::rs::AlphaTestEnable, 0);
    d.setRenderState(gfx::rs::AlphaFunc, static_cast<std::uint32_t>(gfx::Cmp::Always));
  }
  // Ghost modes replace only the two blend factors, over whatever alpha test the branch above
  // left. A mode above 4 keeps those settings; since ghostMode is unsigned, a negative mode from
  // GhostMatrixOn also lands above 4.
  if (g.flags.ghost && g.ghostMode <= 4) {
    d.setRenderState(gfx::rs::AlphaBlendEnable, 1);
    d.setRenderState(gfx::rs::SrcBlend, Value(kGhost[g.ghostMode][0]));
    d.setRenderState(gfx::rs::DestBlend, Value(kGhost[g.ghostMode][1]));
  }
}

void DrawGrid(gfx::Device& d, MatrixRecord& g, std::uint32_t fogColour, std::uint32_t ambient, bool fogAvailable) {
  d.setRenderState(gfx::rs::FillMode, static_cast<std::uint32_t>(g.flags.wireframe ? gfx::Fill::Wireframe : gfx::Fill::Solid));
  d.setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(g.flags.culling ? gfx::Cull::Ccw : gfx::Cull::None));
  d.setRenderState(gfx::rs::ZEnable, g.flags.depthTest ? 1 : 0);
  d.setRenderState(gfx::rs::FogEnable, g.flags.fog && fogAvailable ? 1 : 0);
  // Ghost grids fog towards black, and a grid with ambient off gets full white ambient instead of
  // the scene's.
  d.setRenderState(gfx::rs::FogColor, g.flags.ghost ? 0 : fogColour);
  d.setRenderState(gfx::rs::Ambient, g.flags.ambient ? ambient : 0xFFFFFFFFu);
  ApplyBlending(d, g);
  d.setRenderState(gfx::rs::ZWriteEnable, 1);
  d.setSamplerState(0, gfx::ss::AddressU, g.addressMode);
  d.setSamplerState(0, gfx::ss::AddressV, g.addressMode);
  d.setSamplerState(0, gfx::ss::MagFilter, g.filter);
  d.setSamplerState(0, gfx::ss::MinFilter, g.filter);
  d.setSamplerState(0, gfx::ss::MipFilter, g.mipFilter);

  d.setTransform(gfx::TransformType::World, g.placement.world());
  d.setFvf(kVertexFormat);
  d.setStreamSource(0, g.vertices.get(), 0, sizeof(GridVertex));
  // Stage 0 multiplies the texture by the vertex colour and takes alpha from the texture alone;
  // stage 1 stays disabled whatever texture is bound to it.
  d.setTextureStageState(0, gfx::tss::ColorOp, static_cast<std::uint32_t>(gfx::TexOp::Modulate));
  d.setTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Texture);
  d.setTextureStageState(0, gfx::tss::ColorArg2, gfx::ta::Diffuse);
  d.setTextureStageState(0, gfx::tss::AlphaOp, static_cast<std::uint32_t>(gfx::TexOp::SelectArg1));
  d.setTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Texture);
  d.setTextureStageState(1, gfx::tss::ColorOp, static_cast<std::uint32_t>(gfx::TexOp::Disable));
  d.setTextureStageState(1, gfx::tss::AlphaOp, static_cast<std::uint32_t>(gfx::TexOp::Disable));
  d.setTexture(0, g.flags.wireframe ? nullptr : g.texture.get());
  d.setTexture(1, g.secondTexture.get());

  d.setRenderState(gfx::rs::Lighting, g.flags.lighting ? 1 : 0);
  if (g.flags.lighting) {
    // With lighting on, vertex colours are ignored and a material with white diffuse and ambient
    // lights the grid.
    d.setRenderState(gfx::rs::ColorVertex, 0);
    d.setMaterial(gfx::Material{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0});
  }
  for (const IndexRange& range : g.indices) {
    d.setIndices(range.buffer.get());
    // Each range covers triangles * 2 vertices (four per tile) from its base vertex and reads from
    // index 0 of its own buffer.
    d.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, range.baseVertex, 0, range.triangles * 2, 0,
                           range.triangles);
  }
  // Filters, alpha blending and depth states go back to fixed values for whatever draws next.
  // DrawPass restores the ambient, fog colour and colour-vertex states after the last grid.
  d.setSamplerState(0, gfx::ss::MagFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
  d.setSamplerState(0, gfx::ss::MinFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
  d.setSamplerState(0, gfx::ss::MipFilter, static_cast<std::uint32_t>(gfx::TexFilter::Linear));
  d.setRenderState(gfx::rs::AlphaBlendEnable, 0);
  d.setRenderState(gfx::rs::ZWriteEnable, 1);
  d.setRenderState(gfx::rs::ZEnable, 1);
}

void DrawPass(bool late) {
  gfx::Device* d = Device();
  MatrixState& st = State();
  if (d == nullptr || st.grids.size() == 0) return;
  // The scene's fog colour, ambient and colour-vertex states are read once, handed to every grid
  // and put back afterwards, because DrawGrid overwrites them per grid.
  const std::uint32_t fogColour = d->renderState(gfx::rs::FogColor);
  const std::uint32_t ambient = d->renderState(gfx::rs::Ambient);
  const std::uint32_t colourVertex = d->renderState(gfx::rs::ColorVertex);
  // The light module's fog switch sets this core flag; without core data no grid is fogged.
  const bool fogAvailable = st.core != nullptr && st.core->fogEnabled != 0;
  for (auto& entry : st.grids) {
    // Each pass draws only the grids whose late flag matches, in the store's order.
    if (entry.record.flags.lateDraw == late) DrawGrid(*d, entry.record, fogColour, ambient, fogAvailable);
  }
  d->setRenderState(gfx::rs::Ambient, ambient);
  d->setRenderState(gfx::rs::FogColor, fogColour);
  d->setRenderState(gfx::rs::ColorVertex, colourVertex);
}

}  // namespace

bool BuildGridBuffers(gfx::Device& d, MatrixRecord& g) {
  const std::vector<GridVertex> vertices = FlatVertices(g);
  gfx::Buffer* raw = nullptr;
  // Dynamic and write-only because CopyGridToDevice locks and rewrites it whenever heights or
  // tiles are copied.
  if (!gfx::Succeeded(d.createVertexBuffer(static_cast<std::uint32_t>(vertices.size() * sizeof(GridVertex)),
                                           gfx::usage::Dynamic | gfx::usage::WriteOnly, kVertexFormat,
                                           gfx::Pool::Default, &raw))) {
    ShowRuntimeError("Failed to create matrix vertex buffer");
    return false;
  }
  g.vertices = gfx::Ref<gfx::Buffer>::adopt(raw);
  if (!Fill(*g.vertices.get(), vertices, "Failed to lock vertex buffer for matrix creation")) return false;

  const std::uint32_t tiles = static_cast<std::uint32_t>(g.xsegs) * static_cast<std::uint32_t>(g.zsegs);
  // Compared in 64 bits. Example: 100 x 100 = 10,000 tiles need 60,000 indices, so they get one
  // buffer of 20,000 triangles at base vertex 0.
  if (std::uint64_t{tiles} * 6 <= kMaxIndicesInOneBuffer) {
    g.indices.push_back({MakeIndexBuffer(d, tiles), tiles * 2, 0});
  } else {
    // Buffers of 21,844 triangles (10,922 tiles), the last one holding the rest: as many as
    // the rounded-up quotient, so an exact multiple leaves no empty buffer.
    constexpr std::uint32_t kTilesPerBuffer = kTrianglesPerIndexBuffer / 2;
    // Every full chunk shares this one buffer, with each range's base vertex moving its indices.
    // Example: 20,000 tiles give a range of 10,922 tiles at base 0, then 9,078 tiles in a buffer
    // of their own at base 43,688.
    const gfx::Ref<gfx::Buffer> full = MakeIndexBuffer(d, kTilesPerBuffer);
    for (std::uint32_t first = 0; first < tiles; first += kTilesPerBuffer) {
      const std::uint32_t count = std::min(kTilesPerBuffer, tiles - first);
      g.indices.push_back({count == kTilesPerBuffer ? full : MakeIndexBuffer(d, count), count * 2,
                           static_cast<int>(first * 4)});
    }
  }
  // Returns false if any index buffer failed. The ranges already pushed stay on the record, which
  // MakeMatrix then discards.
  return std::all_of(g.indices.begin(), g.indices.end(), [](const IndexRange& r) { return bool(r.buffer); });
}

void CopyGridToDevice(MatrixRecord& g) {
  void* bytes = nullptr;
  // Needs the buffers from BuildGridBuffers; without a vertex buffer the lock message is shown and
  // nothing changes.
  if (!g.vertices || !gfx::Succeeded(g.vertices->lock(0, 0, &bytes, 0)) || bytes == nullptr) {
    ShowRuntimeError("Failed to lock vertex buffer for matrix manipulation");
    return;
  }
  auto* v = static_cast<GridVertex*>(bytes);
  // The loops run in the same order as FlatVertices, four corners per tile, so the pointer walks
  // the buffer in step with its layout. Only z, the normal and, for tiles 1 and above, u and v are
  // rewritten.
  for (int j = 0; j < g.zsegs; ++j) {
    for (int i = 0; i < g.xsegs; ++i) {
      // The tile comes from the lower corner point (i, j); tile 0 keeps the vertex's existing u
      // and v.
      const int tile = g.point(i, j).tile;
      for (int c = 0; c < 4; ++c, ++v) {
        const GridPoint& p = g.point(i + kCornerDx[c], j + kCornerDz[c]);
        // Heights go into -z, and the y-up normal (x, y, z) is stored as (x, z, -y) to match a
        // grid lying in x and y.
        v->z = -p.height;
        v->nx = p.normal.x;
        v->ny = p.normal.z;
        v->nz = -p.normal.y;
        if (tile >= 1) TileCell(g, tile, c, &v->u, &v->v);
      }
    }
  }
  g.vertices->unlock();
}

// ---- Camera passes --------------------------------------------------------------------------------
void DrawOrdinaryMatrices() { DrawPass(false); }
void DrawLateMatrices() { DrawPass(true); }

}  // namespace zarvo::matrix
