// Target images: rendering into an image instead of the screen, the depth surface the targets
// share, and letting go of a target when its image goes away.
#include <algorithm>

#include "camera/camera.h"
#include "camera/state_internal.h"
#include "core/errors.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/gfxutil/texture_files.h"

namespace zarvo::camera {
namespace {

// Depth formats tried for the shared depth surface, in order (the colour formats among them
// are refused by any device that checks, and cost nothing to ask about).
constexpr std::uint32_t kDepthFormats[] = {
    75, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 40, 41, 50, 51, 52,
    60, 61, 62, 63, 64, 70, 71, 73, 80, 77, 79,
};

// The screen's format: what targets of kind 0 and 1 render in, and what depth formats must match.
gfx::Format ScreenFormat() {
  const CoreData* core = State().core;
  const gfx::Surface* screen = core != nullptr ? display::AsSurface(core->screenSurface) : nullptr;
  return screen != nullptr ? screen->format() : gfx::Format::X8R8G8B8;
}

gfx::Format ChooseDepthFormat() {
  const gfx::Graphics* graphics = display::CurrentGraphics();
  if (graphics == nullptr) return gfx::Format::Unknown;
  const gfx::Format screen = ScreenFormat();
  for (std::uint32_t code : kDepthFormats) {
    const auto format = static_cast<gfx::Format>(code);
    if (graphics->checkDeviceFormat(0, gfx::DeviceType::Hardware, screen, gfx::usage::DepthStencil,
                                    gfx::ResourceType::Surface, format) == gfx::Result::Ok &&
        graphics->checkDepthStencilMatch(0, gfx::DeviceType::Hardware, screen, screen, format) == gfx::Result::Ok) {
      return format;
    }
  }
  return gfx::Format::Unknown;
}

// Makes sure the shared depth surface covers a target of this size: it grows to the largest
// width and the largest height it has served, so it is never narrower than any target.
void CoverWithDepthSurface(int width, int height) {
  CameraState& st = State();
  if (st.depthSurface && st.depthWidth >= width && st.depthHeight >= height) return;
  const int w = std::max(st.depthWidth, width), h = std::max(st.depthHeight, height);
  ReleaseDepthSurface();
  gfx::Device* device = Device();
  const gfx::Format format = ChooseDepthFormat();
  gfx::Surface* surface = nullptr;
  if (device == nullptr || format == gfx::Format::Unknown ||
      device->createDepthStencilSurface(w, h, format, 0, 0, true, &surface) != gfx::Result::Ok) {
    return;  // targets render without depth
  }
  st.depthSurface = gfx::Ref<gfx::Surface>::adopt(surface);
  st.depthWidth = w;
  st.depthHeight = h;
}

gfx::Ref<gfx::Surface> LevelZero(gfx::Texture* texture) {
  gfx::Surface* surface = nullptr;
  if (texture != nullptr) texture->getSurfaceLevel(0, &surface);
  return gfx::Ref<gfx::Surface>::adopt(surface);
}

// The image store tells every listener before it lets go of a texture: a camera rendering into
// (or copying into) that texture drops its target.
void OnTextureReleased(int image, ImageTexture* texture) {
  for (auto& entry : State().cameras) {
    CameraRecord& camera = entry.record;
    if (camera.targetImage == image && (camera.targetTexture.get() == texture || camera.copyTexture.get() == texture)) {
      DropTarget(camera);
    }
  }
}

// Kind 1: the image is an ordinary texture and the camera renders into one of its own.
bool MakeCopiedTarget(CameraRecord& camera, int image, int width, int height) {
  ImageTexture* picture = image::MakeImageWithUsage(image, width, height, 0);
  if (picture == nullptr) return false;
  gfx::Device* device = Device();
  int w = width, h = height;
  gfx::RoundTextureSize(device->caps(), w, h);
  gfx::Texture* own = nullptr;
  if (device->createTexture(w, h, 0, gfx::usage::RenderTarget, ScreenFormat(), gfx::Pool::Default, &own) !=
      gfx::Result::Ok) {
    return false;
  }
  camera.targetTexture = gfx::Ref<gfx::Texture>::adopt(own);
  camera.copyTexture = picture;
  camera.copySurface = LevelZero(picture);
  return true;
}

// Kinds 0 and 2: the image itself is the render target.
bool MakeSharedTarget(CameraRecord& camera, int image, int width, int height, int kind) {
  const gfx::Format format = kind == 2 ? gfx::Format::A8R8G8B8 : ScreenFormat();
  ImageTexture* picture = image::MakeRenderTargetImage(image, width, height, static_cast<std::uint32_t>(format));
  if (picture == nullptr) return false;
  camera.targetTexture = picture;
  return true;
}

}  // namespace

void DropTarget(CameraRecord& camera) {
  camera.targetImage = 0;
  camera.targetKind = 0;
  camera.targetTexture = {};
  camera.targetSurface = {};
  camera.copyTexture = {};
  camera.copySurface = {};
}

void ReleaseDepthSurface() {
  CameraState& st = State();
  st.depthSurface = {};
  st.depthWidth = st.depthHeight = 0;
}

void ListenForReleasedTextures(bool on) {
  if (on) {
    image::AddTextureReleaseListener(OnTextureReleased);
  } else {
    image::RemoveTextureReleaseListener(OnTextureReleased);
  }
}

bool SetTargetOnDevice(CameraRecord& camera, bool refreshCopy) {
  gfx::Device* device = Device();
  if (camera.targetImage == 0 || !camera.targetSurface || device == nullptr) return false;
  gfx::Ref<gfx::Surface> target = camera.targetSurface;
  void* link = nullptr;
  int face = 0;
  auto* cube = image::GetImageLink(camera.targetImage, &link, &face) ? static_cast<gfx::Texture*>(link) : nullptr;
  if (cube != nullptr && cube->isCube() && face >= 0 && face < 6) {
    gfx::Surface* faceSurface = nullptr;
    cube->getCubeMapSurface(static_cast<gfx::CubeFace>(face), 0, &faceSurface);
    if (faceSurface != nullptr) target = gfx::Ref<gfx::Surface>::adopt(faceSurface);
  } else if (refreshCopy && camera.targetKind == 1 && camera.copySurface) {
    // The image shows what the camera rendered last frame.
    platform::gfxutil::LoadSurfaceFromSurface(camera.copySurface.get(), nullptr, camera.targetSurface.get(), nullptr,
                                              platform::gfxutil::Filter::None, 0xFF000000u);
  }
  CoverWithDepthSurface(target->width(), target->height());
  device->setRenderTarget(0, target.get());
  device->setDepthStencilSurface(State().depthSurface.get());
  State().targetSwitched = true;
  return true;
}

}  // namespace zarvo::camera

