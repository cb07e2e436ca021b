/*
 * Resets the shared core record around each test, sends engine errors into errorSlot and time
 * through the manual clock, and supplies a memory service that fails every nonzero allocation.
 */
#include "tests/support/engine_fixture.h"

#include "core/modules.h"
#include "platform/window/message_box.h"

namespace zarvo::testing {

void FailingMemoryService(void** block, std::size_t size) {
  if (size > 0) {
    *block = nullptr;
  } else {
    // A size of 0 is passed to the core service unchanged, so freeing still works.
    CoreMemoryService(block, 0);
  }
}

void EngineTest::SetUp() {
  InitCoreData();
  errorSlot = 0;
  SetCoreErrorHandler(&errorSlot);
  platform::os::SetClock(&clock);
  platform::window::ClearRecordedMessageBoxes();
}

void EngineTest::TearDown() {
  // Modules are destroyed while the clock and error slot are still attached, and unhooked only
  // afterwards.
  core::DestructModules();
  platform::os::SetClock(nullptr);
  SetCoreErrorHandler(nullptr);
  InitCoreData();  // frees what the test left in the record (the checklist)
}

}  // namespace zarvo::testing
