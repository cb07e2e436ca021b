// Named shared memory that other programs of the same user can open by name: POSIX shared
// memory objects, which outlive the program until they are removed (or the machine restarts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo::platform::os {

// Every map is this many bytes.
inline constexpr std::size_t kFilemapBytes = 1024;

// The shared-memory object's name for a map name: "/zarvo-<uid>-" and the name with every byte
// outside [A-Za-z0-9._-] written as %XX; a name too long for the system keeps its first part
// and ends in "~" and a hash of the whole name.
std::string FilemapObjectName(std::string_view name);

// The map's kFilemapBytes bytes, created (mode 0600, zero-filled) when no program has made it
// yet; null when it cannot be opened or made. A map stays open and mapped until the program
// ends, so repeated calls for one name are cheap and return the same address.
std::uint8_t* OpenFilemap(std::string_view name);

}  // namespace zarvo::platform::os
