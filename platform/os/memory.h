// The machine's physical memory: how much there is, and how much programs can still take
// without the system swapping (the kernel's own estimate, which counts reclaimable caches).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvo::platform::os {

struct MemoryStatus {
  std::uint64_t totalBytes = 0;
  std::uint64_t availableBytes = 0;
};

// ---- Queries ----------------------------------------------------------------------------------
// This machine's memory now (or what a test set).
MemoryStatus CurrentMemoryStatus();

// "MemAvailable" of a /proc/meminfo text, in bytes (saturating); nullopt when the text has no
// such line or its number is malformed.
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo);

// ---- Tests ------------------------------------------------------------------------------------
// The status CurrentMemoryStatus reports from now on; nullopt: the machine's again.
void OverrideMemoryStatus(std::optional<MemoryStatus> status);

}  // namespace zarvo::platform::os
