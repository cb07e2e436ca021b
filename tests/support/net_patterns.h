// Pictures the multiplayer tests send: bytes that follow a sequence number, so a receiver can
// tell which message it holds and whether every byte came through.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zarvo::testing {

// Byte i of picture `seq`; the first four bytes are the sequence number itself.
inline std::vector<std::uint8_t> PatternPixels(int seq, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31 + static_cast<std::size_t>(seq) * 7);
  const std::uint32_t s = static_cast<std::uint32_t>(seq);
  std::memcpy(pixels.data(), &s, 4);
  return pixels;
}

// Picture sizes of a burst: every 25th is 160 x 160 (100 KB, some 75 datagrams), the others
// from 1 x 1 to 40 x 40 (up to 6.4 KB), as a game sends a few big pictures among many small.
inline std::pair<int, int> SeqSize(int seq) {
  const int edge = seq % 25 == 24 ? 160 : 1 + (seq * 37) % 40;
  return {edge, edge};
}

}  // namespace zarvo::testing
