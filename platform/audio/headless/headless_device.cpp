// The headless backend: OpenAL Soft's loopback device, stereo float at 44,100 Hz with HRTF and
// the limiter off, rendering exactly the samples the engine clock says have passed since it
// opened. The output is kept in memory for tests (the last half minute at most) and, when
// ZARVO_AUDIO_WAV names a file, written there as it is rendered. Capture hears
// ZARVO_AUDIO_INPUT: "tone" (440 Hz at half scale), a sound file, or silence when unset.
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>

#include "platform/audio/layer_internal.h"
#include "platform/audio/wave_file.h"
#include "platform/os/clock.h"

namespace zarvo::platform::audio {
namespace {

constexpr std::size_t kKeptFrames = static_cast<std::size_t>(kOutputRate) * 30;

// Counts the samples due at `rate` by the engine clock since it was made.
class ClockCounter {
 public:
  explicit ClockCounter(int rate) : rate_(rate), last_(os::CurrentClock().milliseconds()) {}
  std::uint64_t due() {
    const std::uint32_t now = os::CurrentClock().milliseconds();
    const std::uint32_t step = now - last_;
    // A clock that went back (another clock installed) is followed from where it is now.
    if (step < 0x80000000u) elapsed_ += step;
    last_ = now;
    return elapsed_ * static_cast<std::uint64_t>(rate_) / 1000;
  }

 private:
  int rate_;
  std::uint32_t last_;
  std::uint64_t elapsed_ = 0;
};

// What headless recording hears.
class InputCapture final : public Capture {
 public:
  InputCapture() {
    const char* input = std::getenv("ZARVO_AUDIO_INPUT");
    if (input == nullptr || *input == '\0') return;
    if (std::string(input) == "tone") {
      tone_ = true;
    } else if (!ReadMonoSamples(input, kCaptureRate, file_)) {
      std::fprintf(stderr, "ZARVO_AUDIO_INPUT: cannot read \"%s\"; recording hears silence\n", input);
    }
  }

  std::size_t read(std::int16_t* out, std::size_t maxFrames) override {
    const std::uint64_t due = clock_.due();
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(due - delivered_, maxFrames));
    for (std::size_t i = 0; i < n; ++i) out[i] = sample(delivered_ + i);
    delivered_ += n;
    return n;
  }

 private:
  std::int16_t sample(std::uint64_t index) const {
    if (tone_) {
      const double phase = 2 * std::numbers::pi * 440.0 * static_cast<double>(index % kCaptureRate) / kCaptureRate;
      return static_cast<std::int16_t>(std::lround(16384.0 * std::sin(phase)));
    }
    return index < file_.size() ? file_[index] : 0;
  }

  ClockCounter clock_{kCaptureRate};
  std::uint64_t delivered_ = 0;
  bool tone_ = false;
  std::vector<std::int16_t> file_;
};

class Loopback final : public Backend {
 public:
  explicit Loopback(ALCdevice* device) : device_(device) {
    if (const char* path = std::getenv("ZARVO_AUDIO_WAV"); path != nullptr && *path != '\0') openRecording(path);
  }
  ~Loopback() override {
    if (recording_ != nullptr) sf_close(recording_);
    DestroyCurrentContext();
    alcCloseDevice(device_);
  }

  void catchUp() override {
    const std::uint64_t due = clock_.due();
    float block[2 * 1024];
    while (rendered_ < due) {
      const auto n = static_cast<ALCsizei>(std::min<std::uint64_t>(due - rendered_, 1024));
      FeedStreams(static_cast<std::size_t>(n));
      alcRenderSamplesSOFT(device_, block, n);
      keep(block, static_cast<std::size_t>(n));
      rendered_ += static_cast<std::uint64_t>(n);
    }
  }
  std::unique_ptr<Capture> openCapture() override { return std::make_unique<InputCapture>(); }
  std::vector<float> takeRendered() override {
    catchUp();
    return std::exchange(kept_, {});
  }

 private:
  void openRecording(const char* path) {
    SF_INFO info{};
    info.samplerate = kOutputRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    recording_ = sf_open(path, SFM_WRITE, &info);
    if (recording_ == nullptr) {
      std::fprintf(stderr, "ZARVO_AUDIO_WAV: cannot write \"%s\": %s\n", path, sf_strerror(nullptr));
      return;
    }
    // The header stays right after every write, so the file is whole whenever the process ends.
    sf_command(recording_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
  }

  void keep(const float* block, std::size_t frames) {
    if (recording_ != nullptr) sf_writef_float(recording_, block, static_cast<sf_count_t>(frames));
    // Past the limit the older half goes, whole frames at a time.
    if (kept_.size() / 2 + frames > kKeptFrames) {
      kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(kept_.size() / 4 * 2));
    }
    kept_.insert(kept_.end(), block, block + frames * 2);
  }

  ALCdevice* device_;
  ClockCounter clock_{kOutputRate};
  std::uint64_t rendered_ = 0;
  std::vector<float> kept_;
  SNDFILE* recording_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
    std::fprintf(stderr, "zarvo: OpenAL has no loopback device; no headless audio\n");
    return nullptr;
  }
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (device == nullptr) return nullptr;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, kOutputRate, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  if (!MakeCurrentContext(device, attributes)) {
    std::fprintf(stderr, "zarvo: the loopback audio device refused its format\n");
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<Loopback>(device);
}

}  // namespace zarvo::platform::audio
