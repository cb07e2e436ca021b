// The platform input layer: the keyboard and the mouse as devices the input module opens,
// acquires and reads whole (a 256-byte key table, a 16-byte mouse sample) whenever it polls.
// Two backends sit behind it: SDL2 reads the real keyboard and mouse of the SDL window; the
// virtual one holds a keyboard and mouse that tests and the window layer's input script press,
// move and turn. The backend follows the window layer's: a headless window gets virtual input.
//
// A device is read only while acquired. A read that fails (the device lost, or the window in
// the background) leaves it unacquired, so later reads fail until it is acquired again; the
// mouse's motion reported meanwhile is lost, as a real device's would be.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zarvo::platform::input {

// ---- Devices and their data -------------------------------------------------------------------
enum class Device { Keyboard, Mouse };

// A key's or button's byte while it is down (bit 7).
inline constexpr std::uint8_t kDown = 0x80;

// The keyboard's state by key code (key_codes.h); bit 7 set means down.
using KeyTable = std::array<std::uint8_t, 256>;

// One read of the mouse: motion since the previous read, and the buttons held.
struct MouseSample {
  std::int32_t dx = 0, dy = 0;  // pointer counts, right and down positive
  std::int32_t dz = 0;          // wheel turn, 120 a notch, away from the user positive
  std::uint8_t buttons[4] = {}; // left, right, middle, fourth; bit 7 set means down
};
static_assert(sizeof(MouseSample) == 16);

// Mouse counts add with wraparound, as a device's counters do, however long the mouse keeps
// moving one way.
constexpr std::int32_t AddCounts(std::int32_t total, std::int32_t amount) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(amount));
}

// How opening a device ended: opened, or the step that failed.
enum class OpenResult { Opened, NoAccess, NoDataFormat, NoCooperation };

// ---- Backend ----------------------------------------------------------------------------------
// Starts the layer once, after the window layer (started here when it is not yet): "sdl" input
// with the SDL window, "virtual" with the headless one. False when neither can start.
bool Start();
// "sdl" or "virtual"; empty before Start.
std::string_view BackendName();
// Closes both devices and the joystick, unplugs the virtual controllers and ends the backend;
// the virtual devices return to rest (nothing held, no failures pending). A later Start begins
// again.
void Shutdown();

// ---- Devices ----------------------------------------------------------------------------------
// Makes a device ready to be acquired (opening an open device changes nothing).
OpenResult Open(Device device);
void Close(Device device);
bool IsOpen(Device device);
// Takes the device for reading; false while the platform withholds it (window in the background).
bool Acquire(Device device);
// The whole keyboard state; false, with `keys` untouched, when the read fails.
bool ReadKeyboard(KeyTable& keys);
// Motion and wheel turn since the previous read, and the buttons; false, with `sample`
// untouched, when the read fails.
bool ReadMouse(MouseSample& sample);

// ---- Virtual devices (tests) ------------------------------------------------------------------
// The controls feed the same raw input the input script does. The key and button controls and
// the failures act on the virtual backend only; motion and wheel reach either backend.
void PressKey(int code);
void ReleaseKey(int code);
void PressButton(int button);  // 0 left, 1 right, 2 middle, 3 fourth
void ReleaseButton(int button);
void MoveMouse(int dx, int dy);
void TurnWheel(int dz);         // 120 a notch
// The next `count` reads of the device fail as a lost device's do.
void FailNextReads(Device device, int count);
// The next Open of the device fails at `step` (OpenResult::Opened clears it).
void FailNextOpen(Device device, OpenResult step);

}  // namespace zarvo::platform::input
