// Game controllers: choosing the joystick, reading it, listing the controllers, and
// force-feedback effects.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/core.h"
#include "input/input.h"
#include "input/input_internal.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
using Effect = pi::ForceEffect;

enum JoystickCode {
  kNoMatchingController = 4001,
  kNoForceFeedback = 4101,
  kMagnitudeAbove100 = 4102,
  kNegativeDuration = 4103,
  kAngleAbove360 = 4104,
};

// Effect slots, and the magnitudes, directions and lengths they play with.
enum Slot {
  kPushUp = 1, kPushDown, kPushLeft, kPushRight, kAngled, kShortWave, kPulse, kLongWave, kDamperRight, kDamperLeft,
};
constexpr std::uint32_t kPushMs = 100;
constexpr std::uint32_t kLengthAddedMs = 50;
constexpr std::uint16_t kShortPeriodMs = 50, kLongPeriodMs = 100;
constexpr std::uint16_t kFullSaturation = 65535;
constexpr int kMaxLevel = 32767;

// ---- Polling ------------------------------------------------------------------------------------

// A fresh reading of the joystick (all zeros without one or without the module).
const pi::JoystickState& Poll() {
  static const pi::JoystickState kNone{};
  input::InputState* s = input::State();
  if (s == nullptr) return kNone;
  pi::ReadJoystick(s->joystick.state);
  return s->joystick.state;
}

int Down(std::uint8_t button) { return (button & pi::kDown) != 0 ? 1 : 0; }

// ---- Selection ----------------------------------------------------------------------------------

// One pass over the controllers (only those with force feedback, or all): the one numbered
// with the wanted index in this pass, when the wanted name is empty or its own. The place in
// the list of the controller taken, or -1.
int TakeFromPass(const input::JoystickSelection& j, const std::vector<pi::ControllerInfo>& list, bool forceOnly) {
  int number = 0;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const pi::ControllerInfo& c = list[static_cast<std::size_t>(i)];
    if (forceOnly && !c.forceFeedback) continue;
    if (number++ != j.wantedIndex || (!j.wantedName.empty() && j.wantedName != c.name)) continue;
    if (pi::OpenJoystick(i)) return i;  // one that fails to open is passed over
  }
  return -1;
}

// Chooses the joystick the wanted name and index describe (with its centring spring off);
// false, with no joystick, when none matches. The joystick's force feedback is its own,
// whichever pass took it.
bool Select(input::InputState& s) {
  input::JoystickSelection& j = s.joystick;
  pi::CloseJoystick();
  j.effects.fill(-1);
  j.name.clear();
  j.state = {};
  const std::vector<pi::ControllerInfo> list = pi::Controllers();
  int taken = TakeFromPass(j, list, true);
  if (taken < 0) taken = TakeFromPass(j, list, false);
  if (taken < 0) return false;
  j.name = list[static_cast<std::size_t>(taken)].name;
  pi::SetForceAutoCentre(false);
  return true;
}

// ---- Force feedback -----------------------------------------------------------------------------

// The checks every force command makes, in their order; true when the effect may be played.
// Magnitudes below -100 are refused without a code (they would not fit the device's level).
bool ForceAllowed(int magnitude, std::optional<int> angle, std::optional<int> duration) {
  input::InputState* s = input::State();
  int failure = 0;
  if (s == nullptr || !pi::JoystickHasForceFeedback()) {
    failure = kNoForceFeedback;
  } else if (magnitude > 100) {
    failure = kMagnitudeAbove100;
  } else if (angle && *angle > 360) {
    failure = kAngleAbove360;
  } else if (duration && *duration < 0) {
    failure = kNegativeDuration;
  }
  if (failure != 0 && s != nullptr) s->errors.report(failure);
  return failure == 0 && magnitude >= -100;
}

// Magnitude m of 100 as a device level: m x 32767 / divisor, rounded.
std::int16_t Level(int magnitude, int divisor = 100) {
  return static_cast<std::int16_t>(std::lround(static_cast<double>(magnitude) * kMaxLevel / divisor));
}

