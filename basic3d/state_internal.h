// The 3D object module's state and the steps its files share: the stores and their checks, the
// life cycle, placement maths, mesh building and the draw manager.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

#include "basic3d/records_internal.h"
#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"

namespace zarvo::basic3d {

constexpr int kMaxId = 22000000;
constexpr std::size_t kNameBytes = 256;
constexpr int kMaxDeleteCallbacks = 25;
constexpr int kMaxGlueChain = 256;

enum Code : int {
  kBadMesh = 7001,
  kMeshNotMade = 7002,
  kNoMesh = 7003,
  kBadObject = 7006,
  kObjectExists = 7007,
  kNoObject = 7008,
  kNoFrames = 7018,
  kBadLimb = 7021,
  kNoLimb = 7023,
  kSphereNotMade = 7029,
  kBadObjectFile = 7018,  // unreadable or malformed
  kNotObjectFileName = 7030,
  kCannotOpen = 105,
  kFileExists = 106,
};

// ---- Draw manager ---------------------------------------------------------------------------------
// A shared vertex buffer of one format and the meshes placed in it.
struct VertexPool {
  std::uint32_t fvf = 0;
  std::vector<gfx::VertexElement> declaration;  // format 0: the meshes' declaration, and its device object
  gfx::Ref<gfx::VertexDeclaration> layout;
  int stride = 0;
  gfx::Ref<gfx::Buffer> buffer;
  std::uint32_t capacity = 0, used = 0, live = 0;  // vertices
  std::vector<MeshRecord*> members;
  bool compact = false;  // most of it is holes: its meshes move out at the next preparation
};
struct IndexPool {
  gfx::Ref<gfx::Buffer> buffer;
  std::uint32_t capacity = 0, used = 0, live = 0;  // indices
};

struct DrawManager {
  std::list<VertexPool> vertexPools;
  std::list<IndexPool> indexPools;
  std::vector<ObjectRecord*> sorted;    // live objects in texture order
  bool resort = true;
  std::size_t lastLiveCount = 0;
  std::vector<ObjectRecord*> drawList;  // passed culling for the camera being drawn
  std::vector<ObjectRecord*> transparent;
  std::uint32_t globalAmbient = 0, fogColour = 0, fogEnable = 0;  // the device's, read as a pass begins
  gfx::Material whiteMaterial{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 10};
  std::uint32_t defaultCull = static_cast<std::uint32_t>(gfx::Cull::Ccw);
  // Stencil shadows and reflections (filled by the shadow commands when they come).
  int stencilMode = 0;  // 0 none, 1 shadows, 2 reflection
  bool shadowsOn = true;
  int shadowLayers = 1, shadowStrength = 64;
  std::uint32_t shadowColour = 0, reflectionTint = 0x40000000;
  // The camera being drawn: view, projection and position.
  gu::Mat4 view = gu::MatrixIdentity(), projection = gu::MatrixIdentity();
  gu::Vec3 cameraPosition;
  gu::Plane frustum[6];
};

// ---- Module state ---------------------------------------------------------------------------------
struct ModuleState {
  IdList<std::unique_ptr<ObjectRecord>> objects;  // its order is the live list
  IdList<std::unique_ptr<MeshRecord>> meshes;     // standalone meshes
  DrawManager draw;
  CoreData* core = nullptr;
  ErrorSlot errors;
  bool instancesAccepted = false;  // the module-wide switch letting instance-refusing commands take instances
  bool addToDrawList = true;       // the in-draw-list byte new objects get
};
ModuleState& State();
gfx::Device* Device();  // the display's device, or null

void Report(int code);

// ---- Checks (store.cpp): each reports its code and returns null on failure ------------------------
bool CheckNewId(int id);                                 // 7006, 7007
ObjectRecord* CheckObject(int id);                       // 7006, 7008; instances accepted
ObjectRecord* CheckOrdinaryObject(int id);               // instances refused unless the switch is on
FrameRecord* CheckLimb(ObjectRecord& object, int limb);  // 7021, 7023
MeshRecord* CheckMesh(int id);                           // 7001, 7003
ObjectRecord* FindObject(int id);                        // no report

// ---- Life cycle (store.cpp) -----------------------------------------------------------------------
// A new object with a root frame of that name and an empty mesh, appended to the live list.
ObjectRecord* CreateShell(int id, const char* name);
// Stores a record made elsewhere (a loaded or cloned image) under a free id, appended to the live list.
ObjectRecord* AdoptObject(int id, std::unique_ptr<ObjectRecord> object);
// Lists, frame update, bone and track binding, bounds and default placement; false (7018, object
// deleted) without frames.
bool Finish(ObjectRecord& object, float radius);
// Rebuilds the mesh and frame lists from the hierarchy.
void BuildLists(ObjectRecord& object);
void DestroyObject(int id);  // no callbacks: for teardown
void DestroyAll();
// Recomputes the derived transparent-sorted byte.
void UpdateTransparency(ObjectRecord& object);
// The image store lets go of a texture: every slot holding it lets go as well.
void ClearObjectsOfTextureRef(int image, gfx::Texture* texture);

// ---- Meshes (mesh.cpp) -----------------------------------------------------------------------------
// Sets up a mesh of a vertex format: false when the format has no position or the sizes are
// beyond what a mesh can hold.
bool SetupMesh(MeshRecord& mesh, std::uint32_t fvf, long long vertexCount, long long indexCount);
// Writes the elements the format has; point size 1.
void WriteVertex(MeshRecord& mesh, int n, gu::Vec3 position, gu::Vec3 normal, std::uint32_t diffuse, float u,
                 float v);
gu::Vec3 VertexPosition(const MeshRecord& mesh, int n);
// Calls f(position) for every vertex in order, reading each where the mesh's format keeps it.
template <class F>
void ForEachPosition(const MeshRecord& mesh, F&& f) {
  if (mesh.vertexCount <= 0) return;
  const auto count = static_cast<std::size_t>(mesh.vertexCount), stride = static_cast<std::size_t>(mesh.vertexSize);
  if (mesh.positionType != gfx::DeclType::Float3) {
    for (int i = 0; i < mesh.vertexCount; ++i) f(VertexPosition(mesh, i));
    return;
  }
  const std::uint8_t* first = mesh.vertices.data() + mesh.positionOffset;
  for (std::size_t i = 0; i < count; ++i) {
    gu::Vec3 p;
    std::memcpy(&p, first + i * stride, sizeof p);
    f(p);
  }
}
// Bounds corners and centre from the vertices (from the first vertex on); zero for an empty mesh.
void ComputeBox(MeshRecord& mesh);
// The box, then the radius: the farthest vertex from the centre.
void ComputeBounds(MeshRecord& mesh);
// Stage 0 shows the image (texture and name from the image store), as the builders prepare meshes.
void PrepareMesh(MeshRecord& mesh, int image);
void ResetTextures(MeshRecord& mesh);
void SetSlotImage(MeshRecord& mesh, int stage, int image);
std::unique_ptr<MeshRecord> CopyMesh(const MeshRecord& mesh);

// ---- Placement (placement.cpp) --------------------------------------------------------------------
// Rebuilds the world matrix (and the glue host first) when something changed; frames follow.
void UpdateWorld(ObjectRecord& object);
// The frames' local and combined matrices from their user and rest matrices.
void UpdateFrames(ObjectRecord& object);
void RebuildUserMatrix(FrameRecord& frame);
void MarkMoved(ObjectRecord& object);
// The Euler rotation matrix of the angles in the object's order.
gu::Mat4 EulerRotation(const Placement& p);

// ---- Drawing (draw.cpp, passes.cpp) ---------------------------------------------------------------
void ResetDrawManager();     // releases the pools and forgets every list
void ForgetObject(ObjectRecord& object);  // takes its meshes out of the pools and lists
void RemoveMeshFromPools(MeshRecord& mesh);
void RequestResort();

}  // namespace zarvo::basic3d
