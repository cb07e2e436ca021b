// Tests: what the recording force-feedback device of a virtual controller was given. It takes
// the very SDL effects the real backend would upload to a device, and plays nothing.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace zarvo::platform::input {

struct RecordedEffect {
  SDL_HapticEffect effect{};  // as created, or as last updated
  int runs = 0;               // starts since it was created
  bool playing = false;       // started and not stopped since
};

struct HapticRecording {
  unsigned int features = 0;          // SDL_HAPTIC_* bits the device offers
  std::vector<RecordedEffect> effects;  // by effect id
  // Calls in order: "create 0", "update 0", "run 0", "stop 0", "destroy 0", "gain 100", "autocentre 0"
  std::vector<std::string> calls;
  int gain = -1, autocentre = -1;     // -1 until set
};

// The recording of virtual controller `controller`; null when it was attached without one.
HapticRecording* RecordedHaptic(int controller);
// Features of the recording devices attached from now on (every effect kind, gain and
// auto-centre until changed).
void SetRecordingHapticFeatures(unsigned int features);

}  // namespace zarvo::platform::input
