// WAV files of arbitrary bytes through the sound module's load path, then the raw data service
// and a few milliseconds of playback. Whatever loads must hand out whole frames of 8- or
// 16-bit samples; whatever does not must leave the id free.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/core.h"
#include "core/modules.h"
#include "platform/os/clock.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace {

std::int32_t g_errorSlot = 0;
zarvo::platform::os::ManualClock g_clock;
std::string g_path;  // the file each input is written to, removed at exit

const std::string& BringUp() {
  setenv("ZARVO_AUDIO", "headless", 1);
  zarvo::platform::os::SetClock(&g_clock);
  zarvo::InitCoreData();
  zarvo::SetCoreErrorHandler(&g_errorSlot);
  zarvo::core::ConstructSecondGroup();
  // In memory when the system offers a memory file system: each input is written once.
  g_path = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zarvo-fuzz-sound-XXXXXX" : "/tmp/zarvo-fuzz-sound-XXXXXX";
  const int fd = mkstemp(g_path.data());
  if (fd < 0) std::abort();
  close(fd);
  std::atexit([] { std::remove(g_path.c_str()); });
  return g_path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = BringUp();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  g_errorSlot = 0;
  const bool positional = size > 0 && (data[size - 1] & 1);
  if (positional) {
    zarvo::Load3DSound(path.c_str(), 1);
  } else {
    zarvo::LoadSound(path.c_str(), 1);
  }
  if (zarvo::SoundExist(1) == 0) {
    Check(g_errorSlot == 3002);
    return 0;
  }
  zarvo::SoundData d;
  Check(zarvo::GetSoundData(1, 1, &d));
  Check(d.format.formatTag == 1 && d.format.channels >= 1 && (!positional || d.format.channels == 1));
  Check(d.format.bitsPerSample == 8 || d.format.bitsPerSample == 16);
  Check(d.format.blockAlign == d.format.channels * d.format.bitsPerSample / 8);
  Check(d.size > 0 && d.size % d.format.blockAlign == 0);
  zarvo::GetSoundData(1, 0, &d);
  zarvo::LoopSound(1, 0, static_cast<int>(size));
  g_clock.advance(3);
  zarvo::sound::Update();
  zarvo::DeleteSound(1);
  return 0;
}
