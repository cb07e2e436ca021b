#include <gtest/gtest.h>

#include "platform/os/clock.h"

namespace zarvo::platform::os {
namespace {

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(100);
  SetClock(&clock);
  EXPECT_EQ(CurrentClock().milliseconds(), 100u);
  clock.advance(15);
  CurrentClock().sleep(5);  // sleeping on a manual clock advances it
  EXPECT_EQ(CurrentClock().milliseconds(), 120u);
  clock.set(0xFFFFFFFFu);
  clock.advance(2);  // wraps like the millisecond counter it stands for
  EXPECT_EQ(CurrentClock().milliseconds(), 1u);
  SetClock(nullptr);
}

TEST(Clock, SystemClockIsMonotonic) {
  SystemClock clock;
  std::uint32_t before = clock.milliseconds();
  clock.sleep(2);
  EXPECT_GE(clock.milliseconds() - before, 2u);
  EXPECT_EQ(&CurrentClock() == &clock, false);
}

}  // namespace
}  // namespace zarvo::platform::os
