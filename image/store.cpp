// The image store: module entries, records, creation and deletion, queries, sampling settings.
#include <algorithm>

#include "display/device_internal.h"
#include "display/display_internal.h"
#include "image/state_internal.h"
#include "sprite/sprite_internal.h"

namespace zarvo::image {
namespace {

// Texture formats tried, in order, when the preferred one cannot be made on the adapter.
constexpr gfx::Format kFormatFallbacks[] = {
    gfx::Format::A8R8G8B8, gfx::Format::X8R8G8B8, gfx::Format::A1R5G5B5, gfx::Format::A2B10G10R10,
    gfx::Format::A4R4G4B4, gfx::Format::A8R3G3B2, gfx::Format::R8G8B8,   gfx::Format::R5G6B5,
    gfx::Format::X1R5G5B5, gfx::Format::R3G3B2,   gfx::Format::X4R4G4B4, gfx::Format::G16R16,
};

// A 16-bit screen prefers A1R5G5B5 textures, any other A8R8G8B8; the first format the adapter
// accepts for textures wins (the last one tried when none does).
gfx::Format ChooseDefaultFormat(const CoreData* core) {
  // Without a render surface the screen is taken as X8R8G8B8, so A8R8G8B8 is preferred.
  gfx::Surface* surface = core != nullptr ? display::AsSurface(core->renderSurface) : nullptr;
  gfx::Graphics* graphics = display::CurrentGraphics();
  const gfx::Format screen = surface != nullptr ? surface->format() : gfx::Format::X8R8G8B8;
  const gfx::Format preferred =
      surface != nullptr && gfx::FormatBits(screen) == 16 ? gfx::Format::A1R5G5B5 : gfx::Format::A8R8G8B8;
  // With no graphics object every format counts as accepted, so the preferred one is returned.
  auto accepted = [&](gfx::Format f) {
    return graphics == nullptr || graphics->checkDeviceFormat(0, gfx::DeviceType::Hardware, screen, 0,
                                                              gfx::ResourceType::Texture, f) == gfx::Result::Ok;
  };
  // When the preferred format is rejected, the list is tried in order from its start. If none is
  // accepted, chosen ends as the last entry, G16R16. Example: a 16-bit screen rejecting A1R5G5B5
  // tries A8R8G8B8 first.
  if (accepted(preferred)) return preferred;
  gfx::Format chosen = preferred;
  for (gfx::Format f : kFormatFallbacks) {
    chosen = f;
    if (accepted(f)) break;
  }
  return chosen;
}

// Only stage 0 is set. With no device the value is dropped, and nothing in this module stores or
// re-applies it later.
void SetSampler(std::uint32_t state, std::uint32_t value) {
  if (gfx::Device* device = display::CurrentDevice()) device->setSamplerState(0, state, value);
}

void SetFilters(gfx::TexFilter filter) {
  const auto value = static_cast<std::uint32_t>(filter);
  for (std::uint32_t state : {gfx::ss::MagFilter, gfx::ss::MinFilter, gfx::ss::MipFilter}) SetSampler(state, value);
}

// Always removing the first entry until none is left lets each removal tell the release listeners
// about its texture.
void ReleaseAll() {
  ImageState& st = State();
  while (!st.images.empty()) Remove(st.images.begin()->number);
}

}  // namespace

// One function-local static holds all module state for every file of the module.
ImageState& State() {
  static ImageState state;
  return state;
}

// ---- Module entries -----------------------------------------------------------------------------

void Constructor() {
  ImageState& st = State();
  // Releasing comes before the hooks are cleared. Listeners, colour key, default format and memory
  // mode are left as they were.
  ReleaseAll();
  st.pasteHook = nullptr;
  st.imageChangedHook = nullptr;
}

void Destructor() { ReleaseAll(); }

void ReceiveLibrary(LibraryHandle library) { State().library = library; }

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  // The default format is chosen at this call; images made earlier keep their own format.
  State().defaultFormat = ChooseDefaultFormat(core);
}

void InstallSpriteHooks() {
  State().pasteHook = sprite::DrawImageAt;
  State().imageChangedHook = sprite::RefreshSpritesFromImages;
}

