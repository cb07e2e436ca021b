// A running engine's media modules (sound, music, animation) on the headless audio device and
// the manual clock, music files written through libsndfile, MIDI files written byte by byte,
// and measures of what the device rendered.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "core/window_internal.h"
#include "music/music.h"
#include "tests/sound/sound_fixture.h"

namespace zarvo::testing {

// Frame values of a signal at `rate`: f(i) for frame i (the same in every channel).
using Signal = std::function<float(int frame)>;

inline Signal SineWave(double hertz, int rate, double amplitude = 0.5) {
  return [=](int i) { return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate)); };
}

// The strongest frequency between `low` and `high` Hz, searched in 0.1 Hz steps of a
// Hann-windowed discrete Fourier transform (for tones rich in partials, such as a piano's).
inline double StrongestFrequency(const std::vector<float>& v, int rate, double low, double high) {
  const std::size_t n = v.size();
  std::vector<double> windowed(n);
  for (std::size_t i = 0; i < n; ++i) {
    windowed[i] = v[i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
  }
  double best = 0, bestPower = -1;
  for (double f = low; f <= high; f += 0.1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi * f / rate);
    std::complex<double> turn = 1, sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      sum += windowed[i] * turn;
      turn *= step;
    }
    if (std::norm(sum) > bestPower) {
      bestPower = std::norm(sum);
      best = f;
    }
  }
  return best;
}

// A Standard MIDI File of format 0 with one track of the given events (delta times included);
// the end-of-track event is added.
inline std::string MidiFile(const std::string& events, int division = 480) {
  auto be = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
  };
  const std::string track = events + std::string("\x00\xFF\x2F\x00", 4);
  return "MThd" + be(6, 4) + be(0, 2) + be(1, 2) + be(static_cast<std::uint32_t>(division), 2) + "MTrk" +
         be(static_cast<std::uint32_t>(track.size()), 4) + track;
}

class MusicTest : public SoundTest {
 protected:
  void SetUp() override {
    unsetenv("ZARVO_SOUNDFONT");
    unsetenv("ZARVO_CD_TRACKS");
    SoundTest::SetUp();
  }

  // Writes `seconds` of the signal in libsndfile's `format` and returns the path; empty (with
  // the reason printed) when libsndfile cannot write that format here.
  std::string Write(const std::string& name, int format, int rate, int channels, double seconds, const Signal& signal) {
    const std::string path = folder / name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    if (sf_format_check(&info) == 0) {
      std::printf("libsndfile cannot write %s here\n", name.c_str());
      return "";
    }
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sf == nullptr) {
      std::printf("libsndfile cannot write %s: %s\n", name.c_str(), sf_strerror(nullptr));
      return "";
    }
    const int frames = static_cast<int>(seconds * rate);
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int i = 0; i < frames; ++i) samples.insert(samples.end(), static_cast<std::size_t>(channels), signal(i));
    sf_writef_float(sf, samples.data(), frames);
    sf_close(sf);
    return path;
  }

  // A 16-bit mono WAV piece of the signal at the output rate, loaded as `id`.
  void LoadWav(int id, double seconds, const Signal& signal) {
    const std::string path = Write("m" + std::to_string(id) + ".wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1,
                                   seconds, signal);
    LoadMusic(path.c_str(), id);
    ASSERT_EQ(MusicExist(id), 1);
  }

  // Lets `ms` pass and runs the media updates, as a frame step does.
  void Step(std::uint32_t ms = 10) {
    clock.advance(ms);
    core::MediaUpdates();
  }

  // Lets `ms` pass in steps of 10 ms and returns what was rendered meanwhile.
  Stereo Listen(std::uint32_t ms) {
    Discard();
    for (std::uint32_t t = 0; t < ms; t += 10) Step(std::min<std::uint32_t>(10, ms - t));
    return Split(platform::audio::TakeRendered());
  }
};

}  // namespace zarvo::testing
