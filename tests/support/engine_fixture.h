// The fixture most engine tests start from: a freshly reset core record with an error slot,
// a manual clock, and an empty message-box log. Teardown destroys whatever modules came up,
// so the next test brings the engine up again from nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "core/core.h"
#include "platform/os/clock.h"

namespace zarvo::testing {

// A memory service whose allocations all fail (frees still work), for out-of-memory paths.
void FailingMemoryService(void** block, std::size_t size);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CoreData& core() { return *GetCoreData(); }

  std::int32_t errorSlot = 0;
  platform::os::ManualClock clock{1000};
};

}  // namespace zarvo::testing
