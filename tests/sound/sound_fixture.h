// A running sound module on the headless (loopback) audio device with the manual clock, WAV
// fixtures written byte by byte, and measures of what the device rendered.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "core/modules.h"
#include "platform/audio/audio.h"
#include "platform/window/message_box.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo::testing {

inline constexpr int kRate = platform::audio::kOutputRate;

// Little-endian PCM WAV bytes: the 44-byte header, then the samples as given.
inline std::string WavBytes(int channels, int rate, int bits, const std::string& samples) {
  std::string out;
  auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const int align = channels * bits / 8;
  out += "RIFF";
  put(static_cast<std::uint32_t>(36 + samples.size()), 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * align), 4);
  put(static_cast<std::uint32_t>(align), 2);
  put(static_cast<std::uint32_t>(bits), 2);
  out += "data";
  put(static_cast<std::uint32_t>(samples.size()), 4);
  return out + samples;
}

// 16-bit samples, interleaved as given.
inline std::string Samples16(const std::vector<std::int16_t>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * 2);
}

// `frames` frames of a sine at `hertz` and `amplitude` (of full scale) at `rate`.
inline std::vector<std::int16_t> Sine(double hertz, int rate, int frames, double amplitude = 0.5) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    out[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)));
  }
  return out;
}

// What the device rendered, split into its channels.
struct Stereo {
  std::vector<float> left, right;
};

inline double Rms(const std::vector<float>& v) {
  double sum = 0;
  for (float f : v) sum += static_cast<double>(f) * f;
  return v.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(v.size()));
}

inline double Peak(const std::vector<float>& v) {
  double peak = 0;
  for (float f : v) peak = std::max(peak, static_cast<double>(std::fabs(f)));
  return peak;
}

// The frequency of a steady tone: upward zero crossings over the span between the first and
// the last one.
inline double ToneFrequency(const std::vector<float>& v, int rate) {
  long first = -1, last = -1, count = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++count;
    }
  }
  return count < 2 ? 0.0 : (count - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

// Wires the modules as start-up does, but without a display: the camera module's complaint that
// it found no 3D device is expected here and taken off the message log.
inline void WireModulesWithoutDisplay() {
  core::ConstructSecondGroup();
  platform::window::ClearRecordedMessageBoxes();
}

class SoundTest : public EngineTest {
 protected:
  void SetUp() override {
    setenv("ZARVO_AUDIO", "headless", 1);
    unsetenv("ZARVO_AUDIO_WAV");
    unsetenv("ZARVO_AUDIO_INPUT");
    EngineTest::SetUp();
    WireModulesWithoutDisplay();
    ASSERT_EQ(platform::audio::BackendName(), "headless");
  }
  void TearDown() override {
    EngineTest::TearDown();
    platform::audio::SetOpenFailures(false, false);
  }

  // Writes a WAV file into the test's folder and returns its path.
  std::string File(const std::string& name, const std::string& bytes) { return folder.write(name, bytes); }

  // Loads a mono 16-bit sound of these samples as `id`.
  void LoadMono(int id, const std::vector<std::int16_t>& samples, int rate = kRate, bool positional = false) {
    const std::string path = File("s" + std::to_string(id) + ".wav", WavBytes(1, rate, 16, Samples16(samples)));
    if (positional) {
      Load3DSound(path.c_str(), id);
    } else {
      LoadSound(path.c_str(), id);
    }
    ASSERT_EQ(SoundExist(id), 1);
  }

  // Lets `ms` pass and runs the frame's media update.
  void Frame(std::uint32_t ms = 16) {
    clock.advance(ms);
    sound::Update();
  }

  // Drops what was rendered so far.
  static void Discard() { platform::audio::TakeRendered(); }

  // Lets `ms` pass (in frames of 10 ms) and returns what was rendered in that time.
  Stereo Listen(std::uint32_t ms) {
    Discard();
    for (std::uint32_t t = 0; t < ms; t += 10) Frame(std::min<std::uint32_t>(10, ms - t));
    return Split(platform::audio::TakeRendered());
  }

  static Stereo Split(const std::vector<float>& frames) {
    Stereo out;
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
      out.left.push_back(frames[i]);
      out.right.push_back(frames[i + 1]);
    }
    return out;
  }

  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : platform::window::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  TempFolder folder;
};

}  // namespace zarvo::testing
