// The bitmap module as the core and the other modules see it: the module entries, and the raw
// pixel services the memblock conversions use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/core_data.h"

namespace zarvo::bitmap {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // an empty store
void Destructor();                         // lets go of every bitmap and selects the screen
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);         // bitmap 0 from the screen; selects it
// 0: every bitmap is let go of (they do not survive a device reset) and the screen selected;
// 1: as PassCoreData.
void RefreshD3D(int mode);

// ---- Raw pixels ---------------------------------------------------------------------------------
// A bitmap's pixels as one block: rows from the top, width x depth / 8 bytes each, no gaps. 32-bit
// pixels are stored as the surface holds them (bytes blue, green, red, alpha); 16-bit ones in
// the bitmap's 16-bit format.
struct BitmapPixels {
  int width = 0, height = 0;
  int depth = 0;                     // bits per pixel
  std::vector<std::uint8_t> bytes;   // width x height x depth / 8
};

// A copy of the bitmap's pixels (0: the screen). False, with 1001 (number out of range) or
// 1002 (no such bitmap) reported, or without a code when the surface cannot be read now (the
// program holds it locked).
bool GetBitmapData(int number, BitmapPixels& out);
// The same rows copied straight into memory the caller provides for the bitmap's shape (`bytes`
// left empty); false, nothing copied, when `place` returns null or GetBitmapData would fail.
bool ReadBitmapData(int number, const std::function<std::uint8_t*(const BitmapPixels& shape)>& place);

// Fills the bitmap (1 to 22,000,000, else 1001; 0: the screen) with `size` bytes of pixels laid
// out as above. A bitmap that is missing or differs in size or depth is made again in a format
// of the data's depth (the bitmap format when it has that depth), keeping the selection; the
// screen keeps its size and format and takes the part that fits, converted. Only depths 16 and
// 32 are read, and never more than `size` bytes: data shorter than width x height x depth / 8
// changes nothing. False when nothing was made or filled.
bool MakeBitmapFromData(int depth, int number, int width, int height, const void* pixels, std::size_t size);

}  // namespace zarvo::bitmap
