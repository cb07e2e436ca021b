// The emitter store: module entries, making fountains and weather boxes, deleting, the
// setters, placement, blending and the queries.
#include <cmath>

#include "core/modules.h"
#include "core/services.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "particles/particles.h"
#include "particles/particles_internal.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::particles {
namespace {

// Codes reported through the error slot: the placement entries and position queries use the
// 7006/7008 pair, every other entry uses the rest.
enum Code : int {
  kPlacementRange = 7006, kPlacementMissing = 7008, kExists = 7101, kMissing = 7102, kBadNumber = 7104,
  kNoBuffer = 7105, kNoVector = 7801,
};

bool InRange(int id) { return id >= 1 && id <= kMaxId; }

// The range test comes first, so an out-of-range id reports rangeCode and never reaches the store;
// an in-range id that is absent reports missingCode. Both cases return null.
Emitter* Find(int id, int rangeCode, int missingCode) {
  ParticleState& st = State();
  if (!InRange(id)) {
    st.errors.report(rangeCode);
    return nullptr;
  }
  Emitter* e = st.emitters.find(id);
  if (e == nullptr) st.errors.report(missingCode);
  return e;
}

// Used by the settings, the blending calls and DeleteParticles.
Emitter* Get(int id) { return Find(id, kBadNumber, kMissing); }
// Used by the position and rotation entries and their queries, which report the placement codes
// instead.
Emitter* Placed(int id) { return Find(id, kPlacementRange, kPlacementMissing); }

// A new emitter's number: in range and free (7104, 7101).
bool FreeNumber(int id) {
  ParticleState& st = State();
  if (!InRange(id)) {
    st.errors.report(kBadNumber);
    return false;
  }
  // A taken number is refused with 7101; the existing emitter is never replaced.
  if (st.emitters.contains(id)) {
    st.errors.report(kExists);
    return false;
  }
  return true;
}

void PlaceCamera(float x, float y, float z, float size) {
  // Does nothing when the core has not set the camera hook.
  if (core::Cameras().placeCameraForNewObject != nullptr) core::Cameras().placeCameraForNewObject(x, y, z, size);
}

Emitter NewEmitter(int id, int image) {
  Emitter e;
  e.id = id;
  // Seeding with the id gives each emitter its own sequence, and the same sequence again for the
  // same id.
  e.random = Random(static_cast<std::uint32_t>(id));
  // Image 0 leaves the texture empty, which makes the emitter untextured.
  if (image != 0) e.texture = GetImageTexture(image);
  return e;
}

void MakeWeather(int id, int image, int count, gu::Vec3 at, gu::Vec3 size, bool fire) {
  // The number is checked before the count, so a taken id reports 7101 even when the count is also
  // bad.
  if (!FreeNumber(id)) return;
  if (count < 1 || count > kMaxWeatherCount) return State().errors.report(kNoBuffer);
  Emitter e = NewEmitter(id, image);
  e.weather = std::make_unique<Weather>();
  Weather& w = *e.weather;
  w.maximum = count;
  w.height = size.y / 2;
  w.halfWidth = size.x / 2;
  w.halfDepth = size.z / 2;
  w.fire = fire;
  w.flakes.reserve(static_cast<std::size_t>(count));
  // Lowered by a quarter of the box height. For example, at (0, 10, 0) with height 8, the emitter
  // sits at (0, 8, 0) and w.height is 4.
  e.placement.moveTo({at.x, at.y - size.y / 4, at.z});
  // Runs count updates before the emitter is added, so the box joins the store only after its
  // warm-up.
  WarmUpWeather(e, count);
  State().emitters.add(id, std::move(e));
  PlaceCamera(0, 0, 0, at.z + at.y - size.y / 4);
}

template <class F>
void Change(int id, F change) {
  if (Emitter* e = Get(id)) change(*e);
}

bool ReadVector(int vector, gu::Vec3* out) {
  // The vector must exist and must read back; either failure reports 7801.
  if (VectorExist(vector) != 0 && vectors::GetVector3(out, vector)) return true;
  State().errors.report(kNoVector);
  return false;
}

void WriteVector(int vector, gu::Vec3 v) {
  // A missing vector reports 7801 and nothing is written.
  if (VectorExist(vector) == 0) return State().errors.report(kNoVector);
  SetVector3(vector, v.x, v.y, v.z);
}

// The two member pointers choose a field and then an axis. For example, &position with &Vec3::y
// reads placement.position.y. A missing emitter gives 0 after Placed has reported it.
float Read(int id, float gu::Vec3::*axis, gu::Vec3 basic3d::SimplePlacement::*field) {
  const Emitter* e = Placed(id);
  return e != nullptr ? (e->placement.*field).*axis : 0.0f;
}

}  // namespace

