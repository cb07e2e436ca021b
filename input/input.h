// Input: the keyboard, the mouse and one joystick, read at the moment a command asks; the
// clipboard; and a small per-user store of settings. Every keyboard command reads the whole
// keyboard first, every mouse command the mouse and every joystick command the joystick; there
// is no event queue. Keys are numbered by key code (escape 1, return 28, left control 29, left
// shift 42, right shift 54, space 57, right control 157, arrows up 200, left 203, right 205,
// down 208). While the window is in the background keyboard and mouse are withheld: keys read
// as up and mouse motion is not gathered; the joystick keeps reading.
//
// Only the joystick commands report error codes: 4001 when SetJoystick finds no controller,
// and for force feedback 4101 (the joystick has none), 4102 (magnitude above 100), 4103
// (negative duration), 4104 (angle above 360).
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

// ---- Joystick ---------------------------------------------------------------------------------
// Force-feedback controllers are tried first: the index counts the controllers of that pass (all
// of them, named or not) and a name other than "" takes only a controller of exactly that name.
void SetJoystick(const char* name, int index = 0);  // choose the joystick; 4001 when none matches
char* JoystickName(char* previous);  // the active joystick's name ("" without one)
void ListControlDevices();           // checklist: each controller's name, value A 1 with force feedback
int JoystickX();                     // -1000 (left) .. 1000 (right)
int JoystickY();                     // -1000 (up) .. 1000 (down)
int JoystickZ();                     // -1000 .. 1000
int JoystickUp();                    // 1 while Y < 0
int JoystickDown();                  // 1 while Y > 0
int JoystickLeft();                  // 1 while X < 0
int JoystickRight();                 // 1 while X > 0
int JoystickFireA();                 // 1 while button 0 is down
int JoystickFireB();                 // button 1
int JoystickFireC();                 // button 2
int JoystickFireD();                 // button 3
int JoystickFireX(int button);       // 1 while that button (0..31) is down; 0 for other numbers
int JoystickSliderA();               // 0 .. 65535
int JoystickSliderB();               // 0 .. 65535
int JoystickSliderC();               // always 0 here
int JoystickSliderD();               // always 0 here
int JoystickTwistX();                // rotation about X: 0 .. 65535
int JoystickTwistY();                // rotation about Y: 0 .. 65535
int JoystickTwistZ();                // rotation about Z: 0 .. 65535
int JoystickHatAngle(int hat);       // hat 0..3 in hundredths of a degree clockwise from up; -1 centred or other hats

// ---- Force feedback ---------------------------------------------------------------------------
// Magnitudes 0..100 (negative ones down to -100 push the other way), durations in milliseconds
// with 0 for "until ForceNoEffect".
void ForceUp(int magnitude);                             // a 100 ms push from below
void ForceDown(int magnitude);                           // ... from above
void ForceLeft(int magnitude);                           // ... from the right
void ForceRight(int magnitude);                          // ... from the left
void ForceAngle(int magnitude, int angle, int duration); // a steady force from an angle (degrees, 0 up)
void ForcePeriodicShort(int magnitude, int duration);    // a wave of 50 ms period
void ForceConstantPulse(int magnitude, int duration);    // a steady force (starts from its second call)
void ForcePeriodicLong(int magnitude, int duration);     // a wave of 100 ms period
void ForceDamper(int magnitude, int duration);           // resistance growing with speed
void ForceNoEffect();                                    // stops every effect
void ForceAutoCenterOn();                                // the device's centring spring on
void ForceAutoCenterOff();                               // ... off

// ---- Clipboard --------------------------------------------------------------------------------
// Texts in Windows-1252; characters the other side cannot hold become "?".
int WriteToClipboard(const char* text);  // 1 when the clipboard took the text, else 0
char* GetClipboard(char* previous);      // the clipboard's text; no string when it holds none

// ---- Registry ---------------------------------------------------------------------------------
// The user's store of settings (see the README): folder and key are plain names of up to 254
// characters, compared without regard to case; longer ones are ignored (reads give 0 or "").
// Failures are silent.
void WriteRegistry(const char* folder, const char* key, int value);                // store an integer
void WriteRegistryString(const char* folder, const char* key, const char* text);   // store a text
int ReadRegistry(const char* folder, const char* key);                             // 0 when absent
char* ReadRegistryString(char* previous, const char* folder, const char* key);     // "" when absent or 254+ long

}  // namespace zarvo
