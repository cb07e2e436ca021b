// The video layer: video files decoded into 32-bit pictures and their sound, through libavformat,
// libavcodec, libswscale and libswresample. Files are untrusted: only the named file is ever
// opened (the file protocol alone, and no demuxer that follows playlists, concatenations or
// references to other files), pictures are bounded in size and decoders in threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace zarvo::platform::video {

// The largest picture any video may have, whatever the device allows.
inline constexpr int kLargestPicture = 4096;

struct VideoInfo {
  int width = 0, height = 0;   // the picture's size in pixels
  double frameRate = 0;        // pictures per second (as the stream declares it)
  bool hasSound = false;       // the file has a sound stream OpenSound can play
};

// Rows of 32-bit pixels, 0xAARRGGBB in memory order (alpha 255), that a picture is written to.
struct PixelRows {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes from one row to the next
  int width = 0, height = 0;
};

// ---- Pictures -------------------------------------------------------------------------------------
// The pictures of a video as a player shows them: the latest one due at a time on the video's
// own clock (seconds from its first picture). Decoded ahead by a worker thread, or on demand
// when asked (then a given sequence of times always yields the same pictures).
class Video {
 public:
  virtual ~Video() = default;
  virtual const VideoInfo& info() const = 0;
  // The size pictures are scaled to from now on (the video's own size at first).
  virtual void setOutputSize(int width, int height) = 0;
  // A picture later than the last one taken is due at `seconds`.
  virtual bool pictureDue(double seconds) = 0;
  // When a picture later than the last one taken is due at `seconds`, writes the latest one due
  // into `rows` (at the output size) and returns true; pictures passed over are dropped
  // unconverted. False when the last picture taken is still the one to show.
  virtual bool takeDue(double seconds, const PixelRows& rows) = 0;
  // The next takeDue writes the last picture taken again when no later one is due (for rows
  // that lost it, such as a texture made again after a device reset).
  virtual void showAgain() = 0;
  // Every picture has been due and the last one's time has passed.
  virtual bool finished(double seconds) = 0;
  // Back to the first picture (taken again by the next takeDue).
  virtual void rewind() = 0;
};

struct OpenOptions {
  int largestWidth = kLargestPicture, largestHeight = kLargestPicture;  // the device's limits
  bool decodeAhead = true;  // a worker decodes ahead; false: each takeDue decodes on demand
};

// Opens the file's first video stream. Null, with the reason, when the file does not open, has
// no pictures, or its pictures are empty or larger than allowed.
std::unique_ptr<Video> OpenVideo(const std::string& path, const OpenOptions& options, std::string& reason);

// ---- Sound ----------------------------------------------------------------------------------------
// The file's best sound stream as floats at its own rate (more than two channels mixed down to
// stereo). Null, with the reason, when the file does not open or has no sound.
std::unique_ptr<audio::StreamSource> OpenSound(const std::string& path, std::string& reason);

}  // namespace zarvo::platform::video
