// The life cycle: instances and their masters, delete callbacks (in order, at most 25, and
// callbacks that delete the object again, its master or its instances), DeleteObjects, images
// deleted or replaced under textured objects, a device rebuild, and the instance checks.
#include <algorithm>
#include <cstring>
#include <vector>

#include "basic3d/state_internal.h"
#include "image/image.h"
#include "tests/basic3d/objects_fixture.h"

namespace zarvo::testing {
namespace {

std::vector<std::pair<int, int>> g_calls;
int g_deleteFromCallback = 0;

void Remember(int id, int user) { g_calls.emplace_back(id, user); }
void DeleteAnother(int id, int user) {
  g_calls.emplace_back(id, user);
  DeleteObject(g_deleteFromCallback);
}
void DeleteItself(int id, int user) {
  g_calls.emplace_back(id, user);
  DeleteObject(id);
}

class LifecycleTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(LifecycleTest, MasterTakesItsInstancesAndAnInstanceLeavesItsMaster) {
  MakeObjectCube(1, 2);
  InstanceObject(2, 1);
  InstanceObject(3, 2);  // an instance of an instance draws the first master
  EXPECT_EQ(Record(3).master, basic3d::FindObjectRecord(1));
  EXPECT_EQ(Record(2).frameVisibility, std::vector<std::uint8_t>{255});
  InstanceObject(4, 9);
  EXPECT_EQ(TakeError(), 7008);
  EXPECT_EQ(ObjectExist(4), 0);

