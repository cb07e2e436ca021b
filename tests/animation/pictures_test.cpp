// Animations' pictures at known times: the generated clips into images and on screen, at their
// speed, looping, paused, stopped and across a device reset. Every picture of the clips is
// known: frame k is colour k of the table with a white square at x = 4k.
#include <gtest/gtest.h>

#include "display/display.h"
#include "draw2d/draw2d.h"
#include "tests/animation/animation_fixture.h"

namespace zarvo {
namespace {

using testing::ClipColour;
using testing::Near;

constexpr int kFps = 12;

// The middle of frame k's time on the clip's clock, in milliseconds.
std::uint32_t MiddleOf(int k) { return static_cast<std::uint32_t>((2 * k + 1) * 1000 / (2 * kFps)); }

class Pictures : public testing::AnimationTest {
 protected:
  // Frame k's picture is in image `image` (within `tolerance` per channel): its colour at the
  // centre, the square's inside white and the pixels either side of it the frame's colour.
  // Near the square a lossy codec may go further (`squareTolerance`): its 4:2:0 colour is
  // shared by 2x2 pixels and the square is not aligned to its blocks.
  void ExpectFrame(int image, int k, int tolerance, int squareTolerance = -1) {
    if (squareTolerance < 0) squareTolerance = tolerance;
    const std::uint32_t colour = ClipColour(k);
    EXPECT_TRUE(Near(ImagePixel(image, 32, 24), colour, tolerance))
        << "frame " << k << ": " << std::hex << ImagePixel(image, 32, 24) << " not " << colour;
    const int y = testing::kSquareTop + testing::kSquareSize / 2;
    EXPECT_TRUE(Near(ImagePixel(image, 4 * k + 4, y), 0xFFFFFF, squareTolerance))
        << "square of frame " << k << ": " << std::hex << ImagePixel(image, 4 * k + 4, y);
    EXPECT_TRUE(Near(ImagePixel(image, 4 * k + testing::kSquareSize + 2, y), colour, squareTolerance)) << "right of it " << k;
    if (k > 0) {
      EXPECT_TRUE(Near(ImagePixel(image, 4 * k - 3, y), colour, squareTolerance)) << "left of it " << k;
    }
  }
};

TEST_F(Pictures, TheLosslessClipIntoAnImageGivesEachFrameExactly) {
  LoadAnimation(RgbClip().c_str(), 1);
  ASSERT_EQ(AnimationExist(1), 1);
  EXPECT_EQ(AnimationWidth(1), 64);
  EXPECT_EQ(AnimationHeight(1), 48);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 2);
  EXPECT_EQ(ImageExist(2), 1) << "made at the video's size";
  EXPECT_EQ(ImageWidth(2), 64);
  EXPECT_EQ(ImageHeight(2), 48);
  for (int k = 0; k < 12; ++k) {
    At(start, MiddleOf(k));
    ExpectFrame(2, k, 0);
  }
  EXPECT_EQ(AnimationPlaying(1), 1);
  At(start, 1020);
  EXPECT_EQ(AnimationPlaying(1), 0) << "ended after its twelfth frame";
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Pictures, TheMpeg4ClipIsCloseToThePictures) {
  LoadAnimation(YuvClip().c_str(), 3);
  ASSERT_EQ(AnimationExist(3), 1);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(3, 4);
  for (int k = 0; k < 12; ++k) {
    At(start, MiddleOf(k));
    ExpectFrame(4, k, 6, 12);
  }
}

TEST_F(Pictures, AnImageOfAnotherSizeGetsThePictureScaled) {
  MakeImage(5, 128, 96);
  LoadAnimation(RgbClip().c_str(), 1);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 5);
  At(start, MiddleOf(3));
  EXPECT_EQ(ImageWidth(5), 128) << "the image keeps its size";
  EXPECT_TRUE(Near(ImagePixel(5, 64, 48), ClipColour(3), 2));
  EXPECT_TRUE(Near(ImagePixel(5, 2 * (12 + 4), 2 * 8), 0xFFFFFF, 2)) << "the square, twice as large";
}

