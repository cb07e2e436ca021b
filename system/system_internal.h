// The system module as the core sees it: its entries, and the state its commands share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/os/library.h"

namespace zarvo::system {

// ---- Module entries -------------------------------------------------------------------------------
void Constructor();                     // an empty library table
void Destructor();                      // lets every library go, and the exit message
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);

// ---- Shared state ---------------------------------------------------------------------------------
// A loaded library. Calls in progress hold it too, so a library deleted from inside one of its
// own functions is let go only once that function has returned.
struct LoadedLibrary {
  explicit LoadedLibrary(platform::os::LibraryHandle handle) : handle(handle) {}
  ~LoadedLibrary() { platform::os::CloseLibrary(handle); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  platform::os::LibraryHandle handle;
};

inline constexpr int kLibrarySlots = 256;  // numbers 1 to 255 are usable

struct SystemState {
  ErrorSlot errors;
  CoreData* core = nullptr;
  std::array<std::shared_ptr<LoadedLibrary>, kLibrarySlots> libraries;
  int lastCode = 0;
};

// The module's state; null before Constructor and after Destructor.
SystemState* State();

// Reports a failure the way the module does: the code is discarded, never reaching the error
// slot; the last one is kept for tests.
void Report(int code);

// Frees the exit message and caption ExitPrompt kept in the record.
void FreeExitTexts(CoreData& core);

// ---- Tests ----------------------------------------------------------------------------------------
// The last code the module reported (0 when none since it came up).
int LastReportedCode();
void ClearReportedCode();

}  // namespace zarvo::system
