// The file module's state, entry points and the name helpers its commands share.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "files/files_internal.h"
#include "files/state_internal.h"
#include "platform/os/paths.h"

namespace zarvo::files {
namespace {

void CloseEverything() {
  FilesState& s = State();
  s.search = {};
  for (int n = 1; n <= kSlotCount; ++n) {
    Slot& slot = s.slots[n];
    if (!slot.stream.open()) continue;
    slot.stream.close();
    if (!slot.preparedName.empty() && s.core != nullptr && s.core->finishFile != nullptr) {
      s.core->finishFile(slot.preparedName.c_str());
    }
    slot = Slot{};
  }
}

// The engine has no shutdown step, so write slots still open when the program ends are written
// out here: a program that never closes its file still leaves all of it.
void WriteOutAtExit() { FlushWriteSlots(); }

}  // namespace

FilesState& State() {
  static FilesState state;
  return state;
}

void Report(int code) { State().errors.report(code); }

// ---- Entries ------------------------------------------------------------------------------------

void Constructor() {
  // The state is made first, so that it is still there when the exit handler runs.
  State();
  static const bool registered = std::atexit(WriteOutAtExit) == 0;
  (void)registered;
  CloseEverything();
}

void Destructor() { CloseEverything(); }

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) { State().core = core; }

// ---- Names and results --------------------------------------------------------------------------

std::string PathOf(const char* name) { return platform::os::ResolvePath(name != nullptr ? name : ""); }

std::string MediaName(const char* name) {
  const std::string given = name != nullptr ? name : "";
  const CoreData* core = State().core;
  // The hook works in a buffer of fixed size; a longer name is out of the media folder's reach.
  if (core == nullptr || core->resolveMediaPath == nullptr || given.size() >= kMaxPathBuffer) return given;
  char buffer[kMaxPathBuffer] = {};
  std::memcpy(buffer, given.c_str(), given.size() + 1);
  core->resolveMediaPath(buffer);
  return buffer;
}

}  // namespace zarvo::files
