// Joystick and settings: count this program's runs in the registry, keep the joystick's name
// there, list the controllers and the machine's memory, then print the joystick's axes, buttons
// and first hat whenever they change, until Escape or five seconds. Without a controller (a
// headless run) an input script moves a virtual one and presses Escape.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

static std::string Take(char* text) {
  std::string copy = text != nullptr ? text : "";
  FreeResultString(text);
  return copy;
}

int main() {
  setenv("ZARVO_INPUT",  // kept when the caller gave a script of its own
         "300:axis=0;1000,600:axis=1;-500,900:button=1,1200:hat=0;upright,1600:key=escape", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Joystick and settings") != 0) return 1;

  const char* folder = "Software\\Zarvo Examples\\Joystick";
  WriteRegistry(folder, "Runs", ReadRegistry(folder, "Runs") + 1);
  std::string pad = Take(JoystickName(nullptr));
  WriteRegistryString(folder, "Pad", pad.c_str());
  std::string kept = Take(ReadRegistryString(nullptr, folder, "Pad"));
  std::printf("run %d with \"%s\"\n", ReadRegistry(folder, "Runs"), kept.c_str());

  ListControlDevices();
  for (int i = 1; i <= ChecklistQuantity(); ++i) {
    std::printf("controller %d: %s%s\n", i, Take(ChecklistString(nullptr, i)).c_str(),
                ChecklistValueA(i) == 1 ? " (force feedback)" : "");
  }
  std::printf("memory: %d MB, %d MB available, display %d MB\n", TotalMemory(), AvailableMemory(), DisplayMemory());

  std::string last;
  std::uint32_t start = Timer();
  while (PumpMessages() == 0 && Timer() - start < 5000 && EscapeKey() == 0) {
    char line[160];
    std::snprintf(line, sizeof line, "x %5d y %5d z %5d | buttons A%d B%d C%d D%d | hat %d", JoystickX(), JoystickY(),
                  JoystickZ(), JoystickFireA(), JoystickFireB(), JoystickFireC(), JoystickFireD(),
                  JoystickHatAngle(0));
    if (line != last) std::printf("%6u ms  %s\n", Timer() - start, line);
    last = line;
    Wait(10);
  }
  std::printf("ended after %u ms\n", Timer() - start);
  return 0;
}
