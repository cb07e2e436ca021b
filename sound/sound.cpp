// The sound module: its state and entries, the checks shared by every command, the per-frame
// update and the reserved commands.
#include "sound/sound.h"

#include "sound/sound_internal.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

// Keeps a looping sound's cursor inside its range; notices a single play that has ended.
void UpdateRecord(SoundRecord& r) {
  if (!r.playing) return;
  if (r.looping) {
    // Without a loop start the voice loops by itself; only a byte range set by the loop commands
    // is enforced here.
    if (r.loopStart == kNoBound) return;
    const std::uint32_t frameBytes = r.wave->frameBytes();
    // The bounds are byte offsets, so the frame is converted: with 4-byte frames (16-bit stereo),
    // frame 1,000 is byte 4,000.
    const std::uint32_t cursor = r.voice->frame() * frameBytes;
    // A loopEnd of kNoBound means the end of the data; outside the range the cursor goes back to
    // loopStart, e.g. byte 8,000 becomes frame 2,000.
    if (cursor < r.loopStart || (r.loopEnd != kNoBound && cursor > r.loopEnd)) {
      r.voice->setFrame(r.loopStart / frameBytes);
    }
  } else if (!r.voice->playing()) {
    // A single play whose voice has stopped clears the flag, so queries report it as ended.
    r.playing = false;
  }
}

}  // namespace

ModuleState& State() {
  static ModuleState state;
  return state;
}

// ---- Checks -------------------------------------------------------------------------------------
void Report(int code) { State().errors.report(code); }

SoundRecord* Existing(std::int32_t id) {
  ModuleState& s = State();
  if (!s.ready) return nullptr;
  // The subtraction is unsigned: id 0 or a negative id wraps far past 22,000,000 and fails, while
  // 22,000,000 becomes 21,999,999 and passes.
  if (!IdInRange(id)) {
    Report(kIdOutOfRange);
    return nullptr;
  }
  SoundRecord* r = s.sounds.find(id);
  if (r == nullptr) Report(kNoSuchSound);
  return r;
}

void Mark(int step) {
  if (CoreData* core = State().core) core->stepMarker = step;
}

void RemoveSound(std::int32_t id) {
  SoundRecord* r = State().sounds.find(id);
  if (r == nullptr) return;
  // An absent id changes nothing and reports nothing.
  r->voice->stop();
  State().sounds.remove(id);
}

// ---- Module entries -------------------------------------------------------------------------------
void Constructor(void* /*window*/) {
  ModuleState& s = State();
  // The reset comes before the device is tried, so a failed open still leaves no sounds.
  s.sounds.clear();
  s.recording = {};
  s.ready = audio::Start();
  s.listenerPosition = s.listenerAngles = {};
  s.commitCounter = 0;
  if (!s.ready) return;
  audio::SetListenerPosition({0, 0, 0});
  audio::SetListenerOrientation({0, 0, 1}, {0, 1, 0});
  BindMemblockRow();
}

void Destructor() {
  ModuleState& s = State();
  UnbindMemblockRow();
  EndRecording();
  s.sounds.clear();  // voices and clips go before the device
  audio::Shutdown();
  s.ready = false;
  s.core = nullptr;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }

void Update() {
  ModuleState& s = State();
  if (!s.ready) return;
  audio::CatchUp();
  for (auto& entry : s.sounds) UpdateRecord(entry.record);
  DrainRecording();
  // The counter reaches 2 on every second call, which commits and resets it.
  if (++s.commitCounter > 1) {
    audio::CommitDeferred();
    s.commitCounter = 0;
  }
}

}  // namespace zarvo::sound

namespace zarvo {

// ---- Reserved -----------------------------------------------------------------------------------
float SoundReserved1() { return 0.0f; }
float SoundReserved2() { return 0.0f; }
float SoundReserved3() { return 0.0f; }
float SoundReserved4() { return 0.0f; }
float SoundReserved5() { return 0.0f; }
float SoundReserved6() { return 0.0f; }
void SoundReserved7() {
  // Reports only while a device is open.
  if (sound::State().ready) sound::Report(116);
}

}  // namespace zarvo
