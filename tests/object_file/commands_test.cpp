// The commands: SaveObject's name and existing-file checks and its safe write, LoadObject's
// errors and ids, and CloneObject's copy through the image.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "basic3d/state_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/maths.h"
#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"

namespace zarvo::testing {
namespace {

// Each refusal is checked twice: by the code TakeError returns, and by the folder listing, which
// shows that a refused save created no file and left an existing file's bytes alone.
TEST_F(ObjectFileTest, SaveObjectRefusesOtherNamesExistingFilesAndMissingObjects) {
  MakeObjectCube(1, 2);
  SaveObject((folder / "a.kvx").c_str(), 1);
  EXPECT_EQ(TakeError(), 7030);
  // The bare name "kvo", which has no dot, gets the same 7030 as "a.kvx", so a name has to end in
  // the dotted extension and not just in those three letters.
  SaveObject((folder / "kvo").c_str(), 1);
  EXPECT_EQ(TakeError(), 7030);
  // Neither refusal created a file, so the name is checked before anything is opened or written.
  EXPECT_TRUE(Files().empty());

  // folder.write returns the full path of the file it made, and that path is then handed to
  // SaveObject.
  const std::string taken = folder.write("taken.kvo", "keep me");
  SaveObject(taken.c_str(), 1);
  // An existing file gives 106, and the read-back shows that its contents are still "keep me".
  EXPECT_EQ(TakeError(), 106);
  EXPECT_EQ(TempFolder::read(taken), "keep me");

  // Object 2 was never made, which gives 7008. Id 0 gives 7006 instead, so an id that is out of
  // range is told apart from an id that is merely free.
  SaveObject((folder / "none.kvo").c_str(), 2);
  EXPECT_EQ(TakeError(), 7008);
  SaveObject((folder / "none.kvo").c_str(), 0);
  EXPECT_EQ(TakeError(), 7006);
  // An instance of object 1 placed under id 3 gets 7008, the same code as an object that does not
  // exist.
  InstanceObject(3, 1);
  SaveObject((folder / "instance.kvo").c_str(), 3);
  EXPECT_EQ(TakeError(), 7008);
  // After every refusal above, only the file the test wrote itself is in the folder.
  EXPECT_EQ(Files(), std::set<std::string>{"taken.kvo"});

  // The extension check ignores case: "Upper.KVO" saves, and the file keeps the name exactly as
  // given.
  SaveObject((folder / "Upper.KVO").c_str(), 1);
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"taken.kvo", "Upper.KVO"}));
}

TEST_F(ObjectFileTest, SavingWhereNoFileCanBeCreatedFailsQuietly) {
  MakeObjectCube(1, 2);
  // The path runs through a folder that does not exist, so no file can be created. The error slot
  // still reads 0, and nothing appears in the folder.
  SaveObject((folder / "no such folder/a.kvo").c_str(), 1);
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(Files().empty());
}

TEST_F(ObjectFileTest, AFileAppearingBeforeTheWriteStaysAsItWas) {
  // The moment between SaveObject's check and its write: the file is there when the bytes land.
  const std::string path = folder.write("race.kvo", "theirs");
  const std::uint8_t bytes[] = {1, 2, 3};
  // WriteNewFile is given a path that is already taken at the moment of writing. It reports
  // NewFile::Exists and keeps the earlier bytes, "theirs".
  EXPECT_EQ(basic3d::WriteNewFile(path, bytes, sizeof bytes), basic3d::NewFile::Exists);
  EXPECT_EQ(TempFolder::read(path), "theirs");
  EXPECT_EQ(Files(), std::set<std::string>{"race.kvo"});  // and no temporary left
  // With a free path it reports Written, and the file holds exactly the three bytes 1, 2, 3.
  EXPECT_EQ(basic3d::WriteNewFile(folder / "new.kvo", bytes, sizeof bytes), basic3d::NewFile::Written);
  EXPECT_EQ(TempFolder::read(folder / "new.kvo"), std::string("\x01\x02\x03"));
}

TEST_F(ObjectFileTest, AFailedWriteLeavesNoFile) {
  MakeObjectSphere(1, 2, 20, 20);  // larger than the file size limit below
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit drops to 4096 bytes and the hard limit is kept, so the call is allowed
  // without privilege and the old limits can be put back afterwards.
  const rlimit small{4096, old.rlim_max};
  const auto previous = signal(SIGXFSZ, SIG_IGN);  // writes beyond the limit fail instead
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  SaveObject((folder / "sphere.kvo").c_str(), 1);
  // The old limit and the old SIGXFSZ handler are restored before any check runs, so nothing later
  // in the run writes under the 4096-byte cap.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  // A write that fails partway is quiet in the same way as a file that cannot be created: the
  // error is 0 and no partial file is left.
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(Files().empty());
}

