// Sprites: numbered 2D pictures drawn every frame in priority order. A sprite shows an image (or
// one frame of an image used as an animation sheet) at a position, scaled, rotated about its
// hot spot, mirrored, flipped and tinted. Sprite numbers run from 1 to 22,000,000; failures go
// to the error slot (301 bad number, 302 no such sprite, 501 bad image, and the codes below).
#pragma once

namespace zarvo {

// ---- Creating and placing -----------------------------------------------------------------------
void Sprite(int sprite, float x, float y, int image);  // make it, or move it (and change its image)
// backgroundMode 0: nothing behind sprites, 1: saved screen restored, 2: cleared to the backdrop
// colour (303 above 2); transparent 1 blends, 0 draws opaque (304 above 1). Makes the sprite
// without an image when it does not exist.
void SetSprite(int sprite, int backgroundMode, int transparent);
void PasteSprite(int sprite, float x, float y);      // draw it there now; its own position stays
void CloneSprite(int sprite, int newSprite);         // 321 when newSprite exists
void DeleteSprite(int sprite);                       // removes it from the screen and the store
void MoveSprite(int sprite, float distance);         // along its angle (0 is up the screen)
void OffsetSprite(int sprite, int x, int y);         // hot spot in unscaled pixels

// ---- Size, angle and looks --------------------------------------------------------------------
void SizeSprite(int sprite, int width, int height);  // on-screen size in pixels (312 negative)
void ScaleSprite(int sprite, float percent);         // 100 = as the image (311 outside 0..250,000)
void StretchSprite(int sprite, int xPercent, int yPercent);  // width and height scaled apart
void RotateSprite(int sprite, float angle);          // degrees, clockwise about the hot spot
void MirrorSprite(int sprite);                       // toggles left-right
void FlipSprite(int sprite);                         // toggles upside down
void SetSpriteAlpha(int sprite, int alpha);          // 0..255 (314 above)
void SetSpriteDiffuse(int sprite, int red, int green, int blue);  // tint 0..255 each (315 above)
void SetSpriteImage(int sprite, int image);          // show another image, keeping the size
void SetSpriteTextureCoord(int sprite, int vertex, float u, float v);  // vertex 0..3 (317 above)
void SetSpritePriority(int sprite, int priority);    // higher draws later; negative never draws
void SetSpriteFilter(int mode);                      // 0 point sampling, other values linear
void HideSprite(int sprite);                         // not drawn until shown again
void ShowSprite(int sprite);                         // drawn again
void HideAllSprites();                               // HideSprite on every sprite
void ShowAllSprites();                               // ShowSprite on every sprite

// ---- Animation ----------------------------------------------------------------------------------
// Loads `file` into `image` as a sheet of across x down frames and makes the sprite show frame 1
// (300 when the sprite cannot be made, 318/319 bad across/down, 320 image above 22,000,000).
void CreateAnimatedSprite(int sprite, const char* file, int across, int down, int image);
// Sheets: frame 1..across x down (others are ignored). Whole-image sprites: the image number.
void SetSpriteFrame(int sprite, int frame);
// Call every frame: steps through first..last (frames, or image numbers for whole-image
// sprites), one step every `delay` milliseconds, wrapping to first.
void PlaySprite(int sprite, int firstFrame, int lastFrame, int delay);

// ---- Queries (301 or 302 give the value in brackets) ------------------------------------------
int SpriteExist(int sprite);       // 1 or 0 (0)
int SpriteX(int sprite);           // position, whole pixels (-1)
int SpriteY(int sprite);                             // position y, whole pixels (-1)
int SpriteImage(int sprite);       // (-1)
int SpriteWidth(int sprite);       // on-screen size (-1)
int SpriteHeight(int sprite);                        // on-screen height (-1)
int SpriteScaleX(int sprite);      // percent (-1)
int SpriteScaleY(int sprite);                        // vertical scale, percent (-1)
int SpriteMirrored(int sprite);    // 1 or 0 (0)
int SpriteFlipped(int sprite);                       // 1 or 0 (0)
int SpriteOffsetX(int sprite);     // hot spot (-1)
int SpriteOffsetY(int sprite);                       // hot spot y (-1)
float SpriteAngle(int sprite);     // degrees (-1)
int SpriteAlpha(int sprite);       // tint (-1)
int SpriteRed(int sprite);                           // tint red (-1)
int SpriteGreen(int sprite);                         // tint green (-1)
int SpriteBlue(int sprite);                          // tint blue (-1)
int SpriteFrame(int sprite);       // sheet frame shown, or the image number (-1)
int SpriteVisible(int sprite);     // 1 or 0 (-1)
// The sprite the bounding boxes overlap: other > 0 tests that one (1 or 0), other 0 finds the
// first sprite that overlaps (its number, or 0).
int SpriteCollision(int sprite, int other);
// The same, but only once per contact: 0 again until the overlap has ended.
int SpriteHit(int sprite, int other);

}  // namespace zarvo
