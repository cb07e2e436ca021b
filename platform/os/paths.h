// Paths as applications write them (Windows style) turned into paths of this file system.
//
// Both separators are accepted; a drive prefix such as "C:" means the root "/". When the
// exact path does not exist it is resolved case-insensitively, folder by folder, so that
// programs written for a case-insensitive file system keep finding their files.
#pragma once

#include <string>
#include <string_view>

namespace zarvo::platform::os {

// Separators and drive prefix only: "C:\Media\A.png" -> "/Media/A.png", "a\b" -> "a/b".
std::string ToNativePath(std::string_view name);

// ToNativePath, then the case-insensitive lookup. Parts that match nothing are kept as
// written, so the result also names files that are about to be created.
std::string ResolvePath(std::string_view name);

// True when path names a regular file this process can open for reading.
bool IsReadableRegularFile(const std::string& path);

}  // namespace zarvo::platform::os
