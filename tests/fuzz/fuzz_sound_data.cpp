// Raw sound data through MakeSoundFromData: the first 16 bytes are the format fields (tag,
// channels, rate, bytes per second, block align, bits), the rest the samples, in a block of
// exactly their size. A sound made must hand back exactly the samples given, cut to whole
// frames; a refused one must leave the id free with 3002.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/core.h"
#include "core/modules.h"
#include "platform/os/clock.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "tests/fuzz/input_reader.h"

namespace {

std::int32_t g_errorSlot = 0;
zarvo::platform::os::ManualClock g_clock;

bool BringUp() {
  setenv("ZARVO_AUDIO", "headless", 1);
  zarvo::platform::os::SetClock(&g_clock);
  zarvo::InitCoreData();
  zarvo::SetCoreErrorHandler(&g_errorSlot);
  zarvo::core::ConstructSecondGroup();
  return true;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  zarvo::fuzz::InputReader in{data, size};
  zarvo::SoundFormat format;
  const std::uint32_t tagAndChannels = in.next();
  format.formatTag = static_cast<std::uint16_t>(tagAndChannels);
  format.channels = static_cast<std::uint16_t>(tagAndChannels >> 16);
  format.samplesPerSecond = in.next();
  format.averageBytesPerSecond = in.next();
  const std::uint32_t alignAndBits = in.next();
  format.blockAlign = static_cast<std::uint16_t>(alignAndBits);
  format.bitsPerSample = static_cast<std::uint16_t>(alignAndBits >> 16);
  std::unique_ptr<std::uint8_t[]> samples(new std::uint8_t[in.size]);
  if (in.size > 0) std::memcpy(samples.get(), in.data, in.size);

  g_errorSlot = 0;
  const bool made = zarvo::MakeSoundFromData(2, samples.get(), static_cast<std::uint32_t>(in.size), format);
  Check(made == (zarvo::SoundExist(2) == 1));
  if (!made) {
    Check(g_errorSlot == 3002);
    return 0;
  }
  zarvo::SoundData d;
  Check(zarvo::GetSoundData(2, 1, &d));
  Check(d.size > 0 && d.size % d.format.blockAlign == 0);
  // 8- and 16-bit PCM comes back byte for byte; other codecs as 16-bit PCM.
  if (format.formatTag == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16)) {
    Check(d.size <= in.size && std::memcmp(d.bytes, samples.get(), d.size) == 0);
    Check(in.size - d.size < format.blockAlign);
  }
  zarvo::GetSoundData(2, 0, &d);
  zarvo::PlaySound(2);
  g_clock.advance(3);
  zarvo::sound::Update();
  return 0;
}
