// The core's window, pump and frame-step state; internal to the core and its tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/window.h"

namespace zarvo::core {

struct WindowState {
  int screenWidth = 0, screenHeight = 0;  // desktop size read by OpenDisplay
  platform::window::Cursor* arrowCursor = nullptr;
  platform::window::Cursor* busyCursor = nullptr;
  platform::window::Cursor* customCursors[30] = {};  // numbers 2 to 31
  platform::window::Cursor* currentCursor = nullptr;
  bool quitSeen = false;
  bool idleSleep = false;
  bool displayPresent = false;
  bool ready = false;
  int typedCapacity = 0, typedLength = 0;
  std::uint8_t lastCharacter = 0;
  std::uint16_t keyCode = 0;
  // Fresh key and button presses the window procedure has seen (repeats left out), so a wait
  // notices a press released again within the same pump pass.
  std::uint32_t keyPresses = 0, buttonPresses = 0;
  std::string commandLine;
};

struct FrameState {
  bool autoRefresh = true;
  bool present = true;
  bool presentFirst = true;
  bool spritesLast = false;
  std::uint32_t cameraMask = 0xFFFFFFFFu;
  std::uint32_t limitInterval = 0;
  std::uint32_t fixedInterval = 0;
  std::uint32_t lastRefresh = 0;
  bool sceneOpen = false;
};

WindowState& Window();
FrameState& Frame();

// Returns the window, pump and frame-step state to its start (InitCoreData; frees the typed
// buffer and closes the platform window).
void ResetWindowState();

// The core's window procedure.
std::intptr_t WindowProcedure(const platform::window::Message& message);

// Selects cursor 0 (arrow), 1 (busy) or 2..31 (custom) and shows it.
void SelectCursor(int index);

// The frame step of Refresh, and the media modules' per-pass updates.
void FrameStep();
void MediaUpdates();

// The core's print service: through the text module once the display is present.
void PrintText(const char* text, std::uint8_t newline);

}  // namespace zarvo::core
