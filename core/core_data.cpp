#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/core_internal.h"
#include "core/modules.h"
#include "core/window_internal.h"

namespace zarvo {
namespace {

CoreData g_core{};
std::int32_t* g_errorPointer = nullptr;
int g_cursorIndex = 0;

constexpr int kInitialChecklistCapacity = 256;

// Allocates through the record's memory service (tests may replace it); null on failure.
void* Allocate(std::size_t size) {
  void* block = nullptr;
  MemoryServiceFn service = g_core.memoryService != nullptr ? g_core.memoryService : CoreMemoryService;
  service(&block, size);
  return block;
}

void Free(void* block) {
  if (block == nullptr) return;
  MemoryServiceFn service = g_core.memoryService != nullptr ? g_core.memoryService : CoreMemoryService;
  service(&block, 0);
}

// Gives an entry its initial empty string of capacity 2. Like every checklist string, its
// buffer holds one byte more than the capacity. False when memory ran out.
bool InitChecklistEntry(ChecklistEntry& entry) {
  entry = {};
  entry.string = static_cast<char*>(Allocate(3));
  if (entry.string == nullptr) return false;
  std::memset(entry.string, 0, 3);
  entry.stringCapacity = 2;
  return true;
}

// Replaces the checklist array by one of `capacity` entries: old entries are copied whole,
// new ones get an empty string. False, with the old array kept, when memory ran out.
bool ResizeChecklist(int capacity) {
  auto* entries = static_cast<ChecklistEntry*>(Allocate(sizeof(ChecklistEntry) * capacity));
  if (entries == nullptr) return false;
  int kept = g_core.checklist != nullptr ? g_core.checklistCapacity : 0;
  if (kept > 0) std::memcpy(entries, g_core.checklist, sizeof(ChecklistEntry) * kept);
  for (int i = kept; i < capacity; ++i) {
    if (!InitChecklistEntry(entries[i])) {
      for (int j = kept; j < i; ++j) Free(entries[j].string);
      Free(entries);
      return false;
    }
  }
  Free(g_core.checklist);
  g_core.checklist = entries;
  g_core.checklistCapacity = capacity;
  return true;
}

// Frees the checklist a previous run of the engine left, so a reset loses no memory.
void FreeChecklist() {
  if (g_core.checklist == nullptr) return;
  for (int i = 0; i < g_core.checklistCapacity; ++i) Free(g_core.checklist[i].string);
  Free(g_core.checklist);
}

}  // namespace

namespace core {
std::int32_t* ErrorPointer() { return g_errorPointer; }
int CurrentCursorIndex() { return g_cursorIndex; }
}  // namespace core

CoreData* GetCoreData() { return &g_core; }

void InitCoreData() {
  FreeChecklist();
  core::ResetWindowState();
  std::memset(&g_core, 0, sizeof g_core);
  g_core.inkColour = 0xFFFFFFFFu;
  g_core.paperColour = 0;
  g_core.mouseVisible = 1;
  g_core.escapeQuits = 1;
  g_core.cameraLoopCount = 1;
  g_cursorIndex = 0;
  core::BindBuiltInModules(core::Modules());
  core::BindExtensionLibraries(core::Modules(), g_core);
}

void SetCoreErrorHandler(std::int32_t* slot) {
  g_errorPointer = slot;
  g_core.errorSlot = slot;
}

bool EnsureChecklistEntry(int index, int length) {
  if (index < 0 || length < 0) return false;
  if (g_core.checklist == nullptr && !ResizeChecklist(kInitialChecklistCapacity)) return false;
  // The array doubles once an index reaches capacity - 2, keeping two spare entries past the
  // last one asked for; an index far past the end takes several doublings at once rather
  // than writing beyond the array.
  int capacity = g_core.checklistCapacity;
  while (index >= capacity - 2) {
    if (capacity >= (1 << 21)) return false;  // refuse absurd indices rather than exhaust memory
    capacity *= 2;
  }
  if (capacity != g_core.checklistCapacity && !ResizeChecklist(capacity)) return false;

  ChecklistEntry& entry = g_core.checklist[index];
  if (entry.stringCapacity >= length) return true;
  auto* grown = static_cast<char*>(Allocate(static_cast<std::size_t>(length) + 1));
  if (grown == nullptr) return false;
  std::memset(grown, 0, static_cast<std::size_t>(length) + 1);
  if (entry.string != nullptr) std::strncpy(grown, entry.string, static_cast<std::size_t>(length));
  Free(entry.string);
  entry.string = grown;
  entry.stringCapacity = length;
  return true;
}

void CoreMemoryService(void** block, std::size_t size) {
  if (block == nullptr) return;
  if (size > 0) {
    *block = std::malloc(size);
  } else {
    std::free(*block);
  }
}

void SetCursorService(int index) {
  if (index < 0 || index > 31) return;
  g_cursorIndex = index;
  core::SelectCursor(index);
}

}  // namespace zarvo
