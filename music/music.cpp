// The music module: its state and entries, the checks shared by every command, the CD device's
// strings and the per-frame update.
#include "music/music.h"

#include <cstdlib>

#include "music/music_internal.h"
#include "music/state_internal.h"

namespace zarvo::music {
namespace {

// A file piece whose end has been played: a looping one starts again from its beginning.
void UpdateFile(MusicRecord& r) {
  if (!r.stream->takeEnded()) return;
  if (r.looping) {
    r.stream->stop();
    r.stream->setLooping(true);
    r.stream->play();
  } else {
    r.playing = false;
  }
}

// A CD piece the device reports stopped: a looping one is played again.
void UpdateCd(MusicRecord& r) {
  if (SendCd("status cdaudio mode") != "stopped") return;
  if (r.looping) {
    PlayCdTrack(r);
  } else {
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

MusicRecord* Existing(std::int32_t id) {
  if (!IdInRange(id)) {
    Report(kIdOutOfRange);
    return nullptr;
  }
  MusicRecord* r = State().pieces.find(id);
  if (r == nullptr) Report(kNoSuchMusic);
  return r;
}

// ---- CD -------------------------------------------------------------------------------------------
media::CdDevice& Cd() {
  ModuleState& s = State();
  if (!s.cd) s.cd = media::OpenCdDevice();
  return *s.cd;
}

std::string SendCd(const char* command) { return Cd().send(command); }

void PlayCdTrack(const MusicRecord& r) {
  const int tracks = std::atoi(SendCd("status cdaudio number of tracks").c_str());
  const std::string from = std::to_string(r.track);
  if (r.track < tracks) {
    SendCd(("play cdaudio from " + from + " to " + std::to_string(r.track + 1)).c_str());
  } else {
    SendCd(("play cdaudio from " + from).c_str());
  }
}

// ---- Module entries -------------------------------------------------------------------------------
void Constructor() {
  ModuleState& s = State();
  s.pieces.clear();
  s.cd.reset();
  s.audio.release();
}

void Destructor() {
  ModuleState& s = State();
  SendCd("stop cdaudio");
  SendCd("close cdaudio");
  s.pieces.clear();  // streams go before the device
  s.cd.reset();
  s.audio.release();
  s.core = nullptr;
}

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }
void PassCoreData(CoreData* core) { State().core = core; }

void Update() {
  ModuleState& s = State();
  if (s.audio.held()) audio::CatchUp();
  for (auto& entry : s.pieces) {
    MusicRecord& r = entry.record;
    if (r.paused) continue;
    if (r.kind == Kind::Cd) {
      UpdateCd(r);
    } else {
      UpdateFile(r);
    }
  }
}

}  // namespace zarvo::music
