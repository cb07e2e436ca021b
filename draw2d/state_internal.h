// The 2D module's state and the helpers its files share. Internal to draw2d/.
#pragma once

#include <cstdint>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/gfx/device.h"

namespace zarvo::draw2d {

namespace gfx = platform::gfx;

struct Draw2DState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  gfx::Ref<gfx::Buffer> lineBuffer;  // two line vertices at a time (room for four)
  int bytesPerPixel = 0;             // of the current render surface

  // The open pixel lock.
  gfx::Ref<gfx::Surface> lockedSurface;
  std::uint8_t* bits = nullptr;
  int pitch = 0;
  int lockedWidth = 0, lockedHeight = 0;
};

// The module's one state object (inline: the pixel commands reach it on every pixel).
inline Draw2DState& State() {
  static Draw2DState state;
  return state;
}

// Locks the render surface for the lifetime of the object unless the program has locked it;
// `open()` says whether pixels can be written.
class PixelAccess {
 public:
  PixelAccess();
  ~PixelAccess();
  PixelAccess(const PixelAccess&) = delete;
  PixelAccess& operator=(const PixelAccess&) = delete;
  bool open() const { return State().bits != nullptr; }

 private:
  bool lockedHere_ = false;
};

// Locks the render surface (false when there is none or it cannot be locked) and unlocks it.
bool LockSurface();
void UnlockSurface();

}  // namespace zarvo::draw2d