// A duration in milliseconds as an effect's length: 50 ms more, 0 for until stopped.
std::uint32_t Length(int duration) {
  if (duration == 0) return Effect::kForever;
  const std::uint64_t length = static_cast<std::uint64_t>(duration) + kLengthAddedMs;
  return length < Effect::kForever ? static_cast<std::uint32_t>(length) : Effect::kForever - 1;
}

// Degrees as hundredths, angles below 0 turned into 0..359 first.
std::int32_t Direction(int degrees) {
  if (degrees < 0) degrees = degrees % 360 + (degrees % 360 != 0 ? 360 : 0);
  return degrees * 100;
}

Effect Constant(int magnitude, std::int32_t direction, std::uint32_t length) {
  Effect e;
  e.kind = Effect::Kind::Constant;
  e.direction = direction;
  e.level = Level(magnitude);
  e.lengthMs = length;
  return e;
}

Effect Wave(int magnitude, std::uint16_t period, int duration) {
  Effect e;
  e.kind = Effect::Kind::Periodic;
  e.level = Level(magnitude);
  e.periodMs = period;
  e.lengthMs = Length(duration);
  return e;
}

// One side of the damper pair: the coefficient and full saturation on that side only.
Effect Damper(int magnitude, int duration, bool right) {
  Effect e;
  e.kind = Effect::Kind::Damper;
  e.lengthMs = Length(duration);
  (right ? e.rightCoefficient : e.leftCoefficient) = Level(magnitude, 200);
  (right ? e.rightSaturation : e.leftSaturation) = kFullSaturation;
  return e;
}

// Plays an effect in a slot: a slot in use gets the new parameters and starts again; an empty
// one gets a new effect, started unless `startNew` is false. A device that refuses the change
// gets the effect made afresh and started; one that refuses the effect plays nothing.
void Play(int slot, const Effect& effect, bool startNew = true) {
  int& id = input::State()->joystick.effects[static_cast<std::size_t>(slot)];
  if (id >= 0 && pi::ChangeForceEffect(id, effect)) {
    pi::StartForceEffect(id);
    return;
  }
  const bool remade = id >= 0;
  if (remade) pi::DestroyForceEffect(id);
  id = pi::CreateForceEffect(effect);
  if (id >= 0 && (startNew || remade)) pi::StartForceEffect(id);
}

void Push(int slot, int magnitude, std::int32_t direction) {
  if (ForceAllowed(magnitude, std::nullopt, std::nullopt)) Play(slot, Constant(magnitude, direction, kPushMs));
}

void AutoCentre(bool on) {
  if (ForceAllowed(0, std::nullopt, std::nullopt)) pi::SetForceAutoCentre(on);
}

}  // namespace

// ---- Module entries -----------------------------------------------------------------------------

namespace input {

void ClearJoystickSelection() {
  if (InputState* s = State()) s->joystick = JoystickSelection{};
}

void SelectDefaultJoystick() {
  InputState* s = State();
  if (s == nullptr) return;
  s->joystick.wantedName.clear();
  s->joystick.wantedIndex = 0;
  Select(*s);
}

void ReleaseJoystick() {
  pi::CloseJoystick();
  ClearJoystickSelection();
}

}  // namespace input

// ---- Joystick -----------------------------------------------------------------------------------

void SetJoystick(const char* name, int index) {
  input::InputState* s = input::State();
  if (s == nullptr) return;
  s->joystick.wantedName = name != nullptr ? name : "";
  s->joystick.wantedIndex = index;
  if (!Select(*s)) s->errors.report(kNoMatchingController);
}

char* JoystickName(char* previous) {
  input::InputState* s = input::State();
  return MakeResultString(previous, s != nullptr ? std::string_view(s->joystick.name) : std::string_view());
}

