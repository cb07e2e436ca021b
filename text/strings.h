// String functions. A command that returns text takes the caller's previous result (or null),
// frees it and returns a new string the caller owns; null inputs count as empty strings.
// When a result cannot be allocated the command returns null and reports runtime error 101.
#pragma once

#include <cstdint>

namespace zarvo {

// ---- Conversions ----------------------------------------------------------------------------
int Asc(const char* s);                          // first byte of s (0..255), 0 for empty
char* Chr(char* previous, int code);             // one character
char* Bin(char* previous, int value);            // "%" and the 32 bits, most significant first
char* Hex(char* previous, int value);            // upper-case hexadecimal of the 32 bits
char* Str(char* previous, float value);          // 12 significant digits of the value
char* StrInt(char* previous, int value);         // decimal
char* StrDouble(char* previous, double value);   // 16 significant digits
float Val(const char* s);                        // the leading decimal number, 0 when none
std::int64_t ValInt64(const char* s);            // the leading decimal integer, 0 when none

// ---- Pieces ---------------------------------------------------------------------------------
int Len(const char* s);                          // length in bytes
char* Left(char* previous, const char* s, int count);   // the first count characters
char* Right(char* previous, const char* s, int count);  // the last count characters
char* Mid(char* previous, const char* s, int position); // the character at 1-based position
char* Space(char* previous, int count);          // count spaces ("" for count < 0)
char* Lower(char* previous, const char* s);      // A..Z to a..z, other bytes unchanged
char* Upper(char* previous, const char* s);      // a..z to A..Z, other bytes unchanged

// ---- In place -------------------------------------------------------------------------------
// Appends source to destination's text in destination's own buffer, which must have room;
// returns the length of source + 1. Prefer StringAppendGrow when the room is not known.
int StringAppend(char* destination, const char* source);
// Appends source to a result string, growing it: returns the joined result string and frees
// destination (which must be a result string of these commands, or null).
char* StringAppendGrow(char* destination, const char* source);
// Reverses s in its own buffer and returns it; a null s gives a new empty result string.
char* Reverse(char* s);

// ---- Search and compare ---------------------------------------------------------------------
int FindFirstChar(const char* s, const char* c);  // 1-based position of c's first character, 0 if absent
int FindLastChar(const char* s, const char* c);   // 1-based position of its last occurrence, 0 if absent
int FindSubString(const char* s, const char* t);  // 1-based position of t, 0 if absent
int CompareStrings(const char* a, const char* b); // 1 when equal (case-sensitive), else 0

// ---- Tokens ---------------------------------------------------------------------------------
// The first token of s: leading delimiters are skipped, the token ends at the next delimiter.
// The tokens are taken from a copy of s, which is left unchanged; NextToken continues in it.
char* FirstToken(char* previous, const char* s, const char* delimiters);
char* NextToken(char* previous, const char* delimiters);  // "" when no token is left

}  // namespace zarvo
