// The input layer's shared state: the backend choice, which devices are open and acquired, and
// the mouse motion and wheel turn gathered from raw input between two reads; the input script's
// joystick actions go to its virtual controller.
#include "platform/input/input.h"

#include <cstdio>
#include <memory>

#include "platform/input/backend.h"
#include "platform/input/sdl/sdl_joystick.h"
#include "platform/window/window.h"

namespace zarvo::platform::input {
namespace {

namespace pw = platform::window;

struct DeviceState {
  bool open = false;
  bool acquired = false;
};

struct Layer {
  std::unique_ptr<Backend> backend;
  std::string_view backendName;
  DeviceState devices[2];
  MouseSample pending;  // motion and wheel since the last read of the mouse
};

Layer& State() {
  static Layer& layer = *new Layer;  // never destroyed: nothing at exit may find it gone
  return layer;
}

DeviceState& StateOf(Device device) { return State().devices[static_cast<int>(device)]; }

// The raw-input listener: motion and wheel gather while the mouse is acquired; keys and
// buttons go to the backend.
void Receive(const pw::RawInput& input) {
  Layer& s = State();
  if (!s.backend) return;
  switch (input.kind) {
    case pw::RawInput::Kind::Motion:
    case pw::RawInput::Kind::Wheel:
      if (!StateOf(Device::Mouse).acquired) return;
      s.pending.dx = AddCounts(s.pending.dx, input.dx);
      s.pending.dy = AddCounts(s.pending.dy, input.kind == pw::RawInput::Kind::Motion ? input.dy : 0);
      s.pending.dz = AddCounts(s.pending.dz, input.kind == pw::RawInput::Kind::Wheel ? input.dy : 0);
      return;
    case pw::RawInput::Kind::Key:
    case pw::RawInput::Kind::Button:
      s.backend->feel(input);
      return;
    case pw::RawInput::Kind::JoystickAxis:
    case pw::RawInput::Kind::JoystickButton:
    case pw::RawInput::Kind::JoystickHat:
      sdl::ApplyScriptAction(input);
      return;
  }
}

// A failed read loses the device until it is acquired again, and the mouse's gathered motion.
bool Lost(Device device) {
  StateOf(device).acquired = false;
  if (device == Device::Mouse) State().pending = {};
  return false;
}

}  // namespace

// ---- Backend ------------------------------------------------------------------------------------

bool Start() {
  Layer& s = State();
  if (s.backend) return true;
  if (!pw::Start()) return false;
  // The bootstrap table: the input of the window backend that runs.
  std::string_view name = pw::BackendName() == "sdl" ? "sdl" : "virtual";
  s.backend = name == "sdl" ? MakeSdlBackend() : MakeVirtualBackend();
  if (!s.backend) {
    std::fprintf(stderr, "zarvo: the %.*s input backend cannot start here\n", static_cast<int>(name.size()),
                 name.data());
    return false;
  }
  s.backendName = name;
  pw::SetRawInputListener(Receive);
  // A script that moves a joystick has its controller attached before any is chosen.
  if (pw::InputScriptMovesJoystick()) ScriptController();
  return true;
}

std::string_view BackendName() { return State().backendName; }

void Shutdown() {
  Layer& s = State();
  sdl::StopJoysticks();
  pw::SetRawInputListener(nullptr);
  s.backend.reset();
  s = Layer{};
}

// ---- Devices ------------------------------------------------------------------------------------

OpenResult Open(Device device) {
  if (!Start()) return OpenResult::NoAccess;
  DeviceState& d = StateOf(device);
  if (d.open) return OpenResult::Opened;
  OpenResult result = State().backend->open(device);
  d = {result == OpenResult::Opened, false};
  return result;
}

void Close(Device device) {
  DeviceState& d = StateOf(device);
  if (d.open) State().backend->close(device);
  d = {};
  if (device == Device::Mouse) State().pending = {};
}

bool IsOpen(Device device) { return StateOf(device).open; }

bool Acquire(Device device) {
  DeviceState& d = StateOf(device);
  if (!d.open) return false;
  if (!d.acquired && State().backend->acquire(device)) {
    d.acquired = true;
    if (device == Device::Mouse) State().pending = {};  // motion counts from the acquisition on
  }
  return d.acquired;
}

bool ReadKeyboard(KeyTable& keys) {
  if (!StateOf(Device::Keyboard).acquired) return false;
  KeyTable read{};
  if (!State().backend->readKeys(read)) return Lost(Device::Keyboard);
  keys = read;
  return true;
}

bool ReadMouse(MouseSample& sample) {
  if (!StateOf(Device::Mouse).acquired) return false;
  MouseSample read;
  if (!State().backend->readButtons(read.buttons)) return Lost(Device::Mouse);
  Layer& s = State();
  read.dx = s.pending.dx;
  read.dy = s.pending.dy;
  read.dz = s.pending.dz;
  s.pending = {};
  sample = read;
  return true;
}

// ---- Virtual devices (tests) --------------------------------------------------------------------

void PressKey(int code) { pw::ReportRawInput({pw::RawInput::Kind::Key, 0, 0, code, true}); }
void ReleaseKey(int code) { pw::ReportRawInput({pw::RawInput::Kind::Key, 0, 0, code, false}); }
void PressButton(int button) { pw::ReportRawInput({pw::RawInput::Kind::Button, 0, 0, button, true}); }
void ReleaseButton(int button) { pw::ReportRawInput({pw::RawInput::Kind::Button, 0, 0, button, false}); }
void MoveMouse(int dx, int dy) { pw::ReportRawInput({pw::RawInput::Kind::Motion, dx, dy, 0, false}); }
void TurnWheel(int dz) { pw::ReportRawInput({pw::RawInput::Kind::Wheel, 0, dz, 0, false}); }

}  // namespace zarvo::platform::input
