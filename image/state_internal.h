// The image module's state and the steps its files share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "image/image_internal.h"
#include "platform/gfx/device.h"

namespace zarvo::image {

namespace gfx = platform::gfx;

constexpr int kMaxImageNumber = 22000000;
constexpr std::size_t kNameBytes = 256;  // stored names keep 255 characters

// Codes this module reports.
enum Code : int {
  kUnsupported = 116,
  kNoSurface = 500,      // also a failed save
  kBadNumber = 501,
  kNoImage = 502,
  kBadRectangle = 504,
  kLoadFailed = 506,
};

struct ImageRecord {
  gfx::Ref<gfx::Texture> texture;
  std::unique_ptr<std::uint8_t[]> extraData;
  void* link = nullptr;  // cube-map texture this image is a face of (not owned)
  int linkValue = 0;
  int width = 0, height = 0, depth = 0;
  bool locked = false;
  float uExtent = 1.0f, vExtent = 1.0f;
  int lockPitch = 0;
  std::uint8_t* lockBits = nullptr;
  std::string name;
};

struct ImageState {
  IdList<ImageRecord> images;
  CoreData* core = nullptr;
  ErrorSlot errors;
  LibraryHandle library = nullptr;
  gfx::Format defaultFormat = gfx::Format::A8R8G8B8;
  std::uint32_t colourKey = 0xFF000000;
  std::vector<TextureReleaseFn> textureReleaseListeners;
  PasteFn pasteHook = nullptr;
  ImageChangedFn imageChangedHook = nullptr;
  int memoryMode = 0;
};

ImageState& State();

// ---- Store (store.cpp) --------------------------------------------------------------------------
bool InRange(int image);
ImageRecord* Find(int image);
// Removes an image: unlocks it, tells the texture-release listeners, releases all.
void Remove(int image);
// Stores a record under the number (an image there is removed first) and returns it.
ImageRecord& Store(int image, ImageRecord record);
void NotifyChanged();
// Extents and sizes from a texture's level 0: extents = size / level size, capped at 1.
void SetExtents(ImageRecord& record);
// Makes an empty one-level image (deleting what the number held); null with a message on failure.
gfx::Texture* Create(int image, int width, int height, std::uint32_t usage, gfx::Format format, gfx::Pool pool);
// Bits per pixel of the texture's level 0 as the module counts them.
int LevelDepth(gfx::Texture* texture);

// ---- Files (load.cpp) ---------------------------------------------------------------------------
// The media name in a path buffer through the core's hooks; false when the name is too long.
bool PrepareMediaName(const char* file, char (&buffer)[kMaxPathBuffer]);
bool Load(const char* file, int image, int textureFlag, int divideBy, bool checkRange);
// Whether the name ends in ".dds", ".png" or ".tga" (any case): files loaded in their own format.
bool KeepsOwnFormat(const char* file);

}  // namespace zarvo::image
