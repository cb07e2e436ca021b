// Sprites per frame: N moving 32 x 32 alpha-blended sprites of one image, each repositioned
// every frame with Sprite and drawn by the frame step at 640 x 480 headless; and the same
// workload through SDL2's software renderer. Time per iteration is the frame time. The engine
// runs on a manual clock, so the 60 Hz retrace that presenting waits for costs no time: the
// frame time is the work.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include "bench/headless_engine.h"
#include "core/modules.h"
#include "platform/os/clock.h"
#include "zarvo.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSide = 32;

using zarvo::bench::OpenHeadless;

// CPU time of every thread of the process, in seconds: the work a frame costs on both cores,
// which other programs sharing the machine disturb far less than the time on the clock.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void ReportFrames(benchmark::State& state, int n, double cpuSeconds) {
  const auto frames = static_cast<double>(state.iterations());
  state.counters["sprites_per_s"] = benchmark::Counter(n * frames, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = cpuSeconds * 1000 / frames;
}

// A ball-like picture whose alpha falls off towards the edges, so every pixel blends.
std::uint32_t Texel(int x, int y) {
  const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1;
  const int alpha = std::max(0, 255 - (dx * dx + dy * dy) / 8);
  return static_cast<std::uint32_t>(alpha) << 24 | static_cast<std::uint32_t>(x * 8) << 16 | 0x8000u |
         static_cast<std::uint32_t>(y * 8);
}

// Sprite i's position in frame f: moving diagonally, wrapping inside the screen.
void Position(int i, int f, int& x, int& y) {
  x = (i * 97 + f * 3) % (kWidth - kSide);
  y = (i * 61 + f * 2) % (kHeight - kSide);
}

void BM_SpriteBench(benchmark::State& state) {
  zarvo::platform::os::ManualClock clock;
  zarvo::platform::os::SetClock(&clock);
  if (!OpenHeadless()) return state.SkipWithError("no display");
  const int n = static_cast<int>(state.range(0));
  zarvo::MakeImage(1, kSide, kSide);
  zarvo::LockImage(1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t t = Texel(x, y);
      zarvo::WriteImagePixel(1, y, x, static_cast<int>(t >> 24), static_cast<int>((t >> 16) & 255),
                             static_cast<int>((t >> 8) & 255), static_cast<int>(t & 255));
    }
  }
  zarvo::UnlockImage(1);
  int frame = 0;
  auto step = [&] {
    for (int i = 0; i < n; ++i) {
      int x, y;
      Position(i, frame, x, y);
      zarvo::Sprite(i + 1, static_cast<float>(x), static_cast<float>(y), 1);
    }
    zarvo::Refresh();
    ++frame;
  };
  step();  // makes the sprites: the frames measured move them
  const double cpuStart = ProcessSeconds();
  for (auto _ : state) step();
  ReportFrames(state, n, ProcessSeconds() - cpuStart);
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}
BENCHMARK(BM_SpriteBench)->Arg(1000)->Arg(10000)->Arg(40000)->Arg(50000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpriteBench_SDL2Software(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < kSide; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(image->pixels) + y * image->pitch);
    for (int x = 0; x < kSide; ++x) row[x] = Texel(x, y);
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  int frame = 0;
  const double cpuStart = ProcessSeconds();
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 128, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < n; ++i) {
      SDL_Rect dst{0, 0, kSide, kSide};
      Position(i, frame, dst.x, dst.y);
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
    benchmark::ClobberMemory();
    ++frame;
  }
  ReportFrames(state, n, ProcessSeconds() - cpuStart);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(image);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_SpriteBench_SDL2Software)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(14250)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
