// Text input and the mouse: type a line with InputText, print it back, then show the mouse
// position as it moves, until Escape or the window's close button ends the program.
// Without a person at the keyboard (a headless run) a default input script types "hello",
// presses Enter, moves the mouse twice and presses Escape, so the program ends by itself; a
// script of your own in ZARVO_INPUT takes its place.
#include <cstdio>
#include <cstdlib>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

static const Colour kInk = Rgb(255, 255, 255);
static const Colour kPaper = Rgb(0, 0, 96);
static constexpr int kMouseRow = 90;

// The mouse position on its own row, the row cleared first so a shorter number leaves no digits
// of the longer one behind.
static void ShowMouse(int x, int y) {
  Ink(kPaper, kPaper);
  Box(0, kMouseRow, ScreenWidth(), kMouseRow + TextHeight("0"));
  Ink(kInk, kPaper);
  SetTextCursor(0, kMouseRow);
  PrintInline("Mouse at ");
  PrintNumberInline(x);
  PrintInline(", ");
  PrintNumberInline(y);
  std::printf("mouse at %d, %d\n", x, y);
}

int main() {
  setenv("ZARVO_INPUT",  // kept when the caller gave a script of its own
         "300:text=hello,400:key=return,700:move=100;120,1000:move=320;240,1300:key=escape", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Input a line") != 0) return 1;

  Ink(kInk, kPaper);  // the paper also clears behind the line InputText echoes
  Cls(kPaper);
  Print("Type a line and press Enter:");
  char* line = InputText();
  PrintInline("You typed: ");
  Print(line);
  std::printf("typed \"%s\"\n", line);
  FreeResultString(line);
  Print("Move the mouse; Escape ends.");

  int shownX = -1, shownY = -1;
  while (PumpAndRefresh() == 0) {
    if (MouseX() != shownX || MouseY() != shownY) {
      shownX = MouseX();
      shownY = MouseY();
      ShowMouse(shownX, shownY);
    }
    Wait(10);  // pumps and refreshes meanwhile; ends at once when the program is to end
  }
  std::printf("ended\n");
  return 0;
}
