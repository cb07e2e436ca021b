// 2D drawing on the current render surface (the screen, or the bitmap being drawn on):
// colours, clearing, dots, boxes, lines, circles and ellipses, reading pixels, direct access
// to the surface's pixels and copying areas. Coordinates are pixels, origin top left.
// Without a device or render surface the commands do nothing and reads return 0.
#pragma once

#include "core/core_data.h"

namespace zarvo {

// ---- Colours --------------------------------------------------------------------------------
Colour Rgb(int red, int green, int blue);   // 0xFFRRGGBB from the low byte of each component
int RgbR(Colour colour);                    // bits 16..23
int RgbG(Colour colour);                    // bits 8..15
int RgbB(Colour colour);                    // bits 0..7
void Ink(Colour foreground, Colour background);  // the drawing colours

// ---- Drawing --------------------------------------------------------------------------------
void Cls(Colour colour);                    // clear the surface; the text cursor goes to 0, 0
void Dot(int x, int y);                     // one pixel in the ink colour
void Dot(int x, int y, Colour colour);      // one pixel in the given colour
void Box(int left, int top, int right, int bottom);  // filled in the ink colour; right and bottom excluded
// Filled with a colour per corner, blended between them.
void BoxGradient(int left, int top, int right, int bottom, Colour bottomLeft, Colour topLeft, Colour bottomRight,
                 Colour topRight);
void Line(int x1, int y1, int x2, int y2);  // in the ink colour; the end point itself is not drawn
void Circle(int x, int y, int radius);      // outline in the ink colour
void Ellipse(int x, int y, int xRadius, int yRadius);  // outline in the ink colour
// Copies width x height pixels at (sourceX, sourceY) to (x, y); overlapping areas copy correctly
// and the parts outside the surface are left out.
void CopyArea(int x, int y, int width, int height, int sourceX, int sourceY);

// ---- Pixels ---------------------------------------------------------------------------------
Colour Point(int x, int y);                 // the pixel's colour; 0 outside the surface
void LockPixels();                          // lock the surface for direct access (and faster dots)
void UnlockPixels();                        // end direct access to the surface
void* GetPixelsPointer();                   // the locked surface's first pixel; null when unlocked
int GetPixelsPitch();                       // bytes from one row to the next; 0 when unlocked
void ReadBytesPerPixel();                   // take the current render surface's pixel size again

}  // namespace zarvo
