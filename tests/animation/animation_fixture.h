// An engine with a headless window and the headless audio device on the manual clock, the
// generated test clips in a temporary folder, and what the images and the screen show.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "animation/animation.h"
#include "core/window_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/audio/audio.h"
#include "tests/media/clip_generator.h"
#include "tests/sound/sound_fixture.h"
#include "tests/support/display_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo::testing {

class AnimationTest : public DisplayTest {
 protected:
  void SetUp() override {
    setenv("ZARVO_AUDIO", "headless", 1);
    unsetenv("ZARVO_AUDIO_WAV");
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(platform::audio::BackendName(), "headless");
  }

  // A clip written by the generator into the test's folder; its path.
  std::string Clip(const std::string& name, const ClipPlan& plan) {
    std::string error;
    const std::string path = folder / name;
    EXPECT_TRUE(WriteClip(path, plan, error)) << error;
    return path;
  }
  std::string RgbClip() { return Clip("clip_rgb.mkv", testing::RgbClip()); }
  std::string YuvClip() { return Clip("clip_yuv.avi", testing::YuvClip()); }

  // Sets the engine clock to `ms` after `start` and runs the media updates.
  void At(std::uint32_t start, std::uint32_t ms) {
    clock.set(start + ms);
    core::MediaUpdates();
  }

  // Image `image`'s pixel (x, y) as 0xRRGGBB.
  static std::uint32_t ImagePixel(int image, int x, int y) {
    image::ImageData data;
    if (!image::GetImageData(image, data) || data.depth != 32) return 0xDEADBEEF;
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(data.width) + static_cast<std::size_t>(x)) * 4;
    return (static_cast<std::uint32_t>(data.pixels[at + 2]) << 16 | static_cast<std::uint32_t>(data.pixels[at + 1]) << 8 |
            data.pixels[at]);
  }

  TempFolder folder;
};

// Channels of two colours differ by at most `tolerance`.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace zarvo::testing
