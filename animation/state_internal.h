// The animation slots inside the animation module: records, codes, the module's state and the
// checks every command runs first (slot range, then that it is loaded).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/core_data.h"
#include "core/errors.h"
#include "platform/audio/audio.h"
#include "platform/gfx/texture.h"
#include "platform/video/video.h"

namespace zarvo::animation {

namespace audio = platform::audio;
namespace gfx = platform::gfx;
namespace video = platform::video;

// ---- Codes ------------------------------------------------------------------------------------
inline constexpr int kSlotOutOfRange = 2001;
inline constexpr int kLoadFailed = 2002;
inline constexpr int kNotLoaded = 2004;
inline constexpr int kImageOutOfRange = 501;

inline constexpr int kSlots = 32;
inline constexpr int kLargestImage = 22000000;

// ---- Records ----------------------------------------------------------------------------------
struct Placement {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A texture the slot's on-screen pictures are uploaded to, at the video's size (rounded as the
// device needs).
struct ScreenTexture {
  gfx::Ref<gfx::Texture> texture;
  float uExtent = 1, vExtent = 1;
  bool holdsPicture = false;
};

struct Slot {
  bool loaded = false, playing = false, paused = false, looping = false;
  std::int32_t volume = 0, speed = 0;  // as last set
  Placement placement;
  int image = 0;           // the target image, 0 on screen
  std::unique_ptr<video::Video> video;
  std::unique_ptr<audio::Stream> sound;
  double rate = 1;          // the clock's speed
  double seconds = 0;       // the video's clock
  std::uint32_t lastTick = 0;  // the engine clock at the last update
  ScreenTexture screen;
};

struct ModuleState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  std::array<Slot, kSlots> slots;
  audio::DeviceHold audio;  // taken by the first clip with sound
};
ModuleState& State();

// ---- Checks -------------------------------------------------------------------------------------
void Report(int code);
inline bool SlotInRange(int id) { return id >= 1 && id <= kSlots; }
// The loaded slot of `id`, or null after reporting 2001 or 2004.
Slot* Loaded(int id);

// ---- Playing ------------------------------------------------------------------------------------
// Starts the slot from its first picture and sound, on screen (image 0) or into the image.
void Start(Slot& s, int image, bool loop);
// Stops and rewinds the slot; nothing of it is drawn.
void Halt(Slot& s);
// Empties the slot (every field back to its start).
void Empty(Slot& s);

// ---- Pictures (pictures.cpp) ------------------------------------------------------------------------
// Writes the picture due on the slot's clock into its target image.
void UpdateImage(Slot& s);
// Uploads the picture due (at most one) and draws the slot at its placement.
void DrawOnScreen(Slot& s);

}  // namespace zarvo::animation
