// Reading the checklist that listing commands (fonts, display modes, controllers, files ...)
// leave in the core record.
#include <cstring>
#include <string_view>

#include "system/system.h"
#include "system/system_internal.h"

namespace zarvo {
namespace {

enum ChecklistCode {
  kIndexOutOfRange = 9001,
  kIndexBeyondCount = 9002,
  kNoStrings = 9003,
  kNoValues = 9004,
  kNotReady = 9005,
};

enum class Part { Values, String };

// Entry `index` (1 for the first written) after the checks in their fixed order, or null with
// the failure reported.
const ChecklistEntry* EntryAt(int index, Part part) {
  system::SystemState* s = system::State();
  const CoreData* core = s != nullptr ? s->core : nullptr;
  if (core == nullptr) return nullptr;
  int failure = 0;
  if (core->checklistReady == 0) {
    failure = kNotReady;
  } else if (index < 1 || index > core->checklistCapacity || core->checklist == nullptr) {
    failure = kIndexOutOfRange;
  } else if (part == Part::Values && core->checklistHasValues == 0) {
    failure = kNoValues;
  } else if (part == Part::String && core->checklistHasStrings == 0) {
    failure = kNoStrings;
  } else if (index > core->checklistCount) {
    failure = kIndexBeyondCount;
  }
  if (failure != 0) {
    system::Report(failure);
    return nullptr;
  }
  return &core->checklist[index - 1];
}

int ValueOf(int index, int which) {
  const ChecklistEntry* entry = EntryAt(index, Part::Values);
  return entry != nullptr ? entry->values[which] : 0;
}

// The further words of an entry hold real numbers as their bits.
float RealOf(int index, int word) {
  const ChecklistEntry* entry = EntryAt(index, Part::Values);
  if (entry == nullptr) return 0;
  float value = 0;
  std::memcpy(&value, &entry->reserved[word], sizeof value);
  return value;
}

}  // namespace

int ChecklistQuantity() {
  system::SystemState* s = system::State();
  return s != nullptr && s->core != nullptr ? s->core->checklistCount : 0;
}

int ChecklistValueA(int index) { return ValueOf(index, 0); }
int ChecklistValueB(int index) { return ValueOf(index, 1); }
int ChecklistValueC(int index) { return ValueOf(index, 2); }
int ChecklistValueD(int index) { return ValueOf(index, 3); }
float ChecklistFValueA(int index) { return RealOf(index, 0); }
float ChecklistFValueB(int index) { return RealOf(index, 2); }

// The text is read no further than its buffer, which holds one byte more than its capacity.
char* ChecklistString(char* previous, int index) {
  const ChecklistEntry* entry = EntryAt(index, Part::String);
  if (entry == nullptr || entry->string == nullptr) {
    FreeResultString(previous);
    return nullptr;
  }
  std::size_t room = static_cast<std::size_t>(entry->stringCapacity > 0 ? entry->stringCapacity : 0) + 1;
  return MakeResultString(previous, std::string_view(entry->string, strnlen(entry->string, room)));
}

void EmptyChecklist() {
  system::SystemState* s = system::State();
  CoreData* core = s != nullptr ? s->core : nullptr;
  if (core == nullptr) return;
  core->checklistReady = core->checklistHasValues = core->checklistHasStrings = 0;
  core->checklistCount = 0;
  if (core->checklist == nullptr) return;
  for (int i = 0; i < core->checklistCapacity; ++i) {
    ChecklistEntry& entry = core->checklist[i];
    for (std::int32_t& value : entry.values) value = -1;
    if (entry.string != nullptr) entry.string[0] = 0;
  }
}

}  // namespace zarvo