  DeleteObject(2);
  EXPECT_EQ(ObjectExist(1), 1);
  EXPECT_EQ(ObjectExist(3), 1);
  DeleteObject(1);
  EXPECT_EQ(ObjectExist(1), 0);
  EXPECT_EQ(ObjectExist(3), 0);
  EXPECT_TRUE(basic3d::State().objects.empty());
}

TEST_F(LifecycleTest, InstancesAreRefusedByMeshCommandsButPlacedLikeObjects) {
  MakeObjectCube(1, 2);
  InstanceObject(2, 1);
  TextureObject(2, 0);
  EXPECT_EQ(TakeError(), 7008);
  PositionObject(2, 5, 0, 0);
  HideObject(2);
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(ObjectVisible(2), 0);
  EXPECT_EQ(ObjectVisible(1), 1);
  EXPECT_FLOAT_EQ(ObjectSizeX(2), 2);  // the master's bounds
  GhostObjectOn(2, 1);
  EXPECT_TRUE(Record(2).flags.ghost);
  EXPECT_FALSE(Mesh(1).flags.ghost);
}

TEST_F(LifecycleTest, CallbacksRunInOrderAndOnlyTwentyFiveAreKept) {
  MakeObjectCube(1, 2);
  for (int i = 0; i < 30; ++i) AddObjectDeleteCallback(1, Remember, i);
  AddObjectDeleteCallback(2, Remember, 0);
  EXPECT_EQ(TakeError(), 7008);
  DeleteObject(1);
  ASSERT_EQ(g_calls.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(g_calls[static_cast<std::size_t>(i)], std::make_pair(1, i));
}

TEST_F(LifecycleTest, CallbacksThatDeleteAgainFreeNothingTwice) {
  // The object itself.
  MakeObjectCube(1, 2);
  AddObjectDeleteCallback(1, DeleteItself, 7);
  DeleteObject(1);
  EXPECT_EQ(ObjectExist(1), 0);

  // An instance whose callback deletes its master while the instance is going.
  MakeObjectCube(1, 2);
  InstanceObject(2, 1);
  InstanceObject(3, 1);
  g_deleteFromCallback = 1;
  AddObjectDeleteCallback(2, DeleteAnother, 0);
  DeleteObject(2);
  EXPECT_EQ(ObjectExist(1) + ObjectExist(2) + ObjectExist(3), 0);

  // A master whose callback deletes one of its instances first.
  MakeObjectCube(1, 2);
  InstanceObject(2, 1);
  InstanceObject(3, 1);
  g_deleteFromCallback = 3;
  AddObjectDeleteCallback(1, DeleteAnother, 0);
  AddObjectDeleteCallback(2, DeleteItself, 0);
  AddObjectDeleteCallback(3, Remember, 3);
  DeleteObject(1);
  EXPECT_EQ(ObjectExist(1) + ObjectExist(2) + ObjectExist(3), 0);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::make_pair(3, 3)), 1);
  DrawFrame();
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(LifecycleTest, DeleteObjectsTakesTheRangeOfLiveObjects) {
  for (int id : {5, 1, 9, 3, 22000000}) MakeObjectCube(id, 1);
  DeleteObjects(0, 9);
  DeleteObjects(9, 0);
  DeleteObjects(9, 3);
  EXPECT_EQ(basic3d::State().objects.size(), 5u);
  DeleteObjects(3, 9);
  EXPECT_EQ(basic3d::State().objects.size(), 2u);
  EXPECT_EQ(ObjectExist(1), 1);
  EXPECT_EQ(ObjectExist(22000000), 1);
  DeleteObjects(1, 2147483647);
  EXPECT_TRUE(basic3d::State().objects.empty());
  DeleteObject(22000001);
  EXPECT_EQ(TakeError(), 7006);
  DeleteObject(4);
  EXPECT_EQ(TakeError(), 7008);
}

TEST_F(LifecycleTest, ImagesDeletedOrReplacedUnderTexturedObjects) {
  Solid(1, 8, 8, 0xFFFF0000);
  MakeObjectCube(1, 4);
  MakeObjectSphere(2, 4);
  PositionObject(1, -3, 0, 5);
  PositionObject(2, 3, 0, 5);
  TextureObject(1, 1);
  TextureObject(2, 1);
  ASSERT_TRUE(Mesh(1).slots[0].texture);
  DrawFrame();
  DeleteImage(1);
  EXPECT_FALSE(Mesh(1).slots[0].texture);
  EXPECT_FALSE(Mesh(2).slots[0].texture);
  DrawFrame();  // nothing refers to the freed texture (the sanitizer build checks)

  // A new image under the same number: the texture cache compares textures, not numbers.
  Solid(1, 8, 8, 0xFF00FF00);
  TextureObject(1, 1);
  device()->setRenderState(gfx::rs::Lighting, 0);
  SetObject(1, 1, 0, 1);
  DrawFrame();
  MakeImage(1, 16, 16);  // made again over the number: the old texture is let go
  EXPECT_FALSE(Mesh(1).slots[0].texture);
  TextureObject(1, 1);
  EXPECT_TRUE(Mesh(1).slots[0].texture);
  EXPECT_EQ(Mesh(1).slots[0].texture.get(), GetImageTexture(1));
  DrawFrame();
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(LifecycleTest, TextureStagesGrowAndKeepDefaults) {
  Solid(1, 8, 8, 0xFFFF0000);
  MakeObjectCube(1, 2);
  TextureObject(1, 2, 1);
  const basic3d::MeshRecord& m = Mesh(1);
  ASSERT_EQ(m.slots.size(), 3u);
  EXPECT_EQ(m.slots[1].image, 0);
  EXPECT_EQ(m.slots[1].addressU, 1u);
  EXPECT_EQ(m.slots[1].magFilter, 2u);
  EXPECT_EQ(m.slots[2].image, 1);
  EXPECT_EQ(m.slots[2].stage, 2);
  TextureObject(1, -1, 1);
  EXPECT_EQ(m.slots[0].image, 1);
  TextureObject(1, 99, 1);  // beyond the device's eight stages: nothing grows
  EXPECT_EQ(m.slots.size(), 3u);
}

TEST_F(LifecycleTest, ADeviceRebuildEmptiesTheStore) {
  MakeObjectCube(1, 2);
  InstanceObject(2, 1);
  AddObjectDeleteCallback(1, Remember, 0);
  DrawFrame();
  basic3d::RefreshD3D(0);
  basic3d::RefreshD3D(1);
  EXPECT_TRUE(basic3d::State().objects.empty());
  EXPECT_TRUE(basic3d::State().draw.vertexPools.empty());
  EXPECT_TRUE(g_calls.empty());
  MakeObjectCube(1, 2);
  EXPECT_EQ(TakeError(), 0);
  DrawFrame();
}

TEST_F(LifecycleTest, FadeClampsColoursAndStateCommandsFlagTransparency) {
  MakeObjectPyramid(1, 2);  // vertex colours
  MakeObjectCube(2, 2);     // no vertex colours: the material fades
  FadeObject(1, 250);
  std::uint32_t colour;
  std::memcpy(&colour, Mesh(1).vertices.data() + 24, 4);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  FadeObject(1, -20);
  std::memcpy(&colour, Mesh(1).vertices.data() + 24, 4);
  EXPECT_EQ(colour, 0u);
  FadeObject(1, 50);
  std::memcpy(&colour, Mesh(1).vertices.data() + 24, 4);
  EXPECT_EQ(colour, 0x7F7F7F7Fu);
  FadeObject(2, 50);
  EXPECT_TRUE(Mesh(2).useMaterial);
  EXPECT_FLOAT_EQ(Mesh(2).material.diffuse.r, 0.5f);

  struct Case {
    void (*set)(int);
    bool sorted;
  };
  for (const Case& c : {Case{[](int id) { LockObjectOn(id); }, true}, Case{[](int id) { GhostObjectOn(id); }, true},
                        Case{[](int id) { DisableObjectZDepth(id); }, true},
                        Case{[](int id) { SetObject(id, 1, 2, 1); }, true},
                        Case{[](int id) { SetObject(id, 1, 4, 1); }, false}}) {
    MakeObjectCube(9, 1);
    c.set(9);
    EXPECT_EQ(Record(9).flags.transparentSorted, c.sorted);
    DeleteObject(9);
  }
  RebuildObjectAsEmptyMesh(2, 0x112, 0, 0);
  Mesh(2);
  SetObject(2, 1, 0, 1, 0);  // a mesh without slots is skipped
  basic3d::FindObject(2)->meshes[0]->slots.clear();
  SetObject(2, 1, 0, 1, 1);
  EXPECT_EQ(TakeError(), 0);
}

}  // namespace
}  // namespace zarvo::testing
