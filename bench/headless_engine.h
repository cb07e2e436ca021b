// The engine as a benchmark brings it up: fresh, headless, 640 x 480 unless asked otherwise.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "core/modules.h"
#include "zarvo.h"

namespace zarvo::bench {

// Brings up a fresh headless engine on the current clock; false when the display cannot open.
inline bool OpenHeadless(int width = 640, int height = 480) {
  static std::int32_t errorSlot = 0;
  setenv("ZARVO_VIDEO", "headless", 1);
  unsetenv("ZARVO_INPUT");
  core::DestructModules();
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  return OpenDisplay(1, width, height, 32, nullptr, "") == 0;
}

// CPU time of the whole process (every thread) in seconds, for benchmarks whose work runs on
// more than the calling thread.
inline double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace zarvo::bench
