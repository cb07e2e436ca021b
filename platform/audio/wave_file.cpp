// WAV files through libsndfile, behind our own walk of the RIFF chunks.
#include "platform/audio/wave_file.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zarvo::platform::audio {
namespace {

constexpr std::uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}

// What the chunk walk found.
struct Chunks {
  // Each flag is set once its chunk has been read, so a later duplicate chunk is ignored.
  bool haveFormat = false, haveData = false;
  WaveFormat format;
  std::uint16_t codec = 0;  // the format tag, or an extensible file's sub-format
  std::span<const std::uint8_t> data;
};

// Reads the "fmt " chunk's `present` bytes. False with the reason when it cannot be used.
bool ReadFormat(const std::uint8_t* p, std::size_t present, Chunks& c, std::string& reason) {
  // The basic format block is 16 bytes, covering the format tag through bits per sample, so
  // anything shorter cannot be read.
  if (present < 16) {
    reason = "the format chunk is shorter than 16 bytes";
    return false;
  }
  WaveFormat& f = c.format;
  f = {U16(p), U16(p + 2), U32(p + 4), U32(p + 8), U16(p + 12), U16(p + 14), 0};
  c.codec = f.formatTag;
  c.haveFormat = true;
  // PCM, and chunks of 16 or 17 bytes, carry no extra-size field, so the format keeps the
  // extraSize of 0 set just above.
  if (f.formatTag == kTagPcm || present < 18) return true;
  f.extraSize = U16(p + 16);
  // present is at least 18 here, so the subtraction cannot wrap. For example, a 40-byte chunk
  // allows up to 22 extra bytes.
  if (f.extraSize > present - 18) {
    reason = "the format's extra size runs past its chunk";
    return false;
  }
  if (f.formatTag == kTagExtensible) {
    // The extensible block's extra 22 bytes are valid bits (2), channel mask (4) and the 16-byte
    // sub-format, which starts at offset 24.
    if (f.extraSize < 22) {
      reason = "an extensible format without its sub-format";
      return false;
    }
    c.codec = U16(p + 24);  // the first two bytes of the sub-format identifier
  }
  return true;
}

// Walks the chunks over the bytes present. The first "fmt " and "data" chunks count.
bool Walk(std::span<const std::uint8_t> file, Chunks& c, std::string& reason) {
  const std::uint8_t* b = file.data();
  // The RIFF size field at offset 4 is never read; only the bytes actually present bound the walk.
  if (file.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    reason = "not a RIFF WAVE file";
    return false;
  }
  // at is 64-bit so that adding a claimed size of up to 4 GiB to it cannot wrap.
  std::uint64_t at = 12;
  while (at + 8 <= file.size()) {
    const std::uint64_t claimed = U32(b + at + 4);
    const std::size_t body = static_cast<std::size_t>(at + 8);
    // A chunk that claims more than remains is cut to what is there. A chunk at 36 in a 100-byte
    // file claiming 1000 bytes yields 56.
    const std::size_t present = static_cast<std::size_t>(std::min<std::uint64_t>(claimed, file.size() - body));
    if (std::memcmp(b + at, "fmt ", 4) == 0 && !c.haveFormat) {
      if (!ReadFormat(b + body, present, c, reason)) return false;
    } else if (std::memcmp(b + at, "data", 4) == 0 && !c.haveData) {
      c.data = file.subspan(body, present);
      c.haveData = true;
    }
    // Chunk bodies are padded to even length, so a claimed 7 advances 8 bytes. An oversized claim
    // pushes at past the end and ends the loop.
    at = body + claimed + (claimed & 1);
  }
  if (!c.haveFormat) reason = "no format chunk";
  if (c.haveFormat && !c.haveData) reason = "no data chunk";
  return c.haveFormat && c.haveData;
}

// The checks that keep every later division and size sound.
bool Validate(const Chunks& c, std::string& reason) {
  const WaveFormat& f = c.format;
  // These non-zero checks hold for every codec; DecodeWave divides the data size by blockAlign.
  if (f.channels < 1 || f.samplesPerSecond == 0 || f.blockAlign == 0 || f.averageBytesPerSecond == 0) {
    reason = "zero channels, rate, block align or bytes per second";
    return false;
  }
  const bool pcm = c.codec == kTagPcm, real = c.codec == kTagFloat;
  if (!pcm && !real) return true;  // the codec's own reader checks the rest
  const std::uint16_t bits = f.bitsPerSample;
  const bool bitsOk = pcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
  if (!bitsOk) {
    reason = "unsupported sample size";
    return false;
  }
  // With 2 channels of 16 bits, blockAlign must be 4, and at 44100 Hz averageBytesPerSecond must
  // be 176400.
  if (f.blockAlign != static_cast<std::uint32_t>(f.channels) * bits / 8 ||
      f.averageBytesPerSecond != static_cast<std::uint64_t>(f.samplesPerSecond) * f.blockAlign) {
    reason = "block align or bytes per second disagree with the format";
    return false;
  }
  return true;
}

