// The make-object commands: a shell whose root frame carries one mesh, filled by a shape builder,
// finished, textured with no image and added to the draw lists.
#include <cmath>

#include "basic3d/basic3d.h"
#include "basic3d/state_internal.h"
#include "core/services.h"

namespace zarvo::basic3d {
namespace {

constexpr std::uint32_t kFvfTextured = 0x112;  // position, normal, one texture set
constexpr std::uint32_t kFvfColoured = 0x152;  // position, normal, diffuse, one texture set
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr long long kMaxSphereVertices = 65536;  // 16-bit indices

using Vec3 = gu::Vec3;

void SetDraw(MeshRecord& mesh, gfx::PrimitiveType type, int primitives) {
  mesh.primitive = type;
  mesh.drawVertices = mesh.vertexCount;
  mesh.drawPrimitives = primitives;
}

// Four vertices per face in the box's face order: (m, m+1, m+2), (m+2, m+3, m) per face.
void BoxIndices(MeshRecord& mesh) {
  for (int face = 0; face < 6; ++face) {
    const int m = face * 4;
    const int order[6] = {m, m + 1, m + 2, m + 2, m + 3, m};
    for (int i = 0; i < 6; ++i) mesh.indices[static_cast<std::size_t>(face * 6 + i)] = static_cast<std::uint16_t>(order[i]);
  }
}

constexpr Vec3 kFaceNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
constexpr float kFaceUv[6][4][2] = {
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
    {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
};

// 24 corner positions in face order, with the face normals and texture corners of the box.
bool SixFaces(MeshRecord& mesh, std::uint32_t fvf, const Vec3 (&positions)[24]) {
  if (!SetupMesh(mesh, fvf, 24, 36)) return false;
  for (int v = 0; v < 24; ++v) {
    const float* uv = kFaceUv[v / 4][v % 4];
    WriteVertex(mesh, v, positions[v], kFaceNormals[v / 4], kWhite, uv[0], uv[1]);
  }
  BoxIndices(mesh);
  SetDraw(mesh, gfx::PrimitiveType::TriangleList, 12);
  return true;
}

bool BuildBox(MeshRecord& mesh, float width, float height, float depth) {
  const float x0 = -width / 2, x1 = width / 2, y0 = -height / 2, y1 = height / 2, z0 = -depth / 2, z1 = depth / 2;
  const Vec3 p[24] = {
      {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0},  // front (-z)
      {x0, y1, z1}, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1},  // back (+z)
      {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0},  // top
      {x0, y0, z1}, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1},  // bottom
      {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}, {x1, y0, z0},  // right
      {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1},  // left
  };
  return SixFaces(mesh, kFvfTextured, p);
}

// The box's faces with the side faces leaning in to the apex; the top face is degenerate and
// the side normals stay the axis normals.
bool BuildPyramid(MeshRecord& mesh, float size) {
  const float h = size / 2;
  const Vec3 a{0, h, 0};
  const Vec3 p[24] = {
      a, a, {h, -h, -h}, {-h, -h, -h},
      a, {-h, -h, h}, {h, -h, h}, a,
      a, a, a, a,
      {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h},
      a, a, {h, -h, h}, {h, -h, -h},
      a, {-h, -h, -h}, {-h, -h, h}, a,
  };
  return SixFaces(mesh, kFvfColoured, p);
}

// Rings of segments as one indexed strip; the joins between rings are degenerate triangles.
bool BuildSphere(MeshRecord& mesh, float size, int rings, int segments) {
  if (rings < 1 || segments < 1) return false;
  const long long vertices = (static_cast<long long>(rings) + 1) * (static_cast<long long>(segments) + 1);
  if (vertices > kMaxSphereVertices) return false;
  const long long indices = 2LL * rings * (segments + 1);
  if (!SetupMesh(mesh, kFvfTextured, vertices, indices)) return false;
  constexpr double kPi = 3.14159265358979;
  const float r = size / 2;
  int n = 0;
  for (int j = 0; j <= rings; ++j) {
    const double phi = j * kPi / rings;
    for (int k = 0; k <= segments; ++k, ++n) {
      const double theta = k * 2 * kPi / segments;
      const Vec3 d{static_cast<float>(std::sin(theta) * std::sin(phi)), static_cast<float>(std::cos(phi)),
                   static_cast<float>(std::cos(theta) * std::sin(phi))};
      WriteVertex(mesh, n, d * r, gu::Normalize(d), kWhite, 1.0f - static_cast<float>(k) / segments,
                  static_cast<float>(j) / rings);
    }
  }
  std::size_t at = 0;
  for (int j = 0; j < rings; ++j) {
    for (int k = 0; k <= segments; ++k) {
      const int first = j * (segments + 1) + k;
      mesh.indices[at++] = static_cast<std::uint16_t>(first);
      mesh.indices[at++] = static_cast<std::uint16_t>(first + segments + 1);
    }
  }
  SetDraw(mesh, gfx::PrimitiveType::TriangleStrip, static_cast<int>(indices - 2));
  return true;
}

// 31 pairs of vertices round an open tube; the first and last pair coincide (the texture seam).
bool BuildCylinder(MeshRecord& mesh, float size) {
  if (!SetupMesh(mesh, kFvfTextured, 62, 0)) return false;
  const float h = size / 2;
  for (int i = 0; i <= 30; ++i) {
    const float a = static_cast<float>(i) * 0.20943952f;
    const float x = std::sin(a) * h, z = std::cos(a) * h;
    const Vec3 normal = gu::Normalize(Vec3{x, 0, z});
    const float u = 1.0f - static_cast<float>(i) * 0.033333335f;
    WriteVertex(mesh, 2 * i, {x, h, z}, normal, kWhite, u, 0);
    WriteVertex(mesh, 2 * i + 1, {x, -h, z}, normal, kWhite, u, 1);
  }
  SetDraw(mesh, gfx::PrimitiveType::TriangleStrip, 60);
  return true;
}

// Eleven slanted faces from the apex to an open base.
bool BuildCone(MeshRecord& mesh, float size) {
  if (!SetupMesh(mesh, kFvfTextured, 23, 33)) return false;
  const float h = size / 2;
  const float slope = (90.0f - std::atan(size / h) * 57.29578f) / 90.0f;
  int n = 0;
  for (int i = 0; i <= 11; ++i) {
    const float a = static_cast<float>(i) * 0.5711987f;
    const float x = std::sin(a) * h, z = std::cos(a) * h;
    const Vec3 normal = gu::Normalize(Vec3{x, slope, z});
    if (i <= 10) WriteVertex(mesh, n++, {0, h, 0}, normal, kWhite, 1.0f - static_cast<float>(i) * 0.09090909f, 0);
    WriteVertex(mesh, n++, {x, -h, z}, normal, kWhite, i <= 10 ? 1.0f - static_cast<float>(i) / 11.0f : 0.0f, 1);
  }
  for (int i = 0; i <= 10; ++i) {
    const int corner[3] = {2 * i, 2 * i + 1, i < 10 ? 2 * i + 3 : 22};
    for (int c = 0; c < 3; ++c) mesh.indices[static_cast<std::size_t>(i * 3 + c)] = static_cast<std::uint16_t>(corner[c]);
  }
  SetDraw(mesh, gfx::PrimitiveType::TriangleList, 11);
  return true;
}

bool BuildPlane(MeshRecord& mesh, float width, float height) {
  if (!SetupMesh(mesh, kFvfTextured, 6, 0)) return false;
  const float a = width / 2, b = height / 2;
  const float corners[6][4] = {{-a, b, 1, 0}, {a, b, 0, 0}, {-a, -b, 1, 1}, {a, b, 0, 0}, {a, -b, 0, 1}, {-a, -b, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    WriteVertex(mesh, i, {corners[i][0], corners[i][1], 0}, {0, 0, 1}, kWhite, corners[i][2], corners[i][3]);
  }
  SetDraw(mesh, gfx::PrimitiveType::TriangleList, 2);
  return true;
}

bool BuildTriangle(MeshRecord& mesh, Vec3 a, Vec3 b, Vec3 c) {
  if (!SetupMesh(mesh, kFvfTextured, 3, 0)) return false;
  WriteVertex(mesh, 0, a, {0, 0, -1}, kWhite, 0, 0);
  WriteVertex(mesh, 1, b, {0, 0, -1}, kWhite, 1, 0);
  WriteVertex(mesh, 2, c, {0, 0, -1}, kWhite, 1, 1);
  SetDraw(mesh, gfx::PrimitiveType::TriangleList, 1);
  return true;
}

// What a make command does after its builder.
struct Shape {
  float radius;                // finishing radius; -1: computed from the vertices
  bool boxCollision = true;    // collision type 2
  bool cullingOff = false;
  int image = 0;
};

// Finishes, prepares the meshes and places the camera to show the new object.
void Complete(ObjectRecord& object, const Shape& shape) {
  if (!Finish(object, shape.radius)) return;
  if (shape.boxCollision) object.collision.type = 2;
  for (MeshRecord* mesh : object.meshes) {
    PrepareMesh(*mesh, shape.image);
    if (shape.cullingOff) mesh->flags.culling = false;
  }
  if (auto place = core::Cameras().placeCameraForNewObject) {
    const gu::Vec3 at = object.placement.position;
    place(at.x, at.y, at.z, 2 * object.collision.radius);
  }
}

// Creates the shell, runs the builder on its root mesh and completes the object; a builder
// that fails leaves the empty shell and reports `failure`.
template <class Build>
ObjectRecord* Make(int id, const char* name, Build build, const Shape& shape, int failure = kMeshNotMade) {
  ObjectRecord* object = CreateShell(id, name);
  if (object == nullptr) return nullptr;
  if (!build(*object->root->mesh)) {
    Report(failure);
    return nullptr;
  }
  Complete(*object, shape);
  return FindObject(id);
}

}  // namespace
}  // namespace zarvo::basic3d

