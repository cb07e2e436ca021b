// An engine opened on the headless window (with recording stand-ins for the modules not built
// yet), so the input module is up as start-up leaves it, on the virtual keyboard and mouse.
#pragma once

#include <gtest/gtest.h>

#include "input/input.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/input/key_codes.h"
#include "tests/support/window_fixture.h"

namespace zarvo::testing {

class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    BindRecordingModules();
    ASSERT_EQ(Open(1, 640, 480), 0);
  }
};

}  // namespace zarvo::testing