TEST_F(Pictures, SpeedTwoHundredReachesEachFrameInHalfTheTime) {
  LoadAnimation(RgbClip().c_str(), 1);
  SetAnimationSpeed(1, 200);
  EXPECT_EQ(AnimationSpeed(1), 200);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 2);
  for (int k : {1, 5, 9}) {
    At(start, MiddleOf(k) / 2);
    ExpectFrame(2, k, 0);
  }
  At(start, 520);
  EXPECT_EQ(AnimationPlaying(1), 0);
  SetAnimationSpeed(1, 0);
  EXPECT_EQ(AnimationSpeed(1), 0) << "stored; the rate stays";
}

TEST_F(Pictures, ALoopingClipReturnsToItsFirstFrame) {
  LoadAnimation(RgbClip().c_str(), 1);
  const std::uint32_t start = clock.milliseconds();
  LoopAnimation(1, 2);
  EXPECT_EQ(AnimationLooping(1), 1);
  for (std::uint32_t t = 0; t <= 1000; t += 20) At(start, t);
  At(start, 1000 + MiddleOf(0));
  EXPECT_EQ(AnimationPlaying(1), 1);
  ExpectFrame(2, 0, 0);
  for (std::uint32_t t = 1000 + MiddleOf(0); t <= 1000 + MiddleOf(4); t += 20) At(start, t);
  At(start, 1000 + MiddleOf(4) + 5);
  ExpectFrame(2, 4, 0);
}

TEST_F(Pictures, PauseHoldsThePictureAndStopRewinds) {
  LoadAnimation(RgbClip().c_str(), 1);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 2);
  At(start, MiddleOf(2));
  PauseAnimation(1);
  EXPECT_EQ(AnimationPaused(1), 1);
  EXPECT_EQ(AnimationPlaying(1), 0);
  At(start, MiddleOf(8));
  ExpectFrame(2, 2, 0);
  ResumeAnimation(1);
  At(start, MiddleOf(8) + MiddleOf(3) - MiddleOf(2));
  ExpectFrame(2, 3, 0);  // the clock went on from where it stood
  StopAnimation(1);
  EXPECT_EQ(AnimationPlaying(1), 0);
  EXPECT_EQ(AnimationPaused(1), 0);
  PlayAnimation(1, 2);
  At(clock.milliseconds(), 10);
  ExpectFrame(2, 0, 0);
}

class Screen : public testing::AnimationTest {
 protected:
  void SetUp() override {
    AnimationTest::SetUp();
    LoadAnimation(RgbClip().c_str(), 1);
    ASSERT_EQ(AnimationExist(1), 1);
  }
  // Runs a frame step at `ms` after `start` and returns the presented picture.
  testing::Picture FrameAt(std::uint32_t start, std::uint32_t ms) {
    clock.set(start + ms);
    present();
    return presented();
  }
  static constexpr std::uint32_t kBackground = 0x102030;
};

TEST_F(Screen, APlacedClipIsScaledIntoItsRectangle) {
  Cls(kBackground);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 10, 20, 138, 116);
  EXPECT_EQ(AnimationPositionX(1), 10);
  EXPECT_EQ(AnimationPositionY(1), 20);
  EXPECT_EQ(AnimationWidth(1), 128);
  EXPECT_EQ(AnimationHeight(1), 96);
  const testing::Picture shown = FrameAt(start, MiddleOf(5));
  const std::uint32_t colour = ClipColour(5);
  EXPECT_EQ(shown.at(10 + 64, 20 + 48), colour);
  EXPECT_EQ(shown.at(10, 20 + 95), colour) << "bottom-left pixel inside";
  EXPECT_EQ(shown.at(137, 20), colour) << "top-right pixel inside";
  // The square of frame 5, at x 20..27 and y 4..11 of the clip: twice that on screen.
  EXPECT_EQ(shown.at(10 + 2 * 20, 20 + 2 * 4), 0xFFFFFFu);
  EXPECT_EQ(shown.at(10 + 2 * 27 + 1, 20 + 2 * 11 + 1), 0xFFFFFFu);
  EXPECT_EQ(shown.at(10 + 2 * 28, 20 + 2 * 8), colour);
  // Outside the rectangle the frame is as the program left it.
  EXPECT_EQ(shown.countNot(kBackground, 0, 0, 640, 20), 0);
  EXPECT_EQ(shown.countNot(kBackground, 0, 116, 640, 480), 0);
  EXPECT_EQ(shown.countNot(kBackground, 0, 20, 10, 116), 0);
  EXPECT_EQ(shown.countNot(kBackground, 138, 20, 640, 116), 0);
}

