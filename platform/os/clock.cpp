/*
 * Gives the engine its clock: CurrentClock returns the clock last passed to SetClock, or else a
 * SystemClock built on first use. The caller keeps ownership of any clock it installs.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <thread>

namespace zarvo::platform::os {
namespace {

Clock*& Installed() {
  static Clock* clock = nullptr;
  return clock;
}

}  // namespace

std::uint32_t SystemClock::milliseconds() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast keeps only the low 32 bits of the count, which is why readings wrap and must be
  // compared by subtraction.
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SystemClock::sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Clock& CurrentClock() {
  static SystemClock system;
  Clock* installed = Installed();
  return installed != nullptr ? *installed : system;
}

void SetClock(Clock* clock) { Installed() = clock; }

}  // namespace zarvo::platform::os
