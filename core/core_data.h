// The core data record: the one block of state shared by the core and every module.
//
// Its field order and meanings are a binary interface handed to module code by address.
// In a 32-bit build every field sits at its documented byte offset (checked below); a
// 64-bit build keeps the same order with natural alignment, so pointers and handles
// grow to 8 bytes and the later offsets move. Reserved ranges stay zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarvo {

// Opaque handles the record carries. All are pointer-sized so no address is ever cut to 32 bits.
using LibraryHandle = void*;   // a loaded module or extension library (zero in this system)
using WindowHandle = void*;    // the platform window (or a host window's id)
using InstanceHandle = void*;  // whatever identifies the running executable
using SurfaceHandle = void*;   // a graphics-device surface

using Colour = std::uint32_t;  // 0xAARRGGBB

// Core services the record hands to modules.
using MemoryServiceFn = void (*)(void** block, std::size_t size);  // size > 0 allocates, 0 frees
using PumpMessagesFn = int (*)();                                   // 1 when the program is to end
using PrintTextFn = void (*)(const char* text, std::uint8_t newline);
using ResolveMediaPathFn = void (*)(char* name);  // in/out buffer of kMaxPathBuffer chars
using FileHookFn = void (*)(const char* fileName);
using SetCursorFn = void (*)(int index);

// Size of the name buffers that pass through resolveMediaPath, terminator included.
inline constexpr std::size_t kMaxPathBuffer = 260;

// One entry of the shared enumeration result list.
struct ChecklistEntry {
  std::int32_t stringCapacity;  // length the string buffer was grown for; it holds one byte more
  char* string;                 // allocated through memoryService
  std::int32_t values[4];       // e.g. width, height, depth of a display mode
  std::int32_t reserved[4];
};

// Index of each module's constructed flag inside CoreData::moduleConstructed.
enum ModuleFlag : int {
  kFlagDisplay = 0,
  kFlagText = 1,
  kFlag2D = 2,
  kFlagSprites = 3,
  kFlagImage = 4,
  kFlagInput = 5,
  kFlagDllCalls = 6,
  kFlagFiles = 7,
  kFlagFtp = 8,
  kFlagMemblocks = 9,
  kFlagBitmaps = 10,
  kFlagVideo = 11,
  kFlagMultiplayer = 12,
  kFlagObjects3D = 13,
  kFlagCameras = 14,
  kFlagTerrain = 15,
  kFlagLights = 16,
  kFlagWorld = 17,
  kFlagParticles = 18,
  kFlagVectors = 20,
  kFlagSound = 26,
  kFlagMusic = 27,
  kFlagExtension1 = 28,  // extension libraries 1..5 at 28..32; 5 is solid geometry
  kFlagCount = 33,
};

struct CoreData {
  // Core services (offset 0).
  MemoryServiceFn memoryService;
  PumpMessagesFn pumpMessages;
  PrintTextFn printText;
  ResolveMediaPathFn resolveMediaPath;
  FileHookFn prepareFile;
  FileHookFn finishFile;
  SetCursorFn setCursor;
  std::uint8_t reserved28[16];

  // Error slot and reserved module-library handles (offset 44).
  std::int32_t* errorSlot;
  LibraryHandle libraryA;
  std::uint8_t reserved52[4];
  LibraryHandle libraryB;
  LibraryHandle libraryC;
  LibraryHandle libraryD;
  std::uint8_t reserved68[32];
  LibraryHandle libraryE;
  LibraryHandle libraryF;
  std::uint8_t reserved108[20];
  LibraryHandle libraryG;
  std::uint8_t reserved132[28];
  LibraryHandle extensionLibraries[5];
  LibraryHandle textHookLibrary;
  std::uint8_t reserved184[76];

  // Module-constructed flags (offset 260), indexed by ModuleFlag.
  std::uint8_t moduleConstructed[kFlagCount];
  std::uint8_t reserved293[20];

  // Media files (offset 313).
  char rootFolder[kMaxPathBuffer];
  std::uint8_t reserved573[3];
  std::int32_t scrambleKey;
  char* settingsSource;
  std::int32_t stepMarker;
  std::uint8_t reserved588[12];

  // Window (offset 600).
  WindowHandle window;
  InstanceHandle instance;
  char* typedChars;
  std::uint8_t activated;
  std::uint8_t reserved613[3];
  std::int32_t windowWidth;
  std::int32_t windowHeight;
  std::uint8_t reserved624[4];
  std::int32_t windowMode;
  std::int32_t windowX;
  std::int32_t windowY;
  WindowHandle parentWindow;
  std::uint8_t reserved644[16];

  // Mouse (offset 660).
  std::uint8_t mouseVisible;
  std::uint8_t reserved661[3];
  std::int32_t mouseX;
  std::int32_t mouseY;
  std::int32_t mouseButtons;
  std::uint8_t reserved676[16];

  // Display (offset 692).
  std::int32_t displayWidth;
  std::int32_t displayHeight;
  std::int32_t displayDepth;
  std::int32_t presentSource[4];  // left, top, right, bottom; used when right != 0
  std::int32_t viewCount;
  void* views;
  std::uint8_t reserved728[12];
  std::int32_t currentBitmap;
  std::uint8_t reserved744[4];
  SurfaceHandle renderSurface;
  SurfaceHandle screenSurface;
  SurfaceHandle screenDepthSurface;
  std::uint8_t reserved760[20];

  // Text cursor, colours and cameras (offset 780).
  std::int32_t cursorX;
  std::int32_t cursorY;
  Colour inkColour;
  Colour paperColour;
  std::int32_t renderCamera;
  float reflectionState[3];
  std::int32_t cameraValue;
  std::uint8_t reserved816[4];
  Colour backdropColour;
  std::uint8_t reserved824[8];

