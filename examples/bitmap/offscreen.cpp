// Bitmaps: draw a picture off screen, then put it on the screen twice: as drawn, and mirrored,
// faded to half and at twice the size. Shows the result for a second, then ends.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Bitmaps") != 0) return 1;
  Cls(Rgb(0, 0, 64));

  // Everything drawn after CreateBitmap lands on bitmap 1, not on the screen.
  CreateBitmap(1, 200, 150);
  Cls(Rgb(255, 255, 255));
  Ink(Rgb(200, 0, 0), 0);
  Box(10, 10, 90, 60);
  Ink(Rgb(0, 120, 0), 0);
  Circle(140, 70, 40);
  Line(0, 149, 199, 0);

  // Bitmap 2: a mirrored copy at half brightness.
  CreateBitmap(2, 200, 150);
  CopyBitmap(1, 2);
  MirrorBitmap(2);
  FadeBitmap(2, 50);

  // Back on the screen: bitmap 1 as it is, bitmap 2 scaled up beside it.
  SetCurrentBitmap(0);
  CopyBitmapArea(1, 0, 0, 200, 150, 0, 20, 20, 220, 170);
  CopyBitmapArea(2, 0, 0, 200, 150, 0, 230, 20, 630, 320);

  std::printf("bitmap 2: %d x %d, %d bits, mirrored %d\n", BitmapWidth(2), BitmapHeight(2), BitmapDepth(2),
              BitmapMirrored(2));
  std::printf("red box %06X, its faded mirror image %06X, error %d\n", Point(30, 30) & 0xFFFFFF,
              Point(230 + 2 * (199 - 10), 20 + 2 * 10) & 0xFFFFFF, errorSlot);
  Wait(1000);
  return 0;
}
