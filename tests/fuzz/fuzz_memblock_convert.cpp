// Memblocks of arbitrary bytes turned into images and bitmaps. A header the layout check
// refuses must report 5105 and change nothing; one it accepts must make the picture, and an
// image made from 16 or 32-bit data must give the same bytes back.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/core.h"
#include "files/memblock.h"
#include "files/memblock_layout.h"
#include "image/image.h"

namespace {

std::int32_t g_errorSlot = 0;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool BringUp() {
  setenv("ZARVO_VIDEO", "headless", 1);
  zarvo::InitCoreData();
  zarvo::SetCoreErrorHandler(&g_errorSlot);
  if (zarvo::OpenDisplay(1, 640, 480, 32, nullptr, "") != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  if (size == 0) return 0;
  if (zarvo::MemblockExist(1) == 1) zarvo::DeleteMemblock(1);
  zarvo::MakeMemblock(1, static_cast<std::int64_t>(size));
  std::memcpy(zarvo::GetMemblockPtr(1), data, size);
  zarvo::memblock_layout::Picture picture;
  const bool sound = zarvo::memblock_layout::CheckPicture(std::span(data, size), &picture) == 0 &&
                     picture.width <= 16384 && picture.height <= 16384;

  g_errorSlot = 0;
  zarvo::MakeImageFromMemblock(1, 1);
  Check(sound ? g_errorSlot == 0 && zarvo::ImageExist(1) == 1 : g_errorSlot == 5105);
  g_errorSlot = 0;
  zarvo::MakeBitmapFromMemblock(1, 1);
  Check(sound ? g_errorSlot == 0 : g_errorSlot == 5105);

  if (sound && picture.depth != 24) {
    zarvo::MakeMemblockFromImage(2, 1);
    Check(g_errorSlot == 0);
    Check(static_cast<std::uint64_t>(zarvo::GetMemblockSize(2)) == 12 + picture.dataBytes);
    Check(std::memcmp(zarvo::GetMemblockPtr(2), data, 12 + picture.dataBytes) == 0);
  }
  if (zarvo::ImageExist(1) == 1) zarvo::DeleteImage(1);
  return 0;
}
