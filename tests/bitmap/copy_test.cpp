// Copies between bitmaps: the top-left overlap of different sizes, placed and scaled areas (the
// device's copy and the pixel-by-pixel one), rectangles reaching outside either bitmap, one
// bitmap as both ends, and bitmaps of different formats.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "bitmap/bitmap.h"
#include "draw2d/draw2d.h"
#include "tests/bitmap/bitmap_fixture.h"

namespace zarvo {
namespace {

using Pixels = std::vector<std::uint32_t>;

class BitmapCopy : public testing::BitmapTest {
 protected:
  // The w x h pixels `pixel(x, y)` gives, row by row.
  template <class F>
  static Pixels Expected(int w, int h, F pixel) {
    Pixels out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) out.push_back(pixel(x, y));
    }
    return out;
  }
};

TEST_F(BitmapCopy, CopyBitmapTakesTheTopLeftAreaBothHave) {
  makeNumbered(1, 6, 4);
  CreateBitmap(2, 3, 8);
  CopyBitmap(1, 2);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(rows(2, 3, 8), Expected(3, 8, [](int x, int y) { return y < 4 ? Numbered(x, y) : 0u; }));

  CreateBitmap(2, 3, 8);
  Cls(0xFF0000FFu);
  CopyBitmap(2, 1);
  EXPECT_EQ(rows(1, 6, 4),
            Expected(6, 4, [](int x, int y) { return x < 3 ? 0xFF0000FFu : Numbered(x, y); }));

  CopyBitmap(1, 1);  // onto itself: nothing
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(raw(1, 4, 0), Numbered(4, 0));
}

TEST_F(BitmapCopy, CopyBitmapReachesTheScreen) {
  makeNumbered(1, 4, 4);
  CopyBitmap(1, 0);
  EXPECT_EQ(raw(CurrentBitmap(), 3, 2), Numbered(3, 2));
  EXPECT_EQ(raw(CurrentBitmap(), 4, 2) & 0xFFFFFF, 0u);
}

TEST_F(BitmapCopy, AnAreaGoesToItsPlaceUnscaled) {
  makeNumbered(1, 8, 8);
  CreateBitmap(2, 8, 8);
  CopyBitmapArea(1, 2, 3, 5, 5, 2, 4, 4, 7, 6);
  EXPECT_EQ(rows(2, 8, 8), Expected(8, 8, [](int x, int y) {
              return x >= 4 && x < 7 && y >= 4 && y < 6 ? Numbered(x - 2, y - 1) : 0u;
            }));
}

TEST_F(BitmapCopy, ScaledAreasTakeTheSourcePixelEachPositionMapsTo) {
  makeNumbered(1, 8, 8);
  struct Case {
    const char* what;
    int source[4], dest[4];
    int w, h;  // of the destination
    std::uint32_t (*pixel)(int x, int y);
  };
  const Case cases[] = {
      {"twice the size", {0, 0, 2, 2}, {0, 0, 4, 4}, 4, 4, [](int x, int y) { return Numbered(x / 2, y / 2); }},
      {"half the size", {0, 0, 8, 8}, {0, 0, 4, 4}, 4, 4, [](int x, int y) { return Numbered(2 * x, 2 * y); }},
      // 3 columns into 2: position 1 takes trunc(1 x 3 / 2) = 1.
      {"three into two", {1, 1, 4, 4}, {0, 0, 2, 2}, 2, 2, [](int x, int y) { return Numbered(1 + x, 1 + y); }},
      // As wide, twice as high: the device's copy, each source row twice.
      {"taller only", {2, 0, 4, 2}, {0, 0, 2, 4}, 2, 4, [](int x, int y) { return Numbered(2 + x, y / 2); }},
  };
  for (const Case& c : cases) {
    CreateBitmap(2, c.w, c.h);
    CopyBitmapArea(1, c.source[0], c.source[1], c.source[2], c.source[3], 2, c.dest[0], c.dest[1], c.dest[2],
                   c.dest[3]);
    EXPECT_EQ(rows(2, c.w, c.h), Expected(c.w, c.h, c.pixel)) << c.what;
  }
}

