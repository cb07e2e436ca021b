// A real X server for tests of real windows (Xvfb), and reading its screen back.
#pragma once

#include <sys/types.h>

#include <string>

namespace zarvo::testing {

// Whether a program of that name is on PATH.
bool OnPath(const char* program);

// One Xvfb server of 800 x 600 x 24 on a display number of its own, stopped when the object goes.
class XvfbServer {
 public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  bool start();
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The root window's pixel at (x, y) as 0xRRGGBB, read through xwd; -1 when xwd is missing or
// the dump cannot be read.
long RootPixel(const std::string& display, int x, int y);

}  // namespace zarvo::testing
