// Game controllers through SDL's joystick services: the list, the active joystick with its
// readings, unplugging and plugging in again, and force-feedback effects on its device.
#include <cmath>
#include <cstring>

#include "platform/input/input.h"
#include "platform/input/sdl/sdl_joystick.h"

namespace zarvo::platform::input {
namespace {

constexpr int kFirstTwistAxis = 3;
constexpr int kFirstSliderAxis = 6;
constexpr int kRawOffset = 32768;  // SDL's axes are -32768..32767; twists and sliders 0..65535

struct Active {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID instance = -1;
  SDL_JoystickGUID guid{};
  std::string name;
  bool forceFeedback = false;               // found with force feedback; kept while unplugged
  std::unique_ptr<sdl::Haptic> haptic;      // null while unplugged
  int generation = 0;                       // changes with every device, so old effect ids fail
};

struct Joysticks {
  bool started = false;
  Active active;
};

Joysticks& State() {
  static Joysticks& joysticks = *new Joysticks;  // nothing at exit may find it gone
  return joysticks;
}

// Device index of the listed controller `index`, or -1.
int DeviceIndexOf(int index) {
  if (index < 0 || !sdl::StartJoysticks()) return -1;
  const int count = SDL_NumJoysticks();
  for (int device = 0, listed = 0; device < count; ++device) {
    if (!sdl::Listed(device)) continue;
    if (listed++ == index) return device;
  }
  return -1;
}

bool HasForceFeedback(int device) {
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device);
  if (sdl::HasRecordingHaptic(instance)) return true;
  if (SDL_JoystickIsVirtual(device) == SDL_TRUE) return false;  // SDL has no virtual haptics
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  if (joystick == nullptr) return false;
  bool haptic = SDL_JoystickIsHaptic(joystick) == 1;
  SDL_JoystickClose(joystick);
  return haptic;
}

// Takes device `device` as the active joystick; false when it cannot be opened.
bool Take(int device) {
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  if (joystick == nullptr) return false;
  Active& a = State().active;
  CloseJoystick();
  a.joystick = joystick;
  a.instance = SDL_JoystickInstanceID(joystick);
  a.guid = SDL_JoystickGetGUID(joystick);
  const char* name = SDL_JoystickName(joystick);
  a.name = name != nullptr ? name : "";
  a.haptic = sdl::OpenRecordingHaptic(a.instance);
  if (!a.haptic) a.haptic = sdl::OpenDeviceHaptic(joystick);
  a.forceFeedback = a.haptic != nullptr;
  if (a.haptic && (a.haptic->features() & SDL_HAPTIC_GAIN) != 0) a.haptic->setGain(100);
  return true;
}

// A controller of the same kind and name as the unplugged one, plugged in again; true when it
// is the active joystick now.
bool TakeAgain() {
  Active& a = State().active;
  const int count = SDL_NumJoysticks();
  for (int device = 0; device < count; ++device) {
    if (!sdl::Listed(device) || SDL_JoystickGetDeviceInstanceID(device) == a.instance) continue;
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(device);
    const char* name = SDL_JoystickNameForIndex(device);
    if (std::memcmp(&guid, &a.guid, sizeof guid) == 0 && name != nullptr && a.name == name) return Take(device);
  }
  return false;
}

// -32768..32767 scaled linearly onto -1000..1000, rounded (a missing axis's 0 reads 0).
std::int32_t ScaleAxis(Sint16 raw) {
  double scaled = (static_cast<double>(raw) + kRawOffset) * 2000.0 / 65535.0 - 1000.0;
  return static_cast<std::int32_t>(std::lround(scaled));
}

std::int32_t HatAngle(Uint8 bits) {
  for (int i = 0; i < 8; ++i) {
    if (sdl::kHatDirections[i] == bits) return i * sdl::kHatStep;
  }
  return -1;  // centred, or no single direction
}

void Fill(SDL_Joystick* joystick, JoystickState& state) {
  const int axes = SDL_JoystickNumAxes(joystick);
  const int hats = SDL_JoystickNumHats(joystick);
  const int buttons = SDL_JoystickNumButtons(joystick);
  auto raw = [&](int axis) { return axis < axes ? SDL_JoystickGetAxis(joystick, axis) : Sint16{0}; };
  auto unsignedAxis = [&](int axis) { return axis < axes ? raw(axis) + kRawOffset : 0; };
  state = {};
  state.x = ScaleAxis(raw(0));
  state.y = ScaleAxis(raw(1));
  state.z = ScaleAxis(raw(2));
  for (int i = 0; i < 3; ++i) state.twist[i] = unsignedAxis(kFirstTwistAxis + i);
  for (int i = 0; i < 2; ++i) state.slider[i] = unsignedAxis(kFirstSliderAxis + i);
  for (int i = 0; i < kJoystickHats; ++i) state.hat[i] = i < hats ? HatAngle(SDL_JoystickGetHat(joystick, i)) : -1;
  for (int i = 0; i < kJoystickButtons && i < buttons; ++i) {
    state.buttons[i] = SDL_JoystickGetButton(joystick, i) != 0 ? kDown : 0;
  }
}

// The device of an effect id, or null when the id belongs to an earlier device.
sdl::Haptic* HapticOf(int id) {
  const Active& a = State().active;
  if (!a.haptic || id < 0 || (id >> 16) != a.generation) return nullptr;
  return a.haptic.get();
}

int SdlId(int id) { return id & 0xFFFF; }

}  // namespace

