// Display: the graphics adapter and its display modes, the display mode and full-screen switch,
// the main window's title, layout, place and state, screen queries, gamma, direct access to the
// back buffer and a few render-state shortcuts.
//
// Failures: set-up problems show a "Runtime Error" box and report 1501..1514 (see
// SetDisplayMode); the reserved entry points report 116. Commands that need the device do
// nothing while there is none; queries then return 0 (or -1 for the back-buffer lock).
#pragma once

#include "core/core_data.h"

namespace zarvo {

// ---- Adapter and display modes --------------------------------------------------------------
int GetAdapterCount();                                 // graphics adapters (always 1 here)
char* GetCardName(char* previous);                     // the adapter's name; frees previous
int CheckDisplayMode(int width, int height, int depth);  // 1 when the mode exists (depth 16 or 32)
// Writes "W x H x D" of mode `index` into buffer (at most bufferSize bytes, always terminated);
// an index outside the mode list writes "". A null buffer does nothing.
void GetDisplayModeText(int index, char* buffer, int bufferSize);
int GetModeCountOfFormat();                            // modes in the format last enumerated
void PerformChecklistForDisplayModes();                // checklist: "WxHxD" and width, height, depth
void PerformChecklistForGraphicsCards();               // checklist: adapter names
int IsHardwareDevice();                                // 1 for a hardware device (this one is software)

// ---- Display mode ---------------------------------------------------------------------------
// Rebuilds the device at width x height and depth 16 or 32 (24 reports 1514, others 1502; a
// size below 1 reports 1501; a size the adapter cannot show 1505 or 1507; creation failures
// 1511..1513). On failure the previous mode is set up again, so drawing goes on.
void SetDisplayMode(int width, int height, int depth);
void SetWindowModeOn();                                // windowed, in a framed window
void SetWindowModeOff();                               // full screen

// ---- Main window ----------------------------------------------------------------------------
void OverrideHWND(WindowHandle window);                // work on this window from now on
void SetWindowTitle(const char* title);                // store and show the title
// Style 1: the framed, resizable window. 2 to 4: popups with a dialog frame (2 and 4 resizable)
// whose outer size leaves the frame out; others: a plain popup. caption 1 adds a caption (the
// measured frame less 2 pixels each way). icon 1 keeps the window's icon, others remove it.
void SetWindowLayout(int style, int caption, int icon);
void SetWindowPosition(int x, int y);                  // outer top-left corner on the desktop
void SetWindowSize(int width, int height);             // client size
void HideWindow();                                     // the window disappears; the program runs on
void ShowWindow();                                     // shows a hidden window
void MinimizeWindow();                                 // to the task bar
void MaximizeWindow();                                 // to the whole desktop
void RestoreWindow();                                  // back from minimized or maximized
// Other programs' windows are found by title on X11 only; elsewhere only this program's own
// window can be found (any other title gives 0 and the commands do nothing).
int WindowExists(const char* title);                   // 1 when a top-level window has this title
void WindowToBack();                                   // under every other window
void WindowToFront();                                  // on top, focused
void WindowToBackByTitle(const char* title);           // WindowToBack on the window with this title
void WindowToFrontByTitle(const char* title);          // WindowToFront on the window with this title
int WindowActivated();                                 // 1 once after the window was activated

// ---- Screen ---------------------------------------------------------------------------------
int ScreenWidth();                                     // width of the display, pixels
int ScreenHeight();                                    // height of the display, pixels
int ScreenDepth();                                     // bits of the last set-up: 16 or 32
int IsWindowed();                                      // 1 in a window, 0 full screen
int ScreenFps();                                       // frames per second; call once per frame
void SetGamma(int red, int green, int blue);           // 255 is neutral; entry i = i x value
void GetGamma(int* red, int* green, int* blue);        // the last values given to SetGamma

// ---- Back buffer ----------------------------------------------------------------------------
void LockBackBuffer();                                 // lock the whole back buffer
void UnlockBackBuffer();                               // end direct access to the back buffer
void* GetBackBufferPointer();                          // first pixel; null when nothing is locked
int GetBackBufferWidth();                              // -1 when nothing is locked
int GetBackBufferHeight();                             // -1 when nothing is locked
int GetBackBufferDepth();                              // bits per pixel; -1 when nothing is locked
int GetBackBufferPitch();                              // bytes per row; -1 when nothing is locked

// ---- Render states --------------------------------------------------------------------------
void SetDither(int on);                                // render state 26
void SetShadeMode(int mode);                           // render state 9: 1 flat, 2 Gouraud
void SetLighting(int on);                              // render state 137
void SetCullMode(int mode);                            // render state 22: 1 none, 2 clockwise, 3 counter-clockwise
void SetSpecular(int on);                              // render state 29
void SetRenderStateValue(int value, int state);        // any render state by number
int SetDisplayDebug();                                 // debug mode is not available; shows why, returns 1

// ---- Reserved -------------------------------------------------------------------------------
void DisplayReserved1();                               // reports runtime error 116, nothing else
void DisplayReserved2();                               // reports runtime error 116, nothing else
void DisplayReserved3();                               // reports runtime error 116, nothing else
void DisplayReserved4();                               // reports runtime error 116, nothing else

}  // namespace zarvo
