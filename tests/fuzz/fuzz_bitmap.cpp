// Bitmaps made from raw bytes in the memblock layout (width, height, depth, then the pixels),
// then copied with arbitrary rectangles and put through the effects. No read may pass the bytes
// given and no write may leave either bitmap (the sanitizers watch the memory); what comes out
// must hold as many bytes as the bitmap's size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bitmap/bitmap.h"
#include "bitmap/bitmap_internal.h"
#include "core/core.h"
#include "tests/fuzz/input_reader.h"

namespace {

std::int32_t g_errorSlot = 0;

bool BringUp() {
  setenv("ZARVO_VIDEO", "headless", 1);
  zarvo::InitCoreData();
  zarvo::SetCoreErrorHandler(&g_errorSlot);
  if (zarvo::OpenDisplay(1, 640, 480, 32, nullptr, "") != 0) std::abort();
  zarvo::CreateBitmap(1, 16, 16);
  zarvo::CreateBitmap(2, 24, 8);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  zarvo::fuzz::InputReader in{data, size};
  const auto next = [&in] { return static_cast<std::int32_t>(in.next()); };
  const std::int32_t choice = next(), width = next(), height = next(), depth = next();
  std::int32_t rect[8];
  for (std::int32_t& r : rect) r = next();
  // The pixels in a block of exactly their size.
  std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[in.size]);
  if (in.size > 0) std::memcpy(pixels.get(), in.data, in.size);

  const int number = 1 + (choice & 1);
  if (zarvo::bitmap::MakeBitmapFromData(depth & 0x3F, number, width, height, pixels.get(), in.size)) {
    zarvo::bitmap::BitmapPixels out;
    if (!zarvo::bitmap::GetBitmapData(number, out) ||
        out.bytes.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * ((depth & 0x3F) / 8)) {
      std::abort();
    }
  }
  const int from = (choice & 2) ? 1 : 2;
  zarvo::CopyBitmapArea(from, rect[0], rect[1], rect[2], rect[3], 2, rect[4], rect[5], rect[6], rect[7]);
  if (choice & 4) zarvo::MirrorBitmap(number);
  if (choice & 8) zarvo::FlipBitmap(number);
  if (choice & 16) zarvo::FadeBitmap(number, (choice >> 8) & 0x7F);
  if (choice & 32) zarvo::BlurBitmap(number, ((choice >> 16) & 0xF) - 2);
  return 0;
}