ParticleState& State() {
  // Function-local static, built on first use and shared by every entry in the module.
  static ParticleState state;
  return state;
}

// May be null; MakeParticles checks it before creating a buffer.
gfx::Device* Device() { return display::CurrentDevice(); }

// ---- Module entries -----------------------------------------------------------------------------
void Constructor() {
  State().emitters.clear();
  // Resetting the last pass makes the next UpdateAndDraw count as a new frame.
  State().lastCamera = State().lastLoopIndex = -1;
}
void Destructor() { State().emitters.clear(); }
void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }
// Modes other than 0 and 1 do nothing.
void RefreshD3D(int mode) {
  if (mode == 0) {
    Destructor();
  } else if (mode == 1) {
    Constructor();
  }
}

}  // namespace zarvo::particles

namespace zarvo {
using namespace particles;

// ---- Making and deleting ---------------------------------------------------------------------------
void MakeParticles(int id, int image, int frequency, float radius) {
  if (!FreeNumber(id)) return;
  gfx::Device* d = Device();
  // The device is only needed here for the vertex buffer, so weather boxes never check it.
  if (frequency < 1 || frequency > kMaxFrequency || d == nullptr) return State().errors.report(kNoBuffer);
  Emitter e = NewEmitter(id, image);
  e.flushSize = frequency;
  // For example, frequency 100 gives flushes of 100 vertices, a buffer of 500 vertices (8,000
  // bytes at 16 bytes each), and vertexBase starting at 500.
  e.discardSize = frequency * 5;
  e.vertexBase = e.discardSize;
  gfx::Buffer* raw = nullptr;
  if (!gfx::Succeeded(d->createVertexBuffer(static_cast<std::uint32_t>(e.discardSize) * sizeof(PointVertex),
                                            gfx::usage::Dynamic | gfx::usage::WriteOnly | gfx::usage::Points,
                                            gfx::fvf::Xyz | gfx::fvf::Diffuse, gfx::Pool::Default, &raw))) {
    // On failure the emitter is never stored, and its texture reference goes with it.
    return State().errors.report(kNoBuffer);
  }
  e.vertices = gfx::Ref<gfx::Buffer>::adopt(raw);
  // The radius serves as both the point size and the uniform scale; PositionParticleEmissions
  // divides by it.
  e.pointSize = radius;
  e.placement.scaleTo({radius, radius, radius});
  State().emitters.add(id, std::move(e));
  PlaceCamera(0, 0, 0, radius);
}

void MakeSnowParticles(int id, int image, int count, float x, float y, float z, float width, float height,
                       float depth) {
  MakeWeather(id, image, count, {x, y, z}, {width, height, depth}, false);
}

void MakeFireParticles(int id, int image, int count, float x, float y, float z, float width, float height,
                       float depth) {
  MakeWeather(id, image, count, {x, y, z}, {width, height, depth}, true);
}

void DeleteParticles(int id) {
  // Get reports a bad or unknown id; remove frees the emitter together with its buffer and
  // particles.
  if (Get(id) != nullptr) State().emitters.remove(id);
}

// ---- Fountain settings -------------------------------------------------------------------------------
void SetParticleSpeed(int id, float step) {
  Change(id, [=](Emitter& e) { e.timeStep = step; });
}
void SetParticleEmissions(int id, int count) {
  Change(id, [=](Emitter& e) {
    e.emissions = count;
    // One value feeds both fields: fountains read emissions per frame, and weather boxes read
    // weatherRate per second.
    e.weatherRate = static_cast<float>(count);
  });
}
void SetParticleVelocity(int id, float velocity) {
  Change(id, [=](Emitter& e) { e.velocity = velocity; });
}
void SetParticleGravity(int id, float gravity) {
  Change(id, [=](Emitter& e) { e.gravity = gravity; });
}
void SetParticleLife(int id, float life) {
  Change(id, [=](Emitter& e) { e.life = life; });
}
void SetParticleFloor(int id, int flag) {
  Change(id, [=](Emitter& e) { e.floor = flag != 0; });
}
void SetParticleChaos(int id, float chaos) {
  // Stored in thousandths, so a chaos of 50 becomes 0.05.
  Change(id, [=](Emitter& e) { e.chaos = chaos / 1000.0f; });
}
void SetParticleColor(int id, int red, int green, int blue) {
  Change(id, [=](Emitter& e) {
    // Alpha is reset to 1 on every call.
    e.colour = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                static_cast<float>(blue) / 255.0f, 1};
  });
}
void SetParticleColorPercent(int id, int red, int green, int blue) {
  // Looks the id up directly, without the range test, so an out-of-range id reports 7102 rather
  // than 7104. For example, 50 becomes 0.5.
  if (Emitter* e = State().emitters.find(id)) {
    e->colour = {static_cast<float>(red) / 100.0f, static_cast<float>(green) / 100.0f,
                 static_cast<float>(blue) / 100.0f, 1};
  } else {
    State().errors.report(kMissing);
  }
}
void SetParticleTime(int id, float time) {
  Change(id, [=](Emitter& e) { e.time = time; });
}