  // Checklist (offset 832).
  std::uint8_t checklistReady;
  std::uint8_t checklistHasValues;
  std::uint8_t checklistHasStrings;
  std::uint8_t reserved835[1];
  std::int32_t checklistCount;
  std::int32_t checklistCapacity;
  ChecklistEntry* checklist;

  // Frame state (offset 848).
  std::int32_t fogEnabled;
  std::int32_t cameraLoopIndex;
  std::int32_t cameraLoopCount;
  std::int32_t renderPassState[3];
  std::int32_t frameCounterA;
  std::int32_t frameCounterB;
  std::uint8_t reserved880[12];

  // Keys and exit (offset 892).
  std::uint8_t escapeQuits;
  std::uint8_t systemKeysOn;
  std::uint8_t reserved894[10];
  char* exitMessage;
  char* exitCaption;
  std::int32_t deviceFlag;
  std::uint8_t reserved916[4];
  void* libraryTable;  // 256 library handles then 256 flag bytes; null here
};

#if UINTPTR_MAX == 0xFFFFFFFFu
// The documented byte layout of the 32-bit binary interface.
static_assert(sizeof(ChecklistEntry) == 40);
static_assert(offsetof(CoreData, setCursor) == 24);
static_assert(offsetof(CoreData, errorSlot) == 44);
static_assert(offsetof(CoreData, libraryA) == 48);
static_assert(offsetof(CoreData, libraryB) == 56);
static_assert(offsetof(CoreData, libraryC) == 60);
static_assert(offsetof(CoreData, libraryD) == 64);
static_assert(offsetof(CoreData, libraryE) == 100);
static_assert(offsetof(CoreData, libraryF) == 104);
static_assert(offsetof(CoreData, libraryG) == 128);
static_assert(offsetof(CoreData, extensionLibraries) == 160);
static_assert(offsetof(CoreData, textHookLibrary) == 180);
static_assert(offsetof(CoreData, moduleConstructed) == 260);
static_assert(offsetof(CoreData, rootFolder) == 313);
static_assert(offsetof(CoreData, scrambleKey) == 576);
static_assert(offsetof(CoreData, settingsSource) == 580);
static_assert(offsetof(CoreData, stepMarker) == 584);
static_assert(offsetof(CoreData, window) == 600);
static_assert(offsetof(CoreData, instance) == 604);
static_assert(offsetof(CoreData, typedChars) == 608);
static_assert(offsetof(CoreData, activated) == 612);
static_assert(offsetof(CoreData, windowWidth) == 616);
static_assert(offsetof(CoreData, windowHeight) == 620);
static_assert(offsetof(CoreData, windowMode) == 628);
static_assert(offsetof(CoreData, windowX) == 632);
static_assert(offsetof(CoreData, windowY) == 636);
static_assert(offsetof(CoreData, parentWindow) == 640);
static_assert(offsetof(CoreData, mouseVisible) == 660);
static_assert(offsetof(CoreData, mouseX) == 664);
static_assert(offsetof(CoreData, mouseY) == 668);
static_assert(offsetof(CoreData, mouseButtons) == 672);
static_assert(offsetof(CoreData, displayWidth) == 692);
static_assert(offsetof(CoreData, displayDepth) == 700);
static_assert(offsetof(CoreData, presentSource) == 704);
static_assert(offsetof(CoreData, viewCount) == 720);
static_assert(offsetof(CoreData, views) == 724);
static_assert(offsetof(CoreData, currentBitmap) == 740);
static_assert(offsetof(CoreData, renderSurface) == 748);
static_assert(offsetof(CoreData, screenSurface) == 752);
static_assert(offsetof(CoreData, screenDepthSurface) == 756);
static_assert(offsetof(CoreData, cursorX) == 780);
static_assert(offsetof(CoreData, cursorY) == 784);
static_assert(offsetof(CoreData, inkColour) == 788);
static_assert(offsetof(CoreData, paperColour) == 792);
static_assert(offsetof(CoreData, renderCamera) == 796);
static_assert(offsetof(CoreData, reflectionState) == 800);
static_assert(offsetof(CoreData, cameraValue) == 812);
static_assert(offsetof(CoreData, backdropColour) == 820);
static_assert(offsetof(CoreData, checklistReady) == 832);
static_assert(offsetof(CoreData, checklistHasValues) == 833);
static_assert(offsetof(CoreData, checklistHasStrings) == 834);
static_assert(offsetof(CoreData, checklistCount) == 836);
static_assert(offsetof(CoreData, checklistCapacity) == 840);
static_assert(offsetof(CoreData, checklist) == 844);
static_assert(offsetof(CoreData, fogEnabled) == 848);
static_assert(offsetof(CoreData, cameraLoopIndex) == 852);
static_assert(offsetof(CoreData, cameraLoopCount) == 856);
static_assert(offsetof(CoreData, renderPassState) == 860);
static_assert(offsetof(CoreData, frameCounterA) == 872);
static_assert(offsetof(CoreData, frameCounterB) == 876);
static_assert(offsetof(CoreData, escapeQuits) == 892);
static_assert(offsetof(CoreData, systemKeysOn) == 893);
static_assert(offsetof(CoreData, exitMessage) == 904);
static_assert(offsetof(CoreData, exitCaption) == 908);
static_assert(offsetof(CoreData, deviceFlag) == 912);
static_assert(offsetof(CoreData, libraryTable) == 920);
static_assert(sizeof(CoreData) == 924);
#endif

}  // namespace zarvo
