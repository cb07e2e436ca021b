// 2D commands on the headless 640 x 480 display: dots with and without the program's pixel
// lock, lines, whole-bitmap effects and copies, and start-up from the first engine call to the
// first frame presented (the 100 ms settle of OpenDisplay included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench/headless_engine.h"
#include "core/modules.h"
#include "platform/window/window.h"
#include "zarvo.h"

namespace {

using zarvo::bench::OpenHeadless;

// Dots in a 256 x 256 block, one pixel after another.
void DrawDots(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    zarvo::Dot(i & 255, (i >> 8) & 255, 0xFF000000u | static_cast<std::uint32_t>(i));
    ++i;
  }
  state.counters["dots_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DotLockedPerDot(benchmark::State& state) {
  if (!OpenHeadless()) return state.SkipWithError("no display");
  DrawDots(state);
}
BENCHMARK(BM_DotLockedPerDot);

void BM_DotInsideLockPixels(benchmark::State& state) {
  if (!OpenHeadless()) return state.SkipWithError("no display");
  zarvo::LockPixels();
  DrawDots(state);
  zarvo::UnlockPixels();
}
BENCHMARK(BM_DotInsideLockPixels);

// Lines across the display: horizontal (640 pixels) and diagonal (480 pixels).
void BM_Line(benchmark::State& state) {
  if (!OpenHeadless()) return state.SkipWithError("no display");
  const bool diagonal = state.range(0) != 0;
  zarvo::Ink(0xFF800080u, 0);
  for (auto _ : state) {
    if (diagonal) {
      zarvo::Line(0, 0, 480, 480);
    } else {
      zarvo::Line(0, 240, 640, 240);
    }
  }
  const double pixels = diagonal ? 480 : 640;
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pixels_per_s"] =
      benchmark::Counter(pixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Line)->Arg(0)->Arg(1);

// Pixels per second of a whole-bitmap command on a 640 x 480 bitmap of changing pixels.
template <class Command>
void OnBitmap(benchmark::State& state, Command command) {
  if (!OpenHeadless()) return state.SkipWithError("no display");
  zarvo::CreateBitmap(1, 640, 480);
  zarvo::BoxGradient(0, 0, 640, 480, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu);
  for (auto _ : state) command();
  state.counters["pixels_per_s"] =
      benchmark::Counter(640.0 * 480.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BlurBitmap(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  OnBitmap(state, [size] { zarvo::BlurBitmap(1, size); });
}
BENCHMARK(BM_BlurBitmap)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_FadeBitmap(benchmark::State& state) {
  OnBitmap(state, [] { zarvo::FadeBitmap(1, 99); });
}
BENCHMARK(BM_FadeBitmap)->Unit(benchmark::kMillisecond);

void BM_MirrorBitmap(benchmark::State& state) {
  OnBitmap(state, [] { zarvo::MirrorBitmap(1); });
}
BENCHMARK(BM_MirrorBitmap)->Unit(benchmark::kMillisecond);

// A 640 x 480 bitmap onto the screen: as wide (the device's copy) or 320 wide (pixel by pixel).
void BM_CopyBitmapArea(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  OnBitmap(state, [width] { zarvo::CopyBitmapArea(1, 0, 0, 640, 480, 0, 0, 0, width, 480); });
}
BENCHMARK(BM_CopyBitmapArea)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond);

// What the program's start-up does up to its first picture: the record, OpenDisplay (window,
// device, modules, the 100 ms settle) and the first frame presented after it.
void BM_StartUpToFirstPresentedFrame(benchmark::State& state) {
  namespace pw = zarvo::platform::window;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!OpenHeadless()) return state.SkipWithError("no display");
    const int shown = pw::HeadlessLastFrame().presentCount;
    while (pw::HeadlessLastFrame().presentCount == shown) zarvo::Refresh();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_StartUpToFirstPresentedFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
