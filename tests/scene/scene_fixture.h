// The fixture of the scene tests: a whole headless engine at 640 x 480 (cameras, lights and 3D
// objects all present), scenes made only with engine commands and drawn by the frame step, and
// the expected screen places of world points worked out from the camera the commands asked for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/gfxutil/matrix.h"
#include "tests/support/display_fixture.h"
#include "zarvo.h"

namespace zarvo::testing {

namespace gu = platform::gfxutil;

constexpr float kDefaultFieldOfView = 61.962135f;  // degrees, every new camera's
constexpr gu::Viewport kScreen{0, 0, 640, 480, 0, 1};

class SceneTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    AutoRefreshOff();
  }

  // An image of one colour (0xRRGGBB), written pixel by pixel.
  static void SolidImage(int image, std::uint32_t colour, int size = 8) {
    MakeImage(image, size, size);
    LockImage(image);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        WriteImagePixel(image, y, x, 255, (colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
      }
    }
    UnlockImage(image);
  }

  // One frame step, and what it drew on the screen's back buffer.
  Picture Frame() {
    Refresh();
    return snapshot();
  }

  // Where a world point lands for a camera at `eye` looking at `at` (up is +y) with the default
  // depth range, drawing into `viewport`.
  static gu::Vec3 ScreenPoint(gu::Vec3 point, gu::Vec3 eye, gu::Vec3 at, gu::Viewport viewport = kScreen,
                              float fieldOfView = kDefaultFieldOfView) {
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(viewport.height);
    return gu::Project(point, viewport, gu::MatrixPerspectiveFovLH(fieldOfView * 0.017453292f, aspect, 1, 3000),
                       gu::MatrixLookAtLH(eye, at, {0, 1, 0}), gu::MatrixIdentity());
  }
  static std::uint32_t At(const Picture& picture, gu::Vec3 screen) {
    return picture.at(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
};

// Each channel of `actual` within `tolerance` of `expected` (both 0xRRGGBB).
inline ::testing::AssertionResult ColourNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((actual >> shift) & 255), e = static_cast<int>((expected >> shift) & 255);
    if (std::abs(a - e) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not within " << std::dec << tolerance
                                           << " of 0x" << std::hex << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

// A texel (0xRRGGBB) modulated by a lit colour given as 0..255 channels.
inline std::uint32_t Modulate(std::uint32_t texel, int red, int green, int blue) {
  auto channel = [](std::uint32_t t, int light) { return static_cast<std::uint32_t>((t & 255) * light / 255.0 + 0.5); };
  return channel(texel >> 16, red) << 16 | channel(texel >> 8, green) << 8 | channel(texel, blue);
}

}  // namespace zarvo::testing
