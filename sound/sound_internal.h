// The sound module as the core and the other modules see it: the module entries, and the raw
// PCM services the memblock conversions use.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "platform/audio/wave_file.h"

namespace zarvo::sound {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor(void* window);            // opens the audio device and sets up the listener
void Destructor();                         // removes every sound, ends a recording, closes the device
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
// Once per frame: corrects looping cursors into their ranges, clears the playing flag of
// sounds that ended, drains a recording, and commits the deferred 3D settings every second call.
void Update();

// ---- Raw PCM ------------------------------------------------------------------------------------
// The wave format of a sound's PCM data (format tag 1, 8- or 16-bit samples).
using SoundFormat = platform::audio::WaveFormat;

struct SoundData {
  std::uint8_t* bytes = nullptr;  // a copy the caller frees with GetSoundData mode 0
  std::uint32_t size = 0;
  SoundFormat format;
  std::int32_t bitsPerSecond = 0;     // average bytes per second x 8
  std::int32_t samplesPerSecond = 0;  // average bytes per second / bytes per sample (all channels)
  std::int32_t seconds = 0;           // size / average bytes per second, whole seconds
};

// Mode 1: fills `out` with a copy of sound `id`'s PCM bytes and its format; false (out
// untouched, nothing reported) when there is no such sound. Any other mode frees out->bytes.
bool GetSoundData(int id, int mode, SoundData* out);

// Makes sound `id` from `size` bytes of samples in `format`, replacing any sound of that id,
// read as the 44-byte WAV image with that format block would be. False with 3001 (id out of
// range) or 3002 (the format or bytes make no sound; the id is then free).
bool MakeSoundFromData(int id, const std::uint8_t* bytes, std::uint32_t size, const SoundFormat& format);

}  // namespace zarvo::sound
