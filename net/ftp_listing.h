// Remote folder listings: MLSD lines, and LIST lines in the Unix and DOS styles. Names that
// would mean a path here (separators, drive prefixes, "." and "..", control characters, empty)
// are left out, so a listed name used as a local file name stays in the current folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo::net {

struct FtpEntry {
  std::string name;
  int type = 0;  // 0 file, 1 folder
  std::uint64_t size = 0;
};

constexpr std::size_t kMaxEntries = 100000;

std::vector<FtpEntry> ParseListing(std::string_view text, bool machine);
bool SafeLocalName(std::string_view name);

}  // namespace zarvo::net
