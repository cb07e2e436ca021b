// The grid store: module entries, making and deleting grids, textures, heights, normals and
// tiles, the shifts, the drawing settings, placement and the queries.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/maths.h"
#include "core/services.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "matrix/matrix.h"
#include "matrix/matrix_internal.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::matrix {
namespace {

// Error numbers handed to the error slot's report.
enum Code : int {
  kPlacementRange = 7006, kPlacementMissing = 7008, kExists = 7009, kBadNumber = 7010, kBadSize = 7011,
  kBadSegments = 7012, kMissing = 7013, kCreationFailed = 7015, kBadTile = 7016, kBadPoint = 7017,
  kNoVector = 7801,
};

bool InRange(int id) { return id >= 1 && id <= kMaxId; }

// An id outside 1..kMaxId gets the range code and null. Otherwise the id is looked up and the
// missing code is reported when it is absent. The two wrappers below differ only in these codes.
MatrixRecord* Find(int id, int rangeCode, int missingCode) {
  MatrixState& st = State();
  if (!InRange(id)) {
    st.errors.report(rangeCode);
    return nullptr;
  }
  MatrixRecord* grid = st.grids.find(id);
  if (grid == nullptr) st.errors.report(missingCode);
  return grid;
}

// The grid for a command: null with 7010 (out of range) or 7013 (missing) reported.
MatrixRecord* Grid(int id) { return Find(id, kBadNumber, kMissing); }
// The grid for a placement command: 7006 or 7008.
MatrixRecord* Placed(int id) { return Find(id, kPlacementRange, kPlacementMissing); }

bool PointInGrid(const MatrixRecord& g, int x, int z) {
  // Points run 0..xsegs and 0..zsegs inclusive, one more than the tiles along each axis.
  if (x >= 0 && x <= g.xsegs && z >= 0 && z <= g.zsegs) return true;
  State().errors.report(kBadPoint);
  return false;
}

bool TileNumberValid(const MatrixRecord& g, int tile) {
  // The product is taken in 64 bits, so large across and down values cannot overflow.
  if (tile >= 1 && static_cast<std::int64_t>(tile) <= std::int64_t{g.across} * g.down) return true;
  State().errors.report(kBadTile);
  return false;
}

// A real width or depth truncated to a whole number, or 0 when it is not a positive size.
int WholeSize(float value) {
  // Example: 12.9 gives 12 and 0.5 gives 0. Values at or beyond 2147483647 saturate instead of
  // overflowing the conversion.
  if (!(value >= 1.0f)) return 0;  // also NaN
  return value >= 2147483647.0f ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

// The next power of two at or above a size; sizes above 2048 become 4096, above 4096 stay.
int TextureEdge(int size) {
  // Example: for 300, edge doubles from 1 up to 512; 4096 stays 4096; 5000 is returned as it is.
  if (size > 4096) return size;
  int edge = 1;
  while (edge < size) edge *= 2;
  return edge;
}

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The grid's points after a shift: point (x, z) := old point (from(x), z) or (x, from(z)).
// Tiles read from beyond the last tile column or row come from column or row 0.
template <class Source>
void Shift(MatrixRecord& g, Source from) {
  // Reads come from a copy taken first, so no point is read after being overwritten.
  const std::vector<GridPoint> old = g.points;
  for (int z = 0; z <= g.zsegs; ++z) {
    for (int x = 0; x <= g.xsegs; ++x) {
      const auto [sx, sz] = from(x, z);
      GridPoint& p = g.point(x, z);
      p = old[static_cast<std::size_t>(sz) * static_cast<std::size_t>(g.xPoints()) + static_cast<std::size_t>(sx)];
      // Example: with xsegs 4, a point sourced from column 4 takes its height and normal from
      // column 4 but its tile from column 0, since point column 4 has no tile of its own.
      const int tx = sx == g.xsegs ? 0 : sx, tz = sz == g.zsegs ? 0 : sz;
      p.tile = old[static_cast<std::size_t>(tz) * static_cast<std::size_t>(g.xPoints()) + static_cast<std::size_t>(tx)].tile;
    }
  }
}

struct GridPlace {
  int x, z;
};

// Plane height inside the tile whose lower corner is (i, j), at offsets dx, dz from it.
float TileHeight(const MatrixRecord& g, int i, int j, float dx, float dz) {
  // At the far edge i or j equals segs, and the clamp makes the next point the same point, so no
  // read goes past the grid.
  const int i1 = std::min(i + 1, g.xsegs), j1 = std::min(j + 1, g.zsegs);
  const float tw = g.tileWidth(), td = g.tileDepth();
  const float h00 = g.point(i, j).height, h10 = g.point(i1, j).height;
  const float h01 = g.point(i, j1).height, h11 = g.point(i1, j1).height;
  // Two planes meet on the diagonal through (i, j) and (i1, j1). Example: tiles 10 x 10, h00 0,
  // h10 10, h11 20, offsets 6 and 2 give 0 + 10 x 0.6 + 10 x 0.2 = 8.
  if (dx > dz) return h00 + (h10 - h00) * (dx / tw) + (h11 - h10) * (dz / td);
  return h00 + (h01 - h00) * (dz / td) + (h11 - h01) * (dx / tw);
}

// The tile index along one axis for a coordinate, clamped to 0..segs before conversion.
int TileIndex(float coordinate, float tileSize, int segs) {
  const double q = static_cast<double>(coordinate) / static_cast<double>(tileSize);
  // Clamping before the cast keeps the conversion in range, and negatives give 0. Example: 25 over
  // tile size 10 with 4 segments gives 2.
  return static_cast<int>(std::clamp(q, 0.0, static_cast<double>(segs)));
}

void ShowCreationFailure(const char* message) {
  ShowRuntimeError(message);
  State().errors.report(kCreationFailed);
}

}  // namespace

MatrixState& State() {
  // Built on first use and shared by every command of the module.
  static MatrixState state;
  return state;
}

gfx::Device* Device() { return display::CurrentDevice(); }

// ---- Module entries -----------------------------------------------------------------------------
void Constructor() { State().grids.clear(); }
void Destructor() { State().grids.clear(); }
void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }
// Any mode other than 0 and 1 does nothing; both of those leave the store empty.
void RefreshD3D(int mode) {
  if (mode == 0) {
    Destructor();
  } else if (mode == 1) {
    Constructor();
  }
}

}  // namespace zarvo::matrix

