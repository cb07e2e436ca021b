// The platform audio layer: clips of PCM samples, voices that play them (plain ones with their
// own volume, pan and frequency; positional ones heard by one listener), the listener, and
// capture from the input device. OpenAL Soft mixes, resamples and spatialises underneath, on
// the default output device (backend "openal") or on a loopback device that renders exactly
// the samples the engine clock says have passed into memory (backend "headless").
//
// Laws the layer keeps, whatever the backend:
//  - attenuation a in hundredths of a decibel (-10,000..0): gain 10^(a/2000), -10,000 silent;
//  - pan p (-10,000..10,000): p > 0 attenuates the left channel by p/100 dB, p < 0 the right,
//    +-10,000 silences that channel; at 0 both channels play at full level, mono sounds too;
//  - frequency f: the clip plays f / its own rate times as fast;
//  - positions are in the engine's left-handed coordinates (x right, y up, z ahead); distances
//    follow the inverse-distance law gain = min / d, clamped to 1 inside the minimum and held
//    beyond the maximum; nothing moving shifts pitch.
// Listener and positional settings are deferred: they wait in the layer until CommitDeferred.
#pragma once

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

// ---- Device -----------------------------------------------------------------------------------
// Opens a backend once: ZARVO_AUDIO=openal|headless forces one; unset, the default output
// device when one opens, else headless (with one line on stderr). False when none could open.
bool Start();
void Shutdown();                 // releases every clip and voice's device objects, then the device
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
