// The music store inside the music module: records, codes, the module's state, the checks every
// command runs first (id range, then existence) and the CD device's strings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/audio/audio.h"
#include "platform/media/cd_device.h"

namespace zarvo::music {

namespace audio = platform::audio;
namespace media = platform::media;

// ---- Codes ------------------------------------------------------------------------------------
inline constexpr int kIdOutOfRange = 3501;
inline constexpr int kLoadFailed = 3502;
inline constexpr int kIdInUse = 3503;
inline constexpr int kNoSuchMusic = 3504;
inline constexpr int kNegativeSpeed = 3506;
inline constexpr int kTrackOutOfRange = 3508;

inline constexpr std::int32_t kLargestId = 22000000;
inline constexpr std::int32_t kLargestTrack = 22000000;

// ---- Records ----------------------------------------------------------------------------------
enum class Kind { File, Cd };

struct MusicRecord {
  Kind kind = Kind::File;
  std::unique_ptr<audio::Stream> stream;  // file pieces only
  std::int32_t track = 0;                 // CD pieces only
  bool paused = false, playing = false, looping = false;
  std::int32_t volume = 100;  // as last set
  std::int32_t speed = 100;   // as last set
};

struct ModuleState {
  CoreData* core = nullptr;
  ErrorSlot errors;
  IdList<MusicRecord> pieces;
  std::unique_ptr<media::CdDevice> cd;  // opened by the first string sent
  audio::DeviceHold audio;              // taken by the first music file
};
ModuleState& State();

// ---- Checks -------------------------------------------------------------------------------------
inline bool IdInRange(std::int32_t id) {
  return static_cast<std::uint32_t>(id) - 1u < static_cast<std::uint32_t>(kLargestId);
}
void Report(int code);
// The record of `id`, or null after reporting 3501 or 3504.
MusicRecord* Existing(std::int32_t id);

// ---- CD -------------------------------------------------------------------------------------------
// The CD device, opened when first needed.
media::CdDevice& Cd();
// Sends a command string to the CD device; the reply.
std::string SendCd(const char* command);
// Plays a CD piece's track: to the next track when there is one, else to the end of the disc.
void PlayCdTrack(const MusicRecord& r);

}  // namespace zarvo::music
