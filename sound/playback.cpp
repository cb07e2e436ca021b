// Playing, looping, pausing; volume, pan and speed; the flag and level queries.
#include <algorithm>
#include <utility>

#include "sound/sound.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

// Every LoopSound overload passes this value for an argument it omits. An explicit -1 cast to
// unsigned gives the same value, so Loop cannot tell the two apart.
constexpr std::uint32_t kNotGiven = kNoBound;  // -1 as a position argument

// The frame a byte position starts, or frame 0 when it lies at or past the end.
std::uint32_t FrameAt(const SoundRecord& r, std::uint32_t position) {
  // Integer division rounds down to the start of the frame: with 4-byte frames, byte 10 gives
  // frame 2. A position past the end restarts from the beginning instead of failing.
  const std::uint32_t frame = position / r.wave->frameBytes();
  return frame < r.voice->frames() ? frame : 0;
}

// A loop bound given in bytes, rounded down to a frame and kept inside the sound.
std::uint32_t LoopBound(const SoundRecord& r, std::uint32_t position) {
  if (position == kNotGiven) return kNoBound;
  const std::uint32_t frameBytes = r.wave->frameBytes();
  // The bound is rounded down to a whole frame, clamped to the last frame, and stored back in
  // bytes. For example, with 2-byte frames and 5 frames, position 99 gives min(49, 4) * 2 = 8.
  return std::min(position / frameBytes, r.voice->frames() - 1) * frameBytes;
}

// Attenuation of a volume percent: 100 is 0, 0 is -9,600 hundredths of a decibel.
std::int32_t AttenuationOf(int percent) { return static_cast<std::int32_t>((100 - percent) / 100.0 * -9600.0); }

// The loop bounds are kept on the record in bytes; only the starting frame and the looping flag
// reach the voice here.
void Loop(int id, std::uint32_t loopStart, std::uint32_t loopEnd, std::uint32_t initialPosition) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  r->loopStart = LoopBound(*r, loopStart);
  r->loopEnd = LoopBound(*r, loopEnd);
  // The bounds are swapped only when both are given, so start 800 and end 200 become 200..800. A
  // single given bound keeps the other one unset.
  if (r->loopStart != kNoBound && r->loopEnd != kNoBound && r->loopStart > r->loopEnd) {
    std::swap(r->loopStart, r->loopEnd);
  }
  r->paused = false;
  r->playing = r->looping = true;
  // An omitted start position and one past the end both start the loop at frame 0.
  const std::uint32_t frame = initialPosition == kNotGiven ? 0 : FrameAt(*r, initialPosition);
  r->voice->play(frame, true);
}

}  // namespace
}  // namespace zarvo::sound

namespace zarvo {

using namespace sound;

// ---- Playback ---------------------------------------------------------------------------------
void PlaySound(int id) { PlaySound(id, 0); }

void PlaySound(int id, int position) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  // The unsigned cast turns a negative position into a huge value, so it fails the same check as
  // one that is too large.
  if (static_cast<std::uint32_t>(position) > static_cast<std::uint32_t>(kLargestId)) {
    return Report(kPlayPositionOutOfRange);
  }
  // Clearing looping means a sound that was looping plays through once when started again with
  // PlaySound.
  r->paused = r->looping = false;
  r->playing = true;
  r->voice->play(FrameAt(*r, static_cast<std::uint32_t>(position)), false);
}

// With every argument omitted, the whole sound loops from frame 0.
void LoopSound(int id) { Loop(id, kNotGiven, kNotGiven, kNotGiven); }
void LoopSound(int id, int loopStart) { Loop(id, static_cast<std::uint32_t>(loopStart), kNotGiven, kNotGiven); }
void LoopSound(int id, int loopStart, int loopEnd) {
  Loop(id, static_cast<std::uint32_t>(loopStart), static_cast<std::uint32_t>(loopEnd), kNotGiven);
}
void LoopSound(int id, int loopStart, int loopEnd, int initialPosition) {
  Loop(id, static_cast<std::uint32_t>(loopStart), static_cast<std::uint32_t>(loopEnd),
       static_cast<std::uint32_t>(initialPosition));
}

void StopSound(int id) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  // Stopping clears all three flags; pausing, by contrast, leaves playing and looping set.
  r->playing = r->looping = r->paused = false;
  r->voice->stop();
}

void PauseSound(int id) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  // Playing and looping stay set, so SoundPlaying still returns 1 while the sound is paused, and
  // ResumeSound can restart the loop from the looping flag.
  r->paused = true;
  r->voice->pause();
}

void ResumeSound(int id) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  r->paused = false;
  // A looping sound goes on looping, as its flag says.
  r->voice->resume(r->looping);
}

// ---- Levels -----------------------------------------------------------------------------------
void SetSoundPan(int id, int pan) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  // The range check comes before the positional check. An out-of-range pan on a positional sound
  // is reported, while an in-range one is ignored and the stored pan stays as it was.
  if (pan < -10000 || pan > 10000) return Report(kPanOutOfRange);
  if (r->positional) return;  // a positional sound is panned by where it is
  r->pan = pan;
  r->voice->setPan(pan);
}

void SetSoundSpeed(int id, int frequency) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  if (frequency < 100 || frequency > 100000) return Report(kFrequencyOutOfRange);
  // GetSoundSpeed returns this value; until it is set, it holds the sample rate that AddSound
  // stored.
  r->frequency = frequency;
  r->voice->setFrequency(frequency);
}

void SetSoundVolume(int id, int percent) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  if (percent < 0 || percent > 100) return Report(kVolumeOutOfRange);
  r->volume = percent;
  // For example, 50 percent gives (50 / 100.0) * -9600 = -4800. The percent is kept separately so
  // GetSoundVolume returns what was set.
  r->attenuation = AttenuationOf(percent);
  r->voice->setAttenuation(r->attenuation);
}

void SetSoundVolumeRaw(int id, int attenuation) {
  SoundRecord* r = Existing(id);
  if (r == nullptr) return;
  r->volume = attenuation;  // stored as given; a level out of range is not applied
  // The stored attenuation changes only when the voice accepts the level, while volume has already
  // taken the raw value, so GetSoundVolume returns it.
  if (r->voice->setAttenuation(attenuation)) r->attenuation = attenuation;
}

// ---- Queries ------------------------------------------------------------------------------------
int SoundExist(int id) {
  // A module that is not ready gives 0 silently; an id out of range gives 0 after a report.
  if (!State().ready) return 0;
  if (!IdInRange(id)) {
    Report(kIdOutOfRange);
    return 0;
  }
  return State().sounds.contains(id) ? 1 : 0;
}

int SoundType(int id) {
  // For a missing sound, each query returns 0, which matches a sound whose flag or level really is
  // 0.
  const SoundRecord* r = Existing(id);
  return r != nullptr && r->positional ? 1 : 0;
}
int SoundPlaying(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr && r->playing ? 1 : 0;
}
int SoundLooping(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr && r->looping ? 1 : 0;
}
int SoundPaused(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr && r->paused ? 1 : 0;
}
int GetSoundPan(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr ? r->pan : 0;
}
int GetSoundSpeed(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr ? r->frequency : 0;
}
int GetSoundVolume(int id) {
  const SoundRecord* r = Existing(id);
  return r != nullptr ? r->volume : 0;
}

}  // namespace zarvo
