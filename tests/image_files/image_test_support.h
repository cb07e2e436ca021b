// Helpers for the image-file tests: building files byte by byte and reading pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfxutil/image_io.h"

namespace zarvo::platform::gfxutil::testing {

// A file under construction, little-endian.
struct Bytes {
  std::vector<std::uint8_t> data;

  Bytes& u8(std::initializer_list<int> values) {
    for (int v : values) data.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& u16(std::uint32_t v) { return u8({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF)}); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& text(const char* s) {
    while (*s) data.push_back(static_cast<std::uint8_t>(*s++));
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    data.resize(data.size() + n, 0);
    return *this;
  }
  std::size_t size() const { return data.size(); }
};

inline std::uint32_t PixelAt(const Image& image, int x, int y, int face = 0, int level = 0) {
  const ConstSurfaceView v = image.view(face, level);
  std::uint32_t p;
  std::memcpy(&p, v.bits + static_cast<std::ptrdiff_t>(y) * v.pitch + x * 4, 4);
  return p;
}

// Decodes to A8R8G8B8, failing the test on error.
inline Image DecodeOk(const std::vector<std::uint8_t>& data, ImageInfo* info = nullptr) {
  Image image;
  const Status s = DecodeImage(data.data(), data.size(), DecodeOptions{}, image, info);
  EXPECT_TRUE(s.ok()) << s.message();
  return image;
}

// Decoding fails, with a message that starts with the file type and gives the reason, and
// leaves the image empty.
inline void ExpectDecodeFails(const std::vector<std::uint8_t>& data, const std::string& type, const char* reason) {
  Image image;
  const Status s = DecodeImage(data.data(), data.size(), DecodeOptions{}, image);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message().rfind(type + ": ", 0), 0u) << s.message();
  EXPECT_NE(s.message().find(reason), std::string::npos) << s.message();
  EXPECT_TRUE(image.empty());
}

// An A8R8G8B8 view over a vector of pixels.
inline SurfaceView ArgbView(std::vector<std::uint32_t>& pixels, int width, int height) {
  return {Format::A8R8G8B8, reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height};
}

}  // namespace zarvo::platform::gfxutil::testing
