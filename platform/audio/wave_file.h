// WAV files: reading any codec into 8- or 16-bit PCM, the 44-byte PCM image, and writing.
//
// Reading trusts no size in the file: chunks are walked over the bytes present, only the
// bytes present are read, and the format is checked (channels >= 1, rate > 0, block align and
// average bytes per second consistent for PCM and float) before anything is decoded. 8- and
// 16-bit PCM is kept byte for byte; every other codec libsndfile knows (24/32-bit PCM, float,
// MS and IMA ADPCM, GSM 6.10, mu-law, A-law, extensible formats) becomes 16-bit PCM at the
// file's rate and channels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace zarvo::platform::audio {

// The format block of a WAV file, as the engine hands it out.
struct WaveFormat {
  std::uint16_t formatTag = 1;  // 1: PCM
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSecond = 0;
  std::uint32_t averageBytesPerSecond = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint16_t extraSize = 0;
};

// The PCM format block of samples in `format`.
WaveFormat PcmWaveFormat(const PcmFormat& format);

struct DecodedWave {
  PcmFormat format;
  std::vector<std::uint8_t> samples;  // whole frames
};

// Decodes a WAV file held in memory. False with the reason in `reason` when the bytes are not
// a WAV file this reads, or hold no sample frame.
bool DecodeWave(std::span<const std::uint8_t> file, DecodedWave& out, std::string& reason);

// The 44-byte header of a WAV file with this format block and `dataSize` bytes of samples,
// followed by those bytes.
std::vector<std::uint8_t> WaveImage(const WaveFormat& format, std::span<const std::uint8_t> samples);

// Writes PCM samples as a WAV file: into a temporary file beside `path`, then renamed over it,
// so a failed write leaves any file already there whole. False with the reason on failure.
bool WriteWaveFile(const std::string& path, const PcmFormat& format, std::span<const std::uint8_t> samples,
                   std::string& reason);

// Reads a sound file of any format libsndfile knows as 16-bit mono at `rate` (channels
// averaged, resampled linearly). False when it cannot be read.
bool ReadMonoSamples(const std::string& path, int rate, std::vector<std::int16_t>& out);

}  // namespace zarvo::platform::audio
