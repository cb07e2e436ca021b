// 2D drawing: clear the screen, draw a box, a line, a circle and an ellipse, read pixels back.
// Without a person at the keyboard (a headless run) an input script presses space.
#include <cstdio>
#include <cstdlib>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  setenv("ZARVO_INPUT", "500:key=space", 0);  // kept when the caller gave a script of its own
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Shapes") != 0) return 1;

  Cls(Rgb(0, 0, 64));
  Ink(Rgb(255, 200, 0), 0);
  Box(20, 20, 120, 80);
  Ink(Rgb(255, 255, 255), 0);
  Line(20, 100, 620, 100);
  Circle(320, 300, 100);
  Ellipse(320, 300, 200, 60);
  BoxGradient(500, 380, 620, 460, Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255));

  std::printf("box pixel %08X, line pixel %08X, background %08X\n", Point(50, 50), Point(300, 100), Point(5, 5));
  WaitKey();
  return 0;
}