// libsndfile reading from memory.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  // Kept within [0, size] by the clamps in seek and read.
  sf_count_t position = 0;
};

SF_VIRTUAL_IO MemoryIo() {
  SF_VIRTUAL_IO io{};
  // The lambdas capture nothing, so they convert to the plain function pointers SF_VIRTUAL_IO
  // holds.
  io.get_filelen = [](void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(m->bytes.size());
    // Out-of-range seek targets are clamped to the buffer, not rejected.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : size;
    m->position = std::clamp<sf_count_t>(base + offset, 0, size);
    return m->position;
  };
  io.read = [](void* out, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // n is capped at the bytes left, so a read at the end returns 0, which libsndfile takes as end
    // of file.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(m->bytes.size()) - m->position);
    std::memcpy(out, m->bytes.data() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
  };
  // Writes return 0: this virtual file is read-only.
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* user) { return static_cast<MemoryFile*>(user)->position; };
  return io;
}

// Any codec libsndfile reads, as 16-bit PCM; grows with what is decoded, never with what the
// file claims.
bool DecodeWithLibrary(std::span<const std::uint8_t> file, DecodedWave& out, std::string& reason) {
  // memory is local and must outlive sf, which is closed before every return after the open.
  MemoryFile memory{file};
  SF_VIRTUAL_IO io = MemoryIo();
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (sf == nullptr) {
    // With no handle, sf_strerror reports the last failed open.
    reason = sf_strerror(nullptr);
    return false;
  }
  // Read as floats (integer codecs come normalised to -1..1) and rounded to 16 bits here, so
  // float files convert at full scale too and out-of-range values clip.
  const int channels = info.channels;
  std::vector<std::int16_t> samples;
  // One block holds 4096 frames, with the channels interleaved, so each read fills got * channels
  // values.
  std::vector<float> block(static_cast<std::size_t>(channels) * 4096);
  while (true) {
    const sf_count_t got = sf_readf_float(sf, block.data(), 4096);
    if (got <= 0) break;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got * channels); ++i) {
      // Scaling examples: 0.5 becomes 16384, and 1.0 becomes 32768, which clamps to 32767. NaN
      // becomes silence.
      const float v = std::isnan(block[i]) ? 0.0f : std::clamp(block[i] * 32768.0f, -32768.0f, 32767.0f);
      samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
  }
  if (sf_error(sf) != SF_ERR_NO_ERROR) reason = sf_strerror(sf);
  sf_close(sf);
  if (samples.empty()) {
    if (reason.empty()) reason = "no sample frames";
    return false;
  }
  out.format = {channels, info.samplerate, 16};
  // Each int16 takes two bytes; memcpy copies them in the machine's byte order.
  out.samples.resize(samples.size() * 2);
  std::memcpy(out.samples.data(), samples.data(), out.samples.size());
  return true;
}

mode_t NewFileMode(const std::string& path) {
  struct stat existing{};
  // An existing file keeps all its permission bits, including setuid, setgid and sticky.
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // umask can only be read by setting it, so it is set to 0 and immediately restored.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

WaveFormat PcmWaveFormat(const PcmFormat& f) {
  // averageBytesPerSecond is rate times block align, the same relation Validate requires.
  const auto align = static_cast<std::uint16_t>(f.frameBytes());
  return {kTagPcm, static_cast<std::uint16_t>(f.channels), static_cast<std::uint32_t>(f.rate),
          static_cast<std::uint32_t>(f.rate) * align, align, static_cast<std::uint16_t>(f.bits), 0};
}

bool DecodeWave(std::span<const std::uint8_t> file, DecodedWave& out, std::string& reason) {
  Chunks c;
  if (!Walk(file, c, reason) || !Validate(c, reason)) return false;
  const WaveFormat& f = c.format;
  // Only 8- and 16-bit PCM are copied as they stand. Every other codec goes to libsndfile, which
  // parses the whole file again.
  if (c.codec == kTagPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16)) {
    // A trailing partial frame is dropped: 1003 bytes at block align 4 give 250 frames, or 1000
    // bytes.
    const std::size_t frames = c.data.size() / f.blockAlign;
    if (frames == 0) {
      reason = "no sample frames";
      return false;
    }
    // The rate is capped at INT_MAX so it fits PcmFormat's int.
    out.format = {f.channels, static_cast<int>(std::min<std::uint32_t>(f.samplesPerSecond, 0x7FFFFFFF)),
                  f.bitsPerSample};
    out.samples.assign(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(frames * f.blockAlign));
    return true;
  }
  return DecodeWithLibrary(file, out, reason);
}