TEST_F(BitmapCopy, RectanglesReachingOutsideEitherBitmapAreClipped) {
  makeNumbered(1, 10, 10);
  CreateBitmap(2, 30, 30);
  // 60 source pixels onto 120: destination x (of 0..29) maps to source -10 + (x + 30) / 2, which
  // is 5 + x / 2 and leaves the 10-pixel source from x = 10 on.
  CopyBitmapArea(1, -10, -10, 50, 50, 2, -30, -30, 90, 90);
  EXPECT_EQ(rows(2, 30, 30), Expected(30, 30, [](int x, int y) {
              return x < 10 && y < 10 ? Numbered(5 + x / 2, 5 + y / 2) : 0u;
            }));

  // The widest rectangles there are: 2^32 - 1 source pixels over 30 skip the whole source...
  CreateBitmap(2, 30, 30);
  CopyBitmapArea(1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 2, 0, 0, 30, 30);
  EXPECT_EQ(rows(2, 30, 30), Expected(30, 30, [](int, int) { return 0u; }));
  // ...and 10 source pixels over 2^32 - 1 put the middle one all over the bitmap.
  CopyBitmapArea(1, 0, 0, 10, 10, 2, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  EXPECT_EQ(rows(2, 30, 30), Expected(30, 30, [](int, int) { return Numbered(5, 5); }));

  // Empty and turned-around rectangles copy nothing; an unscaled copy reaching past both
  // bitmaps' edges copies the part inside both.
  CreateBitmap(2, 30, 30);
  CopyBitmapArea(1, 0, 0, 0, 5, 2, 0, 0, 5, 5);
  CopyBitmapArea(1, 5, 5, 0, 0, 2, 0, 0, 5, 5);
  CopyBitmapArea(1, 0, 0, 5, 5, 2, 5, 5, 0, 0);
  EXPECT_EQ(rows(2, 30, 30), Expected(30, 30, [](int, int) { return 0u; }));
  CopyBitmapArea(1, 6, 6, 16, 16, 2, 27, 28, 37, 38);
  EXPECT_EQ(rows(2, 30, 30), Expected(30, 30, [](int x, int y) {
              return x >= 27 && y >= 28 ? Numbered(x - 21, y - 22) : 0u;
            }));
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(BitmapCopy, OneBitmapAsBothEndsReadsTheAreaAsItWasBefore) {
  makeNumbered(1, 8, 8);
  CopyBitmapArea(1, 0, 0, 6, 6, 1, 2, 2, 8, 8);  // unscaled, overlapping
  EXPECT_EQ(rows(1, 8, 8), Expected(8, 8, [](int x, int y) {
              return x >= 2 && y >= 2 ? Numbered(x - 2, y - 2) : Numbered(x, y);
            }));
  makeNumbered(1, 8, 8);
  CopyBitmapArea(1, 0, 0, 4, 4, 1, 0, 0, 8, 8);  // scaled onto itself
  EXPECT_EQ(rows(1, 8, 8), Expected(8, 8, [](int x, int y) { return Numbered(x / 2, y / 2); }));
}

TEST_F(BitmapCopy, BitmapsOfDifferentFormatsConvertThePixels) {
  CreateBitmap(1, 4, 4);
  SetBitmapFormat(23);
  CreateBitmap(2, 2, 1);
  fill(2, 2, {0xFFFF0000u, 0xFFFFFFFFu});
  CopyBitmapArea(2, 0, 0, 2, 1, 1, 0, 0, 2, 1);  // the device's copy
  CopyBitmapArea(2, 0, 0, 2, 1, 1, 0, 1, 4, 2);  // pixel by pixel
  EXPECT_EQ(rows(1, 4, 2), (Pixels{0xFFFF0000u, 0xFFFFFFFFu, 0u, 0u,  //
                                   0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  CopyBitmapArea(1, 1, 1, 4, 2, 2, 0, 0, 2, 1);  // back, pixel by pixel: 3 into 2
  EXPECT_EQ(rows(2, 2, 1), (Pixels{0xF800u, 0xFFFFu}));
}

}  // namespace
}  // namespace zarvo
