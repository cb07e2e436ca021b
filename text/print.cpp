// Print at the text cursor on the display: the core's print service once the display is open,
// with line feeds that scroll the screen up when a line would pass the bottom of the window's
// client area, and the strip InputText clears behind a line that got shorter.
#include <algorithm>
#include <climits>

#include "draw2d/draw2d.h"
#include "platform/window/window.h"
#include "text/state_internal.h"
#include "text/text.h"
#include "text/text_internal.h"

namespace zarvo::text {
namespace {

namespace pw = platform::window;

// The height lines may use: the window's height less what its frame takes of it.
int UsableHeight(const CoreData& core) {
  return core.windowHeight - (pw::OuterRect().height - pw::ClientSize().height);
}

int Clamped(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// A box in the paper colour, the ink kept.
void ClearInPaper(CoreData& core, int left, int top, int right, int bottom) {
  const Colour ink = core.inkColour, paper = core.paperColour;
  Ink(paper, paper);
  Box(left, top, right, bottom);
  Ink(ink, paper);
}

}  // namespace

void PrintAtCursor(const char* text, bool newline) {
  CoreData* core = State().core;
  if (core == nullptr) return;
  const int width = TextWidth(text);
  int height = TextHeight(text);
  if (height == 0) height = TextHeight(" ");
  Text(core->cursorX, core->cursorY, text);
  if (!newline) {
    core->cursorX = Clamped(static_cast<long long>(core->cursorX) + width);
    return;
  }
  core->cursorX = 0;
  const long long next = static_cast<long long>(core->cursorY) + height;
  const int usable = UsableHeight(*core);
  if (next <= usable - height) {
    core->cursorY = static_cast<int>(next);
    return;
  }
  // Up by what the next line lacks, then the strip from the last line down cleared for it.
  const pw::Size desktop = pw::DesktopSize();
  CopyArea(0, 0, desktop.width, desktop.height, 0, Clamped(next + height - usable));
  ClearInPaper(*core, 0, usable - height, desktop.width, desktop.height);
  core->cursorY = usable - height;
}

void ClearBehindInput(int fromX, int toX) {
  CoreData* core = State().core;
  if (core == nullptr) return;
  ClearInPaper(*core, fromX, core->cursorY, toX, core->cursorY + TextHeight("_"));
}

}  // namespace zarvo::text
