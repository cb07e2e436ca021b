// Text results: a command that returns text takes the caller's previous result, frees it and
// returns a new heap string made through the core's memory service; the caller owns it.
#pragma once

#include <string_view>

namespace zarvo {

// Frees `previous` (null is fine) and returns a new zero-terminated copy of `text`, or null
// when memory ran out (the caller reports its module's out-of-memory code).
char* MakeResultString(char* previous, std::string_view text);

// Frees a string made by MakeResultString (null is fine).
void FreeResultString(char* text);

}  // namespace zarvo
