// Placement: both rotation orders against the maths library, scale, PointObject, free flight
// and its angle lag, glue (modes 0 and 1 on limbs 0 and 2, refused loops, vanished hosts),
// unglue, pivot, limb offsets, and any float without harm.
#include <cmath>
#include <limits>

#include "basic3d/state_internal.h"
#include "tests/basic3d/objects_fixture.h"

namespace zarvo::testing {
namespace {

// Degrees to radians (pi / 180), for building the expected matrices from the degree angles the
// commands take.
constexpr float kRad = 0.017453292f;

class PlacementTest : public ObjectsTest {
 protected:
  // UpdateWorld runs before placement.world is read, so the matrix reflects every command issued
  // since the last update.
  static gu::Mat4 World(int id) {
    basic3d::ObjectRecord* o = basic3d::FindObject(id);
    basic3d::UpdateWorld(*o);
    return o->placement.world;
  }
  // The maths library multiplies row vectors by matrices, so row 3 holds the translation.
  static gu::Vec3 Translation(const gu::Mat4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

  // Compares element by element, so a failure names the row and column that differ.
  static void ExpectNear(const gu::Mat4& a, const gu::Mat4& b, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "element " << r << "," << c;
    }
  }
  // Positions use a looser default tolerance than matrix elements.
  static void ExpectNear(gu::Vec3 a, gu::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }

  // Adds a limb under `parent` with an offset; returns its number.
  static int AddLimb(int id, int parent, gu::Vec3 offset) {
    basic3d::ObjectRecord& o = *basic3d::FindObject(id);
    basic3d::FrameRecord& p = *o.frames.at(static_cast<std::size_t>(parent));
    auto limb = std::make_unique<basic3d::FrameRecord>();
    limb->offset = offset;
    // The new limb becomes the parent's first child, and the parent's earlier children become its
    // siblings.
    limb->sibling = std::move(p.child);
    p.child = std::move(limb);
    // BuildLists has to run before the loop, which walks o.frames; UpdateFrames then combines the
    // rebuilt matrices down the tree.
    basic3d::BuildLists(o);
    for (basic3d::FrameRecord* f : o.frames) basic3d::RebuildUserMatrix(*f);
    basic3d::UpdateFrames(o);
    // The new limb is taken to be the last entry in frames; MakeHost asserts this for limbs 1 and
    // 2.
    return static_cast<int>(o.frames.size()) - 1;
  }

