// What the joystick files share: SDL's joystick services, the force-feedback device seam and
// the registry of virtual controllers. Included by the joystick files of platform/input only.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/input/joystick.h"
#include "platform/window/window.h"

namespace zarvo::platform::input::sdl {

// ---- Services ---------------------------------------------------------------------------------
// Starts SDL's joystick and haptic services once; false when joysticks cannot start.
bool StartJoysticks();
// Closes the active joystick, unplugs every virtual controller and ends the services.
void StopJoysticks();
// Whether a device index counts for the running input backend (the virtual one lists only
// SDL's virtual joysticks).
bool Listed(int deviceIndex);

// SDL's hat bits by angle, clockwise from up in steps of kHatStep hundredths of a degree.
inline constexpr int kHatStep = 4500;
inline constexpr Uint8 kHatDirections[8] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                            SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};

// ---- Force-feedback devices -------------------------------------------------------------------
// A force-feedback device driven with SDL's effects, call by call.
class Haptic {
 public:
  virtual ~Haptic() = default;
  virtual unsigned int features() = 0;                              // SDL_HAPTIC_* bits
  virtual int create(const SDL_HapticEffect& effect) = 0;           // id, or -1
  virtual int update(int id, const SDL_HapticEffect& effect) = 0;   // 0, or -1
  virtual int run(int id) = 0;                                      // once; 0, or -1
  virtual int stop(int id) = 0;
  virtual void destroy(int id) = 0;
  virtual int setGain(int gain) = 0;                                // 0..100
  virtual int setAutocentre(int strength) = 0;                      // 0..100
};

// SDL's force-feedback device of an open joystick; null when it has none.
std::unique_ptr<Haptic> OpenDeviceHaptic(SDL_Joystick* joystick);
// SDL's effect for one of ours, on a device with these features; type 0 when the device
// plays no effect of that kind.
SDL_HapticEffect ToSdlEffect(const ForceEffect& effect, unsigned int features);

// ---- Virtual controllers ------------------------------------------------------------------------
// The recording device of a virtual controller attached with force feedback; null otherwise.
std::unique_ptr<Haptic> OpenRecordingHaptic(SDL_JoystickID instance);
bool HasRecordingHaptic(SDL_JoystickID instance);
void DetachVirtualControllers();
// An input-script action on the script's controller.
void ApplyScriptAction(const window::RawInput& input);

}  // namespace zarvo::platform::input::sdl
