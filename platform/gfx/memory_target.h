// A present target in memory: keeps the last shown frame (headless runs, tests, benchmarks).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/present_target.h"

namespace zarvo::platform::gfx {

class MemoryTarget : public PresentTarget {
 public:
  MemoryTarget(int width, int height) : width_(width), height_(height) {}

  int clientWidth() const override { return width_; }
  int clientHeight() const override { return height_; }
  void show(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    frame_.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&frame_[static_cast<std::size_t>(y) * width],
                  reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitchBytes,
                  static_cast<std::size_t>(width) * 4);
    }
    ++frames_;
  }

  void resize(int width, int height) { width_ = width, height_ = height; }
  // The last frame's pixel as 0xXXRRGGBB (0 before the first frame).
  std::uint32_t pixel(int x, int y) const {
    return frame_.empty() ? 0 : frame_[static_cast<std::size_t>(y) * width_ + x];
  }
  int frames() const { return frames_; }

 private:
  int width_, height_;
  std::vector<std::uint32_t> frame_;
  int frames_ = 0;
};

}  // namespace zarvo::platform::gfx
