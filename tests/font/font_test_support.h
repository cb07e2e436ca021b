// Helpers for the font tests: a pixel canvas with a guard frame around the drawable part, and
// fonts made or failed loudly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/font/font.h"

namespace zarvo::platform::font::testing {

constexpr std::uint32_t kUntouched = 0x5A5A5A5A;

// width x height drawable pixels inside a frame of `guard` pixels on every side; all start as
// kUntouched. The frame shows writes that leave the buffer along its rows or past its ends.
class Canvas {
 public:
  Canvas(int width, int height, int guard = 0)
      : width_(width), height_(height), guard_(guard), stride_(width + 2 * guard),
        pixels_(static_cast<std::size_t>(stride_) * (height + 2 * guard), kUntouched) {}

  PixelBuffer32 buffer() {
    return {reinterpret_cast<std::uint8_t*>(&pixels_[index(0, 0)]), stride_ * 4, width_, height_};
  }
  // x and y may reach into the guard frame.
  std::uint32_t at(int x, int y) const { return pixels_[index(x, y)]; }
  int width() const { return width_; }
  int height() const { return height_; }

  bool guardUntouched() const {
    for (int y = -guard_; y < height_ + guard_; ++y) {
      for (int x = -guard_; x < width_ + guard_; ++x) {
        const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inside && at(x, y) != kUntouched) return false;
      }
    }
    return true;
  }

  // Pixels equal to `colour` inside [x0, x1) x [y0, y1).
  int count(std::uint32_t colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  int count(std::uint32_t colour) const { return count(colour, 0, 0, width_, height_); }

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y + guard_) * stride_ + (x + guard_); }
  int width_, height_, guard_, stride_;
  std::vector<std::uint32_t> pixels_;
};

inline std::shared_ptr<const Font> MakeFont(const std::string& face, int height, int weight = kWeightNormal,
                                            bool italic = false, int characterSet = kAnsiCharacterSet) {
  std::string error;
  auto font = CreateFont(FontRequest{face, height, weight, italic, characterSet}, &error);
  EXPECT_NE(font, nullptr) << face << ": " << error;
  return font;
}

}  // namespace zarvo::platform::font::testing
