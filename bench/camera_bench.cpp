// The camera loop: C cameras (1, 4, 16), each with a backdrop and a viewport, tiling a 640 x 480
// headless screen, with an empty scene. The frame clears every pixel once (colour and depth)
// whatever C is, so the time a frame takes beyond one camera's is what a camera costs above its
// clears. Time per iteration is the frame time, on a manual clock (presenting waits for nothing).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/headless_engine.h"
#include "core/modules.h"
#include "platform/os/clock.h"
#include "zarvo.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

using zarvo::bench::OpenHeadless;

// Cameras 0 .. count-1 as the tiles of a square-ish grid over the screen, each its own colour.
void TileCameras(int count) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    if (i != 0) zarvo::MakeCamera(i);
    const int column = i % columns, row = i / columns;
    zarvo::SetCameraView(i, column * kWidth / columns, row * kHeight / rows, (column + 1) * kWidth / columns,
                         (row + 1) * kHeight / rows);
    zarvo::ShowBackdrop(i);
    zarvo::SetBackdropColor(i, zarvo::Rgb(i * 15 % 256, 64, 255 - i * 15 % 256));
    zarvo::PositionCamera(i, static_cast<float>(i), 0, -10);
  }
}

void BM_CameraLoop(benchmark::State& state) {
  zarvo::platform::os::ManualClock clock;
  zarvo::platform::os::SetClock(&clock);
  if (!OpenHeadless()) return state.SkipWithError("no display");
  const int cameras = static_cast<int>(state.range(0));
  TileCameras(cameras);
  for (auto _ : state) zarvo::Refresh();
  const auto frames = static_cast<double>(state.iterations());
  state.counters["cameras_per_s"] = benchmark::Counter(cameras * frames, benchmark::Counter::kIsRate);
  state.counters["pixels_cleared_per_s"] =
      benchmark::Counter(static_cast<double>(kWidth) * kHeight * frames, benchmark::Counter::kIsRate);
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}
BENCHMARK(BM_CameraLoop)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
