// The records of the 3D object module: objects, their frames (limbs), meshes, texture slots and
// placement. The fields follow the native object format's records so that files can be
// written from them; device resources (pool buffers) are referred to, never owned, by meshes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfxutil/maths.h"

namespace zarvo::basic3d {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

struct VertexPool;
struct IndexPool;
struct FrameRecord;

// ---- Texture slots ------------------------------------------------------------------------------
// One texture stage of a mesh. The texture is a counted reference to the image store's texture;
// the store's release listener clears it when the image lets go of it.
struct TextureSlot {
  std::string name;  // the image's file name (at most 255 characters)
  int image = 0;
  gfx::Ref<gfx::Texture> texture;
  gfx::Ref<gfx::Texture> second;  // a cube map or a texture another module owns
  int stage = 0;
  // A fresh slot passes the stage before it through unchanged.
  std::uint32_t colourOp = static_cast<std::uint32_t>(gfx::TexOp::SelectArg1);
  std::uint32_t colourArg1 = gfx::ta::Current, colourArg2 = gfx::ta::Diffuse;
  std::uint32_t addressU = 1, addressV = 1;  // wrap
  std::uint32_t magFilter = 2, minFilter = 2, mipFilter = 2;  // linear
  int texCoordMode = 0;  // 0 own set, 1 sphere map, 2 cube reflection, 3 set 0, 10..17 set 0..7
  int extra[2] = {0, 0};
};

// ---- Collision data (bounds and radii; the collision module reads the rest) -------------------
struct CollisionData {
  gu::Vec3 min, max, centre;
  float radius = 0, scaledRadius = 0;
  float collisionRadius = 0, baseRadius = 0;
  bool on = true, moved = false, extra = false;
  int type = 1, state = 0;
};

// ---- Meshes -------------------------------------------------------------------------------------
struct MeshFlags {
  bool wireframe = false, lighting = true, culling = true, fog = true, ambient = true, transparency = false;
  int alphaTest = 0;  // 0: alpha above 0 passes; otherwise at least 207
  bool ghost = false, visible = true, depthTest = true, depthWrite = true;
  int ghostMode = 2;
  bool depthBias = false;
  float slopeBias = 0, bias = 0;
  int cullDirection = 0;  // 2 counter-clockwise, 3 clockwise, else the default
  int maxAnisotropy = 0;
};

struct MaterialRange {
  std::string name;
  gfx::Material material;
  int firstIndex = 0, indexCount = 0, primitiveCount = 0;
};

struct BoneRecord {
  std::string name;
  std::vector<int> vertices;
  std::vector<float> weights;
  gu::Mat4 offset = gu::MatrixIdentity();
  FrameRecord* frame = nullptr;  // the frame of the same name, bound when the object is finished
};

// Frames a mesh carries beside the hierarchy (stored with the mesh in object files; a null entry
// is a frame with every default). Shared by copies of the mesh: nothing changes them once loaded.
using SubFrames = std::vector<std::unique_ptr<FrameRecord>>;

// Where a mesh sits in the shared device buffers (set while it is in the pools).
struct DrawRecord {
  VertexPool* vertices = nullptr;
  IndexPool* indices = nullptr;
  std::uint32_t firstVertex = 0, firstIndex = 0;
  std::uint32_t member = 0;  // position in the vertex pool's member list
};

struct MeshRecord {
  // Geometry
  std::uint32_t fvf = 0;
  int vertexSize = 0;
  std::vector<std::uint8_t> restVertices;  // taken when the object is finished
  std::vector<std::uint8_t> vertices;
  std::vector<std::uint16_t> indices;
  int vertexCount = 0, indexCount = 0;
  // Format code 0: the vertex declaration's 65 elements as stored, and where its position sits.
  std::vector<gfx::VertexElement> declaration;
  int positionOffset = 0;
  gfx::DeclType positionType = gfx::DeclType::Float3;
  // Drawing
  gfx::PrimitiveType primitive = gfx::PrimitiveType::TriangleList;
  int drawVertices = 0, drawPrimitives = 0;
  bool buffersDirty = false;
  bool unfit = false;  // the pools could not take it: not tried again until it is set up anew
  DrawRecord draw;
  // Bones, material and textures
  std::vector<BoneRecord> bones;
  bool useMaterial = false;
  // White, and like the draw manager's default material not glowing: an emissive 1 would light
  // every mesh that turns its own material on (as FadeObject does) to full white.
  gfx::Material material{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 0};
  bool useRanges = false;
  std::vector<MaterialRange> ranges;
  std::vector<TextureSlot> slots;
  std::uint32_t alphaValue = 0;
  bool alphaFactor = false;
  MeshFlags flags;
  CollisionData collision;
  // Shader effect named by the mesh, and values object files carry through unchanged.
  bool usesEffect = false;
  std::string effectName;
  std::uint8_t keptFlag = 0;
  std::uint32_t keptValue = 0;
  std::shared_ptr<const SubFrames> subFrames;
};

// ---- Frames (limbs) -------------------------------------------------------------------------------
struct FrameRecord {
  std::string name;
  int index = 0;
  FrameRecord* parent = nullptr;
  std::unique_ptr<FrameRecord> child, sibling;
  gu::Mat4 rest = gu::MatrixIdentity(), local = gu::MatrixIdentity(), combined = gu::MatrixIdentity();
  gu::Mat4 world = gu::MatrixIdentity(), work[2] = {gu::MatrixIdentity(), gu::MatrixIdentity()};
  gu::Mat4 user = gu::MatrixIdentity();
  gu::Vec3 offset, scale{1, 1, 1}, rotation;
  bool updated = false;
  std::unique_ptr<MeshRecord> mesh;

