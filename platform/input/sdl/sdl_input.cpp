// The SDL backend: the real keyboard and mouse of the SDL window. Reads bring SDL's state up to
// date first (the events stay queued for the window layer, whose event watch hands motion and
// wheel turns to the layer), and are refused while the window lacks the input focus, as a
// device shared with other programs is withheld from a window in the background.
#include <SDL.h>

#include "platform/input/backend.h"
#include "platform/input/sdl/sdl_keys.h"

namespace zarvo::platform::input {
namespace {

namespace pw = platform::window;


// SDL's buttons in the order of the mouse sample: left, right, middle, fourth.
constexpr Uint32 kButtons[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};

// Brings SDL's keyboard and mouse state up to date; true when the window has the focus.
bool Focused() {
  SDL_PumpEvents();
  return pw::HasFocus();
}

class Sdl final : public Backend {
 public:
  OpenResult open(Device) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return OpenResult::NoAccess;
    if (pw::MainWindow() == nullptr) return OpenResult::NoCooperation;
    return OpenResult::Opened;
  }
  void close(Device) override {}
  bool acquire(Device) override { return Focused(); }

  bool readKeys(KeyTable& keys) override {
    if (!Focused()) return false;
    sdl::ReadHeldKeys(keys);
    return true;
  }
  bool readButtons(std::uint8_t (&buttons)[4]) override {
    if (!Focused()) return false;
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    for (int i = 0; i < 4; ++i) buttons[i] = (held & kButtons[i]) != 0 ? kDown : 0;
    return true;
  }

  // Keys and buttons are SDL's own; a script's reach the window as messages only.
  void feel(const pw::RawInput&) override {}
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
  return std::make_unique<Sdl>();
}

}  // namespace zarvo::platform::input
