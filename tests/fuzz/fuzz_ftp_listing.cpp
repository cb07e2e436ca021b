// Remote listings from a hostile server: any text parses, and every name handed out is a plain
// name of the current folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/ftp_listing.h"

using namespace zarvo::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const FtpEntry& entry : ParseListing(text, (data[0] & 1) != 0)) {
    if (!SafeLocalName(entry.name) || (entry.type != 0 && entry.type != 1)) std::abort();
  }
  return 0;
}
