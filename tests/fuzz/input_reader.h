// Fuzz input taken four bytes at a time, little-endian; what is left stays in data and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zarvo::fuzz {

struct InputReader {
  const std::uint8_t* data;
  std::size_t size;
  // The next four bytes (fewer at the end, the missing ones zero).
  std::uint32_t next() {
    std::uint32_t v = 0;
    const std::size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
  }
};

}  // namespace zarvo::fuzz
