// The Windows command-line rule: any text splits without harm, and arguments written with the
// quoting function split back exactly, whatever quotes, backslashes and blanks they hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/process.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace os = zarvo::platform::os;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> split = os::SplitCommandLine(text);

  // The input as arguments separated by NUL bytes, quoted and joined by blanks.
  std::vector<std::string> arguments;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\0', start);
    arguments.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    line += (i == 0 ? "" : (i % 2 == 0 ? " " : " \t ")) + os::QuoteArgument(arguments[i]);
  }
  Check(os::SplitCommandLine(line) == arguments);

  // What a split gives, quoted again, splits the same.
  std::string again;
  for (const std::string& a : split) again += os::QuoteArgument(a) + " ";
  Check(os::SplitCommandLine(again) == split);
  return 0;
}
