// Writes the seeds of the object_file and static_geometry_file fuzz targets from the fixtures
// of these tests. Run on purpose only:
//   zarvo-tests-object_file --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
#include <filesystem>
#include <fstream>

#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"

namespace zarvo::testing {
namespace {

// Seeds go under ZARVO_TESTS_DIR/fuzz/corpus/<target>. create_directories makes any missing
// levels, and the binary stream writes the bytes without any line-ending translation.
void WriteSeed(const std::string& target, const std::string& name, const std::string& bytes) {
  const std::filesystem::path folder = std::filesystem::path(ZARVO_TESTS_DIR) / "fuzz" / "corpus" / target;
  std::filesystem::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The DISABLED_ prefix keeps gtest from running this test unless --gtest_also_run_disabled_tests
// is given.
TEST_F(ObjectFileTest, DISABLED_WriteFuzzSeeds) {
  WriteSeed("object_file", "small", SmallImage());
  WriteSeed("object_file", "every_block", RichImage());
  WriteSeed("object_file", "animation", RichImage(kAnimation));
  WriteSeed("object_file", "siblings", SiblingChain(12));
  WriteSeed("object_file", "children", ChildChain(12));
  MakeObjectSphere(1, 2, 3, 4);
  // ImageOf gives the bytes a save would write, so objects made by the builders become seeds
  // without going through a file.
  WriteSeed("object_file", "sphere", ImageOf(1));
  MakeObjectCube(2, 2);
  WriteSeed("object_file", "cube", ImageOf(2));

  basic3d::StaticGeometry g;
  g.cellSize = {8, 8, 8};
  basic3d::StaticArea area;
  area.meshes[0] = {0, 1};
  area.meshes[2] = {0};
  area.portals.resize(1);
  g.areas = {area};
  basic3d::StaticCell cell;
  cell.links[0] = 1;
  cell.triangles.resize(2);
  g.cells = {cell, basic3d::StaticCell{}};
  const std::vector<std::uint8_t> kvu = basic3d::BuildStaticGeometry(g);
  // The static-geometry seed is a single byte of value 2 followed by BuildStaticGeometry's bytes
  // for the two cells.
  WriteSeed("static_geometry_file", "two_cells", std::string(1, '\x02') + std::string(kvu.begin(), kvu.end()));
}

}  // namespace
}  // namespace zarvo::testing
