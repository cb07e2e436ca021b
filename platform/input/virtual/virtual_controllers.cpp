// Virtual controllers: SDL virtual joysticks that tests and the input script attach, move and
// unplug, each optionally with a recording force-feedback device.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/sdl/sdl_joystick.h"
#include "platform/input/virtual/recording_haptic.h"

namespace zarvo::platform::input {
namespace {

// Devices attached before any call to SetRecordingHapticFeatures offer every effect kind listed
// here, plus gain and auto-centre.
constexpr unsigned int kAllFeatures = SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE |
                                      SDL_HAPTIC_SAWTOOTHUP | SDL_HAPTIC_SAWTOOTHDOWN | SDL_HAPTIC_DAMPER |
                                      SDL_HAPTIC_GAIN | SDL_HAPTIC_AUTOCENTER;

// A controller's number is its index in Registry::controllers. Entries are never erased one by
// one, so a number stays valid after unplugging until DetachVirtualControllers resets the
// registry.
struct Controller {
  SDL_JoystickID instance = -1;
  SDL_Joystick* handle = nullptr;  // held open to move it; null once unplugged
  std::shared_ptr<HapticRecording> recording;
};

struct Registry {
  std::vector<Controller> controllers;  // by controller number
  // Number of the input script's controller; -1 until ScriptController attaches one.
  int script = -1;
  unsigned int features = kAllFeatures;
};

// The registry is made on first use and never deleted, so calls made late at exit still find it.
Registry& State() {
  static Registry& registry = *new Registry;
  return registry;
}

// Gives null both for a number out of range and for an unplugged controller, so each setter below
// quietly ignores such numbers.
Controller* Find(int controller) {
  auto& list = State().controllers;
  if (controller < 0 || controller >= static_cast<int>(list.size())) return nullptr;
  Controller& c = list[static_cast<std::size_t>(controller)];
  return c.handle != nullptr ? &c : nullptr;
}

// Unplugged entries keep their old instance id but are skipped, so only a plugged controller can
// match.
const Controller* ByInstance(SDL_JoystickID instance) {
  for (const Controller& c : State().controllers) {
    if (c.handle != nullptr && c.instance == instance) return &c;
  }
  return nullptr;
}

// The recording is shared with the registry, so a device from OpenRecordingHaptic keeps logging
// into a live recording even after DetachVirtualControllers drops the registry's copy.
class RecordingHaptic final : public sdl::Haptic {
 public:
  explicit RecordingHaptic(std::shared_ptr<HapticRecording> log) : log_(std::move(log)) {}

  unsigned int features() override { return log_->features; }
  int create(const SDL_HapticEffect& effect) override {
    log_->effects.push_back({effect, 0, false});
    // Effect ids are indices into effects: the first create returns 0, the next 1. Ids are never
    // reused because destroy leaves the entry in place.
    return note("create", static_cast<int>(log_->effects.size()) - 1);
  }
  int update(int id, const SDL_HapticEffect& effect) override {
    if (!known(id)) return -1;
    log_->effects[static_cast<std::size_t>(id)].effect = effect;
    note("update", id);
    return 0;
  }
  int run(int id) override {
    if (!known(id)) return -1;
    RecordedEffect& e = log_->effects[static_cast<std::size_t>(id)];
    ++e.runs;
    e.playing = true;
    note("run", id);
    return 0;
  }
  int stop(int id) override {
    if (!known(id)) return -1;
    log_->effects[static_cast<std::size_t>(id)].playing = false;
    note("stop", id);
    return 0;
  }
  void destroy(int id) override {
    // Only the call is logged; the effect keeps its slot and state, so a later update or run on
    // that id still succeeds.
    if (known(id)) note("destroy", id);
  }
  int setGain(int gain) override {
    // Gain and auto-centre are stored as given, with no range check, and always report success.
    log_->gain = gain;
    note("gain", gain);
    return 0;
  }
  int setAutocentre(int strength) override {
    log_->autocentre = strength;
    note("autocentre", strength);
    return 0;
  }