  // Frees a long sibling chain without deep recursion.
  ~FrameRecord();
};

// ---- Animation -----------------------------------------------------------------------------------
// Keys as object files store them (packed): a frame number, then the value.
struct VectorKey {  // position and scale keys
  std::uint32_t time = 0;
  gu::Vec3 value, step;  // step: change per frame towards the next key
};
struct RotationKey {
  std::uint32_t time = 0;
  gu::Quat rotation;
};
struct MatrixKey {
  std::uint32_t time = 0;
  gu::Mat4 matrix, step;
};
static_assert(sizeof(VectorKey) == 28 && sizeof(RotationKey) == 20 && sizeof(MatrixKey) == 132);

// The keys that animate the frame of the same name; tracks form a chain.
struct AnimationTrack {
  std::string name;
  FrameRecord* frame = nullptr;  // bound when the object is finished
  std::vector<VectorKey> positions, scales;
  std::vector<RotationKey> rotations;
  std::vector<MatrixKey> matrices;
  // A precomputed table: rows (one per animation frame) of `columns` matrices, and for every
  // vertex of the object's meshes (in mesh order) the column that moves it.
  bool precomputed = false;
  std::vector<std::int32_t> vertexColumns;
  int rows = 0, columns = 0;
  std::vector<gu::Mat4> table;
  std::unique_ptr<AnimationTrack> next;

  // Frees a long chain without deep recursion.
  ~AnimationTrack();
};

struct AnimationSet {
  std::string name;
  int length = 0;  // frames
  std::unique_ptr<AnimationTrack> tracks;
};

// ---- Placement ------------------------------------------------------------------------------------
struct Placement {
  gu::Vec3 position, rotation, scale{1, 1, 1};
  gu::Vec3 look{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
  gu::Vec3 lastPosition;
  bool freeFlight = false, pivot = false, glued = false, worldLocked = false;
  int glueHost = 0, glueLimb = 0;
  bool gluePositionOnly = false;  // glue mode 1: follow the limb's position, not its rotation
  int rotationOrder = 0;          // 0: X, Y, Z; 1: Z, Y, X
  gu::Mat4 translation = gu::MatrixIdentity(), rotationMatrix = gu::MatrixIdentity();
  gu::Mat4 rotationX = gu::MatrixIdentity(), rotationY = gu::MatrixIdentity(), rotationZ = gu::MatrixIdentity();
  gu::Mat4 scaleMatrix = gu::MatrixIdentity(), scaleRotation = gu::MatrixIdentity();
  gu::Mat4 world = gu::MatrixIdentity();
  gu::Mat4 freeFlightMatrix = gu::MatrixIdentity(), pivotMatrix = gu::MatrixIdentity();
  bool stale = true;  // the matrices above wait to be rebuilt from the values
};

// ---- Objects --------------------------------------------------------------------------------------
struct RenderFlags {
  bool visible = true, visible2 = true, visible3 = true;
  bool ghost = false, transparentSorted = false;
  int transparencyMode = 0;
  bool mode5 = false;
  bool depthCleared = false, locked = false, reflective = false, clipReflection = false;
  bool excluded = false, inDrawList = true;
  bool castsShadow = false, shadowSuppressed = false;
};

struct DrawState {
  float distance = 0;
  float animationSpeed = 1;
  float fieldOfView = 0;  // 0: the camera's
  float instanceValues[2] = {0, 0};
};

struct AnimationState {
  float frame = 0, start = 0, end = 0;
  bool playing = false, looping = false;
  float blend = 0, blendStep = 0, blendTarget = 0;
  float frameCount = 0;
};

struct DeleteCallback {
  void (*callback)(int id, int userValue) = nullptr;
  int userValue = 0;
};

struct ObjectRecord {
  int id = 0;
  std::vector<MeshRecord*> meshes;    // hierarchy order
  std::vector<FrameRecord*> frames;   // hierarchy order; frames[i]->index == i
  std::unique_ptr<FrameRecord> root;
  CollisionData collision;
  Placement placement;
  RenderFlags flags;
  DrawState draw;
  std::uint32_t cameraMask = 0xFFFFFFFFu;
  AnimationState animation;
  ObjectRecord* master = nullptr;            // for an instance: the object whose meshes it draws
  std::vector<std::uint8_t> frameVisibility;  // for an instance: one byte per master frame
  std::vector<DeleteCallback> deleteCallbacks;
  std::vector<std::uint8_t> dataBlock;        // an instance's diffuse colour lives here
  std::unique_ptr<AnimationSet> animationSet;  // the first (in files, the only) animation set
  bool deleting = false;
  // The last placement, stored after every frame.
  gu::Vec3 lastPosition, lastRotation;
  gu::Mat4 lastFreeFlight = gu::MatrixIdentity();

  // The object whose meshes are drawn for this one.
  const ObjectRecord& source() const { return master != nullptr ? *master : *this; }
  ObjectRecord& source() { return master != nullptr ? *master : *this; }
};

}  // namespace zarvo::basic3d
