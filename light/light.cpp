// The light store: module entries, making and deleting lights, the three kinds, the setters,
// the queries and the vector commands.
#include <cmath>

#include "display/device_internal.h"
#include "light/light.h"
#include "light/light_internal.h"
#include "platform/gfxutil/matrix.h"
#include "vectors/vectors.h"
#include "vectors/vectors_internal.h"

namespace zarvo::light {
namespace {

namespace gu = platform::gfxutil;

constexpr int kMaxLightNumber = 22000000;
constexpr float kRadians = 0.017453292f;
// Error codes reported through the shared error slot. Every caller in this file returns right
// after reporting one, so the light store is left as it was.
enum Code : int { kBadNumber = 7301, kExists = 7302, kMissing = 7303, kLightZero = 7305, kNoVector = 7801 };

bool InRange(int id) { return id >= 0 && id <= kMaxLightNumber; }

// The light for a command: null with 7301 (out of range) or 7303 (missing) reported.
LightRecord* Light(int id) {
  // The range is checked before the lookup, so a number such as -1 or 22,000,001 reports 7301
  // rather than 7303.
  LightState& st = State();
  if (!InRange(id)) {
    st.errors.report(kBadNumber);
    return nullptr;
  }
  LightRecord* record = st.lights.find(id);
  if (record == nullptr) st.errors.report(kMissing);
  return record;
}

// The light for a store-only setter: only its existence is checked (7303).
LightRecord* StoredLight(int id) {
  // There is no range check here. Only in-range numbers are ever added (through MakeLight or light
  // 0), so an out-of-range number simply isn't found and reports 7303.
  LightRecord* record = State().lights.find(id);
  if (record == nullptr) State().errors.report(kMissing);
  return record;
}

bool VectorThere(int vector) {
  // A nonzero answer from VectorExist counts as present; otherwise 7801 is reported and the caller
  // skips its work.
  if (VectorExist(vector) != 0) return true;
  State().errors.report(kNoVector);
  return false;
}

void Apply(int id, const LightRecord& record) {
  // The light's number is passed as the device index. With no device, the change stays in the
  // record only.
  if (gfx::Device* device = Device()) device->setLight(static_cast<std::uint32_t>(id), record.light);
}

// A light structure with every value zero, which each kind starts from.
gfx::Light Cleared() {
  gfx::Light light;
  light.diffuse = {};
  light.direction = {};
  return light;
}

// With constant attenuation 1 and the usual fixed-function formula 1 / (a0 + a2·d²), the light
// falls to a tenth at distance `range`. For example, range 1000 gives (1000 / 3)² ≈ 111111, so a2
// ≈ 0.000009.
float QuadraticAttenuation(float range) { return 1.0f / ((range / 3.0f) * (range / 3.0f)); }

// Takes its range from record.range, so a range set earlier survives switching a light to point
// and back.
void MakePoint(LightRecord& record, gu::Vec3 position) {
  record.kind = kPoint;
  record.light = Cleared();
  record.light.type = gfx::LightType::Point;
  record.light.diffuse = {1, 1, 1, 0};
  record.light.specular = {1, 1, 1, 1};
  record.light.position = position;
  record.light.range = record.range;
  record.light.attenuation0 = 1.0f;
  record.light.attenuation2 = QuadraticAttenuation(record.range);
}

// The device range is fixed at 5000 and no quadratic attenuation is set. record.range is left as
// it was, so LightRange still reports it and a later point or spot light gets it back.
void MakeDirectional(LightRecord& record, gu::Vec3 direction) {
  record.kind = kDirectional;
  record.light = Cleared();
  record.light.type = gfx::LightType::Directional;
  record.light.diffuse = {1, 1, 1, 0};
  record.light.direction = direction;
  record.light.range = 5000.0f;
  record.light.attenuation0 = 1.0f;
}

gu::Vec3 DirectionFromAngles(gu::Vec3 degrees) {
  // The X, Y and Z rotations are multiplied in that order and applied to (0, 0, 1). With all
  // angles zero the direction stays (0, 0, 1).
  const gu::Mat4 turn = gu::MatrixRotationX(degrees.x * kRadians) * gu::MatrixRotationY(degrees.y * kRadians) *
                        gu::MatrixRotationZ(degrees.z * kRadians);
  return gu::TransformNormal({0, 0, 1}, turn);
}

// Changes a light through `change` and hands it to the device.
template <class F>
void Change(int id, F change) {
  // Apply runs after every change. This is also how values kept by the store-only setters reach
  // the device.
  if (LightRecord* record = Light(id)) {
    change(*record);
    Apply(id, *record);
  }
}

// Changes a light's stored values only.
template <class F>
void Store(int id, F change) {
  // Nothing is handed to the device; the value waits for ApplyLight or any setter that goes
  // through Change.
  if (LightRecord* record = StoredLight(id)) change(*record);
}

template <class Read>
float Query(int id, Read read) {
  const LightRecord* record = Light(id);
  // On a reported error the query answers 0.
  return record != nullptr ? read(*record) : 0.0f;
}

// Callers check that the number is free first. Light 0 becomes the directional light and every
// other number a point light at the origin. The light is described to the device before it is
// switched on.
void Create(int id) {
  LightRecord& record = State().lights.add(id, LightRecord{});
  if (id == 0) {
    MakeDirectional(record, {0.1f, -0.7f, 0.2f});
  } else {
    MakePoint(record, {0, 0, 0});
  }
  Apply(id, record);
  if (gfx::Device* device = Device()) device->lightEnable(static_cast<std::uint32_t>(id), true);
}

// Resets the store and the ambient and fog settings to their defaults. It keeps the core record
// and the error slot, which arrive through separate calls that are not repeated.
void StartUp() {
  LightState& st = State();
  CoreData* core = st.core;
  ErrorSlot errors = st.errors;
  st = LightState{};
  st.core = core;
  st.errors = errors;
  Create(0);
  ApplyAmbientLight();
  SetFogEnabled(false);
}

}  // namespace

LightState& State() {
  // A function-local static, built on the first call from any of the module's files.
  static LightState state;
  return state;
}

gfx::Device* Device() { return display::CurrentDevice(); }

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() {
  // The core record is cleared first, so StartUp carries a null record through its reset.
  State().core = nullptr;
  StartUp();
}

void Destructor() {
  // Lights are removed from the store only; nothing is switched off on the device.
  State().lights.clear();
  State().core = nullptr;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  // StartUp turned fog off on the device, so the shared flag is cleared to match.
  if (core != nullptr) core->fogEnabled = 0;
}

void RefreshD3D(int mode) {
  // Mode 0 empties the store without touching the device. Mode 1 rebuilds with only light 0 and
  // passes the core record again so its fog flag matches. Any other mode does nothing.
  if (mode == 0) {
    State().lights.clear();
  } else if (mode == 1) {
    StartUp();
    PassCoreData(State().core);
  }
}

}  // namespace zarvo::light

