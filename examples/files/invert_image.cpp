// Memblocks: a drawn picture becomes image 1, its bytes are copied into a memblock, red, green
// and blue are inverted byte by byte, and image 2 is made from the result. Both are pasted side
// by side; the program shows them for a moment and ends.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

int main() {
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Invert an image") != 0) return 1;

  // A picture to work on: a red box and a green ring on blue.
  Cls(Rgb(0, 0, 160));
  Ink(Rgb(220, 40, 40), 0);
  Box(20, 20, 90, 70);
  Ink(Rgb(40, 200, 40), 0);
  Circle(100, 90, 40);
  GetImage(1, 0, 0, 160, 160, 1);  // texture flag 1: the texture keeps the picture's own pixels

  // Memblock layout: width, height and depth (4 bytes each), then the pixels row by row; a
  // 32-bit pixel is stored as blue, green, red, alpha.
  MakeMemblockFromImage(1, 1);
  const int width = static_cast<int>(MemblockDword(1, 0));
  const int height = static_cast<int>(MemblockDword(1, 4));
  for (std::int64_t pixel = 12; pixel < GetMemblockSize(1); pixel += 4) {
    for (int channel = 0; channel < 3; ++channel) {
      WriteMemblockByte(1, pixel + channel, 255 - MemblockByte(1, pixel + channel));
    }
  }
  MakeImageFromMemblock(2, 1);
  DeleteMemblock(1);

  Cls(Rgb(64, 64, 64));
  PasteImage(1, 40, 100);
  PasteImage(2, 240, 100);
  std::printf("%d x %d image; box %06X, inverted %06X, error %d\n", width, height, Point(40 + 30, 100 + 30) & 0xFFFFFF,
              Point(240 + 30, 100 + 30) & 0xFFFFFF, errorSlot);
  Wait(500);
  return 0;
}
