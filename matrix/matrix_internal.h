// The terrain grid module as the core and its own files see it: entries, records and state.
#pragma once

#include <cstdint>
#include <vector>

#include "basic3d/placement_maths.h"
#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"

namespace zarvo::matrix {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();  // empty store (the light module sets light 0 and the fog defaults)
void Destructor();   // deletes every grid
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
void RefreshD3D(int mode);     // 0: deletes every grid (device buffers go with the device); 1: starts again
void DrawOrdinaryMatrices();   // camera pass: grids not drawn late
void DrawLateMatrices();       // camera pass: ghost and priority grids

// ---- Limits ---------------------------------------------------------------------------------------
constexpr int kMaxId = 22000000;
// Tiles a grid may have: 1,048,576 (1024 x 1024); its vertex buffer is then 151 MB.
constexpr std::int64_t kMaxTiles = std::int64_t{1} << 20;
constexpr int kTrianglesPerIndexBuffer = 21844;  // when one 16-bit buffer cannot hold them all
constexpr std::uint32_t kVertexFormat = 338;     // position, normal, diffuse, one texture pair

// ---- Records ----------------------------------------------------------------------------------------
struct GridVertex {
  float x, y, z;
  float nx, ny, nz;
  std::uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(GridVertex) == 36);

// A grid point: its height, the tile drawn where it is the lower corner, and its normal as the
// program gave it (y up).
struct GridPoint {
  float height = 0;
  int tile = 0;
  gu::Vec3 normal{0, 1, 0};
};

struct IndexRange {
  gfx::Ref<gfx::Buffer> buffer;
  std::uint32_t triangles = 0;
  int baseVertex = 0;
};

struct GridFlags {
  bool wireframe = true, lighting = true, culling = true, transparency = false, depthTest = true;
  bool fog = true, ambient = true, ghost = false, lateDraw = false;
};

struct MatrixRecord {
  int id = 0;
  basic3d::SimplePlacement placement;
  gfx::Ref<gfx::Buffer> vertices;
  std::vector<IndexRange> indices;  // one buffer, or one per 21,844 triangles
  gfx::Ref<gfx::Texture> texture, secondTexture;
  std::vector<GridPoint> points;    // (xsegs + 1) x (zsegs + 1), rows of constant z
  int width = 0, depth = 0, xsegs = 0, zsegs = 0;
  int across = 1, down = 1;
  std::uint32_t filter = 2, ghostMode = 0, addressMode = 1, mipFilter = 2;
  GridFlags flags;
  float trimU = 0, trimV = 0;

  int xPoints() const { return xsegs + 1; }
  int zPoints() const { return zsegs + 1; }
  GridPoint& point(int x, int z) { return points[static_cast<std::size_t>(z) * static_cast<std::size_t>(xPoints()) + static_cast<std::size_t>(x)]; }
  const GridPoint& point(int x, int z) const {
    return points[static_cast<std::size_t>(z) * static_cast<std::size_t>(xPoints()) + static_cast<std::size_t>(x)];
  }
  float tileWidth() const { return static_cast<float>(width) / static_cast<float>(xsegs); }
  float tileDepth() const { return static_cast<float>(depth) / static_cast<float>(zsegs); }
};

struct MatrixState {
  IdList<MatrixRecord> grids;
  CoreData* core = nullptr;
  ErrorSlot errors;
};

MatrixState& State();
gfx::Device* Device();  // null while there is none

// Builds a grid's device buffers; false (with its message shown) when one cannot be made.
bool BuildGridBuffers(gfx::Device& d, MatrixRecord& grid);
// Copies heights, normals and tile cells into the vertex buffer.
void CopyGridToDevice(MatrixRecord& grid);

}  // namespace zarvo::matrix
