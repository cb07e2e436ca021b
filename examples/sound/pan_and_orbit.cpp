// Pan and orbit: writes a chirp as a WAV file and loads it, makes a tone from raw samples, sweeps
// the tone from the left speaker to the right, then circles the chirp as a 3D sound around a
// listener that turns the other way, printing where it is. Space moves on to the next part,
// Escape ends. Without a person at the keyboard (a headless run) an input script presses space
// and Escape; ZARVO_AUDIO_WAV=file keeps what the headless device played.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

// Little-endian 16-bit mono samples as a WAV file.
static void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
  auto word = [](std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  const auto size = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  out << "RIFF";
  word(out, 36 + size, 4);
  out << "WAVEfmt ";
  word(out, 16, 4);
  word(out, 1, 2);  // PCM
  word(out, 1, 2);  // mono
  word(out, static_cast<std::uint32_t>(rate), 4);
  word(out, static_cast<std::uint32_t>(rate * 2), 4);
  word(out, 2, 2);
  word(out, 16, 2);
  out << "data";
  word(out, size, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), size);
}

// A second that sweeps from 300 Hz up to 1,200 Hz.
static std::vector<std::int16_t> Chirp(int rate) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(rate));
  double phase = 0;
  for (int i = 0; i < rate; ++i) {
    phase += 2 * std::numbers::pi * (300.0 + 900.0 * i / rate) / rate;
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(12000 * std::sin(phase));
  }
  return out;
}

// Runs frames until space (true: go on) or Escape, or the window closing (false: stop), or the
// time is up (true). `step` runs once per frame with the milliseconds since the part began.
template <class Step>
static bool Part(std::uint32_t longest, Step step) {
  const std::uint32_t start = Timer();
  bool spaceWasDown = SpaceKey() != 0;
  while (PumpMessages() == 0) {
    const std::uint32_t now = Timer() - start;
    if (now >= longest) return true;
    step(now);
    if (EscapeKey() == 1) return false;
    const bool spaceDown = SpaceKey() != 0;
    if (spaceDown && !spaceWasDown) return true;
    spaceWasDown = spaceDown;
    Wait(10);
  }
  return false;
}

int main() {
  setenv("ZARVO_INPUT", "2500:key=space,6000:key=escape", 0);  // kept when the caller gave one
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Pan and orbit") != 0) return 1;

  // The chirp, through a file.
  const int rate = 22050;
  const std::string chirpFile = (std::filesystem::temp_directory_path() / "zarvo-example-chirp.wav").string();
  WriteWav(chirpFile, Chirp(rate), rate);
  Load3DSound(chirpFile.c_str(), 1);
  std::filesystem::remove(chirpFile);

  // The tone, from raw samples: a second of 440 Hz.
  std::vector<std::int16_t> tone(static_cast<std::size_t>(rate));
  for (int i = 0; i < rate; ++i) tone[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(10000 * std::sin(2 * std::numbers::pi * 440.0 * i / rate));
  const SoundFormat format{1, 1, static_cast<std::uint32_t>(rate), static_cast<std::uint32_t>(rate * 2), 2, 16, 0};
  MakeSoundFromData(2, reinterpret_cast<const std::uint8_t*>(tone.data()), static_cast<std::uint32_t>(tone.size() * 2), format);
  if (SoundExist(1) == 0 || SoundExist(2) == 0) {
    std::printf("the sounds could not be made (error %d)\n", errorSlot);
    return 1;
  }

  // Part 1: the tone sweeps from left to right over four seconds.
  std::printf("tone: left to right (space: next)\n");
  LoopSound(2);
  int lastSecond = -1;
  const bool goOn = Part(4000, [&](std::uint32_t t) {
    SetSoundPan(2, -10000 + static_cast<int>(20000.0 * t / 4000));
    if (static_cast<int>(t / 1000) != lastSecond) std::printf("  pan %6d\n", GetSoundPan(2));
    lastSecond = static_cast<int>(t / 1000);
  });
  StopSound(2);

  // Part 2: the chirp circles 3 units from the listener, once every four seconds, while the
  // listener turns slowly the other way.
  if (goOn) {
    std::printf("chirp: circling the listener (Escape: end)\n");
    LoopSound(1);
    lastSecond = -1;
    Part(8000, [&](std::uint32_t t) {
      const double turn = 2 * std::numbers::pi * t / 4000;
      PositionSound(1, static_cast<float>(300 * std::sin(turn)), 0, static_cast<float>(300 * std::cos(turn)));
      RotateListener(0, -static_cast<float>(t) / 100.0f, 0);
      if (static_cast<int>(t / 1000) != lastSecond) {
        std::printf("  sound at (%6.1f, %6.1f)  listener turned %5.1f degrees\n", SoundPositionX(1), SoundPositionZ(1),
                    ListenerAngleY());
      }
      lastSecond = static_cast<int>(t / 1000);
    });
    StopSound(1);
  }
  std::printf("done\n");
  return 0;
}
