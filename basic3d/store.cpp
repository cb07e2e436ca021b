// The object and mesh stores: module entries, the checks every command makes, the life cycle
// (create, finish, instance, delete with its callbacks) and the image store's release listener.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "basic3d/basic3d.h"
#include "basic3d/basic3d_internal.h"
#include "basic3d/draw_internal.h"
#include "basic3d/state_internal.h"
#include "core/services.h"
#include "display/device_internal.h"
#include "image/image_internal.h"

namespace zarvo::basic3d {

ModuleState& State() {
  static ModuleState state;
  return state;
}

gfx::Device* Device() { return display::CurrentDevice(); }

void Report(int code) { State().errors.report(code); }

FrameRecord::~FrameRecord() {
  // Unlink the sibling chain first, so that a long chain is freed in a loop.
  std::unique_ptr<FrameRecord> next = std::move(sibling);
  while (next) next = std::move(next->sibling);
}

AnimationTrack::~AnimationTrack() {
  std::unique_ptr<AnimationTrack> chain = std::move(next);
  while (chain) chain = std::move(chain->next);
}

namespace {

bool InRange(int id) { return id >= 1 && id <= kMaxId; }

int OrientationOf(int id, core::ObjectOrientation* out) {
  if (!InRange(id)) return kBadObject;
  ObjectRecord* object = FindObject(id);
  if (object == nullptr) return kNoObject;
  UpdateWorld(*object);
  const Placement& p = object->placement;
  out->angles = p.rotation;
  out->orderZYX = p.rotationOrder == 1;
  out->freeFlight = p.freeFlight;
  out->freeFlightMatrix = p.freeFlightMatrix;
  out->look = p.look;
  out->up = p.up;
  out->right = p.right;
  return 0;
}

// Deletes an object and, for a master, its instances. The record stays in the store until its
// callbacks have run; a callback that deletes it again (or its master, or an instance whose
// deletion is under way) finds it marked and changes nothing, so nothing is freed twice.
void Delete(int id) {
  ObjectRecord* object = FindObject(id);
  if (object == nullptr || object->deleting) return;
  object->deleting = true;
  const std::vector<DeleteCallback> callbacks = object->deleteCallbacks;
  for (const DeleteCallback& c : callbacks) c.callback(id, c.userValue);

  ModuleState& st = State();
  if (object->master == nullptr) {
    std::vector<int> instances;
    for (auto& entry : st.objects) {
      ObjectRecord& other = *entry.record;
      if (other.master != object) continue;
      if (other.deleting) {
        other.master = nullptr;  // going already: it must not reach this record once freed
      } else {
        instances.push_back(entry.number);
      }
    }
    for (int instance : instances) Delete(instance);
  }
  ForgetObject(*object);
  std::unique_ptr<ObjectRecord> owned = std::move(*st.objects.find(id));
  st.objects.remove(id);
  RequestResort();
}

// Depth-first: a frame, its child subtree, then its sibling chain (iteratively, so deep
// hierarchies cannot exhaust the stack).
void CollectFrames(FrameRecord* root, ObjectRecord& object) {
  std::vector<FrameRecord*> pending{root};
  while (!pending.empty()) {
    FrameRecord* frame = pending.back();
    pending.pop_back();
    frame->index = static_cast<int>(object.frames.size());
    object.frames.push_back(frame);
    if (frame->mesh) object.meshes.push_back(frame->mesh.get());
    if (frame->sibling) pending.push_back(frame->sibling.get());
    if (frame->child) pending.push_back(frame->child.get());
  }
}

void TakeBounds(CollisionData& c, gu::Vec3 lo, gu::Vec3 hi) {
  c.min = lo;
  c.max = hi;
  c.centre = (lo + hi) * 0.5f;
}

// The object's bounds: every mesh's bounds corners carried into object space by its frame.
// Then the radii, in one more pass over each mesh's vertices: the mesh's (the farthest vertex
// from its centre) and the object's (the farthest vertex, in object space, from the object's).
void ObjectBounds(ObjectRecord& object) {
  bool first = true;
  gu::Vec3 lo, hi;
  for (FrameRecord* frame : object.frames) {
    if (!frame->mesh) continue;
    MeshRecord& mesh = *frame->mesh;
    ComputeBox(mesh);
    if (mesh.vertexCount == 0) continue;
    for (int corner = 0; corner < 8; ++corner) {
      const gu::Vec3 p{corner & 1 ? mesh.collision.max.x : mesh.collision.min.x,
                       corner & 2 ? mesh.collision.max.y : mesh.collision.min.y,
                       corner & 4 ? mesh.collision.max.z : mesh.collision.min.z};
      const gu::Vec3 q = gu::TransformCoord(p, frame->combined);
      lo = first ? q : gu::Minimize(lo, q);
      hi = first ? q : gu::Maximize(hi, q);
      first = false;
    }
  }
  TakeBounds(object.collision, lo, hi);
  const gu::Vec3 centre = object.collision.centre;
  float objectFarthest = 0;  // squared distances: one root at the end
  for (FrameRecord* frame : object.frames) {
    if (!frame->mesh) continue;
    MeshRecord& mesh = *frame->mesh;
    const gu::Mat4& toObject = frame->combined;
    const bool identity = toObject == gu::MatrixIdentity();  // most frames: nothing to transform
    const gu::Vec3 meshCentre = mesh.collision.centre;
    float meshFarthest = 0;
    if (identity) {
      ForEachPosition(mesh, [&](gu::Vec3 p) {
        meshFarthest = std::max(meshFarthest, gu::LengthSq(p - meshCentre));
        objectFarthest = std::max(objectFarthest, gu::LengthSq(p - centre));
      });
    } else {
      ForEachPosition(mesh, [&](gu::Vec3 p) {
        meshFarthest = std::max(meshFarthest, gu::LengthSq(p - meshCentre));
        objectFarthest = std::max(objectFarthest, gu::LengthSq(gu::TransformCoord(p, toObject) - centre));
      });
    }
    mesh.collision.radius = std::sqrt(meshFarthest);
  }
  object.collision.radius = std::sqrt(objectFarthest);
}

// Bones and animation tracks follow the frames of their names (exact comparison, the first such
// frame in hierarchy order); bones stay unbound when a precomputed table moves the vertices. A
// set without tracks is dropped; the object's frame count is the highest key time (with a
// table, its last row).
void BindAnimation(ObjectRecord& object) {
  if (object.animationSet && !object.animationSet->tracks) object.animationSet.reset();
  const AnimationSet* set = object.animationSet.get();
  const bool anyBones = std::any_of(object.meshes.begin(), object.meshes.end(),
                                    [](const MeshRecord* m) { return !m->bones.empty(); });
  if (set == nullptr && !anyBones) return;
  std::unordered_map<std::string_view, FrameRecord*> byName;
  for (FrameRecord* frame : object.frames) byName.emplace(frame->name, frame);
  const auto find = [&byName](const std::string& name) {
    const auto it = byName.find(name);
    return it != byName.end() ? it->second : nullptr;
  };
  const bool table = set != nullptr && set->tracks->precomputed;
  for (MeshRecord* mesh : object.meshes) {
    for (BoneRecord& bone : mesh->bones) bone.frame = table ? nullptr : find(bone.name);
  }
  if (set == nullptr) return;
  std::uint32_t last = 0;
  const auto latest = [&last](const auto& keys) {
    for (const auto& key : keys) last = std::max(last, key.time);
  };
  for (AnimationTrack* t = set->tracks.get(); t != nullptr; t = t->next.get()) {
    t->frame = find(t->name);
    latest(t->positions);
    latest(t->rotations);
    latest(t->scales);
    latest(t->matrices);
  }
  const int lastRow = std::max(set->tracks->rows - 1, 0);  // a table of no rows has frame 0 only
  object.animation.frameCount = static_cast<float>(table ? static_cast<std::uint32_t>(lastRow) : last);
}

}  // namespace

// ---- Module entries -----------------------------------------------------------------------------
void Constructor() {
  ModuleState& st = State();
  DestroyAll();
  st.instancesAccepted = false;
  st.addToDrawList = true;
  core::Objects().getObjectOrientation = OrientationOf;
  image::AddTextureReleaseListener(ClearObjectsOfTextureRef);
}

void Destructor() {
  DestroyAll();
  core::Objects().getObjectOrientation = nullptr;
  image::RemoveTextureReleaseListener(ClearObjectsOfTextureRef);
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) { State().core = core; }

// A device reset takes every object with it: programs make their objects again afterwards.
void RefreshD3D(int mode) {
  if (mode == 0) {
    Destructor();
  } else if (mode == 1) {
    CoreData* core = State().core;
    Constructor();
    PassCoreData(core);
  }
}

void DestroyAll() {
  ModuleState& st = State();
  ResetDrawManager();  // the pools go first, so meshes need not leave them one by one
  st.objects.clear();
  st.meshes.clear();
}

void DestroyObject(int id) {
  ModuleState& st = State();
  auto* owned = st.objects.find(id);
  if (owned == nullptr) return;
  ForgetObject(**owned);
  st.objects.remove(id);
  RequestResort();
}

// ---- Checks -------------------------------------------------------------------------------------
ObjectRecord* FindObject(int id) {
  auto* found = State().objects.find(id);
  return found != nullptr ? found->get() : nullptr;
}

bool CheckNewId(int id) {
  if (!InRange(id)) {
    Report(kBadObject);
    return false;
  }
  if (FindObject(id) != nullptr) {  // an object or an instance
    Report(kObjectExists);
    return false;
  }
  return true;
}

ObjectRecord* CheckObject(int id) {
  if (!InRange(id)) {
    Report(kBadObject);
    return nullptr;
  }
  ObjectRecord* object = FindObject(id);
  if (object == nullptr) Report(kNoObject);
  return object;
}

ObjectRecord* CheckOrdinaryObject(int id) {
  ObjectRecord* object = CheckObject(id);
  if (object != nullptr && object->master != nullptr && !State().instancesAccepted) {
    Report(kNoObject);
    return nullptr;
  }
  return object;
}

FrameRecord* CheckLimb(ObjectRecord& object, int limb) {
  if (limb < 0 || limb > kMaxId) {
    Report(kBadLimb);
    return nullptr;
  }
  const ObjectRecord& source = object.source();
  if (static_cast<std::size_t>(limb) >= source.frames.size()) {
    Report(kNoLimb);
    return nullptr;
  }
  return source.frames[static_cast<std::size_t>(limb)];
}

MeshRecord* CheckMesh(int id) {
  if (id < 1 || id > kMaxId) {
    Report(kBadMesh);
    return nullptr;
  }
  auto* found = State().meshes.find(id);
  if (found == nullptr) {
    Report(kNoMesh);
    return nullptr;
  }
  return found->get();
}

// ---- Life cycle ---------------------------------------------------------------------------------
ObjectRecord* CreateShell(int id, const char* name) {
  if (!CheckNewId(id)) return nullptr;
  auto object = std::make_unique<ObjectRecord>();
  object->root = std::make_unique<FrameRecord>();
  if (std::strlen(name) < kNameBytes) object->root->name = name;
  object->root->mesh = std::make_unique<MeshRecord>();
  return AdoptObject(id, std::move(object));
}

ObjectRecord* AdoptObject(int id, std::unique_ptr<ObjectRecord> object) {
  object->id = id;
  ObjectRecord* stored = State().objects.add(id, std::move(object)).get();
  BuildLists(*stored);
  RequestResort();
  return stored;
}

void BuildLists(ObjectRecord& object) {
  object.frames.clear();
  object.meshes.clear();
  if (object.root) CollectFrames(object.root.get(), object);
  for (FrameRecord* frame : object.frames) {
    for (FrameRecord* c = frame->child.get(); c != nullptr; c = c->sibling.get()) c->parent = frame;
  }
}

bool Finish(ObjectRecord& object, float radius) {
  BuildLists(object);
  if (object.frames.empty()) {
    Report(kNoFrames);
    DestroyObject(object.id);
    return false;
  }
  for (FrameRecord* frame : object.frames) RebuildUserMatrix(*frame);
  UpdateFrames(object);
  BindAnimation(object);
  for (MeshRecord* mesh : object.meshes) {
    if (mesh->restVertices.empty()) mesh->restVertices = mesh->vertices;
  }
  for (FrameRecord* frame : object.frames) frame->updated = false;
  CollisionData& c = object.collision;
  c.baseRadius = 0.001f;
  ObjectBounds(object);
  Placement& p = object.placement;
  p.position = {};
  p.scale = {1, 1, 1};
  p.rotation = {};
  p.stale = true;
  c.type = 1;
  c.on = true;
  if (radius != -1.0f) c.radius = radius;
  c.scaledRadius = c.radius;
  c.collisionRadius = c.radius;
  object.flags.inDrawList = State().addToDrawList;
  UpdateWorld(object);
  return true;
}

void UpdateTransparency(ObjectRecord& object) {
  RenderFlags& f = object.flags;
  const int mode = f.transparencyMode;
  f.transparentSorted = f.ghost || mode == 2 || mode == 3 || mode == 5 || mode == 6 || f.locked || f.depthCleared;
  f.mode5 = mode == 5;
}

void ClearObjectsOfTextureRef(int, gfx::Texture* texture) {
  if (texture == nullptr) return;
  auto clearMesh = [texture](MeshRecord& mesh) {
    for (TextureSlot& slot : mesh.slots) {
      if (slot.texture.get() == texture) slot.texture = {};
      if (slot.second.get() == texture) slot.second = {};
    }
  };
  Cache().forgetTexture(texture);
  ModuleState& st = State();
  for (auto& entry : st.objects) {
    for (MeshRecord* mesh : entry.record->meshes) clearMesh(*mesh);
  }
  for (auto& entry : st.meshes) clearMesh(*entry.record);
}

// ---- For tests ------------------------------------------------------------------------------------
const ObjectRecord* FindObjectRecord(int id) { return FindObject(id); }

void StoreMesh(int id, const MeshRecord& mesh) { State().meshes.add(id, CopyMesh(mesh)); }

void SetStencilMode(int mode) { State().draw.stencilMode = mode; }

}  // namespace zarvo::basic3d

