// Registry store files: refused as damaged (with a line and a reason), or read into values that
// are written out again as a text that reads back to the same values and the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/os/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace os = zarvo::platform::os;
  const os::RegistryParse first = os::ParseRegistryStore(std::string_view(reinterpret_cast<const char*>(data), size));
  if (first.status == os::RegistryParse::Status::Damaged && first.reason.empty()) __builtin_trap();
  if (first.status != os::RegistryParse::Status::Ok) return 0;
  const std::string text = os::FormatRegistryStore(first.store);
  const os::RegistryParse second = os::ParseRegistryStore(text);
  if (second.status != os::RegistryParse::Status::Ok || second.store != first.store) __builtin_trap();
  if (os::FormatRegistryStore(second.store) != text) __builtin_trap();
  return 0;
}