namespace zarvo {
using namespace matrix;

// ---- Making and deleting ---------------------------------------------------------------------------
void MakeMatrix(int id, float width, float depth, int xsegs, int zsegs) {
  MatrixState& st = State();
  // Checks run in order: id range, duplicate, size, segments, tile count, then device. The first
  // failure's code is the one reported.
  if (!InRange(id)) return st.errors.report(kBadNumber);
  if (st.grids.contains(id)) return st.errors.report(kExists);
  const int w = WholeSize(width), dpt = WholeSize(depth);
  if (w < 1 || dpt < 1) return st.errors.report(kBadSize);
  if (xsegs < 1 || zsegs < 1) return st.errors.report(kBadSegments);
  // Example: 1024 x 1024 is allowed and 1025 x 1024 is not; the product is taken in 64 bits.
  if (std::int64_t{xsegs} * zsegs > kMaxTiles) return ShowCreationFailure("Invalid parameter specifed for matrix creation");
  gfx::Device* d = Device();
  if (d == nullptr) return ShowCreationFailure("Failed to create matrix vertex buffer");
  MatrixRecord grid;
  grid.id = id;
  grid.width = w;
  grid.depth = dpt;
  grid.xsegs = xsegs;
  grid.zsegs = zsegs;
  // Points start at height 0, tile 0 and normal (0, 1, 0). With tile 0 no texture cell is written,
  // and the flags start in wireframe.
  grid.points.resize(static_cast<std::size_t>(xsegs + 1) * static_cast<std::size_t>(zsegs + 1));
  // Buffers are built on the local record, which moves into the store only once they all exist; a
  // failure leaves no entry.
  if (!BuildGridBuffers(*d, grid)) return st.errors.report(kCreationFailed);
  grid.placement.turnTo({90, 0, 0});
  st.grids.add(id, std::move(grid));
  if (core::Cameras().placeCameraForNewObject != nullptr) {
    const float fw = static_cast<float>(w), fd = static_cast<float>(dpt);
    // Example: a 100 x 50 grid passes (50, 0, 25) and 15, a tenth of width plus depth.
    core::Cameras().placeCameraForNewObject(fw / 2, 0, fd / 2, (fw + fd) / 10);
  }
}

void DeleteMatrixGrid(int id) {
  if (Grid(id) != nullptr) State().grids.remove(id);
}

// ---- Texture and tiles -------------------------------------------------------------------------------
void PrepareMatrixTexture(int id, int image, int across, int down) {
  MatrixRecord* g = Grid(id);
  // Across or down below 1 return without a report.
  if (g == nullptr || across < 1 || down < 1) return;
  if (image < 1 || image > kMaxId) return State().errors.report(501);
  if (GetImageTexture(image) == nullptr) return State().errors.report(502);
  const int w = ImageWidth(image), h = ImageHeight(image);
  // The texture is taken only after any stretch to power-of-two edges.
  if (!PowerOfTwo(w) || !PowerOfTwo(h)) image::StretchImageTexture(image, TextureEdge(w), TextureEdge(h));
  g->texture = GetImageTexture(image);
  g->across = across;
  g->down = down;
  g->flags.wireframe = false;
  // Every point, the last row and column included, gets tile 1. The grid is copied to the device
  // straight away, heights with it.
  for (GridPoint& p : g->points) p.tile = 1;
  CopyGridToDevice(*g);
}

void FillMatrix(int id, float height, int tile) {
  MatrixRecord* g = Grid(id);
  // The tile is checked before any change, so a bad tile leaves heights unchanged too. Like the
  // other edits here, the change reaches the device only at the next UpdateMatrix.
  if (g == nullptr || !TileNumberValid(*g, tile)) return;
  for (GridPoint& p : g->points) {
    p.height = height;
    p.tile = tile;
  }
}

void RandomizeMatrix(int id, int maximum) {
  MatrixRecord* g = Grid(id);
  if (g == nullptr) return;
  // A maximum of 0 or below sets every height to 0.
  for (GridPoint& p : g->points) p.height = maximum > 0 ? static_cast<float>(Rnd(maximum - 1)) : 0.0f;
}

void SetMatrixHeight(int id, int x, int z, float height) {
  MatrixRecord* g = Grid(id);
  if (g != nullptr && PointInGrid(*g, x, z)) g->point(x, z).height = height;
}

void SetMatrixNormal(int id, int x, int z, float nx, float ny, float nz) {
  MatrixRecord* g = Grid(id);
  if (g != nullptr && PointInGrid(*g, x, z)) g->point(x, z).normal = {nx, ny, nz};
}

void SetMatrixTile(int id, int x, int z, int tile) {
  MatrixRecord* g = Grid(id);
  if (g == nullptr) return;
  // Tiles run 0..xsegs-1 and 0..zsegs-1, one fewer than points, because a tile is stored at its
  // lower corner. The position is checked before the tile number.
  if (x < 0 || x >= g->xsegs || z < 0 || z >= g->zsegs) return State().errors.report(kBadPoint);
  if (TileNumberValid(*g, tile)) g->point(x, z).tile = tile;
}

void UpdateMatrix(int id) {
  if (MatrixRecord* g = Grid(id)) CopyGridToDevice(*g);
}

// ---- Shifts ------------------------------------------------------------------------------------------
void ShiftMatrixUp(int id) {
  if (MatrixRecord* g = Grid(id)) {
    const int m = g->zPoints();
    // m - 2 is the last tile row, zsegs - 1. Example: with zsegs 4, point rows 1..4 take old rows
    // 0..3 and row 0 takes old row 3, so the first and last rows stay equal.
    Shift(*g, [m](int x, int z) { return GridPlace{x, z == 0 ? m - 2 : z - 1}; });
  }
}
void ShiftMatrixDown(int id) {
  if (MatrixRecord* g = Grid(id)) {
    const int m = g->zPoints();
    // Example: with zsegs 4, rows 0..3 take old rows 1..4 and row 4 takes old row 1, again keeping
    // the edge rows equal.
    Shift(*g, [m](int x, int z) { return GridPlace{x, z == m - 1 ? 1 : z + 1}; });
  }
}
void ShiftMatrixLeft(int id) {
  if (MatrixRecord* g = Grid(id)) {
    const int n = g->xPoints();
    Shift(*g, [n](int x, int z) { return GridPlace{x == n - 1 ? 1 : x + 1, z}; });
  }
}
void ShiftMatrixRight(int id) {
  if (MatrixRecord* g = Grid(id)) {
    const int n = g->xPoints();
    Shift(*g, [n](int x, int z) { return GridPlace{x == 0 ? n - 2 : x - 1, z}; });
  }
}

// ---- Drawing settings ------------------------------------------------------------------------------
void SetMatrixWireframeOn(int id) {
  if (MatrixRecord* g = Grid(id)) g->flags.wireframe = true;
}
void SetMatrixWireframeOff(int id) {
  if (MatrixRecord* g = Grid(id)) g->flags.wireframe = false;
}

void SetMatrix(int id, int wireframe, int transparency, int cull, int filter, int lighting, int fog, int ambient) {
  MatrixRecord* g = Grid(id);
  if (g == nullptr) return;
  // Only an exact 1 turns a flag on. Depth test and ghost are left alone, and the filter is stored
  // unchecked for the sampler.
  g->flags.wireframe = wireframe == 1;
  g->flags.transparency = transparency == 1;
  g->flags.culling = cull == 1;
  g->filter = static_cast<std::uint32_t>(filter);
  g->flags.lighting = lighting == 1;
  g->flags.fog = fog == 1;
  g->flags.ambient = ambient == 1;
}

void SetMatrixTexture(int id, int addressMode, int mipFilter) {
  MatrixRecord* g = Grid(id);
  // An address mode outside 0..2 is ignored without a report; 0..2 is stored as 1..3, which
  // DrawGrid passes straight to the sampler.
  if (g == nullptr || addressMode < 0 || addressMode > 2) return;
  g->addressMode = static_cast<std::uint32_t>(addressMode + 1);
  g->mipFilter = static_cast<std::uint32_t>(mipFilter);
}

void GhostMatrixOn(int id, int mode) {
  if (MatrixRecord* g = Grid(id)) {
    g->flags.ghost = true;
    // Ghost grids always move into the late pass. GhostMatrixOff clears the late flag too,
    // dropping any priority set earlier.
    g->flags.lateDraw = true;
    g->ghostMode = static_cast<std::uint32_t>(mode);
  }
}
void GhostMatrixOff(int id) {
  if (MatrixRecord* g = Grid(id)) {
    g->flags.ghost = false;
    g->flags.lateDraw = false;
  }
}

void SetMatrixTrim(int id, float u, float v) {
  if (MatrixRecord* g = Grid(id)) {
    g->trimU = u;
    g->trimV = v;
  }
}

void SetMatrixPriority(int id, int flag) {
  // Any flag but 1 clears the late flag, a ghost grid's included.
  if (MatrixRecord* g = Grid(id)) g->flags.lateDraw = flag == 1;
}

// ---- Placement --------------------------------------------------------------------------------------
void PositionMatrix(int id, float x, float y, float z) {
  if (MatrixRecord* g = Placed(id)) g->placement.moveTo({x, y, z});
}
void RotateMatrix(int id, float x, float y, float z) {
  if (MatrixRecord* g = Placed(id)) g->placement.turnTo({x, y, z});
}
void ScaleMatrixGrid(int id, float x, float y, float z) {
  // Percentages: 200 gives a scale of 2.
  if (MatrixRecord* g = Placed(id)) g->placement.scaleTo(gu::Vec3{x, y, z} / 100.0f);
}

void PositionMatrixToVector(int id, int vector) {
  MatrixRecord* g = Grid(id);
  if (g == nullptr) return;
  gu::Vec3 v;
  // The vector must exist and be readable as three components; either failure reports the same
  // code.
  if (VectorExist(vector) == 0 || !vectors::GetVector3(&v, vector)) return State().errors.report(kNoVector);
  g->placement.moveTo(v);
  // The grid's points are copied to the device after the move.
  CopyGridToDevice(*g);
}

void SetVectorToMatrixPosition(int vector, int id) {
  const MatrixRecord* g = Grid(id);
  if (g == nullptr) return;
  if (VectorExist(vector) == 0) return State().errors.report(kNoVector);
  SetVector3(vector, g->placement.position.x, g->placement.position.y, g->placement.position.z);
}

// ---- Queries -----------------------------------------------------------------------------------------
float GetGroundHeight(int id, float x, float z) {
  const MatrixRecord* g = Grid(id);
  if (g == nullptr || std::isnan(x) || std::isnan(z)) return 0.0f;
  // Beyond the far edges the edge line's heights hold; before the near edges the first
  // tiles' planes go on.
  x = std::min(x, static_cast<float>(g->width));
  z = std::min(z, static_cast<float>(g->depth));
  const float tw = g->tileWidth(), td = g->tileDepth();
  // Coordinates are in the grid's own units from its corner. Example: width 40, 4 segments, x 25
  // gives tile 2 with offset 5. x 50 clamps to 40, giving tile 4 with offset 0 and heights along
  // that edge line.
  const int i = TileIndex(x, tw, g->xsegs), j = TileIndex(z, td, g->zsegs);
  const float height = TileHeight(*g, i, j, x - static_cast<float>(i) * tw, z - static_cast<float>(j) * td);
  // A NaN height stored at a corner would give NaN here; 0 is returned instead.
  return std::isnan(height) ? 0.0f : height;
}

float GetMatrixHeight(int id, int x, int z) {
  const MatrixRecord* g = Grid(id);
  return g != nullptr && PointInGrid(*g, x, z) ? g->point(x, z).height : 0.0f;
}

int MatrixExist(int id) {
  if (!InRange(id)) {
    State().errors.report(kBadNumber);
    return 0;
  }
  // Only a bad id is reported; a missing grid simply gives 0.
  return State().grids.contains(id) ? 1 : 0;
}

int MatrixTileCount(int id) {
  const MatrixRecord* g = Grid(id);
  // An untextured grid keeps across and down at 1, so it counts 1.
  return g != nullptr ? g->across * g->down : 0;
}
int MatrixTextureState(int id) {
  const MatrixRecord* g = Grid(id);
  return g != nullptr && g->texture ? 1 : 0;
}
int MatrixWireframeState(int id) {
  const MatrixRecord* g = Grid(id);
  return g != nullptr && g->flags.wireframe ? 1 : 0;
}

float MatrixPositionX(int id) {
  // The position queries report the placement codes, unlike the other queries.
  const MatrixRecord* g = Placed(id);
  return g != nullptr ? g->placement.position.x : 0.0f;
}
float MatrixPositionY(int id) {
  const MatrixRecord* g = Placed(id);
  return g != nullptr ? g->placement.position.y : 0.0f;
}
float MatrixPositionZ(int id) {
  const MatrixRecord* g = Placed(id);
  return g != nullptr ? g->placement.position.z : 0.0f;
}

}  // namespace zarvo
