// What an audio backend supplies to the audio layer: an OpenAL device with its context made
// current, the clock it keeps, and its input. The layer keeps everything every backend shares
// (clips, voices, the listener and the deferred settings). Included by the layer's files and
// the backends only.
#pragma once

// The extension functions (loopback rendering, ...) are declared only when this is set.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <memory>
#include <vector>

#include "platform/audio/audio.h"

namespace zarvo::platform::audio {

class Backend {
 public:
  virtual ~Backend() = default;
  // Brings the device up to the engine clock (nothing for a device that keeps its own time).
  // A device that renders here feeds the streams (FeedStreams) before each block it renders.
  virtual void catchUp() = 0;
  // True for a device that mixes on its own thread in real time: streams are fed by a thread.
  virtual bool realTime() const { return false; }
  // Starts capturing 16-bit mono at kCaptureRate; null when there is no input.
  virtual std::unique_ptr<Capture> openCapture() = 0;
  // What was rendered into memory since the last take (headless only).
  virtual std::vector<float> takeRendered() { return {}; }
};

// Backend makers of the ordered table; null (with the reason on stderr) when the backend
// cannot open here.
std::unique_ptr<Backend> MakeOpenAlBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

// ---- Shared by the backends ---------------------------------------------------------------------
// Makes a context on `device` with HRTF off and room for the sources the engine plays (plus
// `extra` attributes, zero-terminated, may be null) and makes it current. False when refused.
bool MakeCurrentContext(ALCdevice* device, const ALCint* extra);
// Destroys the current context (when there is one).
void DestroyCurrentContext();

}  // namespace zarvo::platform::audio
