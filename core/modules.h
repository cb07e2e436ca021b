// Module wiring: the table of entry points the core calls, the construction order and the
// device-refresh broadcast. Modules that are not built are empty entries and are skipped.
#pragma once

#include <array>
#include <cstdint>

#include "core/core_data.h"

namespace zarvo::core {

// Every module the core wires, in no particular order; the order of calls lives in modules.cpp.
enum class Module : int {
  Display,
  Draw2D,
  Text,
  Image,
  Sprites,
  Input,
  DllCalls,
  Sound,
  Music,
  Files,
  Ftp,
  Memblocks,
  Video,
  Bitmaps,
  Multiplayer,
  Cameras,
  Lights,
  Terrain,
  Objects3D,
  World,
  Vectors,
  Particles,
  Count,
};

// Up to four handles a constructor receives (library handles, the instance or the window).
using ConstructFn = void (*)(void* a, void* b, void* c, void* d);
using DestructFn = void (*)();
using SetErrorHandlerFn = void (*)(std::int32_t* slot);
using PassCoreDataFn = void (*)(CoreData* core);
using UpdateFn = void (*)();
using RefreshFn = void (*)(int mode);  // 0: release device resources, 1: re-create them

// The entry points of one module. The display module's refresh entry releases (0) or
// re-takes (1) the screen surfaces and runs first in a broadcast.
struct ModuleEntries {
  const char* name = nullptr;
  ConstructFn construct = nullptr;
  DestructFn destruct = nullptr;
  SetErrorHandlerFn setErrorHandler = nullptr;
  PassCoreDataFn passCoreData = nullptr;
  UpdateFn update = nullptr;
  RefreshFn refresh = nullptr;
  void (*receiveLibrary)(LibraryHandle library) = nullptr;  // image: gets libraryC after construction
  void (*afterWiring)() = nullptr;                          // image: installs the sprite hooks
  void (*handOver)(CoreData* core, int mode) = nullptr;     // display: hand-over 0 and 1
};

// Entry points resolved by name from an extension library (all null when no library is loaded).
struct ExtensionEntries {
  void (*construct1)(void*) = nullptr;
  void (*construct3)(void*, void*, void*) = nullptr;
  void (*construct4)(void*, void*, void*, void*) = nullptr;
  void (*constructCsg)(void*) = nullptr;
  void (*destruct)() = nullptr;
  void (*destructCsg)() = nullptr;
  void (*setErrorHandler)(void*) = nullptr;
  void (*passCoreData)(void*) = nullptr;
  void (*update)() = nullptr;
};

struct ModuleTable {
  std::array<ModuleEntries, static_cast<int>(Module::Count)> modules{};
  std::array<ExtensionEntries, 5> extensions{};

  ModuleEntries& operator[](Module m) { return modules[static_cast<int>(m)]; }
  const ModuleEntries& operator[](Module m) const { return modules[static_cast<int>(m)]; }
};

// The core's table. InitCoreData fills it; tests may replace entries with recording ones.
ModuleTable& Modules();

// Fills the table with the entry points of every module built into the engine.
void BindBuiltInModules(ModuleTable& table);
// Resolves extension-library entry points for every nonzero handle in the record.
void BindExtensionLibraries(ModuleTable& table, const CoreData& core);

// Runs the early and second construction groups in their fixed order.
void ConstructEarlyGroup();
void ConstructSecondGroup();
// Calls every constructed module's destructor, latest first, and clears the constructed flags.
// The engine itself never shuts down; tests use this to bring an engine up more than once.
void DestructModules();
// The device-refresh broadcast around a device reset (mode 0 before, 1 after).
void RefreshModules(int mode);

}  // namespace zarvo::core
