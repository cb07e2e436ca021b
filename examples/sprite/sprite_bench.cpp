// How many sprites hold 60 frames per second: N moving 32 x 32 alpha-blended sprites of one
// image, each repositioned every frame with Sprite and drawn by Refresh, at 640 x 480 headless.
// Prints the frame time at 1,000, 10,000 and 50,000 sprites and the largest N whose frame time
// stays within 1/60 s. `sprite_bench full` measures longer and searches finer; without the
// argument a short run shows the same figures roughly. Presenting waits for the display's
// retrace (60 Hz) when a frame comes sooner than 16 ms after the last one; the bench idles
// between frames, so that wait never falls inside a measured frame and the times are the work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

namespace {

constexpr int kWidth = 640, kHeight = 480, kSide = 32;
int g_made = 0;   // sprites 1..g_made exist
int g_frame = 0;

// Median frame time in milliseconds of `frames` frames of n moving sprites.
double FrameTime(int n, int frames) {
  for (int i = n + 1; i <= g_made; ++i) DeleteSprite(i);
  g_made = n;
  std::vector<double> times;
  for (int f = 0; f < frames + 1; ++f, ++g_frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(17));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
      const int x = (i * 97 + g_frame * 3) % (kWidth - kSide), y = (i * 61 + g_frame * 2) % (kHeight - kSide);
      Sprite(i + 1, static_cast<float>(x), static_cast<float>(y), 1);
    }
    Refresh();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (f > 0) times.push_back(took.count());  // the first frame makes the new sprites
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
  const int frames = full ? 31 : 3;
  setenv("ZARVO_VIDEO", "headless", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, kWidth, kHeight, 32, nullptr, "Sprite bench") != 0) return 1;
  AutoRefreshOff();

  // A ball whose alpha falls off towards its edge, so every pixel blends.
  MakeImage(1, kSide, kSide);
  LockImage(1);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int dx = 2 * x - kSide + 1, dy = 2 * y - kSide + 1;
      WriteImagePixel(1, y, x, std::max(0, 255 - (dx * dx + dy * dy) / 8), x * 8, 128, y * 8);
    }
  }
  UnlockImage(1);

  for (int n : {1000, 10000, 50000}) std::printf("%6d sprites: %6.2f ms per frame\n", n, FrameTime(n, frames));

  // Largest N at 60 frames per second, by bisection.
  constexpr double kBudget = 1000.0 / 60;
  int low = 0, high = 200000;
  const int step = full ? 250 : 5000;
  while (high - low > step) {
    const int mid = (low + high) / 2 / step * step;
    if (FrameTime(mid, frames) <= kBudget) {
      low = mid;
    } else {
      high = mid;
    }
  }
  std::printf("largest N at 60 frames per second: %d\n", low);
  return errorSlot == 0 ? 0 : 1;
}
