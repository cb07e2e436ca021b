// Clipboard text both ways: any bytes as UTF-8 become Windows-1252 of at most as many bytes,
// any bytes as Windows-1252 become UTF-8, and what crossed once crosses back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/code_page_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace in = zarvo::input;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string fromUtf8 = in::Windows1252FromUtf8(bytes);
  if (fromUtf8.size() > bytes.size()) __builtin_trap();
  if (in::Windows1252FromUtf8(in::Utf8FromWindows1252(fromUtf8)) != fromUtf8) __builtin_trap();

  std::string expected(bytes);  // the code page's undefined bytes cannot cross
  for (char& c : expected) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) c = '?';
  }
  if (in::Windows1252FromUtf8(in::Utf8FromWindows1252(bytes)) != expected) __builtin_trap();
  return 0;
}
