// The display: the adapter, its display modes through the checklist, and a change of mode.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

// Handed to SetCoreErrorHandler below; its value is printed after the mode change.
static std::int32_t errorSlot = 0;

int main() {
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Display modes") != 0) return 1;

  // The returned string is released with FreeResultString once printed.
  char* card = GetCardName(nullptr);
  std::printf("adapter \"%s\", hardware device: %d\n", card, IsHardwareDevice());
  FreeResultString(card);

  // Fills the core data's checklist, which the loop below reads through GetCoreData.
  PerformChecklistForDisplayModes();
  const CoreData& core = *GetCoreData();
  for (int i = 0; i < core.checklistCount; ++i) std::printf("  mode %s\n", core.checklist[i].string);

  std::printf("800x600 in 16 bits: %s\n", CheckDisplayMode(800, 600, 16) ? "listed" : "not listed");
  // Switched to even when the mode is not listed; the next line prints the size and depth that
  // result.
  SetDisplayMode(800, 600, 16);
  std::printf("now %d x %d x %d, windowed %d, error %d\n", ScreenWidth(), ScreenHeight(), ScreenDepth(), IsWindowed(),
              errorSlot);
  return 0;
}
