// How objects look and the queries on them: texturing, visibility, masks, locking, depth,
// ghosts, fading, the render settings of SetObject, and the size and visibility queries.
#include <algorithm>
#include <cmath>

#include "basic3d/basic3d.h"
#include "basic3d/state_internal.h"

namespace zarvo::basic3d {
namespace {

// Runs `change` on the object (instances refused) and recomputes its derived transparency.
template <class Change>
void ChangeObject(int id, Change change) {
  ObjectRecord* object = CheckOrdinaryObject(id);
  if (object == nullptr) return;
  change(*object);
  // Runs after `change`, so the transparency it derives sees the flags just set.
  UpdateTransparency(*object);
}

// Runs `change` on every mesh of the object (instances refused).
template <class Change>
void ChangeMeshes(int id, Change change) {
  // Going through ChangeObject, instances are refused and the transparency is recomputed once,
  // after every mesh has changed.
  ChangeObject(id, [&](ObjectRecord& object) {
    for (MeshRecord* mesh : object.meshes) change(*mesh);
  });
}

// Runs `change` on the object, instances included.
template <class Change>
void ChangeAnyObject(int id, Change change) {
  ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return;
  change(*object);
  UpdateTransparency(*object);
}

// Maps a percentage onto 0..255, truncating: 50 gives 127.5, so 127; 150 gives 382.5, so 255;
// zero, negative and NaN give 0.
std::uint8_t Percent255(float percent) {
  const float value = percent / 100.0f * 255.0f;
  if (!(value > 0)) return 0;  // NaN too
  return value >= 255 ? 255 : static_cast<std::uint8_t>(value);
}

void Fade(MeshRecord& mesh, float percent) {
  const gfx::VertexLayout layout = gfx::DescribeFvf(mesh.fvf);
  if (layout.diffuse.present()) {
    const std::uint8_t byte = Percent255(percent);
    // The multiply copies the byte into all four bytes: 127 (0x7F) becomes 0x7F7F7F7F, so alpha
    // and each colour channel take the same value.
    const std::uint32_t colour = 0x01010101u * byte;
    for (int i = 0; i < mesh.vertexCount; ++i) {
      // Each vertex's diffuse colour sits at the same offset within a stride of vertexSize bytes,
      // so one four-byte copy per vertex covers the mesh.
      std::memcpy(mesh.vertices.data() + static_cast<std::size_t>(i) * mesh.vertexSize + layout.diffuse.offset,
                  &colour, 4);
    }
    mesh.buffersDirty = true;
  } else {
    // Without vertex colours the material carries the fade instead: 50 gives diffuse and ambient
    // (0.5, 0.5, 0.5, 1). Alpha stays 1 here, unlike the vertex path.
    const float f = percent / 100.0f;
    mesh.useMaterial = true;
    mesh.material.diffuse = {f, f, f, 1};
    mesh.material.ambient = {f, f, f, 1};
  }
}

// Measures the collision box of source() along one axis. A pivot turns the extent, so the result
// is taken as an absolute value: (2, 0, 0) turned a quarter about z may become (0, -2, 0), which
// reads as 2 in y.
float Extent(int id, int scaled, float gu::Vec3::*axis) {
  const ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return 0;
  const ObjectRecord& source = object->source();
  gu::Vec3 extent = source.collision.max - source.collision.min;
  if (source.placement.pivot) extent = gu::TransformNormal(extent, source.placement.pivotMatrix);
  float size = std::fabs(extent.*axis);
  // Only a `scaled` of exactly 1 applies the scale; any other value gives the unscaled extent.
  if (scaled == 1) size *= source.placement.scale.*axis;
  return size;
}

}  // namespace
}  // namespace zarvo::basic3d