namespace zarvo {

namespace gu = platform::gfxutil;
using light::LightRecord;
using light::State;

// ---- Store ----------------------------------------------------------------------------------------

void MakeLight(int id) {
  light::LightState& st = State();
  // Checks run in this order: light 0 (7305), range (7301), then duplicate (7302).
  if (id == 0) return st.errors.report(light::kLightZero);
  if (!light::InRange(id)) return st.errors.report(light::kBadNumber);
  if (st.lights.contains(id)) return st.errors.report(light::kExists);
  light::Create(id);
}

void DeleteLight(int id) {
  if (id == 0) return State().errors.report(light::kLightZero);
  if (light::Light(id) == nullptr) return;
  // The light is switched off on the device before removal, so its index stops lighting once the
  // record is gone.
  if (light::gfx::Device* device = light::Device()) device->lightEnable(static_cast<std::uint32_t>(id), false);
  State().lights.remove(id);
}

int LightExist(int id) {
  // A missing but in-range number answers 0 without reporting 7303.
  if (!light::InRange(id)) {
    State().errors.report(light::kBadNumber);
    return 0;
  }
  return State().lights.contains(id) ? 1 : 0;
}

// ---- Kinds ------------------------------------------------------------------------------------------

void SetPointLight(int id, float x, float y, float z) {
  light::Change(id, [&](LightRecord& r) { light::MakePoint(r, {x, y, z}); });
}

void SetSpotLight(int id, float innerAngle, float outerAngle) {
  light::Change(id, [&](LightRecord& r) {
    r.kind = light::kSpot;
    r.light = light::Cleared();
    r.light.type = light::gfx::LightType::Spot;
    r.light.diffuse = {1, 1, 1, 0};
    r.light.specular = {1, 1, 1, 1};
    r.light.direction = {0, -1, 0};
    r.light.range = r.range;
    r.light.falloff = 1.0f;
    r.light.attenuation0 = 1.0f;
    // Degrees become radians: theta is the inner cone and phi the outer, so 30 gives about 0.5236.
    // Unlike a point light, no quadratic attenuation is set here.
    r.light.theta = innerAngle * light::kRadians;
    r.light.phi = outerAngle * light::kRadians;
  });
}

void SetDirectionalLight(int id, float x, float y, float z) {
  light::Change(id, [&](LightRecord& r) { light::MakeDirectional(r, {x, y, z}); });
}

void SetLightRange(int id, float range) {
  light::Change(id, [&](LightRecord& r) {
    // The device range and the kept range both change, and constant attenuation returns to 1. For
    // example, range 300 gives a2 = 1 / 100² = 0.0001. On a directional light this replaces its
    // 5000.
    r.range = r.light.range = range;
    r.light.attenuation0 = 1.0f;
    r.light.attenuation2 = light::QuadraticAttenuation(range);
  });
}

// ---- Place, direction and colour ------------------------------------------------------------------

void PositionLight(int id, float x, float y, float z) {
  light::Change(id, [&](LightRecord& r) { r.light.position = {x, y, z}; });
}

void RotateLight(int id, float x, float y, float z) {
  light::Change(id, [&](LightRecord& r) { r.light.direction = light::DirectionFromAngles({x, y, z}); });
}

void PointLight(int id, float x, float y, float z) {
  // Uses the light's current position, so PositionLight must come first. The direction is the unit
  // vector from that position to (x, y, z).
  light::Change(id, [&](LightRecord& r) { r.light.direction = gu::Normalize(gu::Vec3{x, y, z} - r.light.position); });
}

void ColorLight(int id, Colour colour) {
  // Only the low 24 bits are used. For example, 0xFF8000 gives red 255, green 128 and blue 0.
  ColorLight(id, static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
             static_cast<int>(colour & 0xFF));
}

void ColorLight(int id, int red, int green, int blue) {
  light::Change(id, [&](LightRecord& r) {
    // Channels are not clamped, so 510 gives 2.0. The diffuse alpha is left as it was.
    r.light.diffuse.r = static_cast<float>(red) / 255.0f;
    r.light.diffuse.g = static_cast<float>(green) / 255.0f;
    r.light.diffuse.b = static_cast<float>(blue) / 255.0f;
  });
}

// ---- Stored until applied -----------------------------------------------------------------------------

void SetLightSpecular(int id, float alpha, float red, float green, float blue) {
  // The parameters come alpha first, but the colour is stored as red, green, blue, alpha.
  light::Store(id, [&](LightRecord& r) { r.light.specular = {red, green, blue, alpha}; });
}
void SetLightAmbient(int id, float alpha, float red, float green, float blue) {
  light::Store(id, [&](LightRecord& r) { r.light.ambient = {red, green, blue, alpha}; });
}
void SetLightFalloff(int id, float falloff) {
  light::Store(id, [&](LightRecord& r) { r.light.falloff = falloff; });
}
void SetLightAttenuation0(int id, float value) {
  light::Store(id, [&](LightRecord& r) { r.light.attenuation0 = value; });
}
void SetLightAttenuation1(int id, float value) {
  light::Store(id, [&](LightRecord& r) { r.light.attenuation1 = value; });
}
void SetLightAttenuation2(int id, float value) {
  light::Store(id, [&](LightRecord& r) { r.light.attenuation2 = value; });
}

void ApplyLight(int id) {
  // The empty change still runs the existence checks and then Apply.
  light::Change(id, [](LightRecord&) {});
}

// ---- Showing ----------------------------------------------------------------------------------------

void HideLight(int id) {
  if (LightRecord* record = light::Light(id)) {
    record->visible = false;
    // Apply only calls setLight, so a hidden light stays switched off while its other setters run;
    // only ShowLight switches it on again.
    if (light::gfx::Device* device = light::Device()) device->lightEnable(static_cast<std::uint32_t>(id), false);
  }
}

void ShowLight(int id) {
  if (LightRecord* record = light::Light(id)) {
    record->visible = true;
    if (light::gfx::Device* device = light::Device()) device->lightEnable(static_cast<std::uint32_t>(id), true);
  }
}

// ---- Queries ----------------------------------------------------------------------------------------

int LightType(int id) {
  const LightRecord* record = light::Light(id);
  // Kind values 1 to 3 come from the Kind enum.
  return record != nullptr ? record->kind : -1;
}
float LightPositionX(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.position.x; }); }
float LightPositionY(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.position.y; }); }
float LightPositionZ(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.position.z; }); }
float LightDirectionX(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.direction.x; }); }
float LightDirectionY(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.direction.y; }); }
float LightDirectionZ(int id) { return light::Query(id, [](const LightRecord& r) { return r.light.direction.z; }); }
// Reads the kept range, not the device's. Light 0 therefore reports 1000 although its device range
// is 5000.
float LightRange(int id) { return light::Query(id, [](const LightRecord& r) { return r.range; }); }
int LightVisible(int id) {
  const LightRecord* record = light::Light(id);
  return record != nullptr && record->visible ? 1 : 0;
}