// ---- Placement --------------------------------------------------------------------------------------
void PositionParticles(int id, float x, float y, float z) {
  if (Emitter* e = Placed(id)) e->placement.moveTo({x, y, z});
}
void RotateParticles(int id, float x, float y, float z) {
  if (Emitter* e = Placed(id)) e->placement.turnTo({x, y, z});
}
void PositionParticleEmissions(int id, float x, float y, float z) {
  Change(id, [=](Emitter& e) {
    // Stored divided by the point size: with radius 2, a mouth of (0, 4, 0) is kept as (0, 2, 0).
    // With a point size of 0 the mouth is left unchanged.
    if (e.pointSize != 0) e.mouth = gu::Vec3{x, y, z} / e.pointSize;
  });
}
void PositionParticlesToVector(int id, int vector) {
  gu::Vec3 v;
  // The vector is read only once the emitter is found, so a missing emitter reports just the
  // placement error.
  if (Emitter* e = Placed(id); e != nullptr && ReadVector(vector, &v)) e->placement.moveTo(v);
}
void RotateParticlesToVector(int id, int vector) {
  gu::Vec3 v;
  if (Emitter* e = Placed(id); e != nullptr && ReadVector(vector, &v)) e->placement.turnTo(v);
}
void SetVectorToParticlesPosition(int vector, int id) {
  // The emitter is checked first; WriteVector then reports a missing vector.
  if (const Emitter* e = Placed(id)) WriteVector(vector, e->placement.position);
}
void SetVectorToParticlesRotation(int vector, int id) {
  if (const Emitter* e = Placed(id)) WriteVector(vector, e->placement.rotation);
}

// ---- Visibility and blending --------------------------------------------------------------------
void HideParticles(int id) {
  Change(id, [](Emitter& e) { e.visible = false; });
}
void ShowParticles(int id) {
  Change(id, [](Emitter& e) { e.visible = true; });
}
void GhostParticlesOn(int id, int mode) {
  Change(id, [=](Emitter& e) {
    e.ghost = true;
    e.ghostMode = mode;
  });
}
void GhostParticlesOn(int id, int mode, int percent) {
  Change(id, [=](Emitter& e) {
    // A percent outside 0..100 is ignored without an error, and the current blending is left
    // untouched.
    if (percent < 0 || percent > 100) return;
    e.ghost = true;
    e.ghostMode = mode;
    e.ghostPercent = static_cast<float>(percent);
  });
}
void GhostParticlesOff(int id) {
  Change(id, [](Emitter& e) {
    e.ghost = false;
    // -1 in both fields marks that no mode and no percent are set, the same values a new emitter
    // starts with.
    e.ghostMode = -1;
    e.ghostPercent = -1;
  });
}

// ---- Queries -----------------------------------------------------------------------------------------
int ParticlesExist(int id) { return InRange(id) && State().emitters.contains(id) ? 1 : 0; }
// Each of these queries returns 0 for a bad or missing id, after the placement error has been
// reported.
float ParticlesPositionX(int id) { return Read(id, &gu::Vec3::x, &basic3d::SimplePlacement::position); }
float ParticlesPositionY(int id) { return Read(id, &gu::Vec3::y, &basic3d::SimplePlacement::position); }
float ParticlesPositionZ(int id) { return Read(id, &gu::Vec3::z, &basic3d::SimplePlacement::position); }
float ParticlesAngleX(int id) { return Read(id, &gu::Vec3::x, &basic3d::SimplePlacement::rotation); }
float ParticlesAngleY(int id) { return Read(id, &gu::Vec3::y, &basic3d::SimplePlacement::rotation); }
float ParticlesAngleZ(int id) { return Read(id, &gu::Vec3::z, &basic3d::SimplePlacement::rotation); }

}  // namespace zarvo