TEST_F(ObjectFileTest, LoadObjectReportsMissingUnreadableFilesAndTakenIds) {
  // A missing file gives 105 whatever its extension, so "missing.x" gets 105 rather than the
  // extension's code; the file's presence is checked first.
  LoadObject((folder / "missing.kvo").c_str(), 1);
  EXPECT_EQ(TakeError(), 105);
  LoadObject((folder / "missing.x").c_str(), 1);
  EXPECT_EQ(TakeError(), 105);
  std::filesystem::create_directory(folder / "folder.kvo");
  // A directory named like an object file is refused with the same 105 as a missing file.
  LoadObject((folder / "folder.kvo").c_str(), 1);
  EXPECT_EQ(TakeError(), 105);
  // A pipe is no file either, and opening it must not wait for a writer.
  ASSERT_EQ(mkfifo((folder / "pipe.kvo").c_str(), 0600), 0);
  LoadObject((folder / "pipe.kvo").c_str(), 1);
  EXPECT_EQ(TakeError(), 105);
  EXPECT_EQ(LoadBytes(SmallImage(), 1, "model.x"), 7018);  // no importers yet
  EXPECT_EQ(LoadBytes(SmallImage(), 1, "model.kvx"), 7018);
  // An empty file and a file of 24 'M' bytes are both refused with 7018, and none of the failed
  // loads above claims id 1.
  EXPECT_EQ(LoadBytes("", 1), 7018);
  EXPECT_EQ(LoadBytes(std::string(24, 'M'), 1), 7018);
  EXPECT_EQ(ObjectExist(1), 0);
  // Beyond the format's 32-bit sizes: refused before anything is read (the file is sparse).
  const std::string huge = folder.write("huge.kvo", SmallImage());
  // resize_file makes the file one byte past 2^31 without writing that data, so the refusal has to
  // come from the size alone.
  std::filesystem::resize_file(huge, 2LL * 1024 * 1024 * 1024 + 1);
  LoadObject(huge.c_str(), 1);
  EXPECT_EQ(TakeError(), 7018);
  // The large file is removed so that later listings of the folder do not see it.
  std::filesystem::remove(huge);

  // Loading ignores the case of the extension too: "model.KVO" loads into id 1.
  EXPECT_EQ(LoadBytes(SmallImage(), 1, "model.KVO"), 0);
  EXPECT_EQ(ObjectExist(1), 1);
  MakeObjectCube(2, 2);
  // Loading into a taken id gives 7007, and the cube already there keeps its 24 vertices.
  EXPECT_EQ(LoadBytes(SmallImage(), 2), 7007);
  EXPECT_EQ(MeshOf(2).vertexCount, 24);  // the cube is untouched
  // Ids run from 1 to 22000000: 0 and 22000001 give 7006, while 22000000 loads.
  EXPECT_EQ(LoadBytes(SmallImage(), 0), 7006);
  EXPECT_EQ(LoadBytes(SmallImage(), 22000001), 7006);
  EXPECT_EQ(LoadBytes(SmallImage(), 22000000), 0);
}

TEST_F(ObjectFileTest, ALoadedObjectIsFinishedAndDrawn) {
  ASSERT_EQ(LoadBytes(SmallImage(), 7), 0);
  const basic3d::ObjectRecord& o = *Record(7);
  // A loaded mesh's rest pose is the vertices as read, and its collision bounds and size are
  // worked out on load; for this triangle both reach 1.
  EXPECT_EQ(o.meshes[0]->restVertices, o.meshes[0]->vertices);
  EXPECT_FLOAT_EQ(o.collision.max.x, 1.0f);
  EXPECT_FLOAT_EQ(ObjectSizeY(7), 1.0f);
  EXPECT_EQ(o.meshes[0]->slots.size(), 0u) << "no stage 0 made for a loaded mesh";
  // A view and a projection are set so that DrawMain has a camera. The draw order then lists
  // object 7 and nothing else.
  device()->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH({0.5f, 0.5f, -5}, {0.5f, 0.5f, 0}, {0, 1, 0}));
  device()->setTransform(gfx::TransformType::Projection, gu::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1, 100));
  basic3d::DrawMain();
  EXPECT_EQ(basic3d::LastDrawOrder(), std::vector<int>{7});
}