  // Host 1 at (100, 0, 0) turned 90 degrees about y, limb 1 at (0, 10, 0) and limb 2 at (5, 0, 0)
  // below it: limb 2 sits at (5, 10, 0) in the host, (100, 10, -5) in the world.
  void MakeHost() {
    MakeObjectCube(1, 2);
    ASSERT_EQ(AddLimb(1, 0, {0, 10, 0}), 1);
    ASSERT_EQ(AddLimb(1, 1, {5, 0, 0}), 2);
    PositionObject(1, 100, 0, 0);
    // Under the library's left-handed y turn, x' = x cos + z sin and z' = -x sin + z cos; at 90
    // degrees the local (5, 10, 0) becomes (0, 10, -5), and adding the position gives (100, 10,
    // -5).
    YRotateObject(1, 90);
  }
};

TEST_F(PlacementTest, BothRotationOrdersMatchTheMathsLibrary) {
  MakeObjectCube(1, 2);
  // In the default order the matrix is rx * ry * rz * t, so with row vectors the x turn is applied
  // first.
  RotateObject(1, 30, 45, 60);
  PositionObject(1, 1, 2, 3);
  const gu::Mat4 rx = gu::MatrixRotationX(30 * kRad), ry = gu::MatrixRotationY(45 * kRad),
                 rz = gu::MatrixRotationZ(60 * kRad), t = gu::MatrixTranslation(1, 2, 3);
  ExpectNear(World(1), rx * ry * rz * t);
  SetObjectRotationZYX(1);
  ExpectNear(World(1), rz * ry * rx * t);
  SetObjectRotationXYZ(1);
  // ScaleObject takes percentages: 100, 200 and 50 become factors 1, 2 and 0.5, applied before any
  // rotation.
  ScaleObject(1, 100, 200, 50);
  ExpectNear(World(1), gu::MatrixScaling(1, 2, 0.5f) * rx * ry * rz * t);
}

TEST_F(PlacementTest, ScaleFactorsAndScaledRadius) {
  MakeObjectCube(1, 10);
  ScaleObject(1, 100, 200, 50);
  const basic3d::ObjectRecord& o = Record(1);
  EXPECT_EQ(o.placement.scale, (gu::Vec3{1, 2, 0.5f}));
  // The scaled radius follows the largest of the three factors, here 2.
  EXPECT_FLOAT_EQ(o.collision.scaledRadius, 2 * o.collision.radius);
  EXPECT_FLOAT_EQ(ObjectSizeY(1, 1), 20);
  EXPECT_FLOAT_EQ(ObjectSizeZ(1, 1), 5);
  EXPECT_FLOAT_EQ(ObjectSizeZ(1), 10);
  // Five times the mean factor, (1 + 2 + 0.5) / 3.
  EXPECT_FLOAT_EQ(ObjectSize(1, 1), 5 * (3.5f / 3));
}

TEST_F(PlacementTest, PointObjectFacesThePoint) {
  MakeObjectCube(1, 2);
  PositionObject(1, 3, 4, 5);
  // With no direction to the target, all three angles stay 0.
  PointObject(1, 3, 4, 5);  // its own position
  EXPECT_EQ(ObjectAngleX(1), 0);
  EXPECT_EQ(ObjectAngleY(1), 0);
  EXPECT_EQ(ObjectAngleZ(1), 0);
  const gu::Vec3 targets[] = {{13, 4, 15}, {3, 14, 15}, {-7, -6, 5}, {3, 4, -5}};
  for (gu::Vec3 target : targets) {
    PointObject(1, target.x, target.y, target.z);
    EXPECT_GE(ObjectAngleX(1), 0);
    EXPECT_LT(ObjectAngleY(1), 360);
    const gu::Mat4 w = World(1);
    // Local +z must land on the unit direction to the target; (13, 4, 15) minus (3, 4, 5) is (10,
    // 0, 10), which is 45 degrees about y, as checked below.
    ExpectNear(gu::TransformNormal({0, 0, 1}, w), gu::Normalize(target - gu::Vec3{3, 4, 5}));
  }
  PointObject(1, 13, 4, 15);
  EXPECT_NEAR(ObjectAngleY(1), 45, 1e-4);
}

TEST_F(PlacementTest, FreeFlightTurnsAboutOwnAxesAndAnglesLagOneTurn) {
  MakeObjectCube(1, 2);
  TurnObjectLeft(1, 30);
  EXPECT_FLOAT_EQ(ObjectAngleY(1), 0);  // refreshed by the next turn
  // A turn of 0 refreshes the reported angle; turning left reads back as a negative y angle.
  TurnObjectLeft(1, 0);
  EXPECT_NEAR(ObjectAngleY(1), -30, 1e-4);

  MakeObjectCube(2, 2);
  TurnObjectRight(2, 90);
  // After a right turn of 90 the forward axis is +x, so moving 10 ends at (10, 0, 0).
  MoveObject(2, 10);
  ExpectNear(Translation(World(2)), {10, 0, 0});
  PitchObjectUp(2, 90);  // about its own x axis, which now points along -z: the nose goes up
  MoveObject(2, 5);
  ExpectNear(Translation(World(2)), {10, 5, 0});
  RollObjectLeft(2, 90);
  MoveObjectUp(2, 1);
  MoveObjectLeft(2, 2);
  const gu::Mat4 w = World(2);
  // MoveObjectUp and MoveObjectLeft follow the object's own up and -x axes as the world matrix
  // carries them after the roll.
  ExpectNear(Translation(w), gu::Vec3{10, 5, 0} + gu::TransformNormal({0, 1, 0}, w) - gu::TransformNormal({2, 0, 0}, w));
  RotateObject(2, 0, 0, 0);  // leaves free flight
  ExpectNear(gu::TransformNormal({0, 0, 1}, World(2)), {0, 0, 1});
}

TEST_F(PlacementTest, GlueFollowsTheLimbAndModeOneOnlyItsPosition) {
  MakeHost();
  MakeObjectCube(2, 1);
  struct Case {
    int limb, mode;
    gu::Vec3 at;
    bool turned;
  };
  // Mode 0 takes the limb's position and turn, so local +x maps to (0, 0, -1); mode 1 takes only
  // its position. Limb 0 sits at the host's origin (100, 0, 0).
  for (const Case& c : {Case{2, 0, {100, 10, -5}, true}, Case{2, 1, {100, 10, -5}, false},
                        Case{0, 0, {100, 0, 0}, true}, Case{0, 1, {100, 0, 0}, false}}) {
    SCOPED_TRACE(::testing::Message() << "limb " << c.limb << " mode " << c.mode);
    GlueObjectToLimb(2, 1, c.limb, c.mode);
    ASSERT_EQ(TakeError(), 0);
    EXPECT_NEAR(ObjectPositionX(2), c.at.x, 1e-4);
    EXPECT_NEAR(ObjectPositionY(2), c.at.y, 1e-4);
    EXPECT_NEAR(ObjectPositionZ(2), c.at.z, 1e-4);
    ExpectNear(gu::TransformNormal({1, 0, 0}, World(2)), c.turned ? gu::Vec3{0, 0, -1} : gu::Vec3{1, 0, 0});
  }
  // The host moves: the glued object follows at once.
  PositionObject(1, 0, 0, 0);
  // The last case glued to limb 0, so moving the host to the origin brings the object to x = 0.
  EXPECT_NEAR(ObjectPositionX(2), 0, 1e-4);
  // Unglued, it stays where the glue had put it.
  UnglueObject(2);
  EXPECT_NEAR(ObjectPositionX(2), 0, 1e-4);
  EXPECT_FALSE(Record(2).placement.glued);
  // Mode 2 also resets its own position.
  PositionObject(2, 7, 7, 7);
  GlueObjectToLimb(2, 1, 0, 2);
  EXPECT_EQ(Record(2).placement.position, gu::Vec3{});
}

TEST_F(PlacementTest, GlueRefusesLoopsAndBadLimbsAndComesUndoneWithTheHost) {
  MakeHost();
  MakeObjectCube(2, 1);
  MakeObjectCube(3, 1);
  // Gluing to itself counts as a loop.
  GlueObjectToLimb(2, 2, 0);
  EXPECT_EQ(TakeError(), 7023);
  GlueObjectToLimb(2, 3, 0);
  GlueObjectToLimb(3, 1, 0);
  ASSERT_EQ(TakeError(), 0);
  GlueObjectToLimb(1, 2, 0);  // 1 would follow 2, which follows 3, which follows 1
  EXPECT_EQ(TakeError(), 7023);
  EXPECT_FALSE(Record(1).placement.glued);
  // A negative limb gives 7021; a limb past the host's frames 0 to 2 gives 7023; a missing host
  // gives 7008.
  GlueObjectToLimb(2, 1, -1);
  EXPECT_EQ(TakeError(), 7021);
  GlueObjectToLimb(2, 1, 3);
  EXPECT_EQ(TakeError(), 7023);
  GlueObjectToLimb(2, 9, 0);
  EXPECT_EQ(TakeError(), 7008);
  EXPECT_EQ(Record(2).placement.glueHost, 3);  // unchanged by the refusals

  // A chain of 256 links is walked without recursion; the 257th link is refused.
  for (int id = 10; id <= 10 + 256; ++id) {
    MakeObjectCube(id, 1);
    if (id > 10) GlueObjectToLimb(id, id - 1, 0);
  }
  EXPECT_EQ(TakeError(), 0);
  MakeObjectCube(300, 1);
  GlueObjectToLimb(300, 10 + 256, 0);
  EXPECT_EQ(TakeError(), 7023);
  PositionObject(10, 1, 2, 3);
  // Moving the head of the chain carries all 256 links, so the last object reaches x = 1.
  EXPECT_NEAR(ObjectPositionX(10 + 256), 1, 1e-4);

  DeleteObject(3);  // 2's host
  PositionObject(2, 4, 5, 6);
  // Once the host is gone, the position is absolute again.
  EXPECT_FLOAT_EQ(ObjectPositionX(2), 4);
  EXPECT_FALSE(Record(2).placement.glued);
}

TEST_F(PlacementTest, PivotKeepsTheTurnAsRestPose) {
  MakeObjectCube(1, 2);
  RotateObject(1, 0, 90, 0);
  // Fixing the pivot moves the current turn into the rest pose and zeroes the angles; the world
  // matrix keeps the turn.
  FixObjectPivot(1);
  EXPECT_EQ(ObjectAngleY(1), 0);
  ExpectNear(World(1), gu::MatrixRotationY(90 * kRad));
  YRotateObject(1, 90);
  ExpectNear(World(1), gu::MatrixRotationY(180 * kRad));
  FixObjectPivot(1);
  // Fixing again changes nothing in the world matrix, only where the angles start.
  ExpectNear(World(1), gu::MatrixRotationY(180 * kRad));
}

TEST_F(PlacementTest, OrientationFromObjectLimbAndCamera) {
  MakeHost();
  RotateLimb(1, 2, 0, 0, 90);
  MakeObjectCube(2, 1);
  SetObjectToObjectOrientation(2, 1);
  EXPECT_FLOAT_EQ(ObjectAngleY(2), 90);
  SetObjectToObjectOrientation(2, 1, 2);
  // The expected matrix is the limb's own 90-degree z turn alone, without the host's y turn.
  ExpectNear(World(2), gu::MatrixRotationZ(90 * kRad));
  // Limb 3 does not exist.
  SetObjectToObjectOrientation(2, 1, 3);
  EXPECT_EQ(TakeError(), 7023);
  View({0, 0, 0}, {10, 0, 0});  // a camera looking along +x
  SetObjectToCameraOrientation(2);
  ExpectNear(gu::TransformNormal({0, 0, 1}, World(2)), {1, 0, 0});
  OffsetLimb(1, 1, 0, 20, 0);
  // Limb 2 hangs under limb 1, so its combined matrix takes limb 1's new y offset of 20.
  EXPECT_EQ(Record(1).frames[2]->combined.m[3][1], 20);
  ScaleLimb(1, 9, 1, 1, 1);
  EXPECT_EQ(TakeError(), 7023);
}

TEST_F(PlacementTest, AnyFloatIsHarmless) {
  MakeObjectCube(1, 2);
  MakeObjectSphere(2, 3);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // NaN, both infinities, near-maximum values and a value near the smallest normal float go
  // through every placement command and a draw; the only demand is that no error code is left.
  const float values[] = {nan, inf, -inf, 3e38f, -3e38f, 1e-38f};
  for (float v : values) {
    PositionObject(1, v, 0, v);
    RotateObject(1, v, v, v);
    ScaleObject(2, v, 100, v);
    PointObject(2, v, v, 0);
    TurnObjectLeft(2, v);
    MoveObject(2, v);
    DrawFrame();
  }
  EXPECT_EQ(TakeError(), 0);
}

}  // namespace
}  // namespace zarvo::testing
