// A first program: a ship the arrow keys move over a dark blue screen, and a line of text.
#include <zarvo.h>

using namespace zarvo;

void Game() {
  SetWindowTitle("First steps");
  AutoRefreshOff();                // this program says when a frame is shown
  LoadImage("ship.png", 1);        // image 1 (its clear pixels stay clear)
  float x = 304, y = 400;
  while (PumpMessages() == 0 && EscapeKey() == 0) {
    x += 4.0f * static_cast<float>(RightKey() - LeftKey());
    y += 4.0f * static_cast<float>(DownKey() - UpKey());
    Cls(Rgb(0, 0, 64));
    Text(10, 10, "The arrow keys move the ship; Escape ends.");
    Sprite(1, x, y, 1);            // sprite 1 shows image 1 at x, y
    Refresh();                     // draw the sprites and show the frame
  }
}

int main() { return RunApplication("", Game); }
