// The virtual backend: a keyboard and a mouse that exist only in memory. Tests and the input
// script press their keys and buttons (motion and wheel are gathered by the layer); tests can
// make the next opens or reads fail to try the paths a real device takes when it is lost.
#include "platform/input/backend.h"

namespace zarvo::platform::input {
namespace {


struct Devices {
  KeyTable keys{};
  std::uint8_t buttons[4] = {};
  int failReads[2] = {};
  OpenResult failOpen[2] = {OpenResult::Opened, OpenResult::Opened};
};

Devices& Held() {
  static Devices& devices = *new Devices;  // outlives every backend, even at exit
  return devices;
}

int IndexOf(Device device) { return static_cast<int>(device); }

// True when a failure was pending for this read (and takes it).
bool ReadFails(Device device) {
  int& pending = Held().failReads[IndexOf(device)];
  if (pending == 0) return false;
  --pending;
  return true;
}

class Virtual final : public Backend {
 public:
  ~Virtual() override { Held() = Devices{}; }

  OpenResult open(Device device) override {
    OpenResult& fail = Held().failOpen[IndexOf(device)];
    OpenResult result = fail;
    fail = OpenResult::Opened;
    return result;
  }
  void close(Device) override {}
  bool acquire(Device) override { return true; }

  bool readKeys(KeyTable& keys) override {
    if (ReadFails(Device::Keyboard)) return false;
    keys = Held().keys;
    return true;
  }
  bool readButtons(std::uint8_t (&buttons)[4]) override {
    if (ReadFails(Device::Mouse)) return false;
    for (int i = 0; i < 4; ++i) buttons[i] = Held().buttons[i];
    return true;
  }

  void feel(const window::RawInput& input) override {
    std::uint8_t state = input.down ? kDown : 0;
    if (input.kind == window::RawInput::Kind::Key && input.code >= 0 && input.code < 256) {
      Held().keys[static_cast<std::size_t>(input.code)] = state;
    }
    if (input.kind == window::RawInput::Kind::Button && input.code >= 0 && input.code < 4) {
      Held().buttons[input.code] = state;
    }
  }
};

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend() { return std::make_unique<Virtual>(); }

// ---- Test controls ------------------------------------------------------------------------------

void FailNextReads(Device device, int count) { Held().failReads[IndexOf(device)] = count > 0 ? count : 0; }

void FailNextOpen(Device device, OpenResult step) { Held().failOpen[IndexOf(device)] = step; }

}  // namespace zarvo::platform::input
