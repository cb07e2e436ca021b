// The display module as the core and the other modules see it: the module entries, the frame
// bracket, the bits-per-pixel rule other modules share, and what tests set and read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/core_data.h"
#include "platform/gfx/adapter.h"

namespace zarvo::display {

// ---- Module entries -----------------------------------------------------------------------------
// Creates the graphics system and reads the adapter's modes; false when there is none.
bool CreateDirect3D();
// mode 0: keep the record. mode 1: also take its services, clear the screen to black and make
// the device's own surfaces the record's screen and render surfaces.
void HandOver(CoreData* core, int mode);
void SetErrorHandler(std::int32_t* slot);
// First step of every device refresh: 0 lets go of the screen surfaces and any back-buffer lock
// (the record's fields become null), 1 takes the new device's surfaces.
void RefreshD3D(int mode);
// Releases the device and the graphics system (tests bring the engine up more than once).
void Destructor();

// Sets up the device (1501..1514 on failure, with a message); true on success.
bool SetupDisplay(int vertexMode, int width, int height, int depth, int windowed, int lockable);

// ---- Frame bracket ------------------------------------------------------------------------------
void BeginScene();
void EndScene();
void PresentScreen();  // also notices a lost device and rebuilds it once that is possible
void ClearScreen(int red, int green, int blue);

// ---- Shared rules -------------------------------------------------------------------------------
// Bits per pixel of a format as the engine's modules count them: 24 for R8G8B8; 32 for
// A8R8G8B8, X8R8G8B8, A2B10G10R10 and G16R16; 16 for the 16-bit colour formats and A8L8;
// 8 for R3G3B2, A8, A8P8, P8, L8 and A4L4; 0 for anything else.
int FormatBits(std::uint32_t format);

// ---- Other modules --------------------------------------------------------------------------------
// Memory of the first adapter as CreateDirect3D found it, in bytes; 0 without an adapter.
std::uint64_t FirstAdapterMemory();

// ---- Tests --------------------------------------------------------------------------------------
// The adapter CreateDirect3D describes: this configuration instead of the window backend's
// (nullopt: the backend's again).
void UseAdapterConfig(std::optional<platform::gfx::AdapterConfig> config);

// What the last set-up chose.
struct SetupInfo {
  int width = 0, height = 0, depth = 0;  // the mode set (after substitution)
  int windowed = 1;
  std::uint32_t behaviour = 0;
  int offsetX = 0, offsetY = 0;          // mode set minus size asked for
  std::uint32_t depthStencilFormat = 0;
  bool lost = false;                     // presenting found the device lost
};
SetupInfo CurrentSetup();

// The display modes read at CreateDirect3D, after the removal of repeats.
struct ModeInfo {
  int width, height;
  std::uint32_t format;
};
std::vector<ModeInfo> AdapterModes();

}  // namespace zarvo::display