// Images do not survive a device reset; the texture-release listeners stay as their modules set them.
void RefreshD3D(int mode) {
  // Modes other than 0 and 1 do nothing.
  if (mode == 0) {
    ReleaseAll();
  } else if (mode == 1) {
    PassCoreData(State().core);
    InstallSpriteHooks();
  }
}

// Null and an already present listener are both ignored, so each listener appears at most once.
void AddTextureReleaseListener(TextureReleaseFn listener) {
  auto& listeners = State().textureReleaseListeners;
  if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void RemoveTextureReleaseListener(TextureReleaseFn listener) { std::erase(State().textureReleaseListeners, listener); }

// ---- Records ------------------------------------------------------------------------------------

bool InRange(int image) { return image >= 1 && image <= kMaxImageNumber; }

// No range check here, so the negative numbers FindOrLoadImage uses are found too.
ImageRecord* Find(int image) { return State().images.find(image); }

void Remove(int image) {
  ImageState& st = State();
  ImageRecord* record = st.images.find(image);
  if (record == nullptr) return;
  // A lock held by the application ends with the image, so the texture is never left locked.
  if (record->locked && record->texture) record->texture->unlockRect(0);
  // Listeners are told while the record still holds its texture, and only then is the record
  // removed, dropping its texture and extra data.
  if (record->texture) {
    // A copy: a listener may remove itself (or another) while it is told.
    const std::vector<TextureReleaseFn> listeners = st.textureReleaseListeners;
    for (TextureReleaseFn listener : listeners) listener(image, record->texture.get());
  }
  st.images.remove(image);
}

// Remove runs first so listeners hear about the old texture before the new record takes the
// number.
ImageRecord& Store(int image, ImageRecord record) {
  Remove(image);
  return State().images.add(image, std::move(record));
}

void NotifyChanged() {
  if (State().imageChangedHook != nullptr) State().imageChangedHook();
}

// Depth is 0 for a null texture or an unreadable level 0, which ReadImageData then treats as
// unreadable.
int LevelDepth(gfx::Texture* texture) {
  gfx::SurfaceDesc desc;
  if (texture == nullptr || texture->getLevelDesc(0, desc) != gfx::Result::Ok) return 0;
  return display::FormatBits(static_cast<std::uint32_t>(desc.format));
}

// Example: a 100 x 60 picture in a 128 x 64 level gives uExtent 0.78125 and vExtent 0.9375. A
// 300-wide picture in a 256-wide level is cut to 256 with uExtent 1.
void SetExtents(ImageRecord& record) {
  gfx::SurfaceDesc desc;
  if (!record.texture || record.texture->getLevelDesc(0, desc) != gfx::Result::Ok) return;
  record.width = std::min(record.width, desc.width);
  record.height = std::min(record.height, desc.height);
  record.uExtent = std::min(1.0f, static_cast<float>(record.width) / static_cast<float>(desc.width));
  record.vExtent = std::min(1.0f, static_cast<float>(record.height) / static_cast<float>(desc.height));
}

gfx::Texture* Create(int image, int width, int height, std::uint32_t usage, gfx::Format format, gfx::Pool pool) {
  // Removing first means the number is left empty even when creation fails.
  Remove(image);
  gfx::Device* device = display::CurrentDevice();
  gfx::Texture* texture = nullptr;
  if (device != nullptr && width > 0 && height > 0) {
    // The texture takes the rounded size while the record keeps the requested size, and SetExtents
    // records the share it fills.
    int textureWidth = width, textureHeight = height;
    gfx::RoundTextureSize(device->caps(), textureWidth, textureHeight);
    device->createTexture(textureWidth, textureHeight, 1, usage, format, pool, &texture);
  }
  // On failure the message is shown but no code goes to the error slot.
  if (texture == nullptr) {
    ShowRuntimeError("Failed to create new image");
    return nullptr;
  }
  ImageRecord record;
  record.texture = gfx::Ref<gfx::Texture>::adopt(texture);
  record.width = width;
  record.height = height;
  record.depth = LevelDepth(texture);
  SetExtents(record);
  Store(image, std::move(record));
  NotifyChanged();
  return texture;
}

}  // namespace zarvo::image

