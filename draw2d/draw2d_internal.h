// The 2D module as the core and the other modules see it: the module entries, the notice of a
// new render surface, and the 16-bit pixel packing the bitmap and image modules share.
#pragma once

#include <cstdint>

#include "core/core_data.h"

namespace zarvo::draw2d {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // makes the line vertex buffer
void Destructor();                         // lets go of it and of any pixel lock
void SetErrorHandler(std::int32_t* slot);  // kept; the module reports no errors
void PassCoreData(CoreData* core);         // keeps the record and reads the bytes per pixel
void RefreshD3D(int mode);                 // 0: unlock and release, 1: make again and re-read

// ---- Render surface -----------------------------------------------------------------------------
// The record's render surface was changed (a bitmap selected): a pixel lock left open on the old
// surface ends, and the new surface's bytes per pixel are read.
void RenderSurfaceChanged();

// ---- 16-bit pixels ------------------------------------------------------------------------------
// A colour as a 5-6-5 pixel (used for every 16-bit surface, 5-5-5 ones too).
std::uint16_t PackPixel16(Colour colour);
// A 5-6-5 pixel as a colour with alpha 255 (each channel scaled and limited to 255).
Colour UnpackPixel16(std::uint16_t pixel);

}  // namespace zarvo::draw2d
