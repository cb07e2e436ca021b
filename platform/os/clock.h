// The engine's millisecond clock. The system clock is monotonic; tests install a manual
// clock and advance it by hand, so no test has to sleep to check timing.
#pragma once

#include <cstdint>

namespace zarvo::platform::os {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t milliseconds() = 0;   // wraps after 2^32 ms; compare by subtraction
  virtual void sleep(std::uint32_t ms) = 0;   // give up the processor for about ms
};

// Monotonic time since an arbitrary start, in milliseconds.
class SystemClock final : public Clock {
 public:
  std::uint32_t milliseconds() override;
  void sleep(std::uint32_t ms) override;
};

// Time that moves only when told to; sleeping advances it by the slept amount.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t milliseconds() override { return now_; }
  void sleep(std::uint32_t ms) override { now_ += ms; }
  void advance(std::uint32_t ms) { now_ += ms; }
  void set(std::uint32_t ms) { now_ = ms; }

 private:
  std::uint32_t now_;
};

// The clock the engine reads. SetClock(nullptr) returns to the system clock.
Clock& CurrentClock();
void SetClock(Clock* clock);

}  // namespace zarvo::platform::os
