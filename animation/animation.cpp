// The animation module: its state and entries, the checks shared by every command, the slots'
// clocks and the frame step's video entry.
#include "animation/animation.h"

#include "animation/animation_internal.h"
#include "animation/state_internal.h"
#include "platform/os/clock.h"

namespace zarvo::animation {
namespace {

std::uint32_t Now() { return platform::os::CurrentClock().milliseconds(); }

// Moves a playing slot's clock on: by its sound while that plays, else by the engine clock at
// the slot's rate.
void Tick(Slot& s, std::uint32_t now) {
  const std::uint32_t step = now - s.lastTick;
  s.lastTick = now;
  if (!s.playing || s.paused) return;
  s.seconds += static_cast<double>(step) / 1000.0 * s.rate;
  if (s.sound && s.sound->playing()) s.seconds = s.sound->seconds();
}

// A slot that has played out starts again or ends.
void EndOrLoop(Slot& s) {
  if (!s.playing || s.paused || !s.video->finished(s.seconds)) return;
  if (s.looping) {
    Start(s, s.image, true);
  } else {
    Halt(s);
  }
}

}  // namespace

ModuleState& State() {
  static ModuleState state;
  return state;
}

// ---- Checks -------------------------------------------------------------------------------------
void Report(int code) { State().errors.report(code); }

Slot* Loaded(int id) {
  if (!SlotInRange(id)) {
    Report(kSlotOutOfRange);
    return nullptr;
  }
  Slot& s = State().slots[static_cast<std::size_t>(id - 1)];
  if (!s.loaded) {
    Report(kNotLoaded);
    return nullptr;
  }
  return &s;
}

// ---- Playing ------------------------------------------------------------------------------------
void Start(Slot& s, int image, bool loop) {
  s.video->rewind();
  s.image = image;
  s.playing = true;
  s.paused = false;
  s.looping = loop;
  s.seconds = 0;
  s.lastTick = Now();
  s.screen.holdsPicture = false;
  if (s.sound) {
    s.sound->stop();
    s.sound->play();
  }
}

void Halt(Slot& s) {
  s.playing = s.paused = false;
  s.seconds = 0;
  s.screen.holdsPicture = false;
  s.video->rewind();
  if (s.sound) s.sound->stop();
}

void Empty(Slot& s) { s = Slot{}; }

// ---- Module entries -------------------------------------------------------------------------------
void Constructor() {
  ModuleState& s = State();
  for (Slot& slot : s.slots) Empty(slot);
  s.audio.release();
}

void Destructor() {
  ModuleState& s = State();
  for (Slot& slot : s.slots) Empty(slot);  // streams go before the device
  s.audio.release();
  s.core = nullptr;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }

void Update() {
  ModuleState& st = State();
  if (st.audio.held()) audio::CatchUp();
  const std::uint32_t now = Now();
  for (Slot& s : st.slots) {
    if (!s.loaded) continue;
    Tick(s, now);
    if (s.playing && !s.paused && s.image != 0) UpdateImage(s);
    EndOrLoop(s);
  }
}

void RefreshD3D(int mode) {
  if (mode != 0) return;  // textures are made again when next drawn
  for (Slot& s : State().slots) s.screen.texture = {};  // whether it held a picture is kept
}

void DrawOverFrame() {
  for (Slot& s : State().slots) {
    if (s.loaded && s.image == 0 && (s.playing || s.paused)) DrawOnScreen(s);
  }
}

}  // namespace zarvo::animation
