// The input module: its state and entries, the set-up of keyboard and mouse, and the polls
// every command starts with.
#include <algorithm>

#include "input/input_internal.h"

namespace zarvo::input {
namespace {

namespace pi = platform::input;

std::unique_ptr<InputState>& Instance() {
  static std::unique_ptr<InputState> state;
  return state;
}

// The messages of a device whose set-up failed, by the step that failed.
struct SetUpMessages {
  const char* access;
  const char* dataFormat;
  const char* cooperation;
};

constexpr SetUpMessages kKeyboardMessages = {
    "Unable to access keyboard for input library",
    "Failed to set data format for keyboard in input library",
    "Failed to set cooperative level for keyboard in input library",
};
constexpr SetUpMessages kMouseMessages = {
    "Unable to access mouse for input library",
    "Failed to set data format for mouse in input library",
    "Failed to set cooperative level for mouse in input library",
};

const char* MessageFor(const SetUpMessages& messages, pi::OpenResult result) {
  switch (result) {
    case pi::OpenResult::NoAccess: return messages.access;
    case pi::OpenResult::NoDataFormat: return messages.dataFormat;
    case pi::OpenResult::NoCooperation: return messages.cooperation;
    case pi::OpenResult::Opened: break;
  }
  return "";
}

void ReleasePlatform(InputState& s) {
  pi::Close(pi::Device::Keyboard);
  pi::Close(pi::Device::Mouse);
  pi::Shutdown();
  s.platformReady = false;
}

// Opens and acquires one device (acquiring may fail while the window is in the background:
// the first poll tries again). A device that cannot be opened releases the whole platform
// input, then says why; the module goes on without input.
bool SetUp(InputState& s, pi::Device device, const SetUpMessages& messages) {
  pi::OpenResult result = pi::Open(device);
  if (result != pi::OpenResult::Opened) {
    ReleasePlatform(s);
    ShowRuntimeError(MessageFor(messages, result));
    return false;
  }
  pi::Acquire(device);
  return true;
}

}  // namespace

InputState* State() { return Instance().get(); }

// ---- Module entries -----------------------------------------------------------------------------

void Constructor(InstanceHandle) {
  Instance() = std::make_unique<InputState>();
  Instance()->platformReady = pi::Start();
  if (!Instance()->platformReady) ShowRuntimeError("Unable to create DirectInput interface");
  ClearJoystickSelection();
}

void Destructor() {
  if (!State()) return;
  ReleaseJoystick();
  ReleasePlatform(*State());
  Instance().reset();
}

void SetErrorHandler(std::int32_t* slot) {
  if (State()) State()->errors.attach(slot);
}

void PassCoreData(CoreData* core) {
  InputState* s = State();
  if (!s) return;
  s->core = core;
  s->wheel = 0;
  pi::Close(pi::Device::Keyboard);
  pi::Close(pi::Device::Mouse);
  if (!s->platformReady) return;
  if (SetUp(*s, pi::Device::Keyboard, kKeyboardMessages) && SetUp(*s, pi::Device::Mouse, kMouseMessages)) {
    SelectDefaultJoystick();
  }
}

void RefreshD3D(int) {}

// ---- Polls --------------------------------------------------------------------------------------

InputState* PollKeyboard() {
  InputState* s = State();
  if (!s) return nullptr;
  if (!pi::ReadKeyboard(s->keys)) {
    pi::Acquire(pi::Device::Keyboard);
    s->keys.fill(0);
  }
  return s;
}

InputState* PollMouse() {
  InputState* s = State();
  if (!s) return nullptr;
  if (!pi::ReadMouse(s->sample)) {
    pi::Acquire(pi::Device::Mouse);
    if (!pi::ReadMouse(s->sample)) {
      s->sample = {};
      return s;
    }
  }
  s->motionX = pi::AddCounts(s->motionX, s->sample.dx);
  s->motionY = pi::AddCounts(s->motionY, s->sample.dy);
  s->motionZ = pi::AddCounts(s->motionZ, s->sample.dz);
  s->wheel = pi::AddCounts(s->wheel, s->sample.dz);
  return s;
}

}  // namespace zarvo::input
