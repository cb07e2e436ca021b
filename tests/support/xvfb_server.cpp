/*
 * Starts and stops an Xvfb process, finds programs on PATH, and reads one pixel of an X screen
 * back through xwd. XvfbTest combines these so a window test runs the SDL backend against its own
 * server. SetUp must set DISPLAY before the base fixture builds the engine, and must switch the
 * video variable to sdl after it; TearDown puts both variables back.
 */
#include "tests/support/xvfb_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <vector>

extern char** environ;

// The system libraries SDL uses on a real display keep caches until exit; the sanitizer
// build's leak check is told about them (the engine's own allocations stay checked).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return zarvo::testing::kSystemLibraryLeaks;
}

namespace zarvo::testing {

const char* const kSystemLibraryLeaks = "leak:libdbus-1.so\nleak:libX11.so\n";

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
  // The first number tried is 90 plus the process id modulo 50, so parallel test programs tend to
  // pick different displays: process 1234 begins at 124.
  for (int n = 90 + static_cast<int>(getpid() % 50); n < 200; ++n) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (access(socket.c_str(), F_OK) == 0) continue;
    display_ = ":" + std::to_string(n);
    std::vector<char*> argv = {const_cast<char*>("Xvfb"), display_.data(), const_cast<char*>("-screen"),
                               const_cast<char*>("0"), const_cast<char*>("800x600x24"),
                               const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Waits up to 100 times 50 ms, about five seconds, for the new server's socket to appear.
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
  // DISPLAY is set before WindowTest::SetUp, so the engine it creates already sees the new server.
  setenv("DISPLAY", server.display().c_str(), 1);
  WindowTest::SetUp();
  // WindowTest::SetUp forces the headless backend, so the SDL choice has to come after it.
  setenv("ZARVO_VIDEO", "sdl", 1);
  platform::os::SetClock(nullptr);  // a real server, real time
  BindRecordingModules();
}

void XvfbTest::TearDown() {
  WindowTest::TearDown();
  setenv("ZARVO_VIDEO", "headless", 1);
  setenv("DISPLAY", previousDisplay_.c_str(), 1);
}

long RootPixel(const std::string& display, int x, int y) {
  if (!OnPath("xwd")) return -1;
  std::string command = "xwd -root -silent -display " + display;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::vector<unsigned char> dump;
  unsigned char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) dump.insert(dump.end(), buffer, buffer + n);
  pclose(pipe);
  auto word = [&](std::size_t i) {
    return static_cast<std::uint32_t>(dump[4 * i] << 24 | dump[4 * i + 1] << 16 | dump[4 * i + 2] << 8 | dump[4 * i + 3]);
  };
  if (dump.size() < 100) return -1;
  // XWD header fields are big-endian 32-bit words, which is how word() reads them: header size,
  // bits per pixel, bytes per line and colour count at words 0, 11, 12 and 19.
  std::uint32_t headerSize = word(0), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
  // The pixel comes after the header, 12 bytes per colour entry, y whole lines and x pixels. With
  // a 100-byte header, no colours, 3200 bytes a line and 32 bits, (2, 1) sits at 100 + 3200 + 8 =
  // 3308.
  std::size_t at = headerSize + colours * 12 + static_cast<std::size_t>(y) * bytesPerLine + bitsPerPixel / 8 * x;
  if (at + 4 > dump.size()) return -1;
  return dump[at] | dump[at + 1] << 8 | dump[at + 2] << 16;  // little-endian B, G, R
}

}  // namespace zarvo::testing
