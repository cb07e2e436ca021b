// The CD device: audio CD tracks played by command strings, as the music module sends them.
// It understands exactly these strings (anything else fails quietly with an empty reply):
//   "open cdaudio", "close cdaudio", "set cdaudio time format tmsf",
//   "status cdaudio number of tracks"  -> the count in decimal,
//   "status cdaudio mode"              -> "playing", "paused" or "stopped",
//   "play cdaudio from T to U"         -> tracks T to U - 1 (so "from 3 to 4" is track 3 alone),
//   "play cdaudio from T"              -> track T to the last,
//   "stop cdaudio", "pause cdaudio", "resume cdaudio".
// Backends: a folder of track files named by ZARVO_CD_TRACKS (track01.*, track02.*, ... in any
// format the music decoders read, played as one disc), else no drive, where every string fails
// quietly and status replies are empty. A drive behind the operating system's CD interface
// would be a third backend behind the same interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarvo::platform::media {

class CdDevice {
 public:
  virtual ~CdDevice() = default;
  // Carries out one command string and returns its reply ("" when it has none or failed).
  virtual std::string send(std::string_view command) = 0;
  // The level of the CD's sound alone: a share of full scale, 0..1 (never the machine's mixer).
  virtual void setLevel(float share) = 0;
};

// The folder of ZARVO_CD_TRACKS when it is set, else no drive.
std::unique_ptr<CdDevice> OpenCdDevice();
// A device that plays the track files found in `folder` (no drive when there are none).
std::unique_ptr<CdDevice> OpenTrackFolder(const std::string& folder);

// For tests: the maker OpenCdDevice uses from now on (empty: the normal choice again).
void SetCdDeviceMaker(std::function<std::unique_ptr<CdDevice>()> maker);

}  // namespace zarvo::platform::media
