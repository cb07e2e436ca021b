// Textures named by a file: found beside the file or in the media folder, never outside them,
// loaded with LoadObject's texture mode and flag, and leaving the slots' stored settings alone.
#include <filesystem>

#include "image/image.h"
#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"
#include "tests/support/image_files.h"

namespace zarvo::testing {
namespace {

// A one-mesh file whose slots name these pictures (stages 0, 1, ...).
std::string NamingTextures(const std::vector<std::string>& names) {
  MeshSpec mesh;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SlotSpec slot;
    slot.name = names[i];
    slot.stage = static_cast<std::int32_t>(i);
    slot.colourOp = 7;
    mesh.slots.push_back(Slot(slot));
  }
  FrameSpec root;
  root.mesh = Mesh(mesh);
  return Image(Frame(root));
}

class TexturesTest : public ObjectFileTest {
 protected:
  // A picture of that width (and height 2) at a path below the folder.
  void Picture(const std::string& name, int width, int height = 2) {
    std::filesystem::create_directories(std::filesystem::path(folder / name).parent_path());
    WritePicture(folder, name, width, height, [](int, int) { return 0xFF336699u; });
  }
  // Loads the file from below the folder and gives each slot's picture width (0: untextured).
  std::vector<int> Widths(const std::string& file, int id, int mode = 0, int flag = 0) {
    LoadObject((folder / file).c_str(), id, mode, flag);
    EXPECT_EQ(TakeError(), 0);
    std::vector<int> widths;
    for (const basic3d::TextureSlot& slot : MeshOf(id).slots) {
      widths.push_back(slot.texture ? ImageWidth(slot.image) : 0);
    }
    return widths;
  }
};

TEST_F(TexturesTest, TexturesAreFoundBesideTheFileThenInTheMediaFolder) {
  Picture("models/wood.bmp", 4);
  Picture("models/sub/detail.png", 2);
  Picture("root/media/stone.bmp", 8);
  Picture("models/missing.bmp/inside.bmp", 16);  // a folder of that name is not a picture
  const std::string root = folder / "root";
  std::snprintf(core().rootFolder, sizeof core().rootFolder, "%s", root.c_str());
  folder.write("models/thing.kvo", NamingTextures({"wood.bmp", "sub\\detail.png", "stone.bmp", "missing.bmp", "WOOD.BMP"}));
  EXPECT_EQ(Widths("models/thing.kvo", 1), (std::vector<int>{4, 2, 8, 0, 4}));
  EXPECT_EQ(MeshOf(1).slots[0].image, MeshOf(1).slots[4].image) << "one picture for one file";
  EXPECT_EQ(MeshOf(1).slots[0].colourOp, 7u) << "the stored settings stay";
  EXPECT_EQ(MeshOf(1).slots[3].name, "missing.bmp");
}

TEST_F(TexturesTest, NamesNeverReachOutsideTheFilesFolder) {
  // Real pictures wherever the names point, outside the model's folder a/b.
  Picture("a/x.png", 8);
  Picture("x.bmp", 8);
  Picture("abs/x.png", 8);
  Picture("abs/y.bmp", 8);
  const std::string absolute = folder / "abs/x.png";
  std::string drive = "C:" + folder / "abs/y.bmp";
  for (char& c : drive) c = c == '/' ? '\\' : c;
  const std::vector<std::string> names = {"../x.png", "/etc/x.png", "C:\\x.bmp", "..\\..\\x.bmp", absolute, drive};
  folder.write("a/b/m.kvo", NamingTextures(names));
  EXPECT_EQ(Widths("a/b/m.kvo", 1), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ImageFound(-1), 0) << "no picture was loaded";

  // Only the last component is looked up, in the model's own folder.
  Picture("a/b/x.png", 2);
  Picture("a/b/x.bmp", 3);
  Picture("a/b/y.bmp", 5);
  EXPECT_EQ(Widths("a/b/m.kvo", 2), (std::vector<int>{2, 2, 3, 3, 2, 5}));
}

TEST_F(TexturesTest, TextureModeOneLoadsNoPicturesAndTheFlagIsLoadImages) {
  Picture("m/odd.bmp", 3, 5);
  folder.write("m/m.kvo", NamingTextures({"odd.bmp"}));
  EXPECT_EQ(Widths("m/m.kvo", 1, 1), std::vector<int>{0});
  EXPECT_EQ(MeshOf(1).slots[0].name, "odd.bmp");
  EXPECT_EQ(ImageFound(-1), 0);

  EXPECT_EQ(Widths("m/m.kvo", 2, 0, 1), std::vector<int>{3});
  EXPECT_FLOAT_EQ(ImageUExtent(MeshOf(2).slots[0].image), 0.75f) << "one level at the picture's size";
}

}  // namespace
}  // namespace zarvo::testing