namespace zarvo {

using image::Find;
using image::State;
namespace gfx = platform::gfx;

// The range is checked before existence, so 0 reports 501 and an unused valid number reports 502.
void DeleteImage(int image) {
  if (!image::InRange(image)) return State().errors.report(image::kBadNumber);
  if (Find(image) == nullptr) return State().errors.report(image::kNoImage);
  image::Remove(image);
}

// ImageExist, like the queries below, has no range check and reports nothing.
int ImageExist(int image) { return Find(image) != nullptr ? 1 : 0; }

void SetImageColorKey(int red, int green, int blue) {
  // Alpha is always 0xFF and each channel keeps its low 8 bits: (255, 0, 255) gives 0xFFFF00FF.
  State().colourKey = 0xFF000000u | (static_cast<std::uint32_t>(red) & 0xFF) << 16 |
                      (static_cast<std::uint32_t>(green) & 0xFF) << 8 | (static_cast<std::uint32_t>(blue) & 0xFF);
}

ImageTexture* MakeImage(int image, int width, int height) {
  if (!image::InRange(image)) {
    State().errors.report(image::kBadNumber);
    return nullptr;
  }
  return image::Create(image, width, height, 0, State().defaultFormat, gfx::Pool::Managed);
}

void SetImageFiltering(int on) { image::SetFilters(on != 0 ? gfx::TexFilter::Linear : gfx::TexFilter::None); }

// Modes outside 0..2 are ignored without a message.
void SetImageMipmapMode(int mode) {
  if (mode >= 0 && mode <= 2) image::SetFilters(static_cast<gfx::TexFilter>(mode));
}

// The float's bit pattern is what the sampler state receives.
void SetImageMipmapBias(float bias) { image::SetSampler(gfx::ss::MipMapLodBias, gfx::FloatBits(bias)); }

void SetImageMemoryMode(int mode) {
  if (mode < 0 || mode > 2) return ShowRuntimeError("Invalid memory mode specified");
  State().memoryMode = mode;
}

void ImageUnsupported() { State().errors.report(image::kUnsupported); }

ImageTexture* GetImageTexture(int image) {
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->texture.get() : nullptr;
}

int ImageWidth(int image) {
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->width : -1;
}

int ImageHeight(int image) {
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->height : -1;
}

float ImageUExtent(int image) {
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->uExtent : 1.0f;
}

float ImageVExtent(int image) {
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->vExtent : 1.0f;
}

int ImageFound(int image) { return Find(image) != nullptr ? 1 : 0; }

// Unlike ImageFound, this reports 501 for negative numbers. The pointer is into the stored record,
// so it lasts only while that record does.
const char* ImageName(int image) {
  if (!image::InRange(image)) {
    State().errors.report(image::kBadNumber);
    return nullptr;
  }
  const image::ImageRecord* record = Find(image);
  return record != nullptr ? record->name.c_str() : nullptr;
}

}  // namespace zarvo

namespace zarvo::image {

ImageTexture* MakeImageWithUsage(int image, int width, int height, std::uint32_t usage) {
  // Usage 0 goes to the managed pool and any other usage to the default pool.
  return Create(image, width, height, usage, State().defaultFormat, usage == 0 ? gfx::Pool::Managed : gfx::Pool::Default);
}

ImageTexture* MakeRenderTargetImage(int image, int width, int height, std::uint32_t format) {
  return Create(image, width, height, gfx::usage::RenderTarget, static_cast<gfx::Format>(format), gfx::Pool::Default);
}

void SetImageLink(int image, void* link, int value) {
  // A missing image is ignored; the link is stored without being owned.
  if (ImageRecord* record = Find(image)) {
    record->link = link;
    record->linkValue = value;
  }
}

// Either output pointer may be null; false means no image, and the outputs are then left
// untouched.
bool GetImageLink(int image, void** link, int* value) {
  const ImageRecord* record = Find(image);
  if (record == nullptr) return false;
  if (link != nullptr) *link = record->link;
  if (value != nullptr) *value = record->linkValue;
  return true;
}

std::uint32_t DefaultImageFormat() { return static_cast<std::uint32_t>(State().defaultFormat); }
std::uint32_t ImageColourKey() { return State().colourKey; }
int ImageMemoryMode() { return State().memoryMode; }

}  // namespace zarvo::image