// ---- Commands -------------------------------------------------------------------------------------
namespace zarvo {
using namespace basic3d;

void InstanceObject(int id, int source) {
  if (!CheckNewId(id)) return;
  ObjectRecord* from = CheckObject(source);
  if (from == nullptr) return;
  ObjectRecord& master = from->source();  // an instance of an instance draws the same master
  auto object = std::make_unique<ObjectRecord>();
  object->id = id;
  object->master = &master;
  object->collision = master.collision;
  object->draw.instanceValues[0] = master.draw.instanceValues[0];
  object->draw.instanceValues[1] = master.draw.instanceValues[1];
  object->flags.inDrawList = master.flags.inDrawList;
  object->placement.pivot = master.placement.pivot;
  object->placement.pivotMatrix = master.placement.pivotMatrix;
  object->frameVisibility.assign(master.frames.size(), 255);
  State().objects.add(id, std::move(object));
  RequestResort();
}

void DeleteObject(int id) {
  if (CheckObject(id) != nullptr) Delete(id);
}

void DeleteObjects(int from, int to) {
  if (from == 0 || to == 0 || to < from) return;
  std::vector<int> doomed;
  for (auto& entry : State().objects) {
    if (entry.number >= from && entry.number <= to) doomed.push_back(entry.number);
  }
  for (int id : doomed) Delete(id);
  RequestResort();
}

int ObjectExist(int id) {
  if (id < 1 || id > kMaxId) {
    Report(kBadObject);
    return 0;
  }
  return FindObject(id) != nullptr ? 1 : 0;
}

void AddObjectDeleteCallback(int id, ObjectDeleteCallback callback, int userValue) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr || callback == nullptr) return;
  if (object->deleteCallbacks.capacity() < kMaxDeleteCallbacks) object->deleteCallbacks.reserve(kMaxDeleteCallbacks);
  if (object->deleteCallbacks.size() >= kMaxDeleteCallbacks) return;
  object->deleteCallbacks.push_back({callback, userValue});
}

}  // namespace zarvo
