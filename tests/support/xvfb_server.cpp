#include "tests/support/xvfb_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

// The system libraries SDL uses on a real display keep caches until exit; the sanitizer
// build's leak check is told about them (the engine's own allocations stay checked).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\n";
}

namespace zarvo::testing {

bool OnPath(const char* program) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    std::string candidate = path.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

bool XvfbServer::start() {
  for (int n = 90 + static_cast<int>(getpid() % 50); n < 200; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (access(socket.c_str(), F_OK) == 0) continue;
    display_ = ":" + std::to_string(n);
    std::vector<char*> argv = {const_cast<char*>("Xvfb"), display_.data(), const_cast<char*>("-screen"),
                               const_cast<char*>("0"), const_cast<char*>("800x600x24"),
                               const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) return false;
    for (int i = 0; i < 100 && access(socket.c_str(), F_OK) != 0; ++i) usleep(50000);
    return access(socket.c_str(), F_OK) == 0;
  }
  return false;
}

XvfbServer::~XvfbServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

void XvfbTest::SetUp() {
  if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(server.start()) << "Xvfb did not start";
  previousDisplay_ = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  WindowTest::SetUp();
  setenv("ZARVO_VIDEO", "sdl", 1);
  platform::os::SetClock(nullptr);  // a real server, real time
  BindRecordingModules();
}

void XvfbTest::TearDown() {
  WindowTest::TearDown();
  setenv("ZARVO_VIDEO", "headless", 1);
  setenv("DISPLAY", previousDisplay_.c_str(), 1);
}

}  // namespace zarvo::testing