namespace zarvo {
using namespace basic3d;

void MakeObjectCube(int id, float size) {
  Make(id, "box", [=](MeshRecord& m) { return BuildBox(m, size, size, size); }, {(size / 2 + size / 2) / 2});
}

void MakeObjectBox(int id, float width, float height, float depth) {
  Make(id, "box", [=](MeshRecord& m) { return BuildBox(m, width, height, depth); }, {(width / 2 + height / 2) / 2});
}

void MakeObjectSphere(int id, float size, int rings, int segments) {
  Make(id, "sphere", [=](MeshRecord& m) { return BuildSphere(m, size, rings, segments); },
       {size / 2, false}, kSphereNotMade);
}

void MakeObjectCylinder(int id, float size) {
  Make(id, "cylinder", [=](MeshRecord& m) { return BuildCylinder(m, size); }, {size});
}

void MakeObjectCone(int id, float size) {
  Make(id, "cone", [=](MeshRecord& m) { return BuildCone(m, size); }, {size / 2, false});
}

void MakeObjectPyramid(int id, float size) {
  Make(id, "pyramid", [=](MeshRecord& m) { return BuildPyramid(m, size); }, {size / 2});
}

void MakeObjectPlane(int id, float width, float height) {
  ObjectRecord* object = Make(id, "plane", [=](MeshRecord& m) { return BuildPlane(m, width, height); },
                              {(width / 2 + height / 2) / 2, true, true});
  if (object != nullptr) YRotateObject(id, 180);  // faces -z, the image unmirrored
}

void MakeObjectPlaneSquare(int id, float size) { MakeObjectPlane(id, size, size); }

void MakeObjectTriangle(int id, float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                        float z3) {
  Make(id, "triangle", [=](MeshRecord& m) { return BuildTriangle(m, {x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}); },
       {x2 - x1, true, true});
}

void MakeObjectFromMesh(int id, int mesh, int image) {
  if (!CheckNewId(id)) return;
  const MeshRecord* source = CheckMesh(mesh);
  if (source == nullptr) return;
  Shape shape{-1};
  shape.boxCollision = false;
  shape.image = image;
  Make(id, "mesh", [source](MeshRecord& m) {
    m = *CopyMesh(*source);
    return true;
  }, shape);
}

void MakeObjectFromLimb(int id, int source, int limb) {
  if (!CheckNewId(id)) return;
  ObjectRecord* from = CheckObject(source);
  if (from == nullptr) return;
  const FrameRecord* frame = CheckLimb(*from, limb);
  if (frame == nullptr) return;
  const MeshRecord* mesh = frame->mesh.get();
  Shape shape{-1};
  shape.boxCollision = false;
  Make(id, "limbmesh", [mesh](MeshRecord& m) {
    if (mesh == nullptr) return false;  // a limb without a mesh has nothing to copy
    m = *CopyMesh(*mesh);
    return true;
  }, shape);
  if (ObjectRecord* made = FindObject(id); made != nullptr && mesh != nullptr) {
    made->meshes[0]->slots = mesh->slots;  // the copy keeps the limb's textures
  }
}

void RebuildObjectAsEmptyMesh(int id, int vertexFormat, int vertexCount, int indexCount) {
  ObjectRecord* object = CheckOrdinaryObject(id);
  if (object == nullptr) return;
  auto mesh = std::make_unique<MeshRecord>();
  if (!SetupMesh(*mesh, static_cast<std::uint32_t>(vertexFormat), vertexCount, indexCount)) {
    Report(kMeshNotMade);  // checked before anything is discarded
    return;
  }
  SetDraw(*mesh, gfx::PrimitiveType::TriangleList, indexCount / 3);
  ForgetObject(*object);
  object->root = std::make_unique<FrameRecord>();
  object->root->name = "mesh";
  object->root->mesh = std::move(mesh);
  Shape shape{100};
  Complete(*object, shape);
}

}  // namespace zarvo
