// The Escape and system keys, the exit message and the core record's address.
#include <cstring>

#include "core/core.h"
#include "platform/window/window.h"
#include "system/system.h"
#include "system/system_internal.h"

namespace zarvo {
namespace {

namespace pw = platform::window;

CoreData* Record() {
  system::SystemState* s = system::State();
  return s != nullptr ? s->core : nullptr;
}

// A copy of the text made through the record's memory service (null text: no copy).
char* CopyThroughRecord(const CoreData& core, const char* text) {
  if (text == nullptr || core.memoryService == nullptr) return nullptr;
  std::size_t size = std::strlen(text) + 1;
  void* block = nullptr;
  core.memoryService(&block, size);
  if (block != nullptr) std::memcpy(block, text, size);
  return static_cast<char*>(block);
}

void SetSystemKeys(bool on) {
  CoreData* core = Record();
  if (core == nullptr) return;
  core->systemKeysOn = on ? 1 : 0;
  pw::GrabSystemKeys(!on);
}

}  // namespace

namespace system {

void FreeExitTexts(CoreData& core) {
  for (char** text : {&core.exitMessage, &core.exitCaption}) {
    if (*text != nullptr && core.memoryService != nullptr) core.memoryService(reinterpret_cast<void**>(text), 0);
    *text = nullptr;
  }
}

}  // namespace system

// ---- Keys and exit ------------------------------------------------------------------------------

void DisableEscapeKey() {
  if (CoreData* core = Record()) core->escapeQuits = 0;
}

void EnableEscapeKey() {
  if (CoreData* core = Record()) core->escapeQuits = 1;
}

// The window takes the keyboard whole while it has the focus, so the desktop's combinations
// (task switching, the launcher key) reach the program instead.
void DisableSystemKeys() { SetSystemKeys(false); }
void EnableSystemKeys() { SetSystemKeys(true); }

// RunApplication shows the message once the program's main routine has returned.
void ExitPrompt(const char* message, const char* title) {
  CoreData* core = Record();
  if (core == nullptr) return;
  system::FreeExitTexts(*core);
  core->exitMessage = CopyThroughRecord(*core, message);
  core->exitCaption = CopyThroughRecord(*core, title);
}

// ---- Core record --------------------------------------------------------------------------------

CoreData* GetCoreDataPtr() { return GetCoreData(); }

}  // namespace zarvo
