// Music files of arbitrary bytes through the music module: the decoder chosen by content
// (libsndfile, FluidSynth for MIDI, libav for the rest), then a little playback, looping and
// stopping on the headless device. Whatever loads must play without fault; whatever does not
// must leave the number free.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/modules.h"
#include "core/window_internal.h"
#include "music/music.h"
#include "platform/os/clock.h"
#include "tests/fuzz/input_file.h"

// libsndfile 1.2 leaves libvorbis's stream information allocated when an Ogg Vorbis file is
// malformed; the leak check is told about it (the engine's own allocations stay checked).
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

namespace {

std::int32_t g_errorSlot = 0;
zarvo::platform::os::ManualClock g_clock;

void BringUp() {
  setenv("ZARVO_AUDIO", "headless", 1);
  zarvo::platform::os::SetClock(&g_clock);
  zarvo::InitCoreData();
  zarvo::SetCoreErrorHandler(&g_errorSlot);
  zarvo::core::ConstructSecondGroup();
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void Frames(int count) {
  for (int i = 0; i < count; ++i) {
    g_clock.advance(20);
    zarvo::core::MediaUpdates();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zarvo::fuzz::InputFile file("music", BringUp);
  file.write(data, size);

  g_errorSlot = 0;
  zarvo::LoadMusic(file.path().c_str(), 1);
  if (zarvo::MusicExist(1) == 0) {
    Check(g_errorSlot == 3502);
    return 0;
  }
  zarvo::PlayMusic(1);
  Frames(3);
  zarvo::SetMusicSpeed(1, 300);
  zarvo::LoopMusic(1);
  Frames(3);
  zarvo::StopMusic(1);
  zarvo::PlayMusic(1);
  Frames(1);
  zarvo::DeleteMusic(1);
  Check(g_errorSlot == 0);
  return 0;
}
