// The sprite module as the core and the image module see it: module entries, the frame step's
// three steps, and the drawing services other modules use.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "image/image.h"

namespace zarvo::sprite {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                        // empty store, rotation tables, highest priority 0
void Destructor();                         // frees every sprite and the saved background
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);         // keeps the record and sets its backdrop colour
void RefreshD3D(int mode);                 // 0: frees every sprite; 1: as Constructor and PassCoreData

// ---- The frame step -------------------------------------------------------------------------------
void SaveSpriteBackground();               // before sprites are drawn
void RestoreSpriteBackground();            // after the scene begins: restore or clear
void DrawAllSprites();                     // every visible sprite, in priority order

// ---- Services ---------------------------------------------------------------------------------------
// Draws an image at (x, y) now (the image module's paste hook).
void DrawImageAt(int image, int x, int y, float uExtent, float vExtent, int transparent);
// Draws a texture stretched over the rectangle now, opaque; a negative v extent turns it upside down.
void DrawTextureQuad(ImageTexture* texture, float uExtent, float vExtent, int left, int top, int right, int bottom);
// Every sprite takes its image's size, texture and extents again (the image-changed hook).
void RefreshSpritesFromImages();

// ---- For tests --------------------------------------------------------------------------------------
int BackgroundMode();
// Corner i (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of the sprite's quad.
struct Corner {
  float x, y, u, v;
  std::uint32_t colour;
};
bool SpriteCorner(int sprite, int corner, Corner& out);

}  // namespace zarvo::sprite
