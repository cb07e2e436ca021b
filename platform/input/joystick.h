// Game controllers: listing the attached ones, one active joystick read whole whenever the
// input module polls it, and force-feedback effects played on it. SDL's joystick and haptic
// services stand behind it (they need no display); with the virtual input backend only SDL's
// virtual joysticks are listed, so a pad plugged into the machine changes no test or headless
// run. Tests and the input script attach virtual controllers through the controls below.
//
// Readings use the engine's units: X, Y and Z -1000..1000 (SDL's axes 0-2, scaled linearly and
// rounded), twists (axes 3-5) and sliders A and B (axes 6-7) 0..65535, sliders C and D 0,
// hats in hundredths of a degree clockwise from up (-1 centred), buttons 0..31 with bit 7 set
// while down. An axis or hat the controller lacks reads 0 or -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvo::platform::input {

// ---- Controllers ------------------------------------------------------------------------------
struct ControllerInfo {
  std::string name;
  bool forceFeedback = false;
};
// The attached controllers in the order the platform reports them.
std::vector<ControllerInfo> Controllers();

// ---- The active joystick ----------------------------------------------------------------------
inline constexpr int kJoystickButtons = 32;
inline constexpr int kJoystickHats = 4;

struct JoystickState {
  std::int32_t x = 0, y = 0, z = 0;
  std::int32_t twist[3] = {};           // about X, Y and Z
  std::int32_t slider[2] = {};          // A and B
  std::int32_t velocitySlider[2] = {};  // C and D
  std::int32_t hat[kJoystickHats] = {};
  std::uint8_t buttons[kJoystickButtons] = {};
};

// What a controller that was unplugged reads: at rest, no button down, every hat centred.
JoystickState ReleasedJoystickState();

// Opens controller `index` of Controllers() as the active joystick (closing the one before);
// false when it cannot be opened.
bool OpenJoystick(int index);
void CloseJoystick();
bool JoystickIsOpen();

enum class JoystickRead { Read, Unplugged, NoJoystick };
// Brings every controller up to date and reads the active one. An unplugged joystick reads
// released until a controller of the same kind and name is attached again, which then becomes
// the active joystick.
JoystickRead ReadJoystick(JoystickState& state);

// ---- Force feedback ---------------------------------------------------------------------------
// An effect in the platform's units.
struct ForceEffect {
  enum class Kind {
    Constant,  // a steady push
    Periodic,  // a wave: the first of sine, triangle, sawtooth up and down the device plays
    Damper,    // resistance growing with speed, one coefficient each way
  };
  static constexpr std::uint32_t kForever = 0xFFFFFFFFu;

  Kind kind = Kind::Constant;
  std::int32_t direction = 0;   // where the force comes from: hundredths of a degree, 0 up, 9000 right
  std::int16_t level = 0;       // Constant: level; Periodic: magnitude (-32767..32767)
  std::uint16_t periodMs = 0;   // Periodic
  std::uint32_t lengthMs = 0;   // kForever: until stopped
  std::int16_t rightCoefficient = 0, leftCoefficient = 0;   // Damper, on X and Y
  std::uint16_t rightSaturation = 0, leftSaturation = 0;    // Damper
};

// Whether the active joystick was found with force feedback (kept while it is unplugged).
bool JoystickHasForceFeedback();
// Uploads an effect to the active joystick; its id, or -1 when the device refuses it (or is
// unplugged). Ids of a joystick that was closed or unplugged are refused from then on.
int CreateForceEffect(const ForceEffect& effect);
// Replaces an uploaded effect's parameters; false when the device refuses.
bool ChangeForceEffect(int id, const ForceEffect& effect);
bool StartForceEffect(int id);   // plays it once from the start
void StopForceEffect(int id);
void DestroyForceEffect(int id);
// The device's own centring spring; false where the device has none.
bool SetForceAutoCentre(bool on);

// ---- Virtual controllers (tests and the input script) -----------------------------------------
struct VirtualControllerDescription {
  std::string name = "Zarvo Virtual Joystick";
  int axes = 8, buttons = kJoystickButtons, hats = kJoystickHats;
  // A recording force-feedback device (tests read what it was given through
  // virtual/recording_haptic.h); SDL has no virtual one.
  bool forceFeedback = false;
};
// Attaches a virtual controller; its number for the controls below, or -1 on failure.
int AttachVirtualController(const VirtualControllerDescription& description);
// Unplugs it (a later attach with the same description plugs in one of the same kind).
void DetachVirtualController(int controller);
// Positions as the engine reads them: -1000..1000 on axes 0-2, 0..65535 on axes 3-7.
void SetVirtualAxis(int controller, int axis, int reading);
// SDL's own axis value, -32768..32767.
void SetVirtualAxisRaw(int controller, int axis, int value);
void SetVirtualButton(int controller, int button, bool down);
// Hundredths of a degree in steps of 4500, or -1 for centred.
void SetVirtualHat(int controller, int hat, int angle);
// The controller the input script's joystick actions move, attached when first needed.
int ScriptController();

}  // namespace zarvo::platform::input
