// The bitmap store: number rules and error codes, bitmap 0 as the screen, making, replacing,
// deleting and selecting bitmaps, drawing redirected to them, the bitmap format, and what a
// device rebuild leaves.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "bitmap/bitmap.h"
#include "core/modules.h"
#include "display/display.h"
#include "draw2d/draw2d.h"
#include "tests/bitmap/bitmap_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;

// Fully opaque red, green and blue in 0xAARRGGBB.
constexpr Colour kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

using BitmapStore = testing::BitmapTest;

TEST_F(BitmapStore, EveryCommandReportsTheCodeOfItsFirstFailingCheck) {
  CreateBitmap(3, 10, 10);
  SetCurrentBitmap(0);
  struct Case {
    const char* call;
    std::function<void()> run;
    int code;
  };
  // The rules differ between commands: CreateBitmap, DeleteBitmap and LoadBitmap report 1001 for
  // negative numbers, while SetCurrentBitmap, BlurBitmap and BitmapDepth report 1002 for them, as
  // for any missing bitmap. A number above the range reports 1001 everywhere.
  const Case cases[] = {
      {"CreateBitmap 0", [] { CreateBitmap(0, 10, 10); }, 1001},
      {"CreateBitmap -1", [] { CreateBitmap(-1, 10, 10); }, 1001},
      {"CreateBitmap above the range", [] { CreateBitmap(22'000'001, 10, 10); }, 1001},
      {"DeleteBitmap 0", [] { DeleteBitmap(0); }, 1001},
      {"DeleteBitmap -7", [] { DeleteBitmap(-7); }, 1001},
      {"DeleteBitmap missing", [] { DeleteBitmap(4); }, 1002},
      {"SetCurrentBitmap above the range", [] { SetCurrentBitmap(22'000'001); }, 1001},
      {"SetCurrentBitmap missing", [] { SetCurrentBitmap(4); }, 1002},
      {"SetCurrentBitmap negative", [] { SetCurrentBitmap(-2); }, 1002},
      {"LoadBitmap negative", [] { LoadBitmap("x.png", -1); }, 1001},
      {"LoadBitmap above the range", [] { LoadBitmap("x.png", INT_MAX); }, 1001},
      {"CopyBitmap from missing", [] { CopyBitmap(4, 3); }, 1002},
      {"CopyBitmap to above the range", [] { CopyBitmap(3, 22'000'001); }, 1001},
      {"CopyBitmapArea to missing", [] { CopyBitmapArea(3, 0, 0, 1, 1, 9, 0, 0, 1, 1); }, 1002},
      {"MirrorBitmap missing", [] { MirrorBitmap(4); }, 1002},
      {"FlipBitmap above the range", [] { FlipBitmap(22'000'001); }, 1001},
      {"FadeBitmap missing", [] { FadeBitmap(4, 50); }, 1002},
      {"BlurBitmap negative", [] { BlurBitmap(-1, 3); }, 1002},
      {"BitmapExists above the range", [] { EXPECT_EQ(BitmapExists(22'000'001), 0); }, 1001},
      {"BitmapWidth missing", [] { EXPECT_EQ(BitmapWidth(4), 0); }, 1002},
      {"BitmapHeight above the range", [] { EXPECT_EQ(BitmapHeight(INT_MAX), 0); }, 1001},
      {"BitmapDepth missing", [] { EXPECT_EQ(BitmapDepth(-1), 0); }, 1002},
      {"BitmapMirrored missing", [] { EXPECT_EQ(BitmapMirrored(4), 0); }, 1002},
      {"BitmapFlipped missing", [] { EXPECT_EQ(BitmapFlipped(4), 0); }, 1002},
      {"BitmapReserved1", [] { BitmapReserved1(); }, 116},
      {"BitmapReserved2", [] { BitmapReserved2(); }, 116},
  };
  // Bitmap 3 exists and the screen is selected, so each failing case must leave the selection at 0
  // and bitmap 4 unmade.
  for (const Case& c : cases) {
    errorSlot = 0;
    c.run();
    EXPECT_EQ(errorSlot, c.code) << c.call;
    EXPECT_EQ(CurrentBitmap(), 0) << c.call;  // a failing command selects nothing
    EXPECT_EQ(BitmapExists(4), 0) << c.call;
  }
  EXPECT_EQ(BitmapWidth(3), 10);  // and changes nothing
  // Numbers that merely do not exist are no error for BitmapExists.
  errorSlot = 0;
  EXPECT_EQ(BitmapExists(-5), 0);
  // 22,000,000 is still in range, since only 22,000,001 and above report 1001.
  EXPECT_EQ(BitmapExists(22'000'000), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(BitmapStore, BitmapZeroIsTheScreen) {
  EXPECT_EQ(CurrentBitmap(), 0);
  EXPECT_EQ(BitmapExists(0), 1);
  EXPECT_EQ(BitmapWidth(0), 640);
  EXPECT_EQ(BitmapHeight(0), 480);
  EXPECT_EQ(BitmapDepth(0), 32);
  // Selecting bitmap 0 makes the render target the screen surface itself.
  EXPECT_EQ(core().renderSurface, core().screenSurface);
  CreateBitmap(1, 8, 8);
  SetCurrentBitmap(0);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(CurrentBitmap(), 0);
  EXPECT_EQ(core().renderSurface, core().screenSurface);
  // The device draws on the screen again: a line reaches the back buffer.
  Ink(kRed, 0);
  // Ink stays set from here on; the line from x 0 to 4 covers x = 2.
  Line(0, 0, 4, 0);
  EXPECT_EQ(raw(CurrentBitmap(), 2, 0), 0xFFFF0000u);
}

TEST_F(BitmapStore, CreateMakesAClearedBitmapAndSelectsIt) {
  CreateBitmap(7, 30, 20);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(CurrentBitmap(), 7);
  EXPECT_NE(core().renderSurface, core().screenSurface);
  EXPECT_EQ(BitmapExists(7), 1);
  EXPECT_EQ(BitmapWidth(7), 30);
  EXPECT_EQ(BitmapHeight(7), 20);
  EXPECT_EQ(BitmapDepth(7), 32);
  EXPECT_EQ(BitmapMirrored(7), 0);
  EXPECT_EQ(BitmapFlipped(7), 0);
  // The argument-less queries read the current bitmap.
  EXPECT_EQ(BitmapExists(), 1);
  EXPECT_EQ(BitmapWidth(), 30);
  EXPECT_EQ(BitmapHeight(), 20);
  EXPECT_EQ(BitmapDepth(), 32);
  EXPECT_EQ(BitmapMirrored(), 0);
  EXPECT_EQ(BitmapFlipped(), 0);
  // The new surface is all zero, alpha included, not opaque black.
  EXPECT_EQ(raw(7, 0, 0), 0u);  // cleared to 0x00000000, alpha included
  EXPECT_EQ(raw(7, 29, 19), 0u);

  // The same number again: a new bitmap of the new size, selected.
  SetCurrentBitmap(0);
  // Recreating bitmap 7 while the screen is current still selects 7.
  CreateBitmap(7, 5, 6);
  EXPECT_EQ(CurrentBitmap(), 7);
  EXPECT_EQ(BitmapWidth(7), 5);
  EXPECT_EQ(BitmapHeight(7), 6);
  EXPECT_EQ(BitmapWidth(0), 640);  // the screen's record is not touched
}

TEST_F(BitmapStore, SizesTheDeviceCannotMakeShowAMessageAndKeepTheOldBitmap) {
  CreateBitmap(2, 12, 12);
  SetCurrentBitmap(0);
  // Zero, negative, too large and overflowing sizes, and 16384 square, all fail the same way.
  for (auto [w, h] : {std::pair{0, 10}, {-5, 10}, {10, -1}, {100000, 10}, {INT_MAX, INT_MAX}, {16384, 16384}}) {
    platform::window::ClearRecordedMessageBoxes();
    errorSlot = 0;
    CreateBitmap(2, w, h);
    // The only sign of the failure is the message box; the error slot stays 0, the selection does
    // not change and the old 12 x 12 bitmap survives.
    EXPECT_EQ(boxes(), std::vector<std::string>{"Failed to create new bitmap"}) << w << " x " << h;
    EXPECT_EQ(errorSlot, 0);
    EXPECT_EQ(CurrentBitmap(), 0);
    EXPECT_EQ(BitmapWidth(2), 12);
  }
}

TEST_F(BitmapStore, DrawingAfterSelectingLandsOnTheBitmapAndOnTheScreenAgainAfterZero) {
  CreateBitmap(1, 64, 32);
  Dot(3, 3, kRed);
  Ink(kGreen, 0);
  Box(10, 10, 20, 20);
  Line(30, 5, 40, 5);
  Circle(50, 16, 4);
  EXPECT_EQ(Point(3, 3), kRed);
  EXPECT_EQ(Point(15, 15), kGreen);
  // The line's pixels are compared without alpha.
  EXPECT_EQ(Point(35, 5) & 0xFFFFFF, kGreen & 0xFFFFFF);
  // The circle of radius 4 around (50, 16) reaches x = 54.
  EXPECT_EQ(Point(54, 16), kGreen);
  // x = 64 is just outside the 64-wide bitmap and reads as 0.
  EXPECT_EQ(Point(64, 0), 0u);
  SetCurrentBitmap(0);
  EXPECT_EQ(snapshot().countNot(0), 0);  // nothing of it reached the screen
  Dot(3, 3, kBlue);
  Box(100, 100, 101, 101);
  EXPECT_EQ(raw(CurrentBitmap(), 3, 3), kBlue);
  // The green ink set while bitmap 1 was selected still applies on the screen.
  EXPECT_EQ(raw(CurrentBitmap(), 100, 100), kGreen);
  EXPECT_EQ(raw(1, 3, 3), kRed);
}

TEST_F(BitmapStore, BitmapsLargerThanTheScreenAreDrawnToTheirOwnEdges) {
  CreateBitmap(1, 800, 600);
  // (700, 550) lies outside the 640 x 480 screen, so the dot lands only if clipping uses the
  // bitmap's own size.
  Dot(700, 550, kRed);
  EXPECT_EQ(Point(700, 550), kRed);
}

TEST_F(BitmapStore, SelectingEndsAPixelLockLeftOpenOnTheOldSurface) {
  LockPixels();  // on the screen
  ASSERT_NE(GetPixelsPointer(), nullptr);
  CreateBitmap(1, 16, 16);
  // Selecting the new bitmap ended the screen's lock, so no pixel pointer is held any more.
  EXPECT_EQ(GetPixelsPointer(), nullptr);
  Dot(1, 1, kRed);
  EXPECT_EQ(raw(1, 1, 1), kRed);
  SetCurrentBitmap(0);
  // The dot went to bitmap 1 alone; the screen's pixel is still black.
  EXPECT_EQ(raw(CurrentBitmap(), 1, 1) & 0xFFFFFF, 0u);
}

TEST_F(BitmapStore, SixteenBitBitmapsAreDrawnInTheirOwnPixelSize) {
  SetBitmapFormat(23);  // R5G6B5
  CreateBitmap(1, 8, 8);
  EXPECT_EQ(BitmapDepth(1), 16);
  Dot(2, 2, 0xFFFFFFFFu);
  Dot(3, 2, kRed);
  // Point converts back to 32 bits, so white reads as 0xFFFFFFFF.
  EXPECT_EQ(Point(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(raw(1, 3, 2), 0xF800u);
  // The dot wrote 2 bytes, so pixel (4, 2) is still 0.
  EXPECT_EQ(raw(1, 4, 2), 0u);  // nothing spilt into the next pixel
  SetBitmapFormat(-1);          // back to the screen's
  CreateBitmap(2, 8, 8);
  EXPECT_EQ(BitmapDepth(2), 32);
}

TEST_F(BitmapStore, AFormatTheDeviceCannotDrawIntoMakesNoBitmap) {
  // The device cannot draw into this format, so the next create fails with a message box.
  SetBitmapFormat(12345);
  CreateBitmap(1, 8, 8);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Failed to create new bitmap"});
  EXPECT_EQ(BitmapExists(1), 0);
}

TEST_F(BitmapStore, DeleteLetsGoAndSelectsTheScreen) {
  CreateBitmap(1, 10, 10);
  CreateBitmap(2, 10, 10);
  DeleteBitmap(2);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(BitmapExists(2), 0);
  EXPECT_EQ(CurrentBitmap(), 0);
  EXPECT_EQ(core().renderSurface, core().screenSurface);
  Dot(5, 5, kRed);
  EXPECT_EQ(raw(CurrentBitmap(), 5, 5), kRed);
  SetCurrentBitmap(1);
  // Deleting any bitmap, current or not, selects the screen.
  DeleteBitmap(1);  // not the current one: the screen is selected all the same
  EXPECT_EQ(CurrentBitmap(), 0);
}

class BitmapReset : public testing::BitmapTest {
 protected:
  // Leaves bitmap 2 selected with a red dot on it.
  void makeSome() {
    CreateBitmap(1, 10, 10);
    CreateBitmap(2, 20, 20);
    Dot(1, 1, kRed);
  }
  void expectOnlyTheScreen(int width) {
    EXPECT_EQ(BitmapExists(1), 0);
    EXPECT_EQ(BitmapExists(2), 0);
    EXPECT_EQ(BitmapExists(0), 1);
    EXPECT_EQ(BitmapWidth(0), width);
    EXPECT_EQ(CurrentBitmap(), 0);
    gfx::Surface* back = nullptr;
    // The back buffer is released straight away, as only its address is compared with the core's
    // surfaces.
    ASSERT_EQ(device()->getBackBuffer(0, &back), gfx::Result::Ok);
    back->release();
    EXPECT_EQ(core().screenSurface, back);
    EXPECT_EQ(core().renderSurface, back);
    Ink(kBlue, 0);
    Line(0, 7, 5, 7);
    Dot(9, 9, kGreen);
    // Drawing after the reset reaches the new back buffer.
    EXPECT_EQ(raw(CurrentBitmap(), 2, 7), kBlue);
    EXPECT_EQ(raw(CurrentBitmap(), 9, 9), kGreen);
  }
};

TEST_F(BitmapReset, ANewDisplayModeLeavesOnlyTheScreen) {
  makeSome();
  SetDisplayMode(800, 600, 32);
  expectOnlyTheScreen(800);
  CreateBitmap(1, 4, 4);  // and bitmaps can be made on the new device
  EXPECT_EQ(BitmapWidth(1), 4);
}

TEST_F(BitmapReset, ARefusedModeStillLosesTheBitmapsAndDrawsOnTheScreen) {
  makeSome();  // bitmap 2 is the device's target when the broadcast comes
  // The 24-bit mode is refused with 1514, yet the bitmaps are still lost and the screen stays
  // usable at 640.
  SetDisplayMode(640, 480, 24);
  EXPECT_EQ(errorSlot, 1514);
  expectOnlyTheScreen(640);
}

TEST_F(BitmapReset, TheRefreshEntryReleasesAndTakesTheScreenAgain) {
  makeSome();
  core::RefreshModules(0);
  // After refresh 0 there is no render target, though the screen is still reported as selected.
  EXPECT_EQ(core().renderSurface, nullptr);
  EXPECT_EQ(CurrentBitmap(), 0);
  // Refresh 1 takes the back buffer again as both the screen and the render target.
  core::RefreshModules(1);
  expectOnlyTheScreen(640);
}

}  // namespace
}  // namespace zarvo
