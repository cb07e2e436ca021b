// The platform audio layer: clips of PCM samples, voices that play them (plain ones with their
// own volume, pan and frequency; positional ones heard by one listener), streams that play
// what a decoder delivers as they go, the listener, and capture from the input device. OpenAL Soft mixes, resamples and spatialises underneath, on
// the default output device (backend "openal") or on a loopback device that renders exactly
// the samples the engine clock says have passed into memory (backend "headless").
//
// Laws the layer keeps, whatever the backend:
//  - attenuation a in hundredths of a decibel (-10,000..0): gain 10^(a/2000), -10,000 silent;
//  - pan p (-10,000..10,000): p > 0 attenuates the left channel by p/100 dB, p < 0 the right,
//    +-10,000 silences that channel; at 0 both channels play at full level, mono sounds too;
//  - frequency f: the clip plays f / its own rate times as fast; a stream's pitch r plays its
//    source r times as fast (pitch and tempo together);
//  - positions are in the engine's left-handed coordinates (x right, y up, z ahead); distances
//    follow the inverse-distance law gain = min / d, clamped to 1 inside the minimum and held
//    beyond the maximum; nothing moving shifts pitch.
// Listener and positional settings are deferred: they wait in the layer until CommitDeferred.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::platform::audio {

inline constexpr int kOutputRate = 44100;   // the headless device's rate (stereo float)
inline constexpr int kCaptureRate = 22050;  // recordings: 16-bit mono at this rate

// The gain of an attenuation in hundredths of a decibel: 10^(a/2000); -10,000 and below are silent.
inline float AttenuationGain(int hundredthsOfDecibel) {
  return hundredthsOfDecibel <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

// The volume law of music and video, v percent: (v - 100) x 25 hundredths of a decibel, v
// heard as 100 above it, silent at 0 and below (100 is 0 dB, 50 is -12.5 dB, 1 is -24.75 dB).
inline int StreamVolumeAttenuation(int percent) {
  if (percent <= 0) return -10000;
  return (std::min(percent, 100) - 100) * 25;
}

// ---- Device -----------------------------------------------------------------------------------
// Opens a backend once: ZARVO_AUDIO=openal|headless forces one; unset, the default output
// device when one opens, else headless (with one line on stderr). False when none could open.
// Each module that uses the device starts it; the device stays open until each has shut it down.
bool Start();
// One user lets go; the last releases every clip, voice and stream's device objects, then the device.
void Shutdown();
// A user's hold on the device: started when first needed, let go once.
class DeviceHold {
 public:
  bool take() { return held_ || (held_ = Start()); }  // true while the device is held
  void release() {
    if (held_) Shutdown();
    held_ = false;
  }
  bool held() const { return held_; }

 private:
  bool held_ = false;
};
bool Ready();                    // a backend is open
std::string_view BackendName();  // "openal", "headless" or "" when none is open
// Brings the device up to the engine clock: the headless device renders the samples due since
// it opened. Called at each media update and before anything time-dependent is read.
void CatchUp();

// ---- Clips ------------------------------------------------------------------------------------
// A clip's sample layout: 8-bit samples are unsigned (silence 128), 16-bit ones signed
// little-endian; channels interleaved.
struct PcmFormat {
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  int frameBytes() const { return channels * bits / 8; }
};

class Clip;  // samples uploaded to the device; shared by every voice that plays them
// A clip of whole frames of `bytes`; `positional` clips must be mono. Null when the format is
// not one of the above or the device refuses the samples.
std::shared_ptr<Clip> MakeClip(PcmFormat format, std::span<const std::uint8_t> bytes, bool positional);

// ---- Voices -----------------------------------------------------------------------------------
struct Position {
  float x = 0, y = 0, z = 0;
};

class Voice {
 public:
  virtual ~Voice() = default;
  // Playback; frames count sample frames of the clip.
  virtual void play(std::uint32_t frame, bool loop) = 0;  // stop, move to the frame, start
  virtual void stop() = 0;                                // stop and rewind
  virtual void pause() = 0;                               // stop where it is
  virtual void resume(bool loop) = 0;                     // play on from where it is
  virtual bool playing() = 0;
  virtual std::uint32_t frame() = 0;                      // the play cursor
  virtual void setFrame(std::uint32_t frame) = 0;
  virtual std::uint32_t frames() const = 0;               // the clip's length
  // Levels: false (and the level kept) when the value is out of range.
  virtual bool setAttenuation(int hundredthsOfDecibel) = 0;
  virtual bool setPan(int pan) = 0;                       // plain voices only
  virtual bool setFrequency(int hertz) = 0;               // > 0; pitch = hertz / the clip's rate
  // Positional voices only; deferred.
  virtual void setPosition(Position p) = 0;               // non-finite values are never sent
  virtual void setDistances(float minimum, float maximum) = 0;  // both finite and > 0, else ignored
};

// A voice of the clip (plain or positional as the clip was made), stopped at frame 0 with
// attenuation 0, pan 0 and the clip's own rate. Null when the device has no source left.
std::unique_ptr<Voice> MakeVoice(std::shared_ptr<Clip> clip);

// ---- Streams ----------------------------------------------------------------------------------
// What a stream plays: float samples at full scale 1.0, channels interleaved, at the source's
// own rate. A stream calls it from the thread that feeds it, one call at a time.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual int channels() const = 0;  // mono plays on both sides; beyond two, the first two are heard
  virtual int rate() const = 0;      // frames per second
  // Up to `frames` frames into `out`; fewer only at the end, 0 once it is reached. A source that
  // cannot decode further ends there.
  virtual std::size_t read(float* out, std::size_t frames) = 0;
  // Back to the first frame; false (the source stays at its end) when it cannot.
  virtual bool rewind() = 0;
  // Why the source ended before its end; empty while it decodes.
  virtual std::string failure() const { return {}; }
};

