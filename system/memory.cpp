// The machine's memory and the graphics adapter's, in megabytes.
#include <climits>

#include "display/display_internal.h"
#include "platform/os/memory.h"
#include "system/system.h"

namespace zarvo {
namespace {

// Bytes in megabytes, rounded up, as large as an int can say.
int Megabytes(std::uint64_t bytes) {
  constexpr std::uint64_t kMegabyte = 1024 * 1024;
  std::uint64_t megabytes = bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0);
  return megabytes > INT_MAX ? INT_MAX : static_cast<int>(megabytes);
}

}  // namespace

int TotalMemory() { return Megabytes(platform::os::CurrentMemoryStatus().totalBytes); }
int AvailableMemory() { return Megabytes(platform::os::CurrentMemoryStatus().availableBytes); }
int DisplayMemory() { return Megabytes(display::FirstAdapterMemory()); }

}  // namespace zarvo
