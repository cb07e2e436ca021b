// An engine opened on the headless window (with recording stand-ins for the modules not built
// yet), so the system and input modules are up as start-up leaves them.
#pragma once

#include <gtest/gtest.h>

#include "system/system.h"
#include "system/system_internal.h"
#include "tests/support/window_fixture.h"

namespace zarvo::testing {

class SystemTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    BindRecordingModules();
    ASSERT_EQ(Open(), 0);
    system::ClearReportedCode();
  }
  // The last code the system module reported (its codes never reach the error slot).
  static int Code() { return system::LastReportedCode(); }
};

}  // namespace zarvo::testing
