// Mirror, flip, fade and blur: worked out by hand on small bitmaps in 32 and 16 bits, on the
// screen, and refused on a bitmap the program holds locked.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap/bitmap.h"
#include "draw2d/draw2d.h"
#include "tests/bitmap/bitmap_fixture.h"

namespace zarvo {
namespace {

using Pixels = std::vector<std::uint32_t>;
using BitmapEffects = testing::BitmapTest;

TEST_F(BitmapEffects, MirrorTwiceRestoresTheBitmapAndTheFlag) {
  makeNumbered(1, 3, 2);
  MirrorBitmap(1);
  EXPECT_EQ(BitmapMirrored(1), 1);
  EXPECT_EQ(rows(1, 3, 2), (Pixels{Numbered(2, 0), Numbered(1, 0), Numbered(0, 0),  //
                                   Numbered(2, 1), Numbered(1, 1), Numbered(0, 1)}));
  MirrorBitmap(1);
  EXPECT_EQ(BitmapMirrored(1), 0);
  EXPECT_EQ(rows(1, 3, 2), (Pixels{Numbered(0, 0), Numbered(1, 0), Numbered(2, 0),  //
                                   Numbered(0, 1), Numbered(1, 1), Numbered(2, 1)}));
  EXPECT_EQ(BitmapFlipped(1), 0);
}

TEST_F(BitmapEffects, FlipSwapsRowsAndLeavesTheMiddleRow) {
  makeNumbered(1, 2, 3);
  FlipBitmap(1);
  EXPECT_EQ(BitmapFlipped(1), 1);
  EXPECT_EQ(rows(1, 2, 3), (Pixels{Numbered(0, 2), Numbered(1, 2),  //
                                   Numbered(0, 1), Numbered(1, 1),  //
                                   Numbered(0, 0), Numbered(1, 0)}));
  FlipBitmap(1);
  EXPECT_EQ(BitmapFlipped(1), 0);
  EXPECT_EQ(raw(1, 1, 0), Numbered(1, 0));
  EXPECT_EQ(BitmapMirrored(1), 0);
}

TEST_F(BitmapEffects, SixteenBitPixelsMirrorWhole) {
  SetBitmapFormat(23);
  CreateBitmap(1, 4, 1);
  fill(1, 4, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  MirrorBitmap(1);
  EXPECT_EQ(rows(1, 4, 1), (Pixels{0xFFFF, 0x001F, 0x07E0, 0xF800}));
}

TEST_F(BitmapEffects, TheScreenIsMirroredAndFlippedOverTheDisplay) {
  Dot(0, 0, 0xFFFF0000u);
  MirrorBitmap(0);
  EXPECT_EQ(raw(CurrentBitmap(), 639, 0), 0xFFFF0000u);
  FlipBitmap(0);
  EXPECT_EQ(raw(CurrentBitmap(), 639, 479), 0xFFFF0000u);
  EXPECT_EQ(snapshot().countNot(0), 1);
  EXPECT_EQ(BitmapMirrored(0), 1);
  EXPECT_EQ(BitmapFlipped(0), 1);
}

TEST_F(BitmapEffects, FadeScalesRedGreenAndBlueAndKeepsAlpha) {
  struct Case {
    int percent;
    std::uint32_t expected;
  };
  // 0x80C8640A: alpha 0x80, red 200, green 100, blue 10.
  const Case cases[] = {
      {50, 0x80643205u},   // halved, truncated
      {29, 0x803A1D02u},   // 200 x 29 / 100 is 58 exactly, not 57.99...
      {0, 0x80000000u},    //
      {100, 0x80C8640Au},  // unchanged
      {101, 0x80C8640Au},  // above 100: nothing
      {-1, 0x80C8640Au},   // below 0: nothing
  };
  CreateBitmap(1, 2, 1);
  for (const Case& c : cases) {
    fill(1, 2, {0x80C8640Au, 0xFFFFFFFFu});
    FadeBitmap(1, c.percent);
    EXPECT_EQ(raw(1, 0, 0), c.expected) << c.percent;
  }
  fill(1, 2, {0x80C8640Au, 0xFFFFFFFFu});
  FadeBitmap(1, 50);
  EXPECT_EQ(raw(1, 1, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(BitmapEffects, SixteenBitFadeWorksInEachChannelsOwnWidth) {
  struct Case {
    int format;
    std::uint32_t expected;  // white (0xFFFF) at 50 percent
  };
  const Case cases[] = {
      {23, 15u << 11 | 31u << 5 | 15u},                // R5G6B5: 31, 63, 31 halved
      {24, 0x8000u | 15u << 10 | 15u << 5 | 15u},      // X1R5G5B5: the top bit kept
      {26, 0xF000u | 7u << 8 | 7u << 4 | 7u},          // A4R4G4B4: alpha kept
  };
  int number = 1;
  for (const Case& c : cases) {
    SetBitmapFormat(c.format);
    CreateBitmap(number, 1, 1);
    fill(number, 1, {0xFFFFFFFFu});
    ASSERT_EQ(raw(number, 0, 0), 0xFFFFu) << c.format;
    FadeBitmap(number, 50);
    EXPECT_EQ(raw(number, 0, 0), c.expected) << c.format;
    ++number;
  }
}

TEST_F(BitmapEffects, BlurAveragesTheBoxInsideTheBitmap) {
  // A red 100 in the top-left corner and a blue 90 in the middle of a 3 x 3 bitmap.
  const Pixels pattern{0xFF640000u, 0xFF000000u, 0xFF000000u,  //
                       0xFF000000u, 0xFF00005Au, 0xFF000000u,  //
                       0xFF000000u, 0xFF000000u, 0xFF000000u};
  CreateBitmap(1, 3, 3);
  fill(1, 3, pattern);
  BlurBitmap(1, 3);
  // Corners average 4 samples, edges 6 and the middle 9: blue 90 gives 22, 15 and 10; red 100
  // reaches its corner (25), the two edges beside it (16) and the middle (11).
  EXPECT_EQ(rows(1, 3, 3), (Pixels{0xFF190016u, 0xFF10000Fu, 0xFF000016u,  //
                                   0xFF10000Fu, 0xFF0B000Au, 0xFF00000Fu,  //
                                   0xFF000016u, 0xFF00000Fu, 0xFF000016u}));

  // Size 2 takes the pixel and those above and to the left: blue reaches the 2 x 2 block at
  // the bottom right (4 samples: 22); red only the top-left pixel itself.
  fill(1, 3, pattern);
  BlurBitmap(1, 2);
  EXPECT_EQ(rows(1, 3, 3), (Pixels{0xFF640000u, 0xFF320000u, 0xFF000000u,  //
                                   0xFF320000u, 0xFF190016u, 0xFF000016u,  //
                                   0xFF000000u, 0xFF000016u, 0xFF000016u}));

  for (int size : {1, 0, -4, 10}) {  // 1 and less: each pixel alone; above 9: nothing
    fill(1, 3, pattern);
    BlurBitmap(1, size);
    EXPECT_EQ(rows(1, 3, 3), pattern) << size;
  }
}

TEST_F(BitmapEffects, SixteenBitBlurAveragesFiveAndSixBitChannels) {
  SetBitmapFormat(23);
  CreateBitmap(1, 2, 1);
  fill(1, 2, {0xFFFFFFFFu, 0xFF000000u});
  BlurBitmap(1, 2);
  EXPECT_EQ(rows(1, 2, 1), (Pixels{0xFFFF, 15u << 11 | 31u << 5 | 15u}));
}

TEST_F(BitmapEffects, ABitmapTheProgramHoldsLockedIsLeftAlone) {
  CreateBitmap(1, 2, 2);
  Dot(0, 0, 0xFFFF0000u);
  LockPixels();
  MirrorBitmap(1);
  FlipBitmap(1);
  FadeBitmap(1, 0);
  BlurBitmap(1, 3);
  EXPECT_EQ(BitmapMirrored(1), 0);
  EXPECT_EQ(BitmapFlipped(1), 0);
  EXPECT_EQ(errorSlot, 0);
  UnlockPixels();
  EXPECT_EQ(Point(0, 0), 0xFFFF0000u);
}

}  // namespace
}  // namespace zarvo
