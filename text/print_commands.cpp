// Print commands: text, numbers and a cursor, through the core's print service (which prints
// only once the display is open).
#include <charconv>
#include <cstdio>

#include "core/core.h"
#include "core/modules.h"
#include "text/text.h"

namespace zarvo {
namespace {

void PrintThroughCore(const char* text, bool newline) {
  // Nothing is printed until the core has a print service. A null text prints as empty, and the
  // newline flag is passed as 1 or 0.
  if (PrintTextFn print = GetCoreData()->printText) print(text != nullptr ? text : "", newline ? 1 : 0);
}

void PrintNumberThroughCore(std::int64_t value, bool newline) {
  char digits[24];
  // One byte is held back for the terminator. The 20 characters of the most negative int64 still
  // fit.
  const auto end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
  *end = 0;
  PrintThroughCore(digits, newline);
}

void PrintFloatThroughCore(float value, bool newline) {
  char digits[32];
  // %g keeps six significant digits, so 1234567.0f prints as 1.23457e+06.
  std::snprintf(digits, sizeof digits, "%g", static_cast<double>(value));
  PrintThroughCore(digits, newline);
}

}  // namespace

void Print(const char* text) { PrintThroughCore(text, true); }
void PrintInline(const char* text) { PrintThroughCore(text, false); }
void PrintNumber(std::int64_t value) { PrintNumberThroughCore(value, true); }
void PrintNumberInline(std::int64_t value) { PrintNumberThroughCore(value, false); }
void PrintFloat(float value) { PrintFloatThroughCore(value, true); }
void PrintFloatInline(float value) { PrintFloatThroughCore(value, false); }
void PrintLine() { PrintThroughCore("", true); }

// Both coordinates are stored as given, with no clamping to the window.
void SetTextCursor(int x, int y) {
  GetCoreData()->cursorX = x;
  GetCoreData()->cursorY = y;
}

void ClearScreenHome() {
  // The screen is cleared only when the display module provides a clear. The cursor goes home
  // either way.
  if (auto clear = core::Modules().display.clearScreen) clear(0, 0, 0);
  SetTextCursor(0, 0);
}

}  // namespace zarvo