std::vector<std::uint8_t> WaveImage(const WaveFormat& f, std::span<const std::uint8_t> samples) {
  const auto size = static_cast<std::uint32_t>(samples.size());
  std::vector<std::uint8_t> out(44 + samples.size());
  std::uint8_t* h = out.data();
  std::memcpy(h, "RIFF", 4);
  // 36 covers "WAVE" (4), the fmt chunk header and body (8 + 16), and the data chunk header (8).
  Put32(h + 4, size + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  // A 16-byte fmt chunk, so the format's extraSize is not written.
  Put32(h + 16, 16);
  Put16(h + 20, f.formatTag);
  Put16(h + 22, f.channels);
  Put32(h + 24, f.samplesPerSecond);
  Put32(h + 28, f.averageBytesPerSecond);
  Put16(h + 32, f.blockAlign);
  Put16(h + 34, f.bitsPerSample);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, size);
  // Guarded because an empty span's data() may be null.
  if (!samples.empty()) std::memcpy(h + 44, samples.data(), samples.size());
  return out;
}

bool WriteWaveFile(const std::string& path, const PcmFormat& format, std::span<const std::uint8_t> samples,
                   std::string& reason) {
  // mkstemp replaces the six X's in place. The temporary sits beside the target so the rename
  // stays within one file system.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    reason = std::string("cannot create a file beside it: ") + std::strerror(errno);
    return false;
  }
  // mkstemp creates the file with mode 0600; this gives it the target's mode, or the default for a
  // new file.
  fchmod(fd, NewFileMode(path));
  SF_INFO info{};
  info.samplerate = format.rate;
  info.channels = format.channels;
  // Every bit depth other than 8 is written as 16-bit PCM.
  info.format = SF_FORMAT_WAV | (format.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
  // With SF_TRUE, sf_close also closes fd, which is why close(fd) appears only on the failed-open
  // path.
  SNDFILE* sf = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
  bool ok = sf != nullptr;
  if (!ok) {
    reason = sf_strerror(nullptr);
    close(fd);
  } else {
    ok = sf_write_raw(sf, samples.data(), static_cast<sf_count_t>(samples.size())) ==
         static_cast<sf_count_t>(samples.size());
    if (!ok) reason = sf_strerror(sf);
    // The file is closed even after a failed write, and a failed close also fails the whole write.
    ok = sf_close(sf) == 0 && ok;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    reason = std::strerror(errno);
    ok = false;
  }
  // Any failure removes the temporary, leaving whatever was at path untouched.
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

bool ReadMonoSamples(const std::string& path, int rate, std::vector<std::int16_t>& out) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (sf == nullptr) return false;
  // At most an hour of input is kept.
  const sf_count_t limit = static_cast<sf_count_t>(info.samplerate) * 3600;
  std::vector<float> mono, block(static_cast<std::size_t>(info.channels) * 4096);
  sf_count_t got;
  while (static_cast<sf_count_t>(mono.size()) < limit && (got = sf_readf_float(sf, block.data(), 4096)) > 0) {
    for (sf_count_t i = 0; i < got; ++i) {
      float sum = 0;
      for (int ch = 0; ch < info.channels; ++ch) sum += block[static_cast<std::size_t>(i * info.channels + ch)];
      mono.push_back(sum / static_cast<float>(info.channels));
    }
  }
  sf_close(sf);
  if (mono.empty()) return false;
  // step is source frames per output sample. Going from 44100 to 22050 Hz gives 2.0, so count is
  // half of mono.size().
  const double step = static_cast<double>(info.samplerate) / rate;
  const auto count = static_cast<std::size_t>(static_cast<double>(mono.size()) / step);
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto j = static_cast<std::size_t>(at);
    // At the last source frame there is nothing after it, so the frame interpolates with itself.
    const float next = j + 1 < mono.size() ? mono[j + 1] : mono[j];
    // Linear interpolation: at = 2.5 lands halfway between mono[2] and mono[3].
    const float v = mono[j] + static_cast<float>(at - static_cast<double>(j)) * (next - mono[j]);
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
  }
  return true;
}

}  // namespace zarvo::platform::audio