// A voice fed from a source through a queue of device buffers, refilled as it plays: by the
// headless device before each block it renders, by a feeder thread on a real device. It plays
// left to the left output and right to the right, at exactly its gain.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual void play() = 0;   // plays on from the cursor; a stream at its end ends again at once
  virtual void pause() = 0;  // holds the cursor
  virtual void stop() = 0;   // stops and rewinds the source
  virtual void setLooping(bool loop) = 0;  // at its end the source rewinds and plays on without a gap
  virtual bool playing() = 0;              // started and neither paused, stopped nor ended
  // True once each time the stream has played its source's last frame (never while looping).
  virtual bool takeEnded() = 0;
  virtual double seconds() = 0;  // the source's time at the play cursor
  virtual void setAttenuation(int hundredthsOfDecibel) = 0;  // clamped to -10,000..0
  virtual void setGain(float share) = 0;                      // a share of full scale, 0..1
  virtual void setPitch(float ratio) = 0;                     // > 0, else ignored
};

// A stream of the source, stopped at its first frame with gain 1 and pitch 1. Null without a
// device, for a source of no channels or rate, or when the device has no source left.
std::unique_ptr<Stream> MakeStream(std::unique_ptr<StreamSource> source);

// ---- Listener (deferred) ------------------------------------------------------------------------
void SetListenerPosition(Position p);
void SetListenerOrientation(Position front, Position top);
// Sends every deferred listener and voice setting to the device at once.
void CommitDeferred();

// ---- Capture ------------------------------------------------------------------------------------
class Capture {
 public:
  virtual ~Capture() = default;
  // Moves the samples that have arrived (16-bit mono at kCaptureRate) into `out`, at most
  // `maxFrames`; returns how many.
  virtual std::size_t read(std::int16_t* out, std::size_t maxFrames) = 0;
};
// Starts capturing from the backend's input (headless: ZARVO_AUDIO_INPUT). Null when there is
// no input device.
std::unique_ptr<Capture> OpenCapture();

// ---- For tests ----------------------------------------------------------------------------------
// Makes Start fail to open the real device (as on a machine with no sound card), or every
// backend (as on a machine where no audio works at all). Both false: the normal behaviour.
void SetOpenFailures(bool realDevice, bool everyBackend);
// The headless device's output since the last take: interleaved left/right floats.
std::vector<float> TakeRendered();

}  // namespace zarvo::platform::audio
