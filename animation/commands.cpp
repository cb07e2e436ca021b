// The animation commands: loading, playing, placement, volume, speed and the queries.
#include <cstdio>
#include <string>

#include "animation/animation.h"
#include "animation/state_internal.h"
#include "core/media_file_internal.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "platform/window/window.h"

namespace zarvo::animation {
namespace {

// What a video may be opened with here: the device's largest texture, decoded ahead by a
// worker in a real window; on demand otherwise (the headless window), so a manual clock gives
// the same pictures every run.
video::OpenOptions Options() {
  video::OpenOptions o;
  if (gfx::Device* device = display::CurrentDevice()) {
    o.largestWidth = device->caps().maxTextureWidth;
    o.largestHeight = device->caps().maxTextureHeight;
  }
  o.decodeAhead = platform::window::BackendName() == "sdl";
  return o;
}

// The file's sound as a stream, or null (said on stderr when the file has sound that cannot play).
std::unique_ptr<audio::Stream> OpenSound(const char* name, const std::string& path) {
  if (!State().audio.take()) return nullptr;
  std::string reason;
  auto source = video::OpenSound(path, reason);
  std::unique_ptr<audio::Stream> stream = source ? audio::MakeStream(std::move(source)) : nullptr;
  if (!stream) std::fprintf(stderr, "%s: its sound cannot be played: %s\n", name, reason.c_str());
  return stream;
}

// Loads the file into the empty slot; false (the slot still empty) when it cannot.
bool Load(Slot& s, const char* name, const std::string& path) {
  std::string reason;
  s.video = video::OpenVideo(path, Options(), reason);
  if (!s.video) {
    std::fprintf(stderr, "%s: %s\n", name, reason.c_str());
    return false;
  }
  if (s.video->info().hasSound) s.sound = OpenSound(name, path);
  s.loaded = true;
  s.volume = s.speed = 100;
  s.placement = {0, 0, s.video->info().width, s.video->info().height};
  return true;
}

// PlayAnimation and LoopAnimation: on screen at the placement, or into an image.
void Play(int id, bool loop) {
  if (Slot* s = Loaded(id)) Start(*s, 0, loop);
}
void PlayPlaced(int id, Placement p, bool loop) {
  if (Slot* s = Loaded(id)) {
    s->placement = p;
    Start(*s, 0, loop);
  }
}
void PlayIntoImage(int id, int image, bool loop) {
  Slot* s = Loaded(id);
  if (s == nullptr) return;
  if (image < 1 || image > kLargestImage) return Report(kImageOutOfRange);
  if (GetImageTexture(image) == nullptr) MakeImage(image, s->video->info().width, s->video->info().height);
  Start(*s, image, loop);
}

// A query's value; 0 after reporting 2001 or 2004.
template <class Field>
int Query(int id, Field field) {
  const Slot* s = Loaded(id);
  return s != nullptr ? static_cast<int>(field(*s)) : 0;
}

}  // namespace
}  // namespace zarvo::animation

namespace zarvo {

using animation::Placement;
using animation::Slot;

// ---- Loading ------------------------------------------------------------------------------------
void LoadAnimation(const char* file, int id) {
  animation::ModuleState& st = animation::State();
  if (!animation::SlotInRange(id)) return animation::Report(animation::kSlotOutOfRange);
  Slot& s = st.slots[static_cast<std::size_t>(id - 1)];
  animation::Empty(s);
  if (st.core == nullptr) return animation::Report(animation::kLoadFailed);
  MediaFile media(*st.core, file);  // the media hooks run around the whole load
  const std::string name = file != nullptr ? file : "";
  if (name.empty() || !animation::Load(s, name.c_str(), media.path())) {
    animation::Empty(s);
    animation::Report(animation::kLoadFailed);
  }
}

void DeleteAnimation(int id) {
  if (Slot* s = animation::Loaded(id)) animation::Empty(*s);
}

// ---- Playing ------------------------------------------------------------------------------------
void PlayAnimation(int id) { animation::Play(id, false); }
void PlayAnimation(int id, int left, int top, int right, int bottom) {
  animation::PlayPlaced(id, {left, top, right, bottom}, false);
}
void PlayAnimation(int id, int image) { animation::PlayIntoImage(id, image, false); }
void LoopAnimation(int id) { animation::Play(id, true); }
void LoopAnimation(int id, int left, int top, int right, int bottom) {
  animation::PlayPlaced(id, {left, top, right, bottom}, true);
}
void LoopAnimation(int id, int image) { animation::PlayIntoImage(id, image, true); }

void StopAnimation(int id) {
  if (Slot* s = animation::Loaded(id)) {
    animation::Halt(*s);
    s->looping = false;
  }
}

void PauseAnimation(int id) {
  Slot* s = animation::Loaded(id);
  if (s == nullptr || !s->playing) return;
  s->playing = false;
  s->paused = true;
  if (s->sound) s->sound->pause();
}

void ResumeAnimation(int id) {
  Slot* s = animation::Loaded(id);
  if (s == nullptr || !s->paused) return;
  s->playing = true;
  s->paused = false;
  if (s->sound) s->sound->play();
}

void PlaceAnimation(int id, int left, int top, int right, int bottom) {
  if (Slot* s = animation::Loaded(id)) s->placement = {left, top, right, bottom};
}

// ---- Volume and speed ---------------------------------------------------------------------------
void SetAnimationVolume(int id, int volume) {
  Slot* s = animation::Loaded(id);
  if (s == nullptr) return;
  s->volume = volume;
  if (s->sound) s->sound->setAttenuation(animation::audio::StreamVolumeAttenuation(volume));
}

void SetAnimationSpeed(int id, int speed) {
  Slot* s = animation::Loaded(id);
  if (s == nullptr) return;
  s->speed = speed;
  if (speed <= 0) return;  // the rate stays
  s->rate = speed / 100.0;
  if (s->sound) s->sound->setPitch(static_cast<float>(s->rate));
}

// ---- Queries ------------------------------------------------------------------------------------
int AnimationExist(int id) {
  if (!animation::SlotInRange(id)) {
    animation::Report(animation::kSlotOutOfRange);
    return 0;
  }
  return animation::State().slots[static_cast<std::size_t>(id - 1)].loaded ? 1 : 0;
}

int AnimationPlaying(int id) { return animation::Query(id, [](const Slot& s) { return s.playing; }); }
int AnimationPaused(int id) { return animation::Query(id, [](const Slot& s) { return s.paused; }); }
int AnimationLooping(int id) { return animation::Query(id, [](const Slot& s) { return s.looping; }); }
int AnimationVolume(int id) { return animation::Query(id, [](const Slot& s) { return s.volume; }); }
int AnimationSpeed(int id) { return animation::Query(id, [](const Slot& s) { return s.speed; }); }
int AnimationPositionX(int id) { return animation::Query(id, [](const Slot& s) { return s.placement.left; }); }
int AnimationPositionY(int id) { return animation::Query(id, [](const Slot& s) { return s.placement.top; }); }
int AnimationWidth(int id) {
  return animation::Query(id, [](const Slot& s) { return s.placement.right - s.placement.left; });
}
int AnimationHeight(int id) {
  return animation::Query(id, [](const Slot& s) { return s.placement.bottom - s.placement.top; });
}

}  // namespace zarvo
