// Positional sounds and the listener. Positions are kept in units of distance (command units
// / 100); the device hears them at the next commit of the deferred settings (every second
// frame).
#include <cfloat>
#include <cmath>

#include "core/errors.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"
#include "sound/sound.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

namespace gfx = platform::gfxutil;

// Pi / 180, used to turn the listener's degrees into radians for the rotation matrices.
constexpr float kDegreesToRadians = 0.017453292f;
// A positional sound is sent again only once it moved further than this from where it was sent.
constexpr float kLeastMove = 0.09f;

// Command units become units of distance: x = 250 is stored as 2.5.
audio::Position Scaled(float x, float y, float z) { return {x / 100.0f, y / 100.0f, z / 100.0f}; }

float Distance(audio::Position a, audio::Position b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The stored position of `id` in units of distance; a missing sound shows a message and gives 0.
float StoredPosition(int id, float audio::Position::*axis, const char* message) {
  // A module that is not ready gives 0 without a message; an id out of range or a missing sound
  // shows the message. The result is in units of distance, not command units.
  if (!State().ready) return 0.0f;
  const SoundRecord* r = IdInRange(id) ? State().sounds.find(id) : nullptr;
  if (r == nullptr) {
    ShowRuntimeError(message);
    return 0.0f;
  }
  return r->position.*axis;
}

float CommandPosition(int id, float audio::Position::*axis) {
  const SoundRecord* r = Existing(id);
  // Multiplying by 100 undoes Scaled, so a stored 2.5 reads back as 250.
  return r != nullptr ? r->position.*axis * 100.0f : 0.0f;
}

float Listener(audio::Position ModuleState::*field, float audio::Position::*axis, float scale) {
  // The scale is 100 for positions, which are stored divided by 100, and 1 for angles, which are
  // stored in degrees as given.
  return State().ready ? (State().*field).*axis * scale : 0.0f;
}

}  // namespace
}  // namespace zarvo::sound

namespace zarvo {

using namespace sound;

void PositionSound(int id, float x, float y, float z) {
  SoundRecord* r = Existing(id);
  // Non-positional sounds ignore positions. The new position is stored even when it is not sent.
  if (r == nullptr || !r->positional) return;
  r->position = Scaled(x, y, z);
  // Non-finite positions are kept for the queries but never sent.
  if (Distance(r->position, r->lastSent) > kLeastMove && std::isfinite(Distance(r->position, {}))) {
    // Because lastSent moves only when a send happens, small steps add up: moves of 0.05 each are
    // sent once the total drift from the last sent point passes 0.09.
    r->voice->setPosition(r->position);
    r->lastSent = r->position;
  }
}

void PositionListener(float x, float y, float z) {
  ModuleState& s = State();
  if (!s.ready) return;
  s.listenerPosition = Scaled(x, y, z);
  // The listener has no least-move filter; every call is sent.
  audio::SetListenerPosition(s.listenerPosition);
}

void RotateListener(float angleX, float angleY, float angleZ) {
  ModuleState& s = State();
  if (!s.ready) return;
  s.listenerAngles = {angleX, angleY, angleZ};
  // The rotation applies X first, then Y, then Z; front is the turned +Z axis and top is the
  // turned +Y axis.
  const gfx::Mat4 m = gfx::MatrixRotationZ(angleZ * kDegreesToRadians) *
                      gfx::MatrixRotationY(angleY * kDegreesToRadians) *
                      gfx::MatrixRotationX(angleX * kDegreesToRadians);
  const gfx::Vec3 front = gfx::TransformNormal({0, 0, 1}, m);
  const gfx::Vec3 top = gfx::TransformNormal({0, 1, 0}, m);
  audio::SetListenerOrientation({front.x, front.y, front.z}, {top.x, top.y, top.z});
}

void SetSoundDistance(float distance) {
  ModuleState& s = State();
  if (!s.ready || !std::isfinite(distance) || distance <= 0) return;
  // The maximum distance is 3000 times the minimum, so 2 gives 6000, and the cap keeps a huge
  // distance from becoming infinite. Only positional sounds present at the time of the call are
  // changed.
  const float maximum = std::fmin(distance * 3000.0f, FLT_MAX);
  for (auto& entry : s.sounds) {
    if (entry.record.positional) entry.record.voice->setDistances(distance, maximum);
  }
}

// These return command units without a message; the GetSoundPosition versions return units of
// distance and show a message for a missing sound.
float SoundPositionX(int id) { return CommandPosition(id, &audio::Position::x); }
float SoundPositionY(int id) { return CommandPosition(id, &audio::Position::y); }
float SoundPositionZ(int id) { return CommandPosition(id, &audio::Position::z); }
float GetSoundPositionX(int id) {
  return StoredPosition(id, &audio::Position::x, "GetSoundPositionX - sound does not exist");
}
float GetSoundPositionY(int id) {
  return StoredPosition(id, &audio::Position::y, "GetSoundPositionY - sound does not exist");
}
float GetSoundPositionZ(int id) {
  return StoredPosition(id, &audio::Position::z, "GetSoundPositionZ - sound does not exist");
}

float ListenerPositionX() { return Listener(&ModuleState::listenerPosition, &audio::Position::x, 100.0f); }
float ListenerPositionY() { return Listener(&ModuleState::listenerPosition, &audio::Position::y, 100.0f); }
float ListenerPositionZ() { return Listener(&ModuleState::listenerPosition, &audio::Position::z, 100.0f); }
float ListenerAngleX() { return Listener(&ModuleState::listenerAngles, &audio::Position::x, 1.0f); }
float ListenerAngleY() { return Listener(&ModuleState::listenerAngles, &audio::Position::y, 1.0f); }
float ListenerAngleZ() { return Listener(&ModuleState::listenerAngles, &audio::Position::z, 1.0f); }

}  // namespace zarvo