namespace zarvo {
using namespace basic3d;

// ---- Texturing ----------------------------------------------------------------------------------
void TextureObject(int id, int image) {
  ChangeMeshes(id, [image](MeshRecord& mesh) {
    ResetTextures(mesh);
    SetSlotImage(mesh, 0, image);
  });
  // Asked for on every call, even when the checks refused the object and no mesh changed.
  RequestResort();
}

void TextureObject(int id, int stage, int image) {
  // -1 is taken as stage 0. Other negative stages and stages from kMaxStages up are ignored
  // without a report.
  if (stage == -1) stage = 0;
  if (stage < 0 || stage >= gfx::kMaxStages) return;  // the device has eight stages
  ChangeMeshes(id, [stage, image](MeshRecord& mesh) { SetSlotImage(mesh, stage, image); });
  RequestResort();
}

// ---- Visibility and draw order ------------------------------------------------------------------
void HideObject(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.visible = false; });
}
void ShowObject(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.visible = true; });
}
void SetObjectMask(int id, unsigned mask) {
  ChangeAnyObject(id, [mask](ObjectRecord& o) { o.cameraMask = mask; });
}
void LockObjectOn(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.locked = true; });
}
void LockObjectOff(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.locked = false; });
}
void DisableObjectZDepth(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.depthCleared = true; });
}
void EnableObjectZDepth(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) { o.flags.depthCleared = false; });
}

// ---- Blending and colour ------------------------------------------------------------------------
void GhostObjectOn(int id, int mode) {
  ChangeAnyObject(id, [mode](ObjectRecord& o) {
    o.flags.ghost = true;
    // Only the instance's own flag changes, so the master's meshes keep their ghost setting and
    // mode.
    if (o.master != nullptr) return;  // an instance's meshes are its master's
    for (MeshRecord* mesh : o.meshes) {
      mesh->flags.ghost = true;
      if (mode != -1) mesh->flags.ghostMode = mode;
    }
  });
}

void GhostObjectOff(int id) {
  ChangeAnyObject(id, [](ObjectRecord& o) {
    o.flags.ghost = false;
    if (o.master != nullptr) return;
    for (MeshRecord* mesh : o.meshes) mesh->flags.ghost = false;
  });
}

void FadeObject(int id, float percent) {
  ChangeMeshes(id, [percent](MeshRecord& mesh) { Fade(mesh, percent); });
}

// solid 0 means wireframe, and any other value is solid. Culling is on only for cull exactly 1.
// Any nonzero transparency turns blending on, and its raw value is kept as the object's mode.
void SetObject(int id, int solid, int transparency, int cull) {
  ChangeObject(id, [=](ObjectRecord& o) {
    for (MeshRecord* mesh : o.meshes) {
      mesh->flags.wireframe = solid == 0;
      mesh->flags.transparency = transparency != 0;
      mesh->flags.culling = cull == 1;
    }
    o.flags.transparencyMode = transparency;
  });
}

void SetObject(int id, int solid, int transparency, int cull, int filter) {
  SetObject(id, solid, transparency, cull);
  ChangeMeshes(id, [filter](MeshRecord& mesh) {
    if (mesh.slots.empty()) return;  // a mesh without slots has no stage 0 to filter
    // The filter is stored plus one: filter 0 becomes 1, filter 1 becomes 2.
    mesh.slots[0].magFilter = mesh.slots[0].minFilter = static_cast<std::uint32_t>(filter + 1);
  });
}

// ---- Queries --------------------------------------------------------------------------------------
int ObjectVisible(int id) {
  const ObjectRecord* object = CheckObject(id);
  // Both flags must be set. ShowObject sets only `visible`, so an object cleared through
  // `visible2` still reads 0.
  return object != nullptr && object->flags.visible && object->flags.visible2 ? 1 : 0;
}

float ObjectSizeX(int id, int scaled) { return Extent(id, scaled, &gu::Vec3::x); }
float ObjectSizeY(int id, int scaled) { return Extent(id, scaled, &gu::Vec3::y); }
float ObjectSizeZ(int id, int scaled) { return Extent(id, scaled, &gu::Vec3::z); }

float ObjectSize(int id, int scaled) {
  const ObjectRecord* object = CheckObject(id);
  if (object == nullptr) return 0;
  const ObjectRecord& source = object->source();
  float size = source.collision.radius;
  // The radius is scaled by the mean of the three scale components: a scale of (1, 2, 3) has mean
  // 2, so a radius of 5 gives 10.
  if (scaled == 1) size *= gu::Sum(source.placement.scale) / 3.0f;
  return size;
}

}  // namespace zarvo
