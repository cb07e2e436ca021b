// Where the graphics device shows its frames: the window's client area. The window layer
// implements it (a real window, or an in-memory one when headless).
#pragma once

#include <cstdint>

namespace zarvo::platform::gfx {

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  // Size in pixels of the area frames are shown in; frames are scaled to it.
  virtual int clientWidth() const = 0;
  virtual int clientHeight() const = 0;
  // Shows one finished frame of clientWidth x clientHeight X8R8G8B8 pixels whose rows are
  // `pitchBytes` apart. The pixels are only valid during the call.
  virtual void show(const std::uint32_t* pixels, int width, int height, int pitchBytes) = 0;
};

}  // namespace zarvo::platform::gfx
