// The fixture of the window tests: a fresh engine on the headless window, whose every pump
// pass takes 1 ms of the manual clock, and recording entries for the modules the core calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modules.h"
#include "core/timing.h"
#include "core/window.h"
#include "core/window_internal.h"
#include "platform/window/window.h"
#include "tests/support/engine_fixture.h"

namespace zarvo::testing {

// Calls made through the recording entries, in order.
std::vector<std::string>& Calls();
// Calls whose name begins with one of the prefixes (e.g. "display.", "sprites.").
std::vector<std::string> CallsOf(std::initializer_list<const char*> prefixes);

class WindowTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Binds recording entries for the display, text, sprite, camera, object, world, terrain,
  // particle and media modules (cameras: `cameraIds` are rendered in turn).
  void BindRecordingModules(std::vector<int> cameraIds = {0});
  // OpenDisplay through the recording display module; clears the call log afterwards.
  int Open(int mode = 1, int width = 640, int height = 480, const char* title = "");
  // Dispatches a message through the pump, as an event from the window would arrive.
  void Deliver(platform::window::Message message);

  core::WindowState& window() { return core::Window(); }
  core::FrameState& frame() { return core::Frame(); }
};

}  // namespace zarvo::testing
