// The window layer's own costs: showing a 640 by 480 frame on the headless window (the
// copy every present makes) and decoding a cursor file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/os/clock.h"
#include "platform/window/cursor_file.h"
#include "platform/window/window.h"

namespace {

namespace pw = zarvo::platform::window;

void BM_HeadlessPresent640x480(benchmark::State& state) {
  setenv("ZARVO_VIDEO", "headless", 1);
  zarvo::platform::os::ManualClock clock;  // the retrace wait passes at once
  zarvo::platform::os::SetClock(&clock);
  pw::CreateMainWindow({"bench12345", "bench", pw::Frame::Popup, false, 0, 0, 640, 480, nullptr});
  std::vector<std::uint32_t> frame(640 * 480, 0x00C0C0C0u);
  for (auto _ : state) {
    pw::PresentTarget().show(frame.data(), 640, 480, 640 * 4);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
  pw::Shutdown();
  zarvo::platform::os::SetClock(nullptr);
}
BENCHMARK(BM_HeadlessPresent640x480);

// A 32 by 32 cursor with 32-bit pixels, the common kind.
std::vector<std::uint8_t> CursorFile() {
  std::vector<std::uint8_t> f = {0, 0, 2, 0, 1, 0, 32, 32, 0, 0, 4, 0, 4, 0};
  auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) f.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  put32(40 + 32 * 32 * 4 + 32 * 4);
  put32(22);
  for (std::uint32_t v : {40u, 32u, 64u}) put32(v);
  f.insert(f.end(), {1, 0, 32, 0});
  for (int i = 0; i < 6; ++i) put32(0);
  for (int i = 0; i < 32 * 32; ++i) put32(0xFF336699u);
  f.resize(f.size() + 32 * 4, 0);
  return f;
}

void BM_ReadCursor32(benchmark::State& state) {
  std::vector<std::uint8_t> file = CursorFile();
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(pw::ReadCursor(file, 32, &error));
}
BENCHMARK(BM_ReadCursor32);

}  // namespace
