// Core: the frame step, its pacing and ordering, the millisecond clock, waits and date/time.
#pragma once

#include <cstdint>

namespace zarvo {

// ---- Frame step ------------------------------------------------------------------------------
void Refresh();                      // run the frame step now
void RefreshAndPump();               // frame step, a pump pass and the media updates
void AutoRefreshOff();               // refresh only when the program asks (no idle sleep)
void AutoRefreshOn();                // refresh on every pump pass of every wait (idle sleep on)
void SetRefreshRate(int rate);       // >0 frames per 900 ms, 0 unpaced, <0 skip steps sooner than -rate ms
void SetRefreshMask(std::uint32_t mask);  // bit c renders camera c; bit 0 also the 2D steps and present
void PresentBeforeCameras();         // end, present and begin before the camera loop (default)
void PresentAfterCameras();          // ... after it
void DrawSpritesLast();              // sprites after the present
void DrawSpritesFirst();             // sprites before the present (default)

// ---- Clock and waits -------------------------------------------------------------------------
std::uint32_t Timer();               // milliseconds of the engine's clock
void Wait(int milliseconds);         // pump and refresh until the time has passed or the program ends
void SleepFor(int milliseconds);     // the same as Wait
void WaitKey();                      // until a key is pressed (a key held at the call is released first)
void WaitMouse();                    // until a mouse button is pressed (one held is released first)

// ---- Date and time ---------------------------------------------------------------------------
char* GetDate(char* previous);       // "MM/DD/YY"
char* GetTime(char* previous);       // "HH:MM:SS"

}  // namespace zarvo
