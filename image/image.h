// Images: numbered textures that sprites, bitmaps, 3D objects and the other drawing modules
// draw with. Load them from files, grab them from the screen, make them empty, read and write
// their pixels, save them and paste them onto the screen. Image numbers run from 1 to
// 22,000,000; failures go to the error slot (501 bad number, 502 no such image, 504 bad grab
// rectangle, 500 no surface or a failed save, 506 a failed load).
#pragma once

#include <cstdint>

namespace zarvo {

namespace platform::gfx {
class Texture;
}  // namespace platform::gfx

using ImageTexture = platform::gfx::Texture;  // a device texture (reference owned by the image)
using IconHandle = void*;                     // a 48 x 48 icon from LoadIcon

// ---- Loading, saving and grabbing -------------------------------------------------------------
// textureFlag 0: colour-keyed power-of-two texture with mip levels; 1: one level at the picture's
// size (u and v extents say how much of the texture it fills); 2: a cube map. divideBy shrinks
// the texture (0x4000: a 1 x 1 placeholder).
void LoadImage(const char* file, int image, int textureFlag = 0, int divideBy = 0);
// Saves the picture; ".dds", ".dib", ".jpg", ".png" by the name's ending, anything else BMP.
// compression 1..5 writes DXT1..DXT5 into a ".dds" file, other values uncompressed ARGB.
void SaveImage(const char* file, int image, int compression = 0);
// Grabs a rectangle of the render surface (right and bottom excluded). textureFlag 0: colour
// key, power-of-two texture; 1: colour key, exact size; 2: no key, power of two; 3: no key, exact.
void GetImage(int image, int left, int top, int right, int bottom, int textureFlag = 0);
void PasteImage(int image, int x, int y, int transparent = 0);  // draw it now at (x, y)
void DeleteImage(int image);             // frees the image and its texture
int ImageExist(int image);                                     // 1 or 0
void SetImageColorKey(int red, int green, int blue);           // the colour loads make transparent
ImageTexture* MakeImage(int image, int width, int height);    // empty, in the default format

// ---- Sampling ---------------------------------------------------------------------------------
void SetImageFiltering(int on);          // linear filters when on, none when 0
void SetImageMipmapMode(int mode);       // 0 none, 1 point, 2 linear filters
void SetImageMipmapBias(float bias);     // mip level-of-detail bias
void SetImageTranslucency(int image, int alpha);  // alpha of every non-zero pixel
void SetImageMemoryMode(int mode);       // 0, 1 or 2; stored only

// ---- Pixels -----------------------------------------------------------------------------------
void LockImage(int image);               // before WriteImagePixel and ReadImagePixel
void UnlockImage(int image);             // ends the pixel access
// Pixel (x, y) of a locked image, inside the picture; the colour is converted to the image's
// format (16-bit images keep the high bits of each channel).
void WriteImagePixel(int image, int y, int x, int alpha, int red, int green, int blue);
void ReadImagePixel(int image, int y, int x, int* red, int* green, int* blue);  // the pixel's channels, 0..255

// ---- Icons ------------------------------------------------------------------------------------
IconHandle LoadIcon(const char* file);   // an .ico file's icon at 48 x 48; null when none
void FreeIcon(IconHandle icon);          // frees a LoadIcon handle
void ImageUnsupported();                 // reports 116

// ---- Queries (also the services other modules read images by) -------------------------------
ImageTexture* GetImageTexture(int image);  // null when absent
int ImageWidth(int image);                 // picture size, -1 when absent
int ImageHeight(int image);              // picture size, -1 when absent
float ImageUExtent(int image);             // share of the texture the picture fills, 1.0 when absent
float ImageVExtent(int image);           // the same for the height
int ImageFound(int image);                 // 1 or 0; negative (internal) numbers allowed
const char* ImageName(int image);          // the file name it was loaded from; null when absent

}  // namespace zarvo
