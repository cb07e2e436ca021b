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
  // The next four bytes as a float's bits (any value, NaN and infinities included).
  float real() {
    const std::uint32_t bits = next();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
};

}  // namespace zarvo::fuzz
