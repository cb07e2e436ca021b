// The main window and its message loop: open the display, wait for a key, read the clock.
// Without a person at the keyboard (a headless run) an input script presses space.
#include <cstdio>
#include <cstdlib>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  setenv("ZARVO_INPUT", "300:key=space", 0);  // kept when the caller gave a script of its own
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Press a key") != 0) {
    std::printf("no display: every wait returns at once\n");
  }

  std::uint32_t start = Timer();
  WaitKey();
  char* key = GetKeyChar(nullptr);
  char* date = GetDate(nullptr);
  char* time = GetTime(nullptr);
  std::printf("key \"%s\" after %u ms, on %s at %s\n", key, Timer() - start, date, time);
  FreeResultString(key);
  FreeResultString(date);
  FreeResultString(time);
  return 0;
}
