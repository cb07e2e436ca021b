// The real backend: OpenAL Soft on the default output device (HRTF asked off; every other
// setting is OpenAL Soft's own, from its configuration files and environment), and capture
// from the default input device.

#include <algorithm>
#include <cstdio>

#include "platform/audio/backend.h"

namespace zarvo::platform::audio {
namespace {

std::unique_ptr<Capture> OpenDeviceCapture();

class OpenAlDevice final : public Backend {
 public:
  explicit OpenAlDevice(ALCdevice* device) : device_(device) {}
  ~OpenAlDevice() override {
    DestroyCurrentContext();
    alcCloseDevice(device_);
  }

  void catchUp() override {}  // the device mixes on its own thread, in real time
  bool realTime() const override { return true; }
  std::unique_ptr<Capture> openCapture() override { return OpenDeviceCapture(); }

 private:
  ALCdevice* device_;
};

class DeviceCapture final : public Capture {
 public:
  explicit DeviceCapture(ALCdevice* device) : device_(device) { alcCaptureStart(device_); }
  ~DeviceCapture() override {
    alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
  }

  std::size_t read(std::int16_t* out, std::size_t maxFrames) override {
    ALCint waiting = 0;
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &waiting);
    const std::size_t n = std::min(maxFrames, static_cast<std::size_t>(std::max(waiting, 0)));
    if (n > 0) alcCaptureSamples(device_, out, static_cast<ALCsizei>(n));
    return n;
  }

 private:
  ALCdevice* device_;
};

std::unique_ptr<Capture> OpenDeviceCapture() {
  // Four seconds of room: the engine drains it every frame, so only a frame longer than that
  // could lose samples.
  ALCdevice* device = alcCaptureOpenDevice(nullptr, kCaptureRate, AL_FORMAT_MONO16, kCaptureRate * 4);
  if (device == nullptr) return nullptr;
  return std::make_unique<DeviceCapture>(device);
}

}  // namespace

std::unique_ptr<Backend> MakeOpenAlBackend() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  if (!MakeCurrentContext(device, nullptr)) {
    std::fprintf(stderr, "zarvo: the default audio device refused a context\n");
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device);
}

}  // namespace zarvo::platform::audio
