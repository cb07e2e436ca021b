// Text between the commands' code page (Windows-1252, a byte a character) and UTF-8, which the
// desktop's clipboard holds. What one side cannot say becomes "?".
#pragma once

#include <string>
#include <string_view>

namespace zarvo::input {

// Windows-1252 bytes as UTF-8; the five bytes the code page leaves undefined become "?".
std::string Utf8FromWindows1252(std::string_view text);
// UTF-8 as Windows-1252: characters the code page lacks, and every byte of a malformed
// sequence, become "?".
std::string Windows1252FromUtf8(std::string_view text);

}  // namespace zarvo::input
