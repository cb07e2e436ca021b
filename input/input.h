// Input: the keyboard and the mouse, read at the moment a command asks. Every keyboard command
// reads the whole keyboard first and every mouse command the mouse; there is no event queue.
// Keys are numbered by key code (escape 1, return 28, left control 29, left shift 42, right
// shift 54, space 57, right control 157, arrows up 200, left 203, right 205, down 208).
// While the window is in the background the devices are withheld: keys read as up and mouse
// motion is not gathered. The commands report no error codes.
#pragma once

#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Keyboard ---------------------------------------------------------------------------------
int UpKey();       // 1 while the up arrow is held
int DownKey();     // 1 while the down arrow is held
int LeftKey();     // 1 while the left arrow is held
int RightKey();    // 1 while the right arrow is held
int ControlKey();  // 1 while either control key is held
int ShiftKey();    // 1 while either shift key is held
int SpaceKey();    // 1 while space is held
int EscapeKey();   // 1 while escape is held
int ReturnKey();   // 1 while return is held
int KeyState(int code);  // 1 while the key with this code is held; 0 for codes outside 0..255
int ScanCode();          // the lowest code of the keys held, 0 when none is

// ---- Typed text -------------------------------------------------------------------------------
char* EntryBuffer(char* previous);  // the characters typed since the buffer was last cleared
void ClearEntryBuffer();            // empties the typed characters

// ---- Mouse ------------------------------------------------------------------------------------
int MouseX();       // pointer x in display coordinates
int MouseY();       // pointer y in display coordinates
int MouseZ();       // wheel position: all turns since the module came up, 120 a notch
int MouseClick();   // buttons held: 1 left, 2 right, 4 middle, 8 fourth
int MouseMoveX();   // x motion since the last MouseMoveX, in mouse counts
int MouseMoveY();   // y motion since the last MouseMoveY
int MouseMoveZ();   // wheel turn since the last MouseMoveZ

// ---- Pointer ----------------------------------------------------------------------------------
void HideMouse();                   // hides the pointer (once, however often it is called)
void ShowMouse();                   // shows it again
void PositionMouse(int x, int y);   // moves the pointer to display position (x, y)
void ChangeMouse(int cursor);       // pointer image: 0 arrow, 1 busy, 2..31 the custom cursors

}  // namespace zarvo
