// Mixing cost: CPU time per second of 44,100 Hz stereo rendered. Our cases render through the
// headless (loopback) device on a manual clock, one frame every 1/60 s; the peer, SDL2_mixer,
// mixes the same plain voices on SDL's disk audio driver writing to /dev/null with no delay.
// Each iteration is one second of audio; its time is the process's CPU time spent on it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "bench/headless_engine.h"
#include "platform/audio/audio.h"
#include "platform/os/clock.h"
#include "sound/sound_internal.h"

namespace {

using zarvo::bench::ProcessSeconds;

constexpr int kRate = 44100;

// A second of a 441 Hz sine, 16-bit mono at the output rate: it loops without a seam.
std::vector<std::int16_t> Tone() {
  std::vector<std::int16_t> out(kRate);
  for (int i = 0; i < kRate; ++i) {
    out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 441.0 * i / kRate));
  }
  return out;
}

// The engine on the headless audio device and a manual clock, with `voices` copies of the tone.
struct Engine {
  zarvo::platform::os::ManualClock clock;
  bool ready = false;

  Engine(int voices, bool positional) {
    setenv("ZARVO_AUDIO", "headless", 1);
    unsetenv("ZARVO_AUDIO_WAV");
    zarvo::platform::os::SetClock(&clock);
    if (!zarvo::bench::OpenHeadless()) return;
    const std::vector<std::int16_t> tone = Tone();
    const zarvo::SoundFormat format{1, 1, kRate, kRate * 2, 2, 16, 0};
    zarvo::MakeSoundFromData(1, reinterpret_cast<const std::uint8_t*>(tone.data()),
                             static_cast<std::uint32_t>(tone.size() * 2), format);
    if (positional) {
      // Positional sounds load from files only: the tone goes through a file once, then is cloned.
      zarvo::SoundData data;
      zarvo::GetSoundData(1, 1, &data);
      char path[] = "/tmp/zarvo-bench-tone-XXXXXX";
      const int fd = mkstemp(path);
      if (fd >= 0) {
        close(fd);
        WriteWav(path, data);
      }
      zarvo::GetSoundData(1, 0, &data);
      zarvo::DeleteSound(1);
      if (fd >= 0) {
        zarvo::Load3DSound(path, 1);
        std::remove(path);
      }
    }
    for (int v = 2; v <= voices; ++v) zarvo::CloneSound(v, 1);
    for (int v = 1; v <= voices; ++v) {
      zarvo::SetSoundVolume(v, 50 + v % 50);
      if (!positional) zarvo::SetSoundPan(v, (v * 797) % 20001 - 10000);
      zarvo::LoopSound(v, 0, -1, (v * 2 * 997) % (kRate * 2));
    }
    ready = zarvo::SoundExist(voices) == 1;
  }
  ~Engine() {
    zarvo::core::DestructModules();
    zarvo::platform::os::SetClock(nullptr);
  }

  static void WriteWav(const std::string& path, const zarvo::SoundData& d) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    auto word = [f](std::uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    std::fputs("RIFF", f);
    word(36 + d.size, 4);
    std::fputs("WAVEfmt ", f);
    word(16, 4);
    word(1, 2);
    word(d.format.channels, 2);
    word(d.format.samplesPerSecond, 4);
    word(d.format.averageBytesPerSecond, 4);
    word(d.format.blockAlign, 2);
    word(d.format.bitsPerSample, 2);
    std::fputs("data", f);
    word(d.size, 4);
    std::fwrite(d.bytes, 1, d.size, f);
    std::fclose(f);
  }

  // One second in 60 frames: 16 or 17 ms each, `frame` run before each frame's update.
  template <class PerFrame>
  void Second(PerFrame frame) {
    for (int i = 0; i < 60; ++i) {
      frame(i);
      clock.advance(i % 3 == 0 ? 16 : 17);
      zarvo::sound::Update();
    }
    zarvo::platform::audio::TakeRendered();
  }
};

void BM_SoundMix(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  Engine engine(voices, false);
  if (!engine.ready) return state.SkipWithError("the sound engine did not come up");
  for (auto _ : state) {
    const double start = ProcessSeconds();
    engine.Second([](int) {});
    state.SetIterationTime(ProcessSeconds() - start);
  }
  state.counters["voices"] = voices;
}
BENCHMARK(BM_SoundMix)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoundMix3D(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  Engine engine(voices, true);
  if (!engine.ready) return state.SkipWithError("the sound engine did not come up");
  int frames = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    engine.Second([&](int) {
      ++frames;
      // Every voice moves on its own circle; the listener turns.
      for (int v = 1; v <= voices; ++v) {
        const double a = 0.05 * frames + v;
        const float r = 100.0f + static_cast<float>(v % 16) * 50.0f;
        zarvo::PositionSound(v, r * static_cast<float>(std::cos(a)), 0, r * static_cast<float>(std::sin(a)));
      }
      zarvo::RotateListener(0, static_cast<float>(frames % 360), 0);
    });
    state.SetIterationTime(ProcessSeconds() - start);
  }
  state.counters["voices"] = voices;
}
BENCHMARK(BM_SoundMix3D)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The peer: SDL2_mixer ----------------------------------------------------------------------
std::atomic<std::int64_t> g_mixedFrames{0};

void CountMixed(void*, Uint8*, int bytes) { g_mixedFrames += bytes / 4; }  // 16-bit stereo

void BM_SoundMix_SDL2Mixer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) return state.SkipWithError(SDL_GetError());
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_Quit();
    return state.SkipWithError(Mix_GetError());
  }
  // The same tone, as the device's stereo 16-bit samples.
  std::vector<std::int16_t> stereo;
  for (std::int16_t s : Tone()) stereo.insert(stereo.end(), {s, s});
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stereo.data()), static_cast<Uint32>(stereo.size() * 2));
  Mix_AllocateChannels(voices);
  Mix_SetPostMix(CountMixed, nullptr);
  for (int v = 0; v < voices; ++v) {
    Mix_PlayChannel(v, chunk, -1);
    Mix_Volume(v, MIX_MAX_VOLUME * (50 + (v + 1) % 50) / 100);
    const int pan = ((v + 1) * 797) % 255;
    Mix_SetPanning(v, static_cast<Uint8>(255 - pan), static_cast<Uint8>(pan));
  }
  for (auto _ : state) {
    const double start = ProcessSeconds();
    const std::int64_t until = g_mixedFrames + kRate;
    while (g_mixedFrames < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.SetIterationTime(ProcessSeconds() - start);
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_Quit();
  state.counters["voices"] = voices;
}
BENCHMARK(BM_SoundMix_SDL2Mixer)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
