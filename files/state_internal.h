// The file module's state and the steps its files share. Internal to files/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "files/slot_stream.h"
#include "platform/os/directory.h"

namespace zarvo::files {

// Codes this module reports.
enum Code : int {
  kNoSuchFile = 105,
  kBadMemblockNumber = 5101,
  kNoMemblock = 5103,
  kSearchExhausted = 8002,
  kSetDirFailed = 8003,
  kSlotInUse = 8203,
  kSlotNotOpen = 8204,
  kMemblockReadFailed = 8211,
  kMemblockWriteFailed = 8212,
  kBadSlot = 8213,
};

constexpr int kSlotCount = 64;

struct Slot {
  SlotStream stream;
  bool end = false;           // a read came back short
  std::string preparedName;   // read slots: the name the media hooks saw, for finishFile at close
};

// The one-entry-at-a-time search of the current folder: a listing taken at FindFirst.
struct Search {
  bool open = false;
  std::vector<platform::os::FolderEntry> entries;
  std::size_t index = 0;
  bool exhausted = false;  // stepped past the last entry, or the folder could not be read
};

struct FilesState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  Search search;
  std::array<Slot, kSlotCount + 1> slots;  // 1..64
  int runProcess = 0;                      // the program ExecuteFile with wait started last
};

FilesState& State();
void Report(int code);

// ---- Names (module.cpp) ---------------------------------------------------------------------------
// A program's name as a path of this file system (null counts as "").
std::string PathOf(const char* name);
// The name after the core's media lookup (as the hooks see it), before the path layer.
std::string MediaName(const char* name);

// ---- Buffering promises (slots.cpp) ---------------------------------------------------------------
// Before a command reads or measures a file by name: every write slot's buffer is written out.
void FlushWriteSlots();
// After a command changed a file by name: read slots read from the file again.
void DropReadAhead();
// The open slot, or null (silently) for a bad number or a closed slot.
Slot* OpenSlot(int slot);

}  // namespace zarvo::files