// Every controller as an entry: its name, and value A 1 when it has force feedback.
void ListControlDevices() {
  CoreData& core = *GetCoreData();
  core.checklistHasValues = 1;
  core.checklistHasStrings = 1;
  core.checklistCount = 0;
  core.checklistReady = 0;
  const std::vector<pi::ControllerInfo> list = pi::Controllers();
  std::size_t longest = 0;
  for (const pi::ControllerInfo& c : list) longest = std::max(longest, c.name.size());
  int written = 0;
  for (const pi::ControllerInfo& c : list) {
    if (!EnsureChecklistEntry(written, static_cast<int>(longest))) break;
    ChecklistEntry& entry = core.checklist[written];
    std::memset(entry.string, 0, static_cast<std::size_t>(entry.stringCapacity) + 1);
    std::memcpy(entry.string, c.name.data(), c.name.size());
    entry.values[0] = c.forceFeedback ? 1 : 0;
    entry.values[1] = entry.values[2] = entry.values[3] = 0;
    ++written;
  }
  core.checklistCount = written;
  core.checklistReady = written > 0 ? 1 : 0;
}

int JoystickX() { return Poll().x; }
int JoystickY() { return Poll().y; }
int JoystickZ() { return Poll().z; }
int JoystickUp() { return Poll().y < 0 ? 1 : 0; }
int JoystickDown() { return Poll().y > 0 ? 1 : 0; }
int JoystickLeft() { return Poll().x < 0 ? 1 : 0; }
int JoystickRight() { return Poll().x > 0 ? 1 : 0; }
int JoystickFireA() { return Down(Poll().buttons[0]); }
int JoystickFireB() { return Down(Poll().buttons[1]); }
int JoystickFireC() { return Down(Poll().buttons[2]); }
int JoystickFireD() { return Down(Poll().buttons[3]); }

int JoystickFireX(int button) {
  const pi::JoystickState& state = Poll();
  return button >= 0 && button < pi::kJoystickButtons ? Down(state.buttons[button]) : 0;
}

int JoystickSliderA() { return Poll().slider[0]; }
int JoystickSliderB() { return Poll().slider[1]; }
int JoystickSliderC() { return Poll().velocitySlider[0]; }
int JoystickSliderD() { return Poll().velocitySlider[1]; }
int JoystickTwistX() { return Poll().twist[0]; }
int JoystickTwistY() { return Poll().twist[1]; }
int JoystickTwistZ() { return Poll().twist[2]; }

int JoystickHatAngle(int hat) {
  const pi::JoystickState& state = Poll();
  return hat >= 0 && hat < pi::kJoystickHats ? state.hat[hat] : -1;
}

// ---- Force feedback -----------------------------------------------------------------------------

// Polar directions name where a force comes from: 0 up, 9000 right, 18000 down, 27000 left.
void ForceUp(int magnitude) { Push(kPushUp, magnitude, 18000); }
void ForceDown(int magnitude) { Push(kPushDown, magnitude, 0); }
void ForceLeft(int magnitude) { Push(kPushLeft, magnitude, 9000); }
void ForceRight(int magnitude) { Push(kPushRight, magnitude, 27000); }

void ForceAngle(int magnitude, int angle, int duration) {
  if (ForceAllowed(magnitude, angle, duration)) Play(kAngled, Constant(magnitude, Direction(angle), Length(duration)));
}

void ForcePeriodicShort(int magnitude, int duration) {
  if (ForceAllowed(magnitude, std::nullopt, duration)) Play(kShortWave, Wave(magnitude, kShortPeriodMs, duration));
}

// A newly made pulse waits for the next call to start.
void ForceConstantPulse(int magnitude, int duration) {
  if (ForceAllowed(magnitude, std::nullopt, duration)) Play(kPulse, Constant(magnitude, 0, Length(duration)), false);
}

void ForcePeriodicLong(int magnitude, int duration) {
  if (ForceAllowed(magnitude, std::nullopt, duration)) Play(kLongWave, Wave(magnitude, kLongPeriodMs, duration));
}

void ForceDamper(int magnitude, int duration) {
  if (!ForceAllowed(magnitude, std::nullopt, duration)) return;
  Play(kDamperRight, Damper(magnitude, duration, true));
  Play(kDamperLeft, Damper(magnitude, duration, false));
}

void ForceNoEffect() {
  if (!ForceAllowed(0, std::nullopt, std::nullopt)) return;
  for (int id : input::State()->joystick.effects) {
    if (id >= 0) pi::StopForceEffect(id);
  }
}

void ForceAutoCenterOn() { AutoCentre(true); }
void ForceAutoCenterOff() { AutoCentre(false); }

}  // namespace zarvo