TEST_F(ObjectFileTest, AMeshDescribedByADeclarationIsDrawn) {
  // Position and colour only, unlit: the triangle shows its vertices' red.
  struct ColouredVertex {
    gu::Vec3 position;
    std::uint32_t colour;
  };
  MeshSpec mesh;
  // Format 0 leaves the layout to the declaration. The 16-byte vertex is a 12-byte position
  // followed by a 4-byte colour.
  mesh.fvf = 0;
  mesh.vertexSize = 16;
  // The second field of each element is its offset, 0 for the position and 12 for the colour, as
  // in ColouredVertex.
  mesh.declaration = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}};
  mesh.vertices = BytesOf(std::vector<ColouredVertex>{
      {{-1, -1, 0}, 0xFFFF0000}, {{0, 1, 0}, 0xFFFF0000}, {{1, -1, 0}, 0xFFFF0000}});
  mesh.lighting = 0;
  // With culling off, the winding of the three vertices does not decide whether the triangle
  // shows.
  mesh.culling = 0;
  FrameSpec root;
  root.mesh = Mesh(mesh);
  ASSERT_EQ(LoadBytes(Image(Frame(root)), 1), 0);
  device()->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
  device()->setTransform(gfx::TransformType::Projection, gu::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1, 100));
  // Clearing to black with depth 1 gives the corner pixel a known colour, and flushDraws puts the
  // queued triangle into the target before the snapshot.
  device()->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFF000000, 1.0f, 0);
  basic3d::DrawMain();
  device()->flushDraws();
  const Picture picture = snapshot();
  // The picture's pixels are compared without alpha, so the vertices' 0xFFFF0000 reads as
  // 0xFF0000.
  EXPECT_EQ(picture.at(320, 260), 0xFF0000u);  // inside the triangle, below the centre
  EXPECT_EQ(picture.at(20, 20), 0x000000u);
}

TEST_F(ObjectFileTest, ACloneHasItsSourcesImageTexturesAndPlacement) {
  std::uint32_t pixels[4] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000};
  // Image 1 becomes a 2 by 2, 32-bit picture of the four red pixels, 16 bytes in all.
  image::SetImageData(1, 2, 2, 32, reinterpret_cast<const std::uint8_t*>(pixels), sizeof pixels);
  MakeObjectPyramid(1, 4);
  TextureObject(1, 1);
  // Fading changes the vertices away from the rest pose. Ghost, position and scale each add state
  // that the clone has to carry over.
  FadeObject(1, 40);
  GhostObjectOn(1, 3);
  PositionObject(1, 5, 6, 7);
  ScaleObject(1, 200, 100, 100);
  // The clone is made through the image, so it is compared against the source's image and
  // textures.
  CloneObject(2, 1);
  ASSERT_EQ(TakeError(), 0);
  EXPECT_EQ(ImageOf(2), ImageOf(1));
  // The clone's slot holds the same texture object as the source's, not a second load, and its
  // slot still names image 1.
  EXPECT_EQ(MeshOf(2).slots[0].texture.get(), MeshOf(1).slots[0].texture.get());
  EXPECT_EQ(MeshOf(2).slots[0].image, 1);
  EXPECT_TRUE(MeshOf(2).flags.ghost);
  EXPECT_FLOAT_EQ(ObjectPositionZ(2), 7.0f);
  // Scaling x by 200 shows up in the clone's size, which equals the source's.
  EXPECT_FLOAT_EQ(ObjectSizeX(2, 1), ObjectSizeX(1, 1));
  EXPECT_NE(MeshOf(1).vertices, MeshOf(1).restVertices) << "the source stays faded";
  EXPECT_EQ(MeshOf(2).vertices, MeshOf(1).restVertices) << "the copy starts from the rest pose";

  InstanceObject(3, 1);
  CloneObject(4, 3);  // an instance is cloned as its master
  EXPECT_EQ(ImageOf(4), ImageOf(1));
  // Cloning onto the taken id 2 gives 7007. A source id of 99 that does not exist gives 7008, and
  // id 5 is left free.
  CloneObject(2, 1);
  EXPECT_EQ(TakeError(), 7007);
  CloneObject(5, 99);
  EXPECT_EQ(TakeError(), 7008);
  EXPECT_EQ(ObjectExist(5), 0);

  ASSERT_EQ(LoadBytes(RichImage(), 10), 0);
  CloneObject(11, 10);
  EXPECT_EQ(ImageOf(11), ImageOf(10));
  // All five frames of RichImage (root, child, child2, grandchild, second) come through the clone.
  EXPECT_EQ(Record(11)->frames.size(), 5u);
}

}  // namespace
}  // namespace zarvo::testing
