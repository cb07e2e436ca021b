// The fixture of the bitmap tests: the engine up on the headless display (640 x 480, 32 bits),
// the screen cleared to black, and helpers that fill and read bitmaps through the 2D module.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "display/device_internal.h"
#include "draw2d/draw2d.h"
#include "platform/window/message_box.h"
#include "tests/support/display_fixture.h"

namespace zarvo::testing {

class BitmapTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    Cls(0xFF000000u);
  }

  // Pixel (x, y) of a bitmap as its surface stores it (4 or 2 bytes); the selection stays.
  std::uint32_t raw(int number, int x, int y) {
    const int previous = CurrentBitmap();
    SetCurrentBitmap(number);
    platform::gfx::Surface* s = display::AsSurface(core().renderSurface);
    std::uint32_t value = 0;
    platform::gfx::LockedRect locked;
    if (s != nullptr && s->lock(locked, nullptr, platform::gfx::lock::ReadOnly) == platform::gfx::Result::Ok) {
      const int bytes = platform::gfx::FormatBits(s->format()) / 8;
      std::memcpy(&value, static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * bytes, bytes);
      s->unlock();
    }
    SetCurrentBitmap(previous);
    return value;
  }

  // Every pixel of the bitmap's w x h top-left area, row by row.
  std::vector<std::uint32_t> rows(int number, int w, int h) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out.push_back(raw(number, x, y));
    }
    return out;
  }

  // Draws `pixels` (row by row, `w` wide) from the bitmap's top left with Dot; the selection stays.
  void fill(int number, int w, const std::vector<std::uint32_t>& pixels) {
    const int previous = CurrentBitmap();
    SetCurrentBitmap(number);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      Dot(static_cast<int>(i) % w, static_cast<int>(i) / w, pixels[i]);
    }
    SetCurrentBitmap(previous);
  }

  // A w x h bitmap whose pixel (x, y) is 0xFF000000 | x << 8 | y (the selection stays).
  void makeNumbered(int number, int w, int h) {
    const int previous = CurrentBitmap();
    CreateBitmap(number, w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Dot(x, y, Numbered(x, y));
    }
    SetCurrentBitmap(previous);
  }
  static std::uint32_t Numbered(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y);
  }

  static std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    for (const auto& box : platform::window::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }
};

}  // namespace zarvo::testing
