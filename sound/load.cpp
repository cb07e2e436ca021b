// Making and removing sounds: loading WAV files, cloning, deleting, and the raw PCM services.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "core/media_file_internal.h"
#include "platform/os/paths.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

// Progress codes a load leaves in the record's stepMarker.
enum Step : int {
  kEntered = 15001,
  kRecordAboutToBeMade = 15002,
  kRecordMade = 15003,
  kNameChecked = 15004,
  kOldBuffersReleased = 15005,
  kFormatProbe = 15006,
  kFormatRead = 15007,
  kBufferCreation = 15008,
  kBufferMade = 15022,
  kThreeDRequested = 15023,
  kThreeDParameters = 15024,
  kDone = 15031,
};

bool EndsWithOgg(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".ogg";
}

// The whole file, when it is a readable regular file.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  if (!platform::os::IsReadableRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) return false;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  out.resize(static_cast<std::size_t>(in.gcount()));  // a file that shrank meanwhile reads short
  return true;
}

// Decodes a WAV image; a file that does not decode says why on stderr.
bool Decode(std::span<const std::uint8_t> file, audio::DecodedWave& out, const std::string& name) {
  std::string reason;
  if (audio::DecodeWave(file, out, reason)) return true;
  std::fprintf(stderr, "%s: %s\n", name.c_str(), reason.c_str());
  return false;
}

// The shared body of LoadSound and Load3DSound.
void Load(const char* fileName, std::int32_t id, bool positional) {
  ModuleState& s = State();
  Mark(kEntered);
  if (!s.ready) return;
  if (!IdInRange(id)) return Report(kIdOutOfRange);
  if (s.sounds.contains(id)) return Report(kIdInUse);
  const std::string name = fileName != nullptr ? fileName : "";
  if (name.empty()) return Report(kLoadFailed);
  Mark(kRecordAboutToBeMade);
  MediaFile file(*s.core, name.c_str());  // the media hooks run around the whole load
  Mark(kRecordMade);
  Mark(kNameChecked);
  Mark(kOldBuffersReleased);
  // Ogg files have no decoder here: such a load fails like any unreadable file.
  Mark(kFormatProbe);
  std::vector<std::uint8_t> bytes;
  audio::DecodedWave decoded;
  const bool read = !EndsWithOgg(name) && ReadFile(file.path(), bytes) && Decode(bytes, decoded, name);
  Mark(kFormatRead);
  // A positional sound must be mono.
  if (!read || (positional && decoded.format.channels != 1) || !AddSound(id, std::move(decoded), positional)) {
    return Report(kLoadFailed);
  }
  Mark(kDone);
}

}  // namespace

bool AddSound(std::int32_t id, audio::DecodedWave decoded, bool positional) {
  Mark(kBufferCreation);
  auto wave = std::make_shared<Wave>();
  wave->format = decoded.format;
  wave->bytes = std::move(decoded.samples);
  wave->clip = audio::MakeClip(wave->format, wave->bytes, positional);
  if (!wave->clip) return false;
  SoundRecord r;
  r.voice = audio::MakeVoice(wave->clip);
  if (!r.voice) return false;
  Mark(kBufferMade);
  if (positional) {
    Mark(kThreeDRequested);
    Mark(kThreeDParameters);
  }
  r.positional = positional;
  r.frequency = wave->format.rate;
  r.wave = std::move(wave);
  State().sounds.add(id, std::move(r));
  return true;
}

}  // namespace zarvo::sound

namespace zarvo {

using namespace sound;

bool GetSoundData(int id, int mode, SoundData* out) {
  if (out == nullptr) return false;
  if (mode != 1) {
    delete[] out->bytes;
    out->bytes = nullptr;
    return true;
  }
  const SoundRecord* r = State().ready && IdInRange(id) ? State().sounds.find(id) : nullptr;
  if (r == nullptr) return false;
  const Wave& w = *r->wave;
  out->size = static_cast<std::uint32_t>(w.bytes.size());
  out->bytes = new std::uint8_t[std::max<std::size_t>(w.bytes.size(), 1)];
  std::copy(w.bytes.begin(), w.bytes.end(), out->bytes);
  const audio::WaveFormat f = audio::PcmWaveFormat(w.format);
  out->format = {f.formatTag, f.channels, f.samplesPerSecond, f.averageBytesPerSecond, f.blockAlign, f.bitsPerSample, 0};
  // Loaded samples are 8- or 16-bit with at least one frame, so none of these divides by 0.
  const std::uint32_t perSecond = out->format.averageBytesPerSecond;
  out->bitsPerSecond = static_cast<std::int32_t>(perSecond * 8u);
  out->samplesPerSecond = static_cast<std::int32_t>(perSecond / (out->format.bitsPerSample / 8u));
  out->seconds = static_cast<std::int32_t>(out->size / perSecond);
  return true;
}

bool MakeSoundFromData(int id, const std::uint8_t* bytes, std::uint32_t size, const SoundFormat& format) {
  ModuleState& s = State();
  if (!s.ready) return false;
  if (!IdInRange(id)) {
    Report(kIdOutOfRange);
    return false;
  }
  RemoveSound(id);
  std::span<const std::uint8_t> samples(bytes, bytes != nullptr ? size : 0);
  audio::DecodedWave decoded;
  const audio::WaveFormat f{format.formatTag,    format.channels,   format.samplesPerSecond, format.averageBytesPerSecond,
                           format.blockAlign,   format.bitsPerSample, 0};
  if (!Decode(audio::WaveImage(f, samples), decoded, "MakeSoundFromData") ||
      !AddSound(id, std::move(decoded), false)) {
    // Reported, unlike the silent failure of old: the caller learns the id stayed free.
    Report(kLoadFailed);
    return false;
  }
  return true;
}

void LoadSound(const char* fileName, int id) { Load(fileName, id, false); }
void Load3DSound(const char* fileName, int id) { Load(fileName, id, true); }

void CloneSound(int newId, int sourceId) {
  SoundRecord* source = Existing(sourceId);
  if (source == nullptr) return;
  if (!IdInRange(newId)) return Report(kIdOutOfRange);
  if (State().sounds.contains(newId)) return Report(kIdInUse);
  source->voice->stop();
  SoundRecord r;
  r.voice = audio::MakeVoice(source->wave->clip);
  if (!r.voice) return Report(kCloneMissing);
  // Flags, levels, loop range and position are copied; the copy starts stopped with the
  // source's levels and position applied.
  r.wave = source->wave;
  r.positional = source->positional;
  r.playing = source->playing;
  r.looping = source->looping;
  r.paused = source->paused;
  r.volume = source->volume;
  r.recorded = source->recorded;
  r.loopStart = source->loopStart;
  r.loopEnd = source->loopEnd;
  r.position = r.lastSent = source->position;
  r.attenuation = source->attenuation;
  r.pan = source->pan;
  r.frequency = source->frequency;
  r.voice->setAttenuation(r.attenuation);
  r.voice->setFrequency(r.frequency);
  r.voice->setPan(r.pan);
  r.voice->setPosition(r.position);
  State().sounds.add(newId, std::move(r));
}

void DeleteSound(int id) {
  if (Existing(id) != nullptr) RemoveSound(id);
}

}  // namespace zarvo
