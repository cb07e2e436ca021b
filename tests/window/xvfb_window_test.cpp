// The SDL backend on a real X server (Xvfb): a window opens, shows a presented frame, takes
// its title, and closes on Escape and on the close button. Skipped when Xvfb is absent.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/window/window_fixture.h"

extern char** environ;

// The system libraries SDL uses on a real display keep caches until exit; the sanitizer
// build's leak check is told about them (the engine's own allocations stay checked).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\n";
}

namespace zarvo {
namespace {

namespace pw = platform::window;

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

// One Xvfb server on a display number of its own, stopped when the test ends.
class XvfbServer {
 public:
  bool start() {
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
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Reads the root window of the X server as an XWD dump and returns the pixel at (x, y) as
// 0xRRGGBB; -1 when xwd is not there.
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
  std::uint32_t headerSize = word(0), bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return -1;
  std::size_t at = headerSize + colours * 12 + static_cast<std::size_t>(y) * bytesPerLine + bitsPerPixel / 8 * x;
  if (at + 4 > dump.size()) return -1;
  return dump[at] | dump[at + 1] << 8 | dump[at + 2] << 16;  // little-endian B, G, R
}

class XvfbWindow : public testing::WindowTest {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    previousDisplay_ = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    WindowTest::SetUp();
    setenv("ZARVO_VIDEO", "sdl", 1);
    platform::os::SetClock(nullptr);  // a real server, real time
    BindRecordingModules();
    // A stand-in display module: every present shows a frame of one colour.
    core::Modules().display.presentScreen = [] {
      std::vector<std::uint32_t> frame(640 * 480, 0x00C0C0C0u);  // silver
      for (int x = 0; x < 640; ++x) frame[240 * 640 + x] = 0x00FF0000u;
      pw::PresentTarget().show(frame.data(), 640, 480, 640 * 4);
    };
  }
  void TearDown() override {
    WindowTest::TearDown();
    setenv("ZARVO_VIDEO", "headless", 1);
    setenv("DISPLAY", previousDisplay_.c_str(), 1);
  }

  XvfbServer server;
  std::string previousDisplay_;
};

TEST_F(XvfbWindow, OpensShowsAFrameAndClosesOnEscapeThenOnTheCloseButton) {
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo window test"), 0);
  EXPECT_EQ(pw::BackendName(), "sdl");
  EXPECT_TRUE(pw::IsShown());
  EXPECT_EQ(pw::ClientSize().width, 640);
  Wait(300);  // frames reach the window while the engine waits
  // A point inside the lower half of the window shows the frame's silver.
  pw::Rect outer = pw::OuterRect();
  long silver = RootPixel(server.display(), outer.x + outer.width / 2, outer.y + outer.height - 40);
  if (silver >= 0) {
    EXPECT_EQ(silver, 0xC0C0C0) << "window at " << outer.x << ", " << outer.y;
  }

  // A host sends "PARENT|" by changing the window's title property; the id names no window
  // here, so the window stays where it is, but the id is taken and the title kept.
  if (OnPath("xdotool")) {
    std::string command = "xdotool search --name 'Zarvo window test' set_window --name 'PARENT|12345' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int i = 0; i < 100 && core().parentWindow == nullptr; ++i) Wait(10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(core().parentWindow), 12345u);
    EXPECT_EQ(pw::Title(), "Zarvo window test");
  }

  ASSERT_TRUE(pw::SetInputScript("50:key=escape"));
  pw::ArmInputScript();
  WaitKey();
  EXPECT_TRUE(window().quitSeen);
  EXPECT_EQ(window().keyCode, pw::kVkEscape);

  window().quitSeen = false;
  ASSERT_TRUE(pw::SetInputScript("50:close"));
  pw::ArmInputScript();
  WaitKey();
  EXPECT_TRUE(window().quitSeen);
}

}  // namespace
}  // namespace zarvo
