// The frame-step commands, the engine's millisecond clock, waits and the date and time.
#include "core/timing.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/core.h"
#include "core/result_string.h"
#include "core/window.h"
#include "core/window_internal.h"
#include "platform/os/clock.h"

namespace zarvo {
namespace {

using core::Frame;
using core::Window;

// Every wait returns at once while there is no display: nothing could end it otherwise.
bool NoDisplay() { return !Window().ready; }

// Pumps and refreshes while `held` is true; false when the program is to end.
template <class Condition>
bool PumpWhile(Condition held) {
  while (held()) {
    if (PumpAndRefresh() == 1) return false;
  }
  return true;
}

// A 255-byte result string holding the formatted local time.
char* FormatNow(char* previous, const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[255] = {};
  std::strftime(text, sizeof text, format, &local);
  return MakeResultString(previous, text, sizeof text);
}

}  // namespace

// ---- Frame step ---------------------------------------------------------------------------------

void Refresh() {
  core::FrameStep();
  Frame().present = true;
}

void RefreshAndPump() {
  core::FrameStep();
  PumpMessages();
  core::MediaUpdates();
  Frame().present = true;
}

void AutoRefreshOff() {
  Frame().autoRefresh = false;
  Window().idleSleep = false;
  Frame().present = false;
}

void AutoRefreshOn() {
  Frame().autoRefresh = true;
  Window().idleSleep = true;
  Frame().present = true;
}

void SetRefreshRate(int rate) {
  core::FrameState& f = Frame();
  f.fixedInterval = rate > 0 ? static_cast<std::uint32_t>(900 / rate) : 0;
  // Negated in 64 bits, so the most negative rate does not overflow.
  f.limitInterval = rate < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(rate)) : 0;
}

void SetRefreshMask(std::uint32_t mask) { Frame().cameraMask = mask; }
void PresentBeforeCameras() { Frame().presentFirst = true; }
void PresentAfterCameras() { Frame().presentFirst = false; }
void DrawSpritesLast() { Frame().spritesLast = true; }
void DrawSpritesFirst() { Frame().spritesLast = false; }

// ---- Clock and waits ----------------------------------------------------------------------------

std::uint32_t Timer() { return platform::os::CurrentClock().milliseconds(); }

// A negative time waits as long as 0 does (not the 49 days its unsigned reading would be).
void Wait(int milliseconds) {
  if (NoDisplay()) return;
  std::uint32_t limit = milliseconds > 0 ? static_cast<std::uint32_t>(milliseconds) : 0;
  std::uint32_t start = Timer();
  PumpWhile([&] { return Timer() - start <= limit; });
}

void SleepFor(int milliseconds) { Wait(milliseconds); }

// Both waits first let a key or button held at the call go, then end on a press: one held when
// polled, or one seen by the window procedure, even when it was released again within the
// same pump pass (a quick tap).
void WaitKey() {
  if (NoDisplay()) return;
  const core::WindowState& w = Window();
  if (!PumpWhile([&] { return w.keyCode != 0; })) return;
  const std::uint32_t seen = w.keyPresses;
  PumpWhile([&] { return w.keyCode == 0 && w.keyPresses == seen; });
}

void WaitMouse() {
  if (NoDisplay()) return;
  const CoreData& core = *GetCoreData();
  const core::WindowState& w = Window();
  if (!PumpWhile([&] { return core.mouseButtons != 0; })) return;
  const std::uint32_t seen = w.buttonPresses;
  PumpWhile([&] { return core.mouseButtons == 0 && w.buttonPresses == seen; });
}

// ---- Date and time ------------------------------------------------------------------------------

char* GetDate(char* previous) { return FormatNow(previous, "%m/%d/%y"); }
char* GetTime(char* previous) { return FormatNow(previous, "%H:%M:%S"); }

}  // namespace zarvo
