// The sound row of the memblock conversions: a sound's wave format, each field widened to 32
// bits, followed by its PCM samples, copied straight between the sound and the memblock.
#include <cstring>
#include <limits>

#include "files/memblock_internal.h"
#include "files/memblock_layout.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "sound/state_internal.h"

namespace zarvo::sound {
namespace {

namespace layout = memblock_layout;

int NumberCode(int id) { return IdInRange(id) ? 0 : kIdOutOfRange; }

int GetSound(int id, const memblock::PlaceFn& place) {
  if (const int code = NumberCode(id); code != 0) return code;
  SoundData data;
  if (!GetSoundData(id, 1, &data)) return kNoSuchSound;
  memblock::Shape shape;
  const SoundFormat& f = data.format;
  const std::uint32_t words[7] = {f.formatTag, f.channels, f.samplesPerSecond, f.averageBytesPerSecond,
                                  f.blockAlign, f.bitsPerSample, f.extraSize};
  std::memcpy(shape.words, words, sizeof words);
  shape.dataBytes = data.size;
  std::uint8_t* into = place(shape);
  if (into != nullptr && data.size > 0) std::memcpy(into, data.bytes, data.size);
  GetSoundData(id, 0, &data);  // frees the copy
  return into != nullptr ? 0 : memblock::kNoPlace;
}

// The layout holds, and its words fit the wave format's fields (16 bits where the format has
// 16) and the samples a sound's 32-bit size.
int CheckSoundBlock(std::span<const std::uint8_t> block) {
  layout::Sound sound;
  if (const int code = layout::CheckSound(block, &sound); code != 0) return code;
  constexpr std::uint32_t kWord = 0xFFFF;
  const bool fits = sound.formatTag <= kWord && sound.channels <= kWord && sound.blockAlign <= kWord &&
                    sound.bitsPerSample <= kWord && sound.extraBytes <= kWord &&
                    sound.dataBytes <= std::numeric_limits<std::uint32_t>::max();
  return fits ? 0 : layout::kBadLayout;
}

void SetSound(int id, std::span<const std::uint8_t> block) {
  layout::Sound sound;
  layout::CheckSound(block, &sound);
  SoundFormat format;
  format.formatTag = static_cast<std::uint16_t>(sound.formatTag);
  format.channels = static_cast<std::uint16_t>(sound.channels);
  format.samplesPerSecond = sound.samplesPerSecond;
  format.averageBytesPerSecond = sound.averageBytesPerSecond;
  format.blockAlign = static_cast<std::uint16_t>(sound.blockAlign);
  format.bitsPerSample = static_cast<std::uint16_t>(sound.bitsPerSample);
  format.extraSize = static_cast<std::uint16_t>(sound.extraBytes);
  MakeSoundFromData(id, block.data() + layout::kSoundHeaderBytes, static_cast<std::uint32_t>(sound.dataBytes),
                    format);
}

}  // namespace

void BindMemblockRow() {
  memblock::SetConversion(memblock::Kind::Sound, {.headerBytes = layout::kSoundHeaderBytes,
                                                  .get = GetSound,
                                                  .checkTarget = NumberCode,
                                                  .check = CheckSoundBlock,
                                                  .set = SetSound});
}

void UnbindMemblockRow() { memblock::SetConversion(memblock::Kind::Sound, {}); }

}  // namespace zarvo::sound
