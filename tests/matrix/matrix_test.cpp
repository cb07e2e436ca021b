// Grids: making (sizes, buffers, errors), points and tiles, the copy into the vertex buffer,
// the shifts, ground heights and the two-name rule beside the vector store.
#include <cmath>

#include "tests/matrix/terrain_fixture.h"

namespace zarvo::testing {
namespace {

using MatrixTest = TerrainTest;

TEST_F(MatrixTest, MakeMatrixTruncatesSizesAndBuildsFourVerticesPerTile) {
  // The width 100.7 is truncated to 100; 10 x 5 segments make 50 tiles.
  MakeMatrix(1, 100.7f, 50, 10, 5);
  ASSERT_EQ(TakeError(), 0);
  const matrix::MatrixRecord& g = Grid(1);
  EXPECT_EQ(g.width, 100);
  EXPECT_EQ(g.depth, 50);
  EXPECT_EQ(g.xsegs * g.zsegs, 50);
  // Four vertices per tile: 50 * 4 = 200.
  EXPECT_EQ(g.vertices->length(), 200u * sizeof(matrix::GridVertex));
  ASSERT_EQ(g.indices.size(), 1u);
  // 50 tiles * 2 triangles * 3 indices = 300 indices at 2 bytes each.
  EXPECT_EQ(g.indices[0].buffer->length(), 300u * 2);
  // A new grid starts in wireframe with no texture.
  EXPECT_EQ(MatrixWireframeState(1), 1);
  EXPECT_EQ(MatrixTextureState(1), 0);
  EXPECT_EQ(MatrixExist(1), 1);
  // Tile (1, 0): corners A (10, 0), B (10, 10), C (20, 10), D (20, 0) in local x and y.
  const std::vector<matrix::GridVertex> v = Vertices(1);
  // Tiles are 100 / 10 = 10 wide and 50 / 5 = 10 deep; tile (1, 0) owns vertices 4 to 7 in corner
  // order A, B, C, D.
  EXPECT_FLOAT_EQ(v[4].x, 10);
  EXPECT_FLOAT_EQ(v[5].y, 10);
  EXPECT_FLOAT_EQ(v[6].x, 20);
  EXPECT_FLOAT_EQ(v[7].y, 0);
  EXPECT_EQ(v[4].diffuse, 0x80FFFFFFu);
}

TEST_F(MatrixTest, IndexBuffersSplitOnlyWhenOneCannotHoldThem) {
  struct Case {
    int xsegs, zsegs;
    std::size_t buffers;
    std::uint32_t lastTriangles;
  };
  // 109 x 100 tiles = 21800 triangles fit in one buffer; 110 x 100 = 22000 overflow the 21844 per
  // buffer and leave 156 for a second; 172 x 127 = 21844 tiles = 43688 triangles fill exactly two.
  const Case cases[] = {{109, 100, 1, 21800}, {110, 100, 2, 22000 - 21844}, {172, 127, 2, 21844}};
  int id = 1;
  for (const Case& c : cases) {
    MakeMatrix(id, 100, 100, c.xsegs, c.zsegs);
    const matrix::MatrixRecord& g = Grid(id++);
    ASSERT_EQ(g.indices.size(), c.buffers) << c.xsegs << " x " << c.zsegs;
    EXPECT_EQ(g.indices.back().triangles, c.lastTriangles);
    // A full buffer of 21844 triangles covers 10922 tiles, or 43688 = 2 * 21844 vertices, so each
    // later buffer starts that many vertices further on.
    EXPECT_EQ(g.indices.back().baseVertex, static_cast<int>(2 * 21844 * (c.buffers - 1)));
  }
}

TEST_F(MatrixTest, BadCreationsReportTheirCodesAndMakeNothing) {
  // Grid 1 exists, so the third case reuses its number and gets the duplicate code.
  MakeMatrix(1, 10, 10, 2, 2);
  struct Case {
    int id;
    float width, depth;
    int xsegs, zsegs, code;
  };
  // Ids 0 and 22000001 give 7010, a used id 7009, a size below 1 or NaN 7011, a segment count
  // below 1 7012, and too many tiles 7015 even when the huge sizes themselves pass.
  const Case cases[] = {
      {0, 10, 10, 2, 2, 7010},       {22000001, 10, 10, 2, 2, 7010}, {1, 10, 10, 2, 2, 7009},
      {2, 0.5f, 10, 2, 2, 7011},     {2, 10, NAN, 2, 2, 7011},       {2, 10, 10, 0, 2, 7012},
      {2, 10, 10, 2, -1, 7012},      {2, 10, 10, 65536, 65536, 7015}, {2, 1e30f, 1e30f, 1025, 1024, 7015},
  };
  for (const Case& c : cases) {
    MakeMatrix(c.id, c.width, c.depth, c.xsegs, c.zsegs);
    EXPECT_EQ(TakeError(), c.code) << c.id << " " << c.xsegs << " x " << c.zsegs;
  }
  // No failed call left a grid behind, not even a partial one.
  EXPECT_EQ(MatrixExist(2), 0);
  EXPECT_EQ(matrix::State().grids.size(), 1u);
}

TEST_F(MatrixTest, PointsAndTilesAreCheckedAgainstTheirOwnBounds) {
  MakeMatrix(1, 10, 10, 4, 4);
  SetMatrixHeight(1, 4, 4, 2.5f);  // x = xsegs is a grid point
  EXPECT_EQ(TakeError(), 0);
  EXPECT_FLOAT_EQ(GetMatrixHeight(1, 4, 4), 2.5f);
  // x = 5 lies past xsegs = 4.
  SetMatrixHeight(1, 5, 0, 1);
  EXPECT_EQ(TakeError(), 7017);
  SetMatrixTile(1, 4, 0, 1);  // but no tile starts there
  EXPECT_EQ(TakeError(), 7017);
  // Tile numbers start at 1.
  SetMatrixTile(1, 0, 0, 0);
  EXPECT_EQ(TakeError(), 7016);
  SetMatrixTile(1, 0, 0, 2);  // one cell until a texture is divided
  EXPECT_EQ(TakeError(), 7016);
  // The tile argument 0 is rejected, and the height 3 is not applied either.
  FillMatrix(1, 3, 0);
  EXPECT_EQ(TakeError(), 7016);
  EXPECT_FLOAT_EQ(GetMatrixHeight(1, 4, 4), 2.5f);  // a failed fill changes nothing
  // A missing grid gives 7013 here but 7008 from PositionMatrix, so the code depends on the
  // command.
  SetMatrixHeight(2, 0, 0, 1);
  EXPECT_EQ(TakeError(), 7013);
  PositionMatrix(2, 0, 0, 0);
  EXPECT_EQ(TakeError(), 7008);
}

TEST_F(MatrixTest, TileCellsComeFromTheTileNumberWithTrim) {
  // A 16 x 16 image that PrepareMatrixTexture divides into 4 x 4 cells, numbered 1 to 16.
  Solid(1, 16, 0xFFFFFFFF);
  MakeMatrix(1, 10, 10, 2, 2);
  PrepareMatrixTexture(1, 1, 4, 4);
  EXPECT_EQ(MatrixTileCount(1), 16);
  // Giving the grid a texture turns wireframe off.
  EXPECT_EQ(MatrixWireframeState(1), 0);
  SetMatrixTile(1, 0, 0, 5);  // column 0, row 1
  SetMatrixTrim(1, 0.01f, 0.02f);
  // Tile and trim changes reach the vertex buffer only here.
  UpdateMatrix(1);
  const std::vector<matrix::GridVertex> v = Vertices(1);
  // Cells are 0.25 wide: column 0 spans u 0 to 0.25, trimmed by 0.01 to 0.01 to 0.24; row 1 spans
  // v 0.25 to 0.5, trimmed by 0.02 to 0.27 to 0.48. A and D take the lower v edge value 0.48.
  const float expected[4][2] = {{0.01f, 0.48f}, {0.01f, 0.27f}, {0.24f, 0.27f}, {0.24f, 0.48f}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(v[static_cast<std::size_t>(c)].u, expected[c][0], 1e-6) << "corner " << c;
    EXPECT_NEAR(v[static_cast<std::size_t>(c)].v, expected[c][1], 1e-6) << "corner " << c;
  }
}

TEST_F(MatrixTest, PrepareMatrixTextureIgnoresCellCountsBelowOne) {
  Solid(1, 16, 0xFFFFFFFF);
  MakeMatrix(1, 10, 10, 2, 2);
  // Each count below 1 leaves the grid untextured with its single tile.
  for (auto [across, down] : {std::pair{0, 2}, {2, 0}, {-1, 2}, {2, -3}}) {
    PrepareMatrixTexture(1, 1, across, down);
    EXPECT_EQ(MatrixTextureState(1), 0);
    EXPECT_EQ(MatrixTileCount(1), 1);
  }
  // Image 7 does not exist, so the command fails with the image code 502.
  PrepareMatrixTexture(1, 7, 1, 1);
  EXPECT_EQ(TakeError(), 502);
}

TEST_F(MatrixTest, PrepareMatrixTextureResizesToPowersOfTwo) {
  std::vector<std::uint32_t> pixels(100 * 60, 0xFF808080u);
  // A 100 x 60 image becomes a texture of 128 x 64, each side rounded up to a power of two.
  image::SetImageData(1, 100, 60, 32, reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4);
  MakeMatrix(1, 10, 10, 2, 2);
  PrepareMatrixTexture(1, 1, 1, 1);
  gfx::SurfaceDesc desc;
  ASSERT_TRUE(gfx::Succeeded(Grid(1).texture->getLevelDesc(0, desc)));
  EXPECT_EQ(desc.width, 128);
  EXPECT_EQ(desc.height, 64);
}

TEST_F(MatrixTest, OnlyUpdateMatrixChangesTheVertexBuffer) {
  // Height, normal and shift all change the points but not the buffer, as the all-zero z check
  // below shows.
  MakeMatrix(1, 4, 4, 2, 2);
  SetMatrixHeight(1, 1, 1, 3);
  SetMatrixNormal(1, 1, 1, 0, 0, 1);
  ShiftMatrixLeft(1);
  const std::vector<matrix::GridVertex> before = Vertices(1);
  for (const matrix::GridVertex& v : before) EXPECT_EQ(v.z, 0);
  UpdateMatrix(1);
  // Point (1, 1) moved to (0, 1): corner B of tile (0, 0) and corner A of tile (0, 1).
  const std::vector<matrix::GridVertex> after = Vertices(1);
  // Local z holds the negated height, so height 3 is stored as -3.
  EXPECT_FLOAT_EQ(after[1].z, -3);   // tile (0, 0), corner B = point (0, 1)
  EXPECT_FLOAT_EQ(after[8].z, -3);   // tile (0, 1), corner A = point (0, 1)
  EXPECT_FLOAT_EQ(after[0].z, 0);
  // Normal (0, 0, 1) is stored as (nx, nz, -ny).
  EXPECT_FLOAT_EQ(after[1].ny, 1);
  EXPECT_FLOAT_EQ(after[1].nz, 0);
  // Untouched points keep an upward normal: local (0, 0, -1).
  EXPECT_FLOAT_EQ(after[0].nz, -1);
}

// A 3 x 2 grid with heights 10 z + x and tiles 1 + x + 3 z, shifted once each way.
TEST_F(MatrixTest, EachShiftMovesPointsAndWrapsTiles) {
  struct Case {
    void (*shift)(int);
    float heightsRow0[4];   // z = 0, x = 0..3
    float heightsCol0[3];   // x = 0, z = 0..2
    int tilesRow0[3];       // z = 0, x = 0..2
    int tilesCol0[2];       // x = 0, z = 0..1
  };
  // Left takes new[x] = old[x + 1] and copies column 0 into column 3: 0 1 2 3 becomes 1 2 3 1.
  // Right takes new[0] = old[2], so it becomes 2 0 1 2. Up acts like Right along z and Down like
  // Left. Tiles wrap around in both cases: 1 2 3 becomes 2 3 1 or 3 1 2.
  const Case cases[] = {
      {ShiftMatrixLeft, {1, 2, 3, 1}, {1, 11, 21}, {2, 3, 1}, {2, 5}},
      {ShiftMatrixRight, {2, 0, 1, 2}, {2, 12, 22}, {3, 1, 2}, {3, 6}},
      {ShiftMatrixUp, {10, 11, 12, 13}, {10, 0, 10}, {4, 5, 6}, {4, 1}},
      {ShiftMatrixDown, {10, 11, 12, 13}, {10, 20, 10}, {4, 5, 6}, {4, 1}},
  };
  // The image is split 3 x 2 below, so tiles 1 to 6 are valid.
  Solid(1, 16, 0xFFFFFFFF);
  for (const Case& c : cases) {
    // The grid is remade for each case, because each one ends by deleting it.
    MakeMatrix(1, 6, 4, 3, 2);
    PrepareMatrixTexture(1, 1, 3, 2);
    for (int z = 0; z <= 2; ++z) {
      for (int x = 0; x <= 3; ++x) {
        SetMatrixHeight(1, x, z, static_cast<float>(10 * z + x));
        // Tiles exist only for x < 3 and z < 2, one fewer than the points.
        if (x < 3 && z < 2) SetMatrixTile(1, x, z, 1 + x + 3 * z);
      }
    }
    c.shift(1);
    const matrix::MatrixRecord& g = Grid(1);
    for (int x = 0; x <= 3; ++x) EXPECT_FLOAT_EQ(g.point(x, 0).height, c.heightsRow0[x]) << "x " << x;
    for (int z = 0; z <= 2; ++z) EXPECT_FLOAT_EQ(g.point(0, z).height, c.heightsCol0[z]) << "z " << z;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(g.point(x, 0).tile, c.tilesRow0[x]) << "x " << x;
    for (int z = 0; z < 2; ++z) EXPECT_EQ(g.point(0, z).tile, c.tilesCol0[z]) << "z " << z;
    DeleteMatrixGrid(1);
  }
}

TEST_F(MatrixTest, FourLeftShiftsRestoreASeamlessFourColumnGrid) {
  MakeMatrix(1, 8, 2, 4, 1);
  const float column[5] = {3, 7, 1, 4, 3};  // first and last columns equal
  for (int x = 0; x <= 4; ++x) {
    for (int z = 0; z <= 1; ++z) SetMatrixHeight(1, x, z, column[x] + static_cast<float>(z));
  }
  // A four-column grid shifted four times returns every column to its place, and each step keeps
  // the seam equal.
  for (int i = 0; i < 4; ++i) {
    ShiftMatrixLeft(1);
    EXPECT_FLOAT_EQ(GetMatrixHeight(1, 0, 0), GetMatrixHeight(1, 4, 0)) << "seamless after shift " << i + 1;
  }
  for (int x = 0; x <= 4; ++x) EXPECT_FLOAT_EQ(GetMatrixHeight(1, x, 1), column[x] + 1) << "x " << x;
}

// Tiles 3 wide and 2 deep; tile (0, 0) has corners 1, 4 (x), 7 (z) and 13; the far column
// holds 2 at z = 0 and 8 at z = 2.
TEST_F(MatrixTest, GroundHeightFollowsTheTileTriangles) {
  // Two 3 x 2 tiles: x is divided by 3 and z by 2 to get grid units.
  MakeMatrix(1, 6, 2, 2, 1);
  SetMatrixHeight(1, 0, 0, 1);
  SetMatrixHeight(1, 1, 0, 4);
  SetMatrixHeight(1, 0, 1, 7);
  SetMatrixHeight(1, 1, 1, 13);
  SetMatrixHeight(1, 2, 0, 2);
  SetMatrixHeight(1, 2, 1, 8);
  struct Case {
    float x, z, height;
    const char* what;
  };
  // (1.5, 0.5) is dx 0.5, dz 0.25 below the diagonal: 1 + 3*0.5 + 9*0.25 = 4.75. (0.5, 1.5) uses
  // corners 1, 7, 13: 1 + 6*0.75 + 6*(1/6) = 6.5. At (1.2, 1.0) the raw distances pick the lower
  // triangle, 1 + 3*0.4 + 9*0.5 = 6.7; fractions would have given 6.4.
  const Case cases[] = {
      {0, 0, 1, "a grid point"},
      {3, 0, 4, "the next grid point"},
      {1.5f, 0.5f, 4.75f, "below the diagonal"},
      {0.5f, 1.5f, 6.5f, "above the diagonal"},
      {1.2f, 1.0f, 6.7f, "dx > dz in grid units though not as fractions of the tile"},
      {-1.5f, 0.5f, -0.5f, "before the near edge: the first tile's plane extended"},
      {100, 1, 5, "beyond the far edge: the edge line's height"},
      {INFINITY, 1, 5, "infinitely far"},
      {NAN, 1, 0, "NaN"},
      {1, NAN, 0, "NaN"},
  };
  for (const Case& c : cases) EXPECT_NEAR(GetGroundHeight(1, c.x, c.z), c.height, 1e-5) << c.what;
}

TEST_F(MatrixTest, GridNarrowerThanItsSegmentCountHasFractionalTiles) {
  // Ten segments over 5 units make tiles 0.5 wide, so x = 0.5 is point 1 and x = 0.25 lies halfway
  // to it.
  MakeMatrix(1, 5, 5, 10, 10);
  SetMatrixHeight(1, 1, 0, 2);
  EXPECT_FLOAT_EQ(GetGroundHeight(1, 0.5f, 0), 2);
  EXPECT_FLOAT_EQ(GetGroundHeight(1, 0.25f, 0), 1);
}

TEST_F(MatrixTest, VectorStoreMatrixAndGridShareANumberApart) {
  // Number 1 names both a vector-store matrix and a grid; each delete below removes only its own
  // kind.
  CreateMatrix(1);
  MakeMatrix(1, 10, 10, 2, 2);
  DeleteMatrix(1);  // the vector store's
  EXPECT_EQ(MatrixExist(1), 1);
  EXPECT_EQ(VectorExist(1), 0);
  CreateMatrix(1);
  DeleteMatrixGrid(1);
  EXPECT_EQ(VectorExist(1), 1);
  EXPECT_EQ(MatrixExist(1), 0);
}

TEST_F(MatrixTest, PlacementAndVectors) {
  MakeMatrix(1, 10, 10, 2, 2);
  PositionMatrix(1, 1, 2, 3);
  EXPECT_FLOAT_EQ(MatrixPositionY(1), 2);
  CreateVector3(5);
  SetVector3(5, 4, 5, 6);
  PositionMatrixToVector(1, 5);
  EXPECT_FLOAT_EQ(MatrixPositionZ(1), 6);
  PositionMatrix(1, 7, 8, 9);
  SetVectorToMatrixPosition(5, 1);
  EXPECT_FLOAT_EQ(GetXVector3(5), 7);
  // Vector 99 does not exist.
  PositionMatrixToVector(1, 99);
  EXPECT_EQ(TakeError(), 7801);
  // A new grid lies in the x-z plane: local (x, y, -h) reaches world (x, h, y).
  const gu::Vec3 w = gu::TransformCoord({1, 2, -3}, Grid(1).placement.world());
  EXPECT_NEAR(w.x, 8, 1e-5);
  EXPECT_NEAR(w.y, 11, 1e-5);
  // The position (7, 8, 9) plus the swizzled (1, 3, 2) gives (8, 11, 11).
  EXPECT_NEAR(w.z, 11, 1e-5);
}

TEST_F(MatrixTest, RandomizeMatrixRepeatsAfterRandomize) {
  MakeMatrix(1, 10, 10, 3, 3);
  // Seeding again with the same value must repeat the heights exactly. A range of 5 gives whole
  // numbers from 0 to 4.
  Randomize(42);
  RandomizeMatrix(1, 5);
  std::vector<float> first;
  for (const matrix::GridPoint& p : Grid(1).points) first.push_back(p.height);
  Randomize(42);
  RandomizeMatrix(1, 5);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(Grid(1).points[i].height, first[i]);
    EXPECT_TRUE(first[i] >= 0 && first[i] <= 4 && first[i] == std::floor(first[i]));
  }
  // A range of 0 flattens the grid.
  RandomizeMatrix(1, 0);
  EXPECT_EQ(Grid(1).points[0].height, 0);
}

}  // namespace
}  // namespace zarvo::testing
