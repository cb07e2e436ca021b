// Recording from the input into a sound (16-bit mono at 22,050 Hz, kept in memory), and saving
// a recorded sound as a WAV file.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>

#include "platform/os/paths.h"
#include "sound/sound.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

// Every recording ends after an hour, whatever its duration.
constexpr std::size_t kLongestRecording = static_cast<std::size_t>(audio::kCaptureRate) * 3600;

constexpr audio::PcmFormat kRecordingFormat{1, audio::kCaptureRate, 16};

}  // namespace

void DrainRecording() {
  Recording& rec = State().recording;
  if (!rec.active || !rec.capture) return;
  audio::CatchUp();
  std::int16_t block[4096];
  while (rec.samples.size() < rec.target) {
    const std::size_t wanted = std::min(std::size(block), rec.target - rec.samples.size());
    const std::size_t got = rec.capture->read(block, wanted);
    rec.samples.insert(rec.samples.end(), block, block + got);
    if (got < wanted) return;  // everything that has arrived
  }
  rec.capture.reset();  // the duration is reached
}

void EndRecording() { State().recording = {}; }

}  // namespace zarvo::sound

namespace zarvo {

using namespace sound;

void RecordSound(int id) { RecordSound(id, 5000); }

void RecordSound(int id, int duration) {
  ModuleState& s = State();
  if (!s.ready) return;
  if (!IdInRange(id)) return Report(kIdOutOfRange);
  EndRecording();
  RemoveSound(id);
  if (duration == 0) return;  // nothing to record
  Recording& rec = s.recording;
  rec.capture = audio::OpenCapture();
  if (!rec.capture) return;  // no input device: nothing is recorded
  rec.active = true;
  rec.id = id;
  rec.target = duration < 0 ? kLongestRecording
                            : std::min(kLongestRecording,
                                       static_cast<std::size_t>(duration) * audio::kCaptureRate / 1000);
  rec.samples.reserve(std::min<std::size_t>(rec.target, audio::kCaptureRate * 10));
}

void StopRecordingSound() {
  ModuleState& s = State();
  if (!s.ready || !s.recording.active) return;
  DrainRecording();
  Recording rec = std::move(s.recording);
  EndRecording();
  if (rec.samples.empty()) return;
  RemoveSound(rec.id);
  audio::DecodedWave wave;
  wave.format = kRecordingFormat;
  wave.samples.resize(rec.samples.size() * 2);
  std::memcpy(wave.samples.data(), rec.samples.data(), wave.samples.size());
  if (AddSound(rec.id, std::move(wave), false)) s.sounds.find(rec.id)->recorded = true;
}

void SaveSound(const char* fileName, int id) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  if (!r->recorded) return Report(kNothingRecorded);
  const std::string name = fileName != nullptr ? fileName : "";
  if (name.empty()) return Report(kLoadFailed);
  std::string reason;
  if (!audio::WriteWaveFile(platform::os::ResolvePath(name), r->wave->format, r->wave->bytes, reason)) {
    std::fprintf(stderr, "SaveSound: cannot write \"%s\": %s\n", name.c_str(), reason.c_str());
    Report(kLoadFailed);
  }
}

}  // namespace zarvo