// ---- Vectors ----------------------------------------------------------------------------------------

void PositionLightToVector(int id, int vector) {
  gu::Vec3 v;
  // The light is checked first, so 7301 or 7303 comes before 7801. If GetVector3 fails, nothing
  // happens and no error is reported.
  if (light::Light(id) != nullptr && light::VectorThere(vector) && vectors::GetVector3(&v, vector)) {
    PositionLight(id, v.x, v.y, v.z);
  }
}

void RotateLightToVector(int id, int vector) {
  gu::Vec3 v;
  if (light::Light(id) != nullptr && light::VectorThere(vector) && vectors::GetVector3(&v, vector)) {
    // The vector's three components are taken as angles in degrees.
    RotateLight(id, v.x, v.y, v.z);
  }
}

void SetVectorToLightPosition(int vector, int id) {
  // The vector is written only when both the light and the vector exist.
  if (const LightRecord* r = light::Light(id); r != nullptr && light::VectorThere(vector)) {
    SetVector3(vector, r->light.position.x, r->light.position.y, r->light.position.z);
  }
}

void SetVectorToLightDirection(int vector, int id) {
  if (const LightRecord* r = light::Light(id); r != nullptr && light::VectorThere(vector)) {
    SetVector3(vector, r->light.direction.x, r->light.direction.y, r->light.direction.z);
  }
}

}  // namespace zarvo
