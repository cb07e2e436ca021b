// Core: the shared record, module wiring, start-up and the core's services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/core_data.h"

namespace zarvo {

// ---- Start-up -------------------------------------------------------------------------------
// Brings the engine up as the program's entry point does (record reset, error slot, display)
// and runs the application's main routine. Returns the process exit code: 0, or 1 when the
// display could not be opened (the main routine still runs; every wait then returns at once).
int RunApplication(const char* commandLine, void (*mainRoutine)());
// Opens the main window and the display and constructs every module; 0 on success, 1 on failure.
int OpenDisplay(int mode, int width, int height, int depth, InstanceHandle instance, const char* title);

// ---- Core data record -----------------------------------------------------------------------
CoreData* GetCoreData();                        // the single record
void InitCoreData();                            // clear the record, set defaults, bind the modules
void SetCoreErrorHandler(std::int32_t* slot);   // where runtime-error codes go from now on
// Makes checklist entry `index` exist with room for a string of `length` characters;
// false when memory ran out or the index is negative or absurd (the entry is then unusable).
bool EnsureChecklistEntry(int index, int length);

// ---- Core services (also reachable through the record) --------------------------------------
void CoreMemoryService(void** block, std::size_t size);  // size > 0 allocates, 0 frees
void ResolveMediaPathService(char* name);                // in/out buffer of kMaxPathBuffer chars
// The path a loader should open for `name`: the media folder's file when it is a readable
// regular file there, else the name itself; either way as a path of this file system.
std::string ResolveMediaPath(std::string_view name);
void PrepareFile(const char* fileName);                  // before a loader reads a media file
void FinishFile(const char* fileName);                   // after it, whatever the outcome
void SetCursorService(int index);                        // 0 arrow, 1 busy, 2..31 custom

}  // namespace zarvo
