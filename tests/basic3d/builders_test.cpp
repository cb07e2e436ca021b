// The make-object commands: counts, primitive type, format, bounds, radius, collision type and
// culling of every shape from one table; the sphere's limits; rebuilding as an empty mesh; the
// copies from a standalone mesh and from a limb; and the id checks.
#include <functional>

#include "basic3d/state_internal.h"
#include "tests/basic3d/objects_fixture.h"

namespace zarvo::testing {
namespace {

using basic3d::MeshRecord;
using gfx::PrimitiveType;

// One row of expectations for a make-object command: make builds the shape under the id it is
// given, and EveryShapeFromTheTable compares the object's single mesh and its collision record
// with the remaining fields.
struct ShapeCase {
  const char* name;
  std::function<void(int)> make;
  int vertices, indices, primitives;
  PrimitiveType type;
  std::uint32_t fvf;
  gu::Vec3 min, max;  // bounds; y alone is checked for round shapes (min.x > max.x marks them)
  float radius;
  int collisionType;
  bool culling;
};

// Only the pyramid uses format 0x152; every other shape uses 0x112. The sphere, cylinder and cone
// rows carry min.x 1 and max.x 0, so their x and z bounds are not compared. The default sphere's
// 169 vertices are 13 x 13, the same (rings + 1) x (segments + 1) count that makes the 1-ring,
// 3-segment sphere 2 x 4 = 8.
const ShapeCase kShapes[] = {
    {"cube 10", [](int id) { MakeObjectCube(id, 10); }, 24, 36, 12, PrimitiveType::TriangleList, 0x112,
     {-5, -5, -5}, {5, 5, 5}, 5, 2, true},
    {"box 4 6 8", [](int id) { MakeObjectBox(id, 4, 6, 8); }, 24, 36, 12, PrimitiveType::TriangleList, 0x112,
     {-2, -3, -4}, {2, 3, 4}, 2.5f, 2, true},
    {"sphere 10 rings 1 segments 3", [](int id) { MakeObjectSphere(id, 10, 1, 3); }, 8, 8, 6,
     PrimitiveType::TriangleStrip, 0x112, {1, -5, 0}, {0, 5, 0}, 5, 1, true},
    {"default sphere", [](int id) { MakeObjectSphere(id, 10); }, 169, 312, 310, PrimitiveType::TriangleStrip, 0x112,
     {1, -5, 0}, {0, 5, 0}, 5, 1, true},
    {"cylinder 10", [](int id) { MakeObjectCylinder(id, 10); }, 62, 0, 60, PrimitiveType::TriangleStrip, 0x112,
     {1, -5, 0}, {0, 5, 0}, 10, 2, true},
    {"cone 10", [](int id) { MakeObjectCone(id, 10); }, 23, 33, 11, PrimitiveType::TriangleList, 0x112,
     {1, -5, 0}, {0, 5, 0}, 5, 1, true},
    {"pyramid 10", [](int id) { MakeObjectPyramid(id, 10); }, 24, 36, 12, PrimitiveType::TriangleList, 0x152,
     {-5, -5, -5}, {5, 5, 5}, 5, 2, true},
    {"plane 8 x 4", [](int id) { MakeObjectPlane(id, 8, 4); }, 6, 0, 2, PrimitiveType::TriangleList, 0x112,
     {-4, -2, 0}, {4, 2, 0}, 3, 2, false},
    {"triangle", [](int id) { MakeObjectTriangle(id, 0, 0, 0, 3, 0, 0, 0, 2, 0); }, 3, 0, 1,
     PrimitiveType::TriangleList, 0x112, {0, 0, 0}, {3, 2, 0}, 3, 2, false},
};

class BuildersTest : public ObjectsTest {};

// Each shape gets its own id, so every object built stays alive while the later rows run.
TEST_F(BuildersTest, EveryShapeFromTheTable) {
  int id = 1;
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    c.make(id);
    ASSERT_EQ(TakeError(), 0);
    const basic3d::ObjectRecord& o = Record(id);
    ASSERT_EQ(o.meshes.size(), 1u);
    const MeshRecord& m = *o.meshes[0];
    EXPECT_EQ(m.vertexCount, c.vertices);
    EXPECT_EQ(m.indexCount, c.indices);
    EXPECT_EQ(m.drawPrimitives, c.primitives);
    EXPECT_EQ(m.drawVertices, c.vertices);
    EXPECT_EQ(m.primitive, c.type);
    EXPECT_EQ(m.fvf, c.fvf);
    // Format 0x152 adds 4 bytes to each vertex, giving 36 instead of 32.
    EXPECT_EQ(m.vertexSize, c.fvf == 0x112 ? 32 : 36);
    if (c.min.x <= c.max.x) {
      EXPECT_EQ(o.collision.min, c.min);
      EXPECT_EQ(o.collision.max, c.max);
    }
    // The y extent is compared with a tolerance for every row, because round shapes compute their
    // top and bottom from angles.
    EXPECT_NEAR(o.collision.min.y, c.min.y, 1e-4);
    EXPECT_NEAR(o.collision.max.y, c.max.y, 1e-4);
    EXPECT_FLOAT_EQ(o.collision.radius, c.radius);
    EXPECT_FLOAT_EQ(ObjectSize(id), c.radius);
    EXPECT_EQ(o.collision.type, c.collisionType);
    EXPECT_EQ(m.flags.culling, c.culling);
    // Prepared with no image: stage 0 takes the diffuse colour.
    ASSERT_EQ(m.slots.size(), 1u);
    EXPECT_EQ(m.slots[0].image, 0);
    EXPECT_EQ(m.slots[0].colourOp, 2u);
    EXPECT_EQ(m.slots[0].colourArg1, 0u);
    // A freshly built mesh keeps its rest copy identical to its live vertices.
    EXPECT_EQ(m.restVertices, m.vertices);
    ++id;
  }
}

TEST_F(BuildersTest, CubeNamesItsRootBoxAndPlaneFacesMinusZ) {
  MakeObjectCube(1, 10);
  MakeObjectPlane(2, 4, 4);
  EXPECT_EQ(Record(1).root->name, "box");
  EXPECT_EQ(Record(2).root->name, "plane");
  EXPECT_FLOAT_EQ(ObjectAngleY(2), 180);
  EXPECT_FLOAT_EQ(ObjectSizeX(1), 10);
  EXPECT_FLOAT_EQ(ObjectSizeX(1, 1), 10);
}

// The strip wraps round, so vertices 0 and 1 and vertices 60 and 61 lie at the same points. The
// seam shows only in u, the float at byte 24 of each 32-byte vertex: 1 at the start and 0 at the
// end.
TEST_F(BuildersTest, CylinderSeamVerticesCoincide) {
  MakeObjectCylinder(1, 10);
  const MeshRecord& m = Mesh(1);
  for (int pair = 0; pair < 2; ++pair) {
    const gu::Vec3 first = basic3d::VertexPosition(m, pair), last = basic3d::VertexPosition(m, 60 + pair);
    EXPECT_NEAR(first.x, last.x, 1e-5);
    EXPECT_NEAR(first.y, last.y, 1e-6);
    EXPECT_NEAR(first.z, last.z, 1e-5);
  }
  float uFirst, uLast;
  std::memcpy(&uFirst, m.vertices.data() + 24, 4);
  std::memcpy(&uLast, m.vertices.data() + 60 * 32 + 24, 4);
  EXPECT_FLOAT_EQ(uFirst, 1.0f);
  EXPECT_NEAR(uLast, 0.0f, 1e-6);
}

// Each pair is bad in its own way. A zero or negative count is rejected, and so is 300 x 300,
// which needs 301 x 301 = 90601 vertices, more than 16-bit indices can reach. Each bad pair still
// leaves an object whose mesh has no vertices.
TEST_F(BuildersTest, SpheresBeyondSixteenBitIndicesOrWithoutRingsGive7029AndStayShells) {
  const int bad[][2] = {{0, 12}, {12, 0}, {-3, 5}, {300, 300}, {65536, 65536}};
  int id = 1;
  for (const auto& rs : bad) {
    SCOPED_TRACE(id);
    MakeObjectSphere(id, 10, rs[0], rs[1]);
    EXPECT_EQ(TakeError(), 7029);
    EXPECT_EQ(ObjectExist(id), 1);  // the empty shell
    EXPECT_EQ(Mesh(id).vertexCount, 0);
    ++id;
  }
  MakeObjectSphere(id, 10, 255, 255);  // 256 x 256 vertices: the largest that fits
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(Mesh(id).vertexCount, 65536);
}

TEST_F(BuildersTest, RebuildAsEmptyMeshChecksBeforeDiscarding) {
  MakeObjectCube(1, 10);
  struct Bad {
    int fvf, vertices, indices;
  };
  // The bad cases are negative counts, format 0x010 and counts near two billion. After each one
  // the cube must still have all 24 vertices, which shows that the checks run before the old mesh
  // is thrown away.
  for (const Bad& b : {Bad{0x112, -1, 0}, Bad{0x112, 10, -3}, Bad{0x010, 10, 0}, Bad{0x112, 2000000000, 0},
                       Bad{0x112, 3, 2000000000}}) {
    RebuildObjectAsEmptyMesh(1, b.fvf, b.vertices, b.indices);
    EXPECT_EQ(TakeError(), 7002) << b.fvf << " " << b.vertices << " " << b.indices;
    EXPECT_EQ(Mesh(1).vertexCount, 24);
  }
  RebuildObjectAsEmptyMesh(1, 0x152, 100, 300);
  ASSERT_EQ(TakeError(), 0);
  const MeshRecord& m = Mesh(1);
  EXPECT_EQ(Record(1).frames.size(), 1u);
  EXPECT_EQ(m.vertexCount, 100);
  EXPECT_EQ(m.indexCount, 300);
  // 300 indices make 100 triangles.
  EXPECT_EQ(m.drawPrimitives, 100);
  EXPECT_EQ(m.vertexSize, 36);
  EXPECT_FLOAT_EQ(Record(1).collision.radius, 100);
  EXPECT_EQ(Record(1).collision.type, 2);
  // An empty mesh measures nothing (bounds start from the first vertex, all at the origin).
  EXPECT_EQ(Record(1).collision.min, gu::Vec3{});
  // Object 2 was never made, so the rebuild reports 7008 instead of creating it.
  RebuildObjectAsEmptyMesh(2, 0x112, 1, 0);
  EXPECT_EQ(TakeError(), 7008);
}

TEST_F(BuildersTest, ObjectFromMeshAndFromLimb) {
  // Mesh id 0 is rejected with 7001, and mesh 3, which is not stored yet, with 7003. Neither
  // attempt creates object 5.
  MakeObjectFromMesh(5, 0);
  EXPECT_EQ(TakeError(), 7001);
  MakeObjectFromMesh(5, 3);
  EXPECT_EQ(TakeError(), 7003);
  EXPECT_EQ(ObjectExist(5), 0);

  MakeObjectCube(1, 10);
  basic3d::StoreMesh(3, Mesh(1));
  Solid(4, 8, 8, 0xFFFF0000);
  MakeObjectFromMesh(5, 3, 4);
  ASSERT_EQ(TakeError(), 0);
  EXPECT_EQ(Record(5).root->name, "mesh");
  EXPECT_EQ(Mesh(5).vertexCount, 24);
  EXPECT_EQ(Mesh(5).slots[0].image, 4);
  EXPECT_EQ(Mesh(5).slots[0].colourOp, 4u);  // modulate the texture with the diffuse colour
  // The builder gave the cube radius 5, but an object made from a mesh measures the corner
  // distance, 5 x sqrt(3) ≈ 8.66.
  EXPECT_NEAR(Record(5).collision.radius, 5 * std::sqrt(3.0f), 1e-4);  // computed from the vertices

  // Limb -1 is rejected with 7021. Limb 1 lies past the cube's only limb and gives 7023, and
  // object 9 does not exist, which gives 7008.
  MakeObjectFromLimb(6, 1, -1);
  EXPECT_EQ(TakeError(), 7021);
  MakeObjectFromLimb(6, 1, 1);
  EXPECT_EQ(TakeError(), 7023);
  MakeObjectFromLimb(6, 9, 0);
  EXPECT_EQ(TakeError(), 7008);
  MakeObjectFromLimb(6, 1, 0);
  ASSERT_EQ(TakeError(), 0);
  EXPECT_EQ(Record(6).root->name, "limbmesh");
  EXPECT_EQ(Mesh(6).vertices, Mesh(1).vertices);
}

TEST_F(BuildersTest, NewIdsAreChecked) {
  // Ids below 1 or above 22000000 give 7006. ObjectExist reports the same error for them and
  // returns 0.
  for (int id : {0, -1, 22000001}) {
    MakeObjectCube(id, 1);
    EXPECT_EQ(TakeError(), 7006) << id;
    EXPECT_EQ(ObjectExist(id), 0);
    EXPECT_EQ(TakeError(), 7006);
  }
  MakeObjectCube(22000000, 1);
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(ObjectExist(22000000), 1);
  // Reusing an id gives 7007 and leaves the existing object alone: its root is still the cube's
  // "box".
  MakeObjectSphere(22000000, 1);
  EXPECT_EQ(TakeError(), 7007);
  EXPECT_EQ(Record(22000000).root->name, "box");
  InstanceObject(7, 22000000);
  MakeObjectCube(7, 1);  // an instance holds its number too
  EXPECT_EQ(TakeError(), 7007);
  EXPECT_EQ(basic3d::State().objects.size(), 2u);  // no table sized by the id
}

}  // namespace
}  // namespace zarvo::testing
