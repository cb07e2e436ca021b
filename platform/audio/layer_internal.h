// The audio layer's own state, shared by its files: the open backend, the generation of the
// device (objects made on a device that has since closed skip their device calls), and the
// voices whose deferred settings CommitDeferred sends.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/backend.h"

namespace zarvo::platform::audio {

// A voice with settings that wait for CommitDeferred.
class DeferredSettings {
 public:
  virtual void commit() = 0;

 protected:
  ~DeferredSettings() = default;
};

struct Layer {
  std::unique_ptr<Backend> backend;
  std::string_view backendName;  // static text
  unsigned generation = 0;       // grows each time a device opens
  std::vector<DeferredSettings*> positionalVoices;
  // The listener's settings waiting for the commit, in OpenAL's right-handed coordinates.
  bool listenerPending = false;
  float position[3] = {0, 0, 0};
  float orientation[6] = {0, 0, -1, 0, 1, 0};  // front, then top
  bool failRealDevice = false, failEveryBackend = false;
};
Layer& State();

// True while the device of `generation` is open, so its objects may still be released.
inline bool DeviceAlive(unsigned generation) {
  return State().backend != nullptr && State().generation == generation;
}

// The engine's left-handed coordinates in OpenAL's right-handed ones.
inline void ToDevice(Position p, float out[3]) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = -p.z;
}

}  // namespace zarvo::platform::audio
