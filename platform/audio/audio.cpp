// The audio layer: the ordered backend table, the device's life, the listener, the deferred
// settings and capture.
#include "platform/audio/audio.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio/layer_internal.h"

namespace zarvo::platform::audio {
namespace {

// Backends in the order they are tried when none is forced; the first that opens is used.
struct BackendEntry {
  // Compared with the ZARVO_AUDIO value.
  std::string_view name;
  std::unique_ptr<Backend> (*make)();
  bool real;  // the real device, which SetOpenFailures can make fail
};
// The order matters: openal is tried first and headless is the fallback.
constexpr BackendEntry kBackends[] = {
    {"openal", MakeOpenAlBackend, true},
    {"headless", MakeHeadlessBackend, false},
};

std::unique_ptr<Backend> TryOpen(const BackendEntry& entry) {
  const Layer& s = State();
  // The test flags are checked before the backend is built. failRealDevice only stops entries
  // marked real; failEveryBackend stops both.
  if (s.failEveryBackend || (entry.real && s.failRealDevice)) return nullptr;
  return entry.make();
}

// Where in the table to start: the forced backend, or the first.
std::size_t FirstChoice() {
  // An empty value counts as unset.
  const char* forced = std::getenv("ZARVO_AUDIO");
  if (forced == nullptr || *forced == '\0') return 0;
  for (std::size_t i = 0; i < std::size(kBackends); ++i) {
    // The search in Start begins at the matched index. Forcing headless therefore skips openal,
    // while forcing openal can still fall back to headless.
    if (kBackends[i].name == forced) return i;
  }
  std::fprintf(stderr, "ZARVO_AUDIO: unknown value \"%s\" (openal or headless); choosing by the device\n", forced);
  return 0;
}

bool AllFinite(const float* v, int n) {
  return std::all_of(v, v + n, [](float f) { return std::isfinite(f); });
}

}  // namespace

Layer& State() {
  static Layer layer;
  return layer;
}

// ---- Device ---------------------------------------------------------------------------------------
bool Start() {
  Layer& s = State();
  // With a backend already open, Start only counts one more user.
  if (s.backend) {
    ++s.users;
    return true;
  }
  const std::size_t first = FirstChoice();
  for (std::size_t i = first; i < std::size(kBackends); ++i) {
    s.backend = TryOpen(kBackends[i]);
    if (s.backend) {
      if (i != first) {
        std::fprintf(stderr, "zarvo: no %.*s audio device opened; sound goes to the %.*s device\n",
                     static_cast<int>(kBackends[first].name.size()), kBackends[first].name.data(),
                     static_cast<int>(kBackends[i].name.size()), kBackends[i].name.data());
      }
      s.backendName = kBackends[i].name;
      s.users = 1;
      // Incremented only when a backend actually opens.
      ++s.generation;
      // Listener settings left pending from before this open are dropped rather than sent.
      s.listenerPending = false;
      return true;
    }
  }
  // On failure the backend stays null and the user count is unchanged.
  return false;
}

void Shutdown() {
  Layer& s = State();
  // A call with users at 0 or 1 runs the full teardown, so an extra call is harmless.
  if (s.users > 1) {
    --s.users;
    return;
  }
  s.users = 0;
  // The feeder stops and the positional voices are cleared before the backend is released.
  StopFeeder();
  s.positionalVoices.clear();
  s.backend.reset();  // the backend closes its context and device
  s.backendName = {};
}

bool Ready() { return State().backend != nullptr; }
std::string_view BackendName() { return State().backendName; }

void CatchUp() {
  if (Backend* b = State().backend.get()) b->catchUp();
}

// ---- Listener -------------------------------------------------------------------------------------
void SetListenerPosition(Position p) {
  Layer& s = State();
  // Only converted and stored; CommitDeferred sends it.
  ToDevice(p, s.position);
  s.listenerPending = true;
}

void SetListenerOrientation(Position front, Position top) {
  Layer& s = State();
  ToDevice(front, s.orientation);
  // The top vector fills the second half of the six floats, after front.
  ToDevice(top, s.orientation + 3);
  s.listenerPending = true;
}

void CommitDeferred() {
  Layer& s = State();
  // Without a backend the flag stays set, but a later Start clears it.
  if (!s.backend) return;
  if (s.listenerPending) {
    // A non-finite array is skipped, yet the flag is still cleared, so that value is dropped.
    if (AllFinite(s.position, 3)) alListenerfv(AL_POSITION, s.position);
    if (AllFinite(s.orientation, 6)) alListenerfv(AL_ORIENTATION, s.orientation);
    s.listenerPending = false;
  }
  // Every positional voice commits on each call, whether or not the listener changed.
  for (DeferredSettings* voice : s.positionalVoices) voice->commit();
}

// ---- Capture ----------------------------------------------------------------------------------------
std::unique_ptr<Capture> OpenCapture() {
  Backend* b = State().backend.get();
  return b != nullptr ? b->openCapture() : nullptr;
}

// ---- Shared by the backends -----------------------------------------------------------------------
bool MakeCurrentContext(ALCdevice* device, const ALCint* extra) {
  // HRTF is off, and 1024 mono and 1024 stereo sources are requested. Extra pairs are appended
  // before the terminating 0: for example, {A, 1, 0} gives eight values followed by 0.
  std::vector<ALCint> attributes = {ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, 1024, ALC_STEREO_SOURCES, 1024};
  for (; extra != nullptr && *extra != 0; extra += 2) attributes.insert(attributes.end(), {extra[0], extra[1]});
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (context == nullptr) return false;
  // A context that cannot become current is destroyed here, so none is left behind.
  if (alcMakeContextCurrent(context) == ALC_FALSE) {
    alcDestroyContext(context);
    return false;
  }
  // Inverse distance, clamped, with no Doppler shift: nothing in the engine sets a velocity.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  // Facing -z with +y up.
  const float front[6] = {0, 0, -1, 0, 1, 0};
  alListenerfv(AL_ORIENTATION, front);
  return true;
}

void DestroyCurrentContext() {
  ALCcontext* context = alcGetCurrentContext();
  if (context == nullptr) return;
  // The context is unbound before it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
}

// ---- For tests ------------------------------------------------------------------------------------
void SetOpenFailures(bool realDevice, bool everyBackend) {
  // Takes effect at the next Start that opens a backend; one already open is unaffected.
  State().failRealDevice = realDevice;
  State().failEveryBackend = everyBackend;
}

std::vector<float> TakeRendered() {
  Backend* b = State().backend.get();
  // Empty when no backend is open.
  return b != nullptr ? b->takeRendered() : std::vector<float>{};
}

}  // namespace zarvo::platform::audio
