// The music commands: loading, playing, volume, speed and the queries.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/errors.h"
#include "core/media_file_internal.h"
#include "music/music.h"
#include "music/state_internal.h"
#include "platform/media/music_file.h"

namespace zarvo::music {
namespace {

// The stream of a music file; null (with the reason on stderr) when it cannot be played.
std::unique_ptr<audio::Stream> OpenStream(const char* name, const std::string& path) {
  std::string reason = "there is no audio device";
  std::unique_ptr<audio::Stream> stream;
  if (State().audio.take()) {
    if (auto source = platform::media::OpenMusicFile(path, reason)) {
      stream = audio::MakeStream(std::move(source));
      if (!stream) reason = "the audio device has no voice left";
    }
  }
  if (!stream) std::fprintf(stderr, "%s: %s\n", name, reason.c_str());
  return stream;
}

// A free number for a new piece: 3501 or 3503 reported otherwise.
bool FreeId(std::int32_t id) {
  if (!IdInRange(id)) {
    Report(kIdOutOfRange);
    return false;
  }
  if (State().pieces.contains(id)) {
    Report(kIdInUse);
    return false;
  }
  return true;
}

// Starts a piece once or looping (the flags as PlayMusic and LoopMusic set them).
void Start(std::int32_t id, bool loop) {
  MusicRecord* r = Existing(id);
  if (r == nullptr) return;
  if (r->kind == Kind::Cd) {
    PlayCdTrack(*r);
  } else {
    r->stream->setLooping(loop);
    r->stream->play();
  }
  r->playing = true;
  r->looping = loop;
}

// The value of a flag or field; 0 after reporting a bad id.
template <class Field>
int Query(std::int32_t id, Field field) {
  const MusicRecord* r = Existing(id);
  return r != nullptr ? static_cast<int>(field(*r)) : 0;
}

}  // namespace
}  // namespace zarvo::music

namespace zarvo {

using music::Kind;
using music::MusicRecord;

// ---- Loading ------------------------------------------------------------------------------------
void LoadMusic(const char* file, int id) {
  music::ModuleState& s = music::State();
  if (s.core == nullptr) return;  // the module is not wired
  MediaFile media(*s.core, file);  // the media hooks run around the whole load
  if (!music::FreeId(id)) return;
  const std::string name = file != nullptr ? file : "";
  std::unique_ptr<music::audio::Stream> stream;
  if (!name.empty()) stream = music::OpenStream(name.c_str(), media.path());
  if (!stream) return music::Report(music::kLoadFailed);
  MusicRecord r;
  r.stream = std::move(stream);
  s.pieces.add(id, std::move(r));
}

void LoadCDMusic(int track, int id) {
  if (!music::FreeId(id)) return;
  if (track < 1 || track > music::kLargestTrack) return music::Report(music::kTrackOutOfRange);
  music::SendCd("open cdaudio");
  music::SendCd("set cdaudio time format tmsf");
  MusicRecord r;
  r.kind = Kind::Cd;
  r.track = track;
  r.volume = r.speed = 0;
  music::State().pieces.add(id, std::move(r));
}

void DeleteMusic(int id) {
  if (music::Existing(id) != nullptr) music::State().pieces.remove(id);
}

// ---- Playing ------------------------------------------------------------------------------------
void PlayMusic(int id) { music::Start(id, false); }
void LoopMusic(int id) { music::Start(id, true); }

void StopMusic(int id) {
  MusicRecord* r = music::Existing(id);
  if (r == nullptr) return;
  r->playing = r->looping = false;
  if (r->kind == Kind::Cd) {
    music::SendCd("stop cdaudio");
  } else {
    r->stream->stop();
  }
}

void PauseMusic(int id) {
  MusicRecord* r = music::Existing(id);
  if (r == nullptr) return;
  r->playing = false;
  r->paused = true;
  if (r->kind == Kind::Cd) {
    music::SendCd("pause cdaudio");
  } else {
    r->stream->pause();
  }
}

void ResumeMusic(int id) {
  MusicRecord* r = music::Existing(id);
  if (r == nullptr) return;
  r->playing = true;
  r->paused = false;
  if (r->kind == Kind::Cd) {
    music::SendCd("resume cdaudio");
  } else {
    r->stream->play();
  }
}

// ---- Volume and speed ---------------------------------------------------------------------------
void SetMusicVolume(int id, int volume) {
  MusicRecord* r = music::Existing(id);
  if (r == nullptr) return;
  r->volume = volume;
  if (r->kind == Kind::Cd) {
    // The CD's own level, as a share of full scale; the machine's mixer is never touched.
    music::Cd().setLevel(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
  } else {
    r->stream->setAttenuation(music::audio::StreamVolumeAttenuation(volume));
  }
}

void SetMusicSpeed(int id, int speed) {
  MusicRecord* r = music::Existing(id);
  if (r == nullptr) return;
  if (speed < 0) return music::Report(music::kNegativeSpeed);
  if (r->kind == Kind::Cd) return ShowRuntimeError("SetMusicSpeed - invalid pMediaPosition interface");
  r->speed = speed;
  if (speed > 0) r->stream->setPitch(static_cast<float>(speed) / 100.0f);
  r->stream->play();  // running afterwards, whatever its state before
}

// ---- Queries ------------------------------------------------------------------------------------
int MusicExist(int id) {
  if (!music::IdInRange(id)) {
    music::Report(music::kIdOutOfRange);
    return 0;
  }
  return music::State().pieces.contains(id) ? 1 : 0;
}

int MusicPlaying(int id) { return music::Query(id, [](const MusicRecord& r) { return r.playing; }); }
int MusicLooping(int id) { return music::Query(id, [](const MusicRecord& r) { return r.looping; }); }
int MusicPaused(int id) { return music::Query(id, [](const MusicRecord& r) { return r.paused; }); }
int GetMusicVolume(int id) { return music::Query(id, [](const MusicRecord& r) { return r.volume; }); }
int GetMusicSpeed(int id) { return music::Query(id, [](const MusicRecord& r) { return r.speed; }); }

int GetNumberOfCDTracks() { return std::atoi(music::SendCd("status cdaudio number of tracks").c_str()); }

}  // namespace zarvo
