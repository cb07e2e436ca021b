// The image module as the core and the other engine modules see it: the module entries, the
// services the drawing modules use, and the hooks the sprite and 3D object modules fill.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/core_data.h"
#include "image/image.h"

namespace zarvo::image {

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();                       // clears the store and the hooks
void Destructor();                        // releases every image
void ReceiveLibrary(LibraryHandle library);
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);        // keeps the record, chooses the default format
void InstallSpriteHooks();                // the sprite module's paste and refresh become the hooks
void RefreshD3D(int mode);                // 0: release every image; 1: default format and hooks again

// ---- Hooks --------------------------------------------------------------------------------------
// Draws an image at a screen position with the given extents (the sprite module's DrawImageAt).
using PasteFn = void (*)(int image, int x, int y, float uExtent, float vExtent, int transparent);
// Called after any image is created, loaded or refilled.
using ImageChangedFn = void (*)();
// Told that the store is letting go of an image's texture, so modules holding it (cameras
// rendering into it, 3D objects textured with it) drop their use of it. Called whenever the
// store releases a texture: DeleteImage, a load, grab or make over an existing number,
// StretchImageTexture, a device reset and the destructor. The texture is still alive during
// the call. A module adds its listener when it comes up and removes it when it goes down;
// adding one twice keeps one entry.
using TextureReleaseFn = void (*)(int image, ImageTexture* texture);
void AddTextureReleaseListener(TextureReleaseFn listener);
void RemoveTextureReleaseListener(TextureReleaseFn listener);

// ---- Services for other modules -----------------------------------------------------------------
// Loads with texture flag 1 and reports nothing on failure; true when the image exists after.
bool LoadImageExact(const char* file, int image);
// The image already loaded from `file` (names compared without case), else the file loaded under
// the first free number of -1, -2, ... with the texture flag of LoadImage; 0 when it cannot be loaded.
int FindOrLoadImage(const char* file, int divideBy = 0, int textureFlag = 0);
// An empty image; usage 0 lives in the managed pool, other usages in the default pool.
ImageTexture* MakeImageWithUsage(int image, int width, int height, std::uint32_t usage);
ImageTexture* MakeRenderTargetImage(int image, int width, int height, std::uint32_t format);
// Replaces the texture by one of the given size holding the whole picture (extents 1.0).
void StretchImageTexture(int image, int textureWidth, int textureHeight);

// The picture's level 0 as tightly packed rows (memblock layout).
struct ImageData {
  int width = 0, height = 0, depth = 0;
  std::vector<std::uint8_t> pixels;
  bool lockFailed = false;  // the image exists but could not be read
};
// False when the image does not exist (or has no texture).
bool GetImageData(int image, ImageData& out);
// The same rows copied straight into memory the caller provides for the picture's shape (only
// width, height and depth are set in the shape); `place` returning null copies nothing.
enum class ImageRead { Copied, Missing, Unreadable, NoPlace };
ImageRead ReadImageData(int image, const std::function<std::uint8_t*(const ImageData& shape)>& place);
// Makes (or refills) the image from tightly packed rows of depth 16 (A1R5G5B5) or 32 (A8R8G8B8).
// `pixels` holds `bytes` bytes; rows beyond the data or the texture are left out.
void SetImageData(int image, int width, int height, int depth, const std::uint8_t* pixels, std::size_t bytes);

// The cube-map face an image stands for (3D objects set it, cameras read it); stored only.
void SetImageLink(int image, void* link, int value);
bool GetImageLink(int image, void** link, int* value);

// ---- Icons for the window layer -------------------------------------------------------------------
constexpr int kIconSize = 48;
// The icon's 48 x 48 pixels, rows top first, 0xAARRGGBB; null for a null handle.
const std::uint32_t* IconPixels(IconHandle icon);

// ---- For tests ------------------------------------------------------------------------------------
std::uint32_t DefaultImageFormat();
std::uint32_t ImageColourKey();
int ImageMemoryMode();

}  // namespace zarvo::image
