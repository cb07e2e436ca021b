// Where an animation's pictures go: into a target image's texture (scaled to the picture's
// size, converted to the texture's format), or into the slot's own texture, drawn over the
// finished frame at the slot's placement.
#include <vector>

#include "animation/state_internal.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "platform/gfx/format.h"
#include "sprite/sprite_internal.h"

namespace zarvo::animation {
namespace {

bool Is32Bit(gfx::Format f) { return f == gfx::Format::A8R8G8B8 || f == gfx::Format::X8R8G8B8; }

// Writes the due picture into level 0 of the texture, whose picture is width x height.
void TakeInto(Slot& s, gfx::Texture& texture, int width, int height) {
  gfx::LockedRect locked;
  if (texture.lockRect(0, locked, nullptr, 0) != gfx::Result::Ok) return;
  auto* bits = static_cast<std::uint8_t*>(locked.bits);
  if (Is32Bit(texture.format())) {
    s.video->takeDue(s.seconds, {bits, locked.pitch, width, height});
  } else {
    // Other formats through 32-bit rows.
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (s.video->takeDue(s.seconds, {reinterpret_cast<std::uint8_t*>(argb.data()), width * 4, width, height})) {
      for (int y = 0; y < height; ++y) {
        gfx::RowFromArgb(texture.format(), &argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                         bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, width);
      }
    }
  }
  texture.unlockRect(0);
}

// The slot's texture for the screen, made at the video's size when it has none.
bool MakeScreenTexture(Slot& s, gfx::Device& device) {
  const int width = s.video->info().width, height = s.video->info().height;
  int tw = width, th = height;
  gfx::RoundTextureSize(device.caps(), tw, th);
  if (tw < width || th < height) return false;
  gfx::Texture* made = nullptr;
  if (device.createTexture(tw, th, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, &made) != gfx::Result::Ok) return false;
  s.screen.texture = gfx::Ref<gfx::Texture>::adopt(made);
  s.screen.uExtent = static_cast<float>(width) / static_cast<float>(tw);
  s.screen.vExtent = static_cast<float>(height) / static_cast<float>(th);
  s.video->setOutputSize(width, height);
  if (s.screen.holdsPicture) s.video->showAgain();  // the picture shown before a device reset
  s.screen.holdsPicture = false;
  return true;
}

// The fast path of a picture shown at its own size wholly inside `visible`: its rows copied
// onto the back buffer. False, with nothing done, when the placement is scaled or reaches out.
bool CopyRows(gfx::Device& device, gfx::Surface& back, const gfx::Rect& visible, const ScreenTexture& screen,
              const Placement& p, int width, int height) {
  if (p.right - p.left != width || p.bottom - p.top != height) return false;
  if (p.left < visible.left || p.top < visible.top || p.right > visible.right || p.bottom > visible.bottom) return false;
  gfx::Surface* level = nullptr;
  if (screen.texture->getSurfaceLevel(0, &level) != gfx::Result::Ok) return false;
  const gfx::Rect source{0, 0, width, height}, dest{p.left, p.top, p.right, p.bottom};
  const bool copied = device.stretchRect(level, &source, &back, &dest, gfx::StretchFilter::Point) == gfx::Result::Ok;
  level->release();
  return copied;
}

// Shows the slot's picture over its rectangle on the back buffer, whatever the render target
// is: copied row for row when it is at its own size and wholly visible (within the viewport
// when the back buffer is the target), else drawn as a quad, which scales and clips.
void ShowOnBackBuffer(gfx::Device& device, const ScreenTexture& screen, const Placement& p, int width, int height) {
  gfx::Surface* back = nullptr;
  gfx::Surface* target = nullptr;
  device.getBackBuffer(0, &back);
  device.getRenderTarget(0, &target);
  const gfx::Viewport viewport = device.viewport();
  const bool elsewhere = back != nullptr && target != back;
  gfx::Rect visible{};
  if (back != nullptr) {
    visible = back->bounds();
    if (!elsewhere) {
      const gfx::Rect inViewport{static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                                 static_cast<int>(viewport.x + viewport.width), static_cast<int>(viewport.y + viewport.height)};
      visible = gfx::Intersect(visible, inViewport);
    }
  }
  if (back == nullptr || !CopyRows(device, *back, visible, screen, p, width, height)) {
    if (elsewhere) device.setRenderTarget(0, back);
    sprite::DrawTextureQuad(screen.texture.get(), screen.uExtent, screen.vExtent, p.left, p.top, p.right, p.bottom);
    if (elsewhere) {
      device.setRenderTarget(0, target);
      device.setViewport(viewport);
    }
  }
  if (back != nullptr) back->release();
  if (target != nullptr) target->release();
}

}  // namespace

void UpdateImage(Slot& s) {
  gfx::Texture* texture = GetImageTexture(s.image);
  if (texture == nullptr) return;  // deleted while playing: nothing is made behind the program's back
  const int width = ImageWidth(s.image), height = ImageHeight(s.image);
  if (width <= 0 || height <= 0) return;
  s.video->setOutputSize(width, height);
  if (s.video->pictureDue(s.seconds)) TakeInto(s, *texture, width, height);
}

void DrawOnScreen(Slot& s) {
  gfx::Device* device = display::CurrentDevice();
  if (device == nullptr) return;
  if (!s.screen.texture && !MakeScreenTexture(s, *device)) return;
  if (s.video->pictureDue(s.seconds)) {  // a paused slot's clock stands still: only a picture lost to a reset
    TakeInto(s, *s.screen.texture.get(), s.video->info().width, s.video->info().height);
    s.screen.holdsPicture = true;
  }
  const Placement& p = s.placement;
  if (!s.screen.holdsPicture || p.right <= p.left || p.bottom <= p.top) return;
  ShowOnBackBuffer(*device, s.screen, p, s.video->info().width, s.video->info().height);
}

}  // namespace zarvo::animation
