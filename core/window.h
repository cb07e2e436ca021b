// Core: the message loop, typed input and the command line.
#pragma once

#include "core/result_string.h"  // the strings these commands return are freed with FreeResultString

namespace zarvo {

// ---- Message loop ----------------------------------------------------------------------------
int PumpMessages();    // one pass of the message pump; 1 when the program is to end
int PumpAndRefresh();  // a pump pass, the media updates and the automatic refresh; the pump's result

// ---- Typed input -----------------------------------------------------------------------------
char* GetKeyChar(char* previous);  // the last character typed, or "" when none is pending
char* InputText();                 // a line typed by the user, echoed at the text cursor

// ---- Command line ----------------------------------------------------------------------------
void SetCommandLineText(const char* text);  // stores a copy of the text (null clears it)
char* GetCommandLineText();                 // a copy of the stored text, "" when none

}  // namespace zarvo
