// The static-geometry companion file: its layout written and read back, a missing file ignored,
// an existing file never overwritten, and counts, mesh indices and cell links checked.
#include <cmath>

#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"

namespace zarvo::testing {
namespace {

using basic3d::StaticGeometry;

StaticGeometry Sample() {
  StaticGeometry g;
  g.cellSize = {64, 32, 16};
  basic3d::StaticArea area;
  area.a = {1, 2, 3};
  area.b = {4, 5, 6};
  area.c = {7, 8, 9};
  area.meshes[0] = {0, 2};
  area.meshes[1] = {1};
  area.meshes[2] = {0, 0, 2};
  basic3d::StaticPortal portal;
  portal.values[0] = 5;
  portal.values[2] = -7;
  for (int i = 0; i < 8; ++i) portal.corners[i] = {static_cast<float>(i), 0, 1};
  area.portals = {portal};
  g.areas = {area, basic3d::StaticArea{}};
  basic3d::StaticCell first, second;
  first.corner1 = {-1, -1, -1};
  first.corner2 = {1, 1, 1};
  first.links[0] = 1;
  second.links[5] = 0;
  basic3d::StaticTriangle t;
  t.corners[1] = {0.5f, 0.25f, 0};
  t.value = 0xABCD;
  second.triangles = {t, t};
  g.cells = {first, second};
  return g;
}

std::string Bytes(const StaticGeometry& g) {
  const std::vector<std::uint8_t> b = basic3d::BuildStaticGeometry(g);
  return {b.begin(), b.end()};
}

bool Parse(const std::string& bytes, StaticGeometry& out, int meshCount = 3) {
  return basic3d::ParseStaticGeometry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), meshCount,
                                      out);
}

TEST_F(ObjectFileTest, StaticGeometryLayoutIsWrittenAndReadBack) {
  const std::string bytes = Bytes(Sample());
  // Cell size, area count, the first area's vectors and its first list, as the layout gives them.
  const std::string start = BytesOf(std::int32_t{64}) + BytesOf(std::int32_t{32}) + BytesOf(std::int32_t{16}) +
                            BytesOf(std::int32_t{2}) + BytesOf(gu::Vec3{1, 2, 3}) + BytesOf(gu::Vec3{4, 5, 6}) +
                            BytesOf(gu::Vec3{7, 8, 9}) + BytesOf(std::int32_t{2}) + BytesOf(std::int32_t{0}) +
                            BytesOf(std::int32_t{2});
  EXPECT_EQ(bytes.substr(0, start.size()), start);
  // Cell size and area count; the first area (vectors, three lists, one portal), the empty second;
  // the cell count, the first cell and the second with two triangles.
  EXPECT_EQ(bytes.size(), 12u + 4 + (36 + 12 + 8 + 16 + 4 + 108) + (36 + 12 + 4) + 4 + 52 + (52 + 80));
  StaticGeometry read;
  ASSERT_TRUE(Parse(bytes, read));
  EXPECT_EQ(Bytes(read), bytes);
  EXPECT_EQ(read.areas[0].meshes[2], (std::vector<std::int32_t>{0, 0, 2}));
  EXPECT_EQ(read.cells[1].triangles[1].value, 0xABCDu);
  EXPECT_EQ(read.cells[0].links[0], 1);
}

TEST_F(ObjectFileTest, StaticGeometryCellSizesAreWholeNumbers) {
  StaticGeometry g;
  g.cellSize = {2.75f, -1.5f, std::nanf("")};
  StaticGeometry read;
  ASSERT_TRUE(Parse(Bytes(g), read));
  EXPECT_EQ(read.cellSize, (gu::Vec3{2, -1, 0}));
  g.cellSize = {1e30f, -1e30f, 0};
  ASSERT_TRUE(Parse(Bytes(g), read));
  EXPECT_EQ(read.cellSize.x, 2147483647.0f);
  EXPECT_EQ(read.cellSize.y, -2147483648.0f);
}

TEST_F(ObjectFileTest, StaticGeometryFileIsCreatedNewAndAMissingOneIgnored) {
  StaticGeometry read;
  const std::string path = basic3d::CompanionName(folder / "level.kvo");
  EXPECT_EQ(path, folder / "level.kvu");
  EXPECT_EQ(basic3d::ReadStaticGeometryFile(path, 3, read), basic3d::CompanionRead::Missing);
  EXPECT_EQ(basic3d::WriteStaticGeometryFile(path, Sample()), basic3d::NewFile::Written);
  EXPECT_EQ(basic3d::ReadStaticGeometryFile(path, 3, read), basic3d::CompanionRead::Loaded);
  EXPECT_EQ(read.cells.size(), 2u);
  const std::string before = TempFolder::read(path);
  EXPECT_EQ(basic3d::WriteStaticGeometryFile(path, StaticGeometry{}), basic3d::NewFile::Exists);
  EXPECT_EQ(TempFolder::read(path), before);
  EXPECT_EQ(basic3d::ReadStaticGeometryFile(path, 2, read), basic3d::CompanionRead::Malformed);  // mesh 2 is gone
}

TEST_F(ObjectFileTest, StaticGeometryMeshIndicesCountTheRootChain) {
  ASSERT_EQ(LoadBytes(SiblingChain(4), 1), 0);  // five frames on the chain, none with a mesh
  EXPECT_EQ(basic3d::RootChainMeshCount(*Record(1)), 0);
  MakeObjectCube(2, 1);
  EXPECT_EQ(basic3d::RootChainMeshCount(*Record(2)), 1);
}

TEST_F(ObjectFileTest, StaticGeometryHostileBytesAreRefused) {
  const std::string valid = Bytes(Sample());
  StaticGeometry read;
  for (std::size_t length = 0; length < valid.size(); ++length) {
    EXPECT_FALSE(Parse(valid.substr(0, length), read)) << length;
  }
  const auto with = [&valid](std::size_t at, std::int32_t value) {
    std::string b = valid;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  const std::size_t areaCount = 12, firstList = 12 + 4 + 36;
  EXPECT_FALSE(Parse(with(areaCount, 0x7FFFFFFF), read));
  EXPECT_FALSE(Parse(with(areaCount, -1), read));
  EXPECT_FALSE(Parse(with(firstList, 0x7FFFFFFF), read));
  EXPECT_FALSE(Parse(with(firstList + 4, 3), read));   // mesh 3 of 3
  EXPECT_FALSE(Parse(with(firstList + 4, -1), read));
  EXPECT_FALSE(Parse(valid, read, 2));                  // mesh 2 beyond a chain of two
  const std::size_t cells = valid.size() - (52 + 52 + 80) - 4;
  EXPECT_FALSE(Parse(with(cells, 3), read));
  EXPECT_FALSE(Parse(with(cells + 4 + 24, 2), read));  // a link to cell 2 of 2
  EXPECT_FALSE(Parse(with(cells + 4 + 24, -2), read));
  EXPECT_TRUE(Parse(with(cells + 4 + 24, -1), read));  // no link
}

}  // namespace
}  // namespace zarvo::testing
