// A real X server (Xvfb) for tests of the SDL backends, and the fixture that opens the engine's
// window on it. Tests skip cleanly when Xvfb is not installed.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/window_fixture.h"

namespace zarvo::testing {

// The system libraries SDL uses on a real display keep caches until exit: the leak check's
// suppressions for them (the engine's own allocations stay checked), also for child programs.
extern const char* const kSystemLibraryLeaks;

// Whether an executable of this name is on PATH.
bool OnPath(const char* program);

// One Xvfb server on a display number of its own, stopped when the object goes.
class XvfbServer {
 public:
  bool start();
  ~XvfbServer();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The root window's pixel at (x, y) as 0xRRGGBB, read through xwd; -1 when xwd is missing or
// the dump cannot be read.
long RootPixel(const std::string& display, int x, int y);

// A window test on the SDL backend against its own Xvfb server, in real time, with the
// recording modules bound.
class XvfbTest : public WindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  XvfbServer server;

 private:
  std::string previousDisplay_;
};

}  // namespace zarvo::testing
