// The audio layer's own state, shared by its files: the open backend, the generation of the
// device (objects made on a device that has since closed skip their device calls), the
// voices whose deferred settings CommitDeferred sends, and the streams to keep fed.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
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

// A stream that tops up its queue of device buffers when fed.
class FedStream {
 public:
  // Queues enough of the source to play `outputFrames` frames of output from now.
  virtual void feed(std::size_t outputFrames) = 0;

 protected:
  ~FedStream() = default;
};

// The streams to feed, and the thread that feeds them on a real-time device.
struct StreamFeeder {
  std::mutex mutex;  // guards the list; taken before any stream's own lock
  std::vector<FedStream*> streams;
  std::thread thread;
  std::atomic<bool> stopping{false};
};

struct Layer {
  std::unique_ptr<Backend> backend;
  int users = 0;                 // Start calls not yet matched by Shutdown
  std::string_view backendName;  // static text
  unsigned generation = 0;       // grows each time a device opens
  std::vector<DeferredSettings*> positionalVoices;
  // The listener's settings waiting for the commit, in OpenAL's right-handed coordinates.
  bool listenerPending = false;
  float position[3] = {0, 0, 0};
  float orientation[6] = {0, 0, -1, 0, 1, 0};  // front, then top
  bool failRealDevice = false, failEveryBackend = false;
  StreamFeeder feeder;
};
Layer& State();

// ---- Streams (stream.cpp) ----------------------------------------------------------------------
// Tops up every stream for `outputFrames` frames of output (the headless device, before it renders).
void FeedStreams(std::size_t outputFrames);
void AddFedStream(FedStream* stream);     // starts the feeder thread on a real-time device
void RemoveFedStream(FedStream* stream);  // the stream is never fed after this returns
void StopFeeder();                        // joins the feeder thread (before the device closes)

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