 private:
  bool known(int id) const { return id >= 0 && id < static_cast<int>(log_->effects.size()); }
  // Returns its value so create can hand back the new id in the same step.
  int note(const char* call, int value) {
    log_->calls.push_back(std::string(call) + " " + std::to_string(value));
    return value;
  }
  std::shared_ptr<HapticRecording> log_;
};

// SDL's device index of a virtual controller, or -1.
int DeviceIndexOf(SDL_JoystickID instance) {
  // Device indices shift as joysticks come and go, so the index is looked up from the instance id
  // at each use.
  const int count = SDL_NumJoysticks();
  for (int device = 0; device < count; ++device) {
    if (SDL_JoystickGetDeviceInstanceID(device) == instance) return device;
  }
  return -1;
}

// The engine's reading of axis `axis` as SDL's value: the inverse of the scaling reads give.
Sint16 RawOfReading(int axis, int reading) {
  // Axes 0 to 2 map -1000..1000 onto -32768..32767. For reading 0: (0+1000)*65535 = 65535000, plus
  // 1000, divided by 2000 gives 32768, minus 32768 gives 0. For 1000 the result is 32767, and for
  // -1000 it is -32768.
  if (axis < 3) {
    const long long steps = (std::clamp(reading, -1000, 1000) + 1000LL) * 65535;
    return static_cast<Sint16>((steps + 1000) / 2000 - 32768);  // rounded to the nearest value
  }
  // Other axes take 0..65535 shifted down, so 0 becomes -32768.
  return static_cast<Sint16>(std::clamp(reading, 0, 65535) - 32768);
}

}  // namespace

// ---- Test controls ------------------------------------------------------------------------------

int AttachVirtualController(const VirtualControllerDescription& description) {
  if (!sdl::StartJoysticks()) return -1;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.naxes = static_cast<Uint16>(description.axes < 0 ? 0 : description.axes);
  desc.nbuttons = static_cast<Uint16>(description.buttons < 0 ? 0 : description.buttons);
  desc.nhats = static_cast<Uint16>(description.hats < 0 ? 0 : description.hats);
  desc.name = description.name.c_str();
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) return -1;
  // The joystick is opened at once because moving a virtual joystick needs an open handle. If
  // opening fails, the new device is detached so none is left behind.
  SDL_Joystick* handle = SDL_JoystickOpen(device);
  if (handle == nullptr) {
    SDL_JoystickDetachVirtual(device);
    return -1;
  }
  Controller c{SDL_JoystickInstanceID(handle), handle, nullptr};
  if (description.forceFeedback) {
    c.recording = std::make_shared<HapticRecording>();
    // Features are copied at attach time, so SetRecordingHapticFeatures affects only controllers
    // attached later.
    c.recording->features = State().features;
  }
  State().controllers.push_back(std::move(c));
  return static_cast<int>(State().controllers.size()) - 1;
}

void DetachVirtualController(int controller) {
  Controller* c = Find(controller);
  if (c == nullptr) return;
  const int device = DeviceIndexOf(c->instance);
  if (device >= 0) SDL_JoystickDetachVirtual(device);
  SDL_JoystickClose(c->handle);
  // The entry stays with a null handle, so its number is not reused and RecordedHaptic can still
  // read its recording.
  c->handle = nullptr;
}

void SetVirtualAxis(int controller, int axis, int reading) {
  if (Controller* c = Find(controller)) SDL_JoystickSetVirtualAxis(c->handle, axis, RawOfReading(axis, reading));
}

void SetVirtualAxisRaw(int controller, int axis, int value) {
  if (Controller* c = Find(controller)) {
    SDL_JoystickSetVirtualAxis(c->handle, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767)));
  }
}

void SetVirtualButton(int controller, int button, bool down) {
  if (Controller* c = Find(controller)) {
    SDL_JoystickSetVirtualButton(c->handle, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
}

void SetVirtualHat(int controller, int hat, int angle) {
  Controller* c = Find(controller);
  if (c == nullptr) return;
  // Only whole multiples of kHatStep below 8 steps name a direction. For example, 9000 gives index
  // 2, which is right; 1000, 36000 or a negative angle gives centred.
  const bool direction = angle >= 0 && angle % sdl::kHatStep == 0 && angle / sdl::kHatStep < 8;
  SDL_JoystickSetVirtualHat(c->handle, hat, direction ? sdl::kHatDirections[angle / sdl::kHatStep] : SDL_HAT_CENTERED);
}

int ScriptController() {
  Registry& r = State();
  // Attaches on first use and again after an unplug. A failed attach leaves -1, which Find
  // rejects, so the next call tries again.
  if (Find(r.script) == nullptr) r.script = AttachVirtualController(VirtualControllerDescription{});
  return r.script;
}

HapticRecording* RecordedHaptic(int controller) {
  auto& list = State().controllers;
  if (controller < 0 || controller >= static_cast<int>(list.size())) return nullptr;
  // Unlike Find, this still answers for unplugged controllers.
  return list[static_cast<std::size_t>(controller)].recording.get();
}

void SetRecordingHapticFeatures(unsigned int features) { State().features = features; }

// ---- Joystick files -----------------------------------------------------------------------------

namespace sdl {

std::unique_ptr<Haptic> OpenRecordingHaptic(SDL_JoystickID instance) {
  const Controller* c = ByInstance(instance);
  if (c == nullptr || !c->recording) return nullptr;
  // Each call makes a new device on the same recording, so devices opened twice log into one list.
  return std::make_unique<RecordingHaptic>(c->recording);
}

bool HasRecordingHaptic(SDL_JoystickID instance) {
  const Controller* c = ByInstance(instance);
  return c != nullptr && c->recording != nullptr;
}

void DetachVirtualControllers() {
  Registry& r = State();
  for (int i = 0; i < static_cast<int>(r.controllers.size()); ++i) DetachVirtualController(i);
  // Replacing the whole registry restarts controller numbers at 0, forgets the script controller
  // and resets the features to kAllFeatures.
  r = Registry{};
}

void ApplyScriptAction(const window::RawInput& input) {
  // The script controller is attached even for input kinds the switch ignores. Axis readings and
  // hat angles both arrive in dx.
  const int controller = ScriptController();
  switch (input.kind) {
    case window::RawInput::Kind::JoystickAxis: SetVirtualAxis(controller, input.code, input.dx); break;
    case window::RawInput::Kind::JoystickButton: SetVirtualButton(controller, input.code, input.down); break;
    case window::RawInput::Kind::JoystickHat: SetVirtualHat(controller, input.code, input.dx); break;
    default: break;
  }
}

}  // namespace sdl
}  // namespace zarvo::platform::input
