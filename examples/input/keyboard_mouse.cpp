// Keyboard and mouse: poll the keys, the typed text, the mouse position, its motion, wheel and
// buttons, and print each change, until Escape or five seconds. Without a person at the
// keyboard (a headless run) an input script moves the mouse, types with shift held, turns the
// wheel, clicks and presses Escape.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  setenv("ZARVO_INPUT",  // kept when the caller gave a script of its own
         "100:move=200;150,200:down=lshift,250:key=h,300:key=i,350:up=lshift,400:wheel=2,"
         "500:down=rctrl,550:click=left,600:up=rctrl,700:move=260;190,800:wheel=-1,900:key=escape",
         0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Keyboard and mouse") != 0) return 1;

  int movedX = 0, movedY = 0;
  std::string last;
  std::uint32_t start = Timer();
  while (PumpMessages() == 0 && Timer() - start < 5000) {
    movedX += MouseMoveX();
    movedY += MouseMoveY();
    char* typed = EntryBuffer(nullptr);
    char line[200];
    std::snprintf(line, sizeof line,
                  "mouse %d,%d moved %d,%d wheel %d buttons %d | shift %d control %d lowest key %d | typed \"%s\"",
                  MouseX(), MouseY(), movedX, movedY, MouseZ(), MouseClick(), ShiftKey(), ControlKey(), ScanCode(),
                  typed);
    FreeResultString(typed);
    if (line != last) std::printf("%6u ms  %s\n", Timer() - start, line);
    last = line;
    if (EscapeKey() == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("ended after %u ms\n", Timer() - start);
  return 0;
}
