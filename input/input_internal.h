// The input module as the core sees it: its entries, and the state its commands share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"

namespace zarvo::input {

// ---- Module entries -------------------------------------------------------------------------------
void Constructor(InstanceHandle instance);  // starts the platform input; a failure shows a message box
void Destructor();                          // closes the devices and the platform input
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);          // keeps the record and sets up keyboard, mouse, joystick
void RefreshD3D(int mode);                  // nothing: input holds no device resources

// ---- Shared state ---------------------------------------------------------------------------------
// The joystick the module chose and what it last read.
struct JoystickSelection {
  static constexpr int kEffectSlots = 10;  // 1-4 pushes, 5 angled, 6 short wave, 7 pulse, 8 long wave, 9-10 damper

  std::string wantedName;
  int wantedIndex = 0;
  std::string name;                        // of the active joystick; empty without one
  platform::input::JoystickState state;    // the last poll
  std::array<int, kEffectSlots + 1> effects;  // platform effect ids by slot (1-based); -1 empty
  JoystickSelection() { effects.fill(-1); }
};

struct InputState {
  ErrorSlot errors;
  CoreData* core = nullptr;
  bool platformReady = false;           // the platform input started and was not released
  platform::input::KeyTable keys{};     // the last keyboard read
  platform::input::MouseSample sample;  // the last mouse read
  std::int32_t motionX = 0, motionY = 0;  // since the last MouseMoveX, MouseMoveY
  std::int32_t motionZ = 0;               // since the last MouseMoveZ
  std::int32_t wheel = 0;                 // since PassCoreData
  JoystickSelection joystick;
};

// The module's state; null before Constructor and after Destructor.
InputState* State();

// Reads the keyboard into the key table; a failed read acquires the keyboard again and leaves
// every key up. Null when the module is not up.
InputState* PollKeyboard();
// Reads the mouse and adds its motion to the totals; a failed read acquires the mouse again
// and reads once more, and when that fails too clears the sample. Null when the module is not up.
InputState* PollMouse();

// ---- Game controllers -----------------------------------------------------------------------------
// Where the joystick half of the module joins the entries: Constructor clears the selection,
// PassCoreData selects the first attached controller, Destructor releases it.
void ClearJoystickSelection();
void SelectDefaultJoystick();
void ReleaseJoystick();

}  // namespace zarvo::input