namespace zarvo {

namespace gfx = platform::gfx;
using camera::State;

void SetCameraToImage(int id, int image, int width, int height, int kind) {
  camera::CameraRecord* record = camera::Camera(id);
  if (record == nullptr) return;
  if (image < 1 || image > camera::kMaxImageNumber) return State().errors.report(camera::kBadImageNumber);
  gfx::Device* device = camera::Device();
  if (record->targetTexture || device == nullptr) return;
  const gfx::Caps caps = device->caps();
  if (width > caps.maxTextureWidth || height > caps.maxTextureHeight) {
    return ShowRuntimeError("Failed to create new image");  // as the image store refuses any size it cannot make
  }
  if (kind != 1 && kind != 2) kind = 0;
  const bool made = kind == 1 ? camera::MakeCopiedTarget(*record, image, width, height)
                              : camera::MakeSharedTarget(*record, image, width, height, kind);
  if (!made) return camera::DropTarget(*record);
  record->targetSurface = camera::LevelZero(record->targetTexture.get());
  if (!record->targetSurface) return camera::DropTarget(*record);
  record->targetImage = image;
  record->targetKind = kind;
  camera::CoverWithDepthSurface(record->targetSurface->width(), record->targetSurface->height());
  record->viewport = {0, 0, width, height, 0.0f, 1.0f};
}

}  // namespace zarvo