TEST_F(Screen, AtItsOwnSizeEachFrameIsExact) {
  Cls(kBackground);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 100, 50, 164, 98);
  for (int k : {0, 3, 7}) {
    const testing::Picture shown = FrameAt(start, MiddleOf(k));
    EXPECT_EQ(shown.at(100 + 32, 50 + 24), ClipColour(k)) << "frame " << k;
    // The square of frame k at x 4k..4k+7, y 4..11 of the clip.
    EXPECT_EQ(shown.at(100 + 4 * k, 50 + 4), 0xFFFFFFu) << "frame " << k;
    EXPECT_EQ(shown.at(100 + 4 * k + 7, 50 + 11), 0xFFFFFFu) << "frame " << k;
    EXPECT_EQ(shown.at(100 + 4 * k + 8, 50 + 11), ClipColour(k)) << "frame " << k;
    EXPECT_EQ(shown.countNot(kBackground, 0, 0, 640, 50), 0);
    EXPECT_EQ(shown.countNot(kBackground, 164, 50, 640, 98), 0);
  }
}

TEST_F(Screen, RectanglesThatAreEmptyOrInvertedDrawNothingAndOffScreenOnesAreClipped) {
  struct Case {
    int left, top, right, bottom;
  };
  for (const Case c : {Case{100, 100, 100, 150}, Case{200, 100, 150, 150}, Case{100, 200, 150, 150}}) {
    Cls(kBackground);
    PlayAnimation(1, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(FrameAt(clock.milliseconds(), 50).countNot(kBackground), 0) << c.left << "," << c.top;
  }
  Cls(kBackground);
  PlayAnimation(1, 600, 440, 728, 536);  // past the right and bottom edges
  const testing::Picture shown = FrameAt(clock.milliseconds(), 50);
  EXPECT_EQ(shown.countNot(kBackground, 600, 440, 640, 480), 40 * 40);
  EXPECT_EQ(shown.countNot(kBackground, 0, 0, 600, 480), 0);
  Cls(kBackground);
  PlayAnimation(1, 620, 460, 684, 508);  // at the clip's own size, past the edges
  const testing::Picture unscaled = FrameAt(clock.milliseconds(), 50);
  EXPECT_EQ(unscaled.countNot(kBackground, 620, 460, 640, 480), 20 * 20);
  EXPECT_EQ(unscaled.countNot(kBackground, 0, 0, 620, 480), 0);
  Cls(kBackground);
  PlayAnimation(1, -1000000, -1000000, 20, 20);
  EXPECT_EQ(FrameAt(clock.milliseconds(), 50).countNot(kBackground, 20, 0, 640, 480), 0);
}

TEST_F(Screen, StoppedClipsDrawNothingAndPausedOnesHoldTheirPicture) {
  Cls(kBackground);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1);
  EXPECT_EQ(FrameAt(start, MiddleOf(1)).at(32, 24), ClipColour(1));
  PauseAnimation(1);
  Cls(kBackground);
  EXPECT_EQ(FrameAt(start, MiddleOf(6)).at(32, 24), ClipColour(1));
  StopAnimation(1);
  Cls(kBackground);
  EXPECT_EQ(FrameAt(start, MiddleOf(7)).at(32, 24), kBackground);
}

TEST_F(Screen, ADeviceResetKeepsItPlaying) {
  Cls(kBackground);
  const std::uint32_t start = clock.milliseconds();
  PlayAnimation(1, 0, 0, 64, 48);
  EXPECT_EQ(FrameAt(start, MiddleOf(2)).at(32, 24), ClipColour(2));
  SetDisplayMode(800, 600, 32);
  EXPECT_EQ(AnimationPlaying(1), 1);
  Cls(kBackground);
  EXPECT_EQ(FrameAt(start, MiddleOf(2) + 10).at(32, 24), ClipColour(2)) << "the picture shown before the reset";
  Cls(kBackground);
  EXPECT_EQ(FrameAt(start, MiddleOf(6)).at(32, 24), ClipColour(6));
}

}  // namespace
}  // namespace zarvo
