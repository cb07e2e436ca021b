// Mouse commands and the pointer.
#include <cmath>
#include <limits>

#include "input/input.h"
#include "input/input_internal.h"
#include "platform/window/window.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;


// Returns a motion total and starts it again.
int Take(std::int32_t& total) {
  int value = total;
  total = 0;
  return value;
}

// A display coordinate in client coordinates: divided by the ratio of the display size to the
// client size (single precision), truncated. Without a client area or display size the
// coordinate is taken as it is.
int ToClient(int v, int displaySize, int clientSize) {
  if (displaySize <= 0 || clientSize <= 0) return v;
  float ratio = static_cast<float>(displaySize) / static_cast<float>(clientSize);
  float client = std::trunc(static_cast<float>(v) / ratio);
  constexpr float kLimit = 1 << 30;  // far beyond any desktop; keeps the conversion defined
  return static_cast<int>(std::fmax(-kLimit, std::fmin(kLimit, client)));
}

// The desktop position of a client position: the client area lies inside the outer rectangle
// with equal side and bottom borders, the rest of the frame above it.
pw::Point ToScreen(pw::Point client) {
  pw::Rect outer = pw::OuterRect();
  pw::Size inner = pw::ClientSize();
  int border = (outer.width - inner.width) / 2;
  return {client.x + outer.x + border, client.y + outer.y + outer.height - inner.height - border};
}

}  // namespace

// ---- Mouse --------------------------------------------------------------------------------------

int MouseX() {
  input::InputState* s = input::PollMouse();
  return s && s->core ? s->core->mouseX : 0;
}

int MouseY() {
  input::InputState* s = input::PollMouse();
  return s && s->core ? s->core->mouseY : 0;
}

int MouseZ() {
  input::InputState* s = input::PollMouse();
  return s ? s->wheel : 0;
}

int MouseClick() {
  input::InputState* s = input::PollMouse();
  if (!s) return 0;
  int bits = 0;
  for (int i = 0; i < 4; ++i) {
    if ((s->sample.buttons[i] & pi::kDown) != 0) bits |= 1 << i;
  }
  s->sample = {};
  return bits;
}

int MouseMoveX() {
  input::InputState* s = input::PollMouse();
  return s ? Take(s->motionX) : 0;
}

int MouseMoveY() {
  input::InputState* s = input::PollMouse();
  return s ? Take(s->motionY) : 0;
}

int MouseMoveZ() {
  input::InputState* s = input::PollMouse();
  return s ? Take(s->motionZ) : 0;
}

// ---- Pointer ------------------------------------------------------------------------------------

// The record's flag says whether the pointer shows, so the window layer's display count moves
// only when it changes.
void HideMouse() {
  input::InputState* s = input::PollMouse();
  if (!s || !s->core || s->core->mouseVisible != 1) return;
  s->core->mouseVisible = 0;
  pw::ShowPointer(false);
}

void ShowMouse() {
  input::InputState* s = input::PollMouse();
  if (!s || !s->core || s->core->mouseVisible != 0) return;
  s->core->mouseVisible = 1;
  pw::ShowPointer(true);
}

// The mouse position becomes (x, y) at once, so MouseX and MouseY report where the pointer was
// put, in display coordinates like every other position they report.
void PositionMouse(int x, int y) {
  input::InputState* s = input::PollMouse();
  if (!s || !s->core) return;
  pw::Size client = pw::ClientSize();
  pw::Point at{ToClient(x, s->core->windowWidth, client.width), ToClient(y, s->core->windowHeight, client.height)};
  s->core->mouseX = x;
  s->core->mouseY = y;
  pw::WarpPointer(ToScreen(at));
}

void ChangeMouse(int cursor) {
  input::InputState* s = input::PollMouse();
  if (s && s->core && s->core->setCursor != nullptr) s->core->setCursor(cursor);
}

}  // namespace zarvo
