// Text results: a command that returns text takes the caller's previous result, frees it and
// returns a new heap string made through the core's memory service; the caller owns it.
#pragma once

#include <cstddef>
#include <string_view>

namespace zarvo {

// Returns a new zero-terminated copy of `text` of at least `capacity` bytes (zero-filled past
// the text), then frees `previous` (null is fine). The copy is made before the free, so `text`
// may point into `previous`: `s = Right(s, s, 2)` is an ordinary call. Returns null when memory
// ran out (the caller reports its module's out-of-memory code); `previous` is freed either way.
char* MakeResultString(char* previous, std::string_view text, std::size_t capacity = 0);

// Frees a string made by MakeResultString (null is fine).
void FreeResultString(char* text);

}  // namespace zarvo
