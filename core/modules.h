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

// ---- Entries beyond the common ones, by the role the core calls them in -----------------------
// Each is called only when set; a module that is not built leaves them empty.

// Display: OpenDisplay, the window procedure's repaint and the frame step's scene bracket.
struct DisplayEntries {
  bool (*createDirect3D)() = nullptr;                // true when the display object exists
  void (*overrideWindow)(WindowHandle window) = nullptr;  // work on the main window from now on
  // Sets up the device; false on failure (the reason is in the error slot).
  bool (*setupDisplay)(int vertexMode, int width, int height, int depth, int windowed, int lockable) = nullptr;
  void (*beginScene)() = nullptr;
  void (*endScene)() = nullptr;
  void (*presentScreen)() = nullptr;
  void (*clearScreen)(int red, int green, int blue) = nullptr;
};

// Text: the font OpenDisplay selects, and the core's print and input echo.
struct TextEntries {
  void (*setTextFontWithCharacterSet)(const char* name, int characterSet) = nullptr;
  void (*print)(const char* text, bool newline) = nullptr;  // at the text cursor, moving it
  void (*clearBehindInput)(int fromX, int toX) = nullptr;   // the strip at the text cursor's row
  int (*textHeight)(const char* text) = nullptr;
};

// Sprites: the frame step's background save, restore (or clear) and drawing.
struct SpriteEntries {
  void (*saveSpriteBackground)() = nullptr;
  void (*restoreSpriteBackground)() = nullptr;
  void (*drawAllSprites)() = nullptr;
};

// Cameras: the frame step's camera loop.
struct CameraEntries {
  void (*beginCameraRendering)(int noClear) = nullptr;
  int (*getRenderCameraId)() = nullptr;
  void (*perCameraHook)() = nullptr;
  int (*nextCameraRendering)(int setUp) = nullptr;  // 1 when no camera is left
};

// 3D objects: collision before the 2D steps, the passes of each camera, placement at the end.
struct ObjectEntries {
  void (*autoCollision)() = nullptr;
  void (*stencilStart)() = nullptr;
  void (*drawMain)() = nullptr;
  void (*drawTransparent)() = nullptr;
  void (*stencilEnd)() = nullptr;
  void (*drawOverlays)() = nullptr;
  void (*rememberPlacement)() = nullptr;
};

// World: collision slots before the 2D steps, level drawing per camera, positions at the end.
struct WorldEntries {
  void (*collisionStep)() = nullptr;
  void (*drawWorld)() = nullptr;
  void (*recordPositions)() = nullptr;
};

// Terrain grids: ordinary ones before the objects, late ones after the transparent objects.
struct TerrainEntries {
  void (*drawOrdinaryMatrices)() = nullptr;
  void (*drawLateMatrices)() = nullptr;
};

// Particles: update and draw every emitter, once per camera pass.
struct ParticleEntries {
  void (*updateAndDraw)() = nullptr;
};

// The media modules' per-pass updates are the Update entries of Music, Sound and Video.

// Video: what plays on screen, drawn over the finished frame just before it is presented.
struct VideoEntries {
  void (*drawOverFrame)() = nullptr;
};

struct ModuleTable {
  std::array<ModuleEntries, static_cast<int>(Module::Count)> modules{};
  std::array<ExtensionEntries, 5> extensions{};
  DisplayEntries display;
  TextEntries text;
  SpriteEntries sprites;
  CameraEntries cameras;
  ObjectEntries objects;
  WorldEntries world;
  TerrainEntries terrain;
  ParticleEntries particles;
  VideoEntries video;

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
