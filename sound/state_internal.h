// The sound store inside the sound module: the records, the module's state and the checks every
// command runs first (device ready, id range, existence, in that order).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/audio/audio.h"
#include "platform/audio/wave_file.h"

namespace zarvo::sound {

namespace audio = platform::audio;

// ---- Codes ------------------------------------------------------------------------------------
inline constexpr int kPlayPositionOutOfRange = 3000;
inline constexpr int kIdOutOfRange = 3001;
inline constexpr int kLoadFailed = 3002;  // also: empty name, a save that could not be written
inline constexpr int kIdInUse = 3003;
inline constexpr int kNoSuchSound = 3004;
inline constexpr int kVolumeOutOfRange = 3005;
inline constexpr int kFrequencyOutOfRange = 3006;
inline constexpr int kPanOutOfRange = 3007;
inline constexpr int kNothingRecorded = 3008;
inline constexpr int kCloneMissing = 3021;

inline constexpr std::int32_t kLargestId = 22000000;
inline constexpr std::uint32_t kNoBound = 0xFFFFFFFFu;  // a loop bound that was not given

// ---- Records ----------------------------------------------------------------------------------
// A sound's samples as kept (8- or 16-bit PCM) and as uploaded, shared by the sound and its
// clones: the last one to go releases them.
struct Wave {
  audio::PcmFormat format;
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<audio::Clip> clip;
  std::uint32_t frameBytes() const { return static_cast<std::uint32_t>(format.frameBytes()); }
};

struct SoundRecord {
  std::shared_ptr<const Wave> wave;
  std::unique_ptr<audio::Voice> voice;
  bool positional = false;  // the sound's type
  bool playing = false, looping = false, paused = false;
  std::int32_t volume = 100;  // as last set: percent, or the raw attenuation
  std::int32_t attenuation = 0;  // hundredths of a decibel, as the voice plays
  bool recorded = false;      // made by StopRecordingSound
  std::uint32_t loopStart = kNoBound, loopEnd = kNoBound;  // byte offsets, whole frames
  audio::Position position, lastSent;  // units of distance (command units / 100)
  std::int32_t pan = 0;
  std::int32_t frequency = 0;  // Hz
};

// A recording in progress (or ended by its duration, waiting for StopRecordingSound).
struct Recording {
  bool active = false;
  std::int32_t id = 0;
  std::unique_ptr<audio::Capture> capture;  // null once the duration is reached
  std::vector<std::int16_t> samples;
  std::size_t target = 0;  // frames to record
};

struct ModuleState {
  bool ready = false;  // the audio device opened
  CoreData* core = nullptr;
  ErrorSlot errors;
  IdList<SoundRecord> sounds;
  audio::Position listenerPosition;  // units of distance
  audio::Position listenerAngles;    // degrees as given
  int commitCounter = 0;
  Recording recording;
};
ModuleState& State();

// ---- Checks -------------------------------------------------------------------------------------
inline bool IdInRange(std::int32_t id) { return static_cast<std::uint32_t>(id) - 1u < static_cast<std::uint32_t>(kLargestId); }
void Report(int code);
// The record of `id`, or null: quietly while the device is not ready, else after reporting
// 3001 or 3004.
SoundRecord* Existing(std::int32_t id);
// Writes a loader's progress code into the record's stepMarker.
void Mark(int step);

// ---- Store --------------------------------------------------------------------------------------
// Makes sound `id` (absent) from decoded samples: uploads them, makes its voice and stores the
// record. False (nothing stored) when the device refuses them.
bool AddSound(std::int32_t id, audio::DecodedWave decoded, bool positional);
// Stops and removes sound `id` when there is one.
void RemoveSound(std::int32_t id);

// ---- Recording ------------------------------------------------------------------------------------
void DrainRecording();  // moves what the input has captured into the recording
void EndRecording();    // drops a recording in progress without making a sound

}  // namespace zarvo::sound