// ---- Services -----------------------------------------------------------------------------------

namespace sdl {

bool Listed(int deviceIndex) {
  return BackendName() != "virtual" || SDL_JoystickIsVirtual(deviceIndex) == SDL_TRUE;
}

bool StartJoysticks() {
  Joysticks& s = State();
  if (s.started) return true;
  if (!Start()) return false;
  if (s.started) return true;  // starting the layer attached the script's controller
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // read while the window is behind others
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  SDL_InitSubSystem(SDL_INIT_HAPTIC);  // without it controllers simply have no force feedback
  // Every query reads the state itself; events nobody takes would only fill SDL's queue.
  SDL_JoystickEventState(SDL_IGNORE);
  s.started = true;
  return true;
}

void StopJoysticks() {
  Joysticks& s = State();
  if (!s.started) return;
  CloseJoystick();
  DetachVirtualControllers();
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  s.started = false;
}

}  // namespace sdl

// ---- Controllers --------------------------------------------------------------------------------

std::vector<ControllerInfo> Controllers() {
  std::vector<ControllerInfo> list;
  if (!sdl::StartJoysticks()) return list;
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int device = 0; device < count; ++device) {
    if (!sdl::Listed(device)) continue;
    const char* name = SDL_JoystickNameForIndex(device);
    list.push_back({name != nullptr ? name : "", HasForceFeedback(device)});
  }
  return list;
}

// ---- The active joystick ------------------------------------------------------------------------

JoystickState ReleasedJoystickState() {
  JoystickState state;
  for (std::int32_t& hat : state.hat) hat = -1;
  return state;
}

bool OpenJoystick(int index) {
  int device = DeviceIndexOf(index);
  return device >= 0 && Take(device);
}

void CloseJoystick() {
  Active& a = State().active;
  a.haptic.reset();
  if (a.joystick != nullptr) SDL_JoystickClose(a.joystick);
  a.joystick = nullptr;
  a.instance = -1;
  a.name.clear();
  a.forceFeedback = false;
  a.generation = (a.generation + 1) & 0x7FFF;
}

bool JoystickIsOpen() { return State().active.joystick != nullptr; }

JoystickRead ReadJoystick(JoystickState& state) {
  Active& a = State().active;
  if (a.joystick == nullptr) {
    state = {};
    return JoystickRead::NoJoystick;
  }
  SDL_JoystickUpdate();
  if (SDL_JoystickGetAttached(a.joystick) != SDL_TRUE) {
    if (a.haptic) {  // its effects went with it
      a.haptic.reset();
      a.generation = (a.generation + 1) & 0x7FFF;
    }
    if (!TakeAgain()) {
      state = ReleasedJoystickState();
      return JoystickRead::Unplugged;
    }
  }
  Fill(a.joystick, state);
  return JoystickRead::Read;
}

// ---- Force feedback -----------------------------------------------------------------------------

bool JoystickHasForceFeedback() { return State().active.forceFeedback; }

int CreateForceEffect(const ForceEffect& effect) {
  Active& a = State().active;
  if (!a.haptic) return -1;
  SDL_HapticEffect sdlEffect = sdl::ToSdlEffect(effect, a.haptic->features());
  if (sdlEffect.type == 0) return -1;
  int id = a.haptic->create(sdlEffect);
  return id >= 0 && id <= 0xFFFF ? (a.generation << 16) | id : -1;
}

bool ChangeForceEffect(int id, const ForceEffect& effect) {
  sdl::Haptic* haptic = HapticOf(id);
  if (haptic == nullptr) return false;
  SDL_HapticEffect sdlEffect = sdl::ToSdlEffect(effect, haptic->features());
  return sdlEffect.type != 0 && haptic->update(SdlId(id), sdlEffect) == 0;
}

bool StartForceEffect(int id) {
  sdl::Haptic* haptic = HapticOf(id);
  return haptic != nullptr && haptic->run(SdlId(id)) == 0;
}

void StopForceEffect(int id) {
  if (sdl::Haptic* haptic = HapticOf(id)) haptic->stop(SdlId(id));
}

void DestroyForceEffect(int id) {
  if (sdl::Haptic* haptic = HapticOf(id)) haptic->destroy(SdlId(id));
}

bool SetForceAutoCentre(bool on) {
  Active& a = State().active;
  if (!a.haptic || (a.haptic->features() & SDL_HAPTIC_AUTOCENTER) == 0) return false;
  return a.haptic->setAutocentre(on ? 100 : 0) == 0;
}

}  // namespace zarvo::platform::input
