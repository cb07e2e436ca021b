// MIDI music through FluidSynth: a synthesiser and a MIDI player that our stream renders, with
// no audio driver of FluidSynth's own. The player is timed by the samples rendered, so a
// piece sounds the same on every run and at any speed the device renders it.
//
// The file's structure is checked here before FluidSynth sees it: every chunk and every event
// must lie inside the file, so absurd lengths are refused instead of read past.
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/media/decoder_internal.h"
#include "platform/media/music_file.h"
#include "platform/os/paths.h"

namespace zarvo::platform::media {
namespace {

constexpr double kSynthRate = audio::kOutputRate;
constexpr std::size_t kRenderSlice = 256;                   // frames between checks for the end
constexpr std::size_t kLongestTail = audio::kOutputRate * 2;  // release after the last event
// Twice FluidSynth's default gain, which leaves General MIDI music some 12 dB below other music
// files; dense pieces still stay below full scale.
constexpr double kGain = 0.4;

// ---- Standard MIDI File structure -----------------------------------------------------------------

std::uint32_t Be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Reads a variable-length quantity (at most four bytes) at `pos`; false past `end`.
bool ReadVarLen(std::span<const std::uint8_t> t, std::size_t& pos, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= t.size()) return false;
    const std::uint8_t b = t[pos++];
    value = value << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// Every event of a track lies inside it, and data bytes follow a channel status.
bool TrackEventsFit(std::span<const std::uint8_t> t) {
  std::size_t pos = 0;
  std::uint8_t running = 0;
  while (pos < t.size()) {
    std::uint32_t delta = 0, length = 0;
    if (!ReadVarLen(t, pos, delta) || pos >= t.size()) return false;
    std::uint8_t status = t[pos];
    if (status & 0x80) {
      ++pos;
    } else if (running != 0) {
      status = running;
    } else {
      return false;
    }
    if (status == 0xFF) {  // meta: type, length, data
      if (pos >= t.size()) return false;
      ++pos;
      if (!ReadVarLen(t, pos, length) || length > t.size() - pos) return false;
      pos += length;
    } else if (status == 0xF0 || status == 0xF7) {  // system exclusive: length, data
      if (!ReadVarLen(t, pos, length) || length > t.size() - pos) return false;
      pos += length;
    } else if (status >= 0xF0) {
      return false;  // system common and real-time messages have no place in a file
    } else {
      running = status;
      const std::size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (data > t.size() - pos) return false;
      for (std::size_t i = 0; i < data; ++i) {
        if (t[pos + i] & 0x80) return false;
      }
      pos += data;
    }
  }
  return true;
}

// The Standard MIDI File inside `file` (a RIFF "RMID" file's data chunk, or the file itself)
// when its header, chunks and events all fit; empty otherwise, with the reason.
std::span<const std::uint8_t> CheckedMidi(std::span<const std::uint8_t> file, std::string& reason) {
  reason = "not a well-formed MIDI file";
  if (file.size() >= 12 && Tag(file.data(), "RIFF") && Tag(file.data() + 8, "RMID")) {
    std::size_t pos = 12;
    std::span<const std::uint8_t> data;
    while (file.size() - pos >= 8) {
      const std::uint32_t length = Le32(file.data() + pos + 4);
      if (length > file.size() - pos - 8) return {};
      if (Tag(file.data() + pos, "data")) {
        data = file.subspan(pos + 8, length);
        break;
      }
      pos += 8 + length + (length & 1u);
      if (pos > file.size()) return {};
    }
    file = data;
  }
  if (file.size() < 14 || !Tag(file.data(), "MThd")) return {};
  const std::uint32_t headerLength = Be32(file.data() + 4);
  if (headerLength < 6 || headerLength > file.size() - 8) return {};
  const unsigned format = static_cast<unsigned>(file[8] << 8 | file[9]);
  const unsigned declaredTracks = static_cast<unsigned>(file[10] << 8 | file[11]);
  const unsigned division = static_cast<unsigned>(file[12] << 8 | file[13]);
  if (format > 2 || declaredTracks == 0 || division == 0) return {};
  unsigned tracks = 0;
  std::size_t pos = 8 + headerLength;
  while (file.size() - pos >= 8) {
    const std::uint32_t length = Be32(file.data() + pos + 4);
    if (length > file.size() - pos - 8) {
      reason = "a MIDI chunk runs past the end of the file";
      return {};
    }
    if (Tag(file.data() + pos, "MTrk")) {
      if (!TrackEventsFit(file.subspan(pos + 8, length))) {
        reason = "a MIDI track has an event that is malformed or runs past its end";
        return {};
      }
      ++tracks;
    }
    pos += 8 + length;
  }
  // FluidSynth reads as many tracks as the header declares.
  if (tracks < declaredTracks) {
    reason = "the MIDI file has fewer tracks than its header declares";
    return {};
  }
  return file;
}

// ---- FluidSynth -------------------------------------------------------------------------------------

// A RIFF file of a soundfont FluidSynth reads: SoundFont 2 or 3 ("sfbk"), or DLS ("DLS ").
bool LooksLikeSoundfont(const std::string& path) {
  std::uint8_t head[12] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const std::size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == sizeof head && Tag(head, "RIFF") && (Tag(head + 8, "sfbk") || Tag(head + 8, "DLS "));
}

// FluidSynth's own log lines stay quiet: a file that cannot be played says why through us.
void SilenceFluidSynth() {
  static const bool once = [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, nullptr, nullptr);
    return true;
  }();
  (void)once;
}

class MidiDecoder final : public audio::StreamSource {
 public:
  explicit MidiDecoder(std::span<const std::uint8_t> midi) : midi_(midi.begin(), midi.end()) {}
  ~MidiDecoder() override {
    if (player_ != nullptr) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
    }
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    if (settings_ != nullptr) delete_fluid_settings(settings_);
  }
  MidiDecoder(const MidiDecoder&) = delete;
  MidiDecoder& operator=(const MidiDecoder&) = delete;

  // Makes the synthesiser with the soundfont and starts the player; false with the reason.
  bool open(const std::string& soundfont, std::string& reason) {
    settings_ = new_fluid_settings();
    if (settings_ == nullptr) return Fail(reason, "FluidSynth could not make its settings");
    fluid_settings_setnum(settings_, "synth.sample-rate", kSynthRate);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);  // one thread at a time calls it
    fluid_settings_setnum(settings_, "synth.gain", kGain);
    synth_ = new_fluid_synth(settings_);
    if (synth_ == nullptr) return Fail(reason, "FluidSynth could not make a synthesiser");
    if (!LooksLikeSoundfont(soundfont) || fluid_synth_sfload(synth_, soundfont.c_str(), 1) == FLUID_FAILED) {
      return Fail(reason, "the soundfont \"" + soundfont + "\" cannot be loaded");
    }
    if (!startPlayer()) return Fail(reason, "FluidSynth refused the MIDI file");
    return true;
  }

  int channels() const override { return 2; }
  int rate() const override { return static_cast<int>(kSynthRate); }
  std::size_t read(float* out, std::size_t frames) override {
    std::size_t done = 0;
    while (done < frames && !finished()) {
      const std::size_t n = std::min(kRenderSlice, frames - done);
      float* at = out + done * 2;
      fluid_synth_write_float(synth_, static_cast<int>(n), at, 0, 2, at, 1, 2);
      rendered_ += n;
      if (songOver()) tail_ += n;
      done += n;
    }
    return done;
  }
  bool rewind() override {
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
    fluid_synth_system_reset(synth_);
    tail_ = rendered_ = 0;
    return startPlayer();
  }

 private:
  static bool Fail(std::string& reason, std::string text) {
    reason = std::move(text);
    return false;
  }

  bool startPlayer() {
    player_ = new_fluid_player(synth_);
    return player_ != nullptr && fluid_player_add_mem(player_, midi_.data(), midi_.size()) == FLUID_OK &&
           fluid_player_play(player_) == FLUID_OK;
  }

  // The song's last tick has passed (the player says it is done only seconds later).
  bool songOver() const {
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return true;
    const int total = fluid_player_get_total_ticks(player_);  // known once the player has read the file
    return rendered_ > 0 && total > 0 && fluid_player_get_current_tick(player_) >= total;
  }

  // The song is over and every note has died away (or the tail has gone on too long).
  bool finished() const {
    return songOver() && (fluid_synth_get_active_voice_count(synth_) == 0 || tail_ >= kLongestTail);
  }

  std::vector<std::uint8_t> midi_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::size_t rendered_ = 0;  // frames rendered since the song started
  std::size_t tail_ = 0;      // frames rendered since it was over
};

}  // namespace

bool LooksLikeMidi(std::span<const std::uint8_t> head) {
  if (head.size() >= 4 && Tag(head.data(), "MThd")) return true;
  return head.size() >= 12 && Tag(head.data(), "RIFF") && Tag(head.data() + 8, "RMID");
}

std::string FindSoundfont() {
  if (const char* chosen = std::getenv("ZARVO_SOUNDFONT"); chosen != nullptr && *chosen != '\0') {
    return os::IsReadableRegularFile(chosen) ? chosen : "";
  }
  for (const char* name : {"default-GM.sf2", "TimGM6mb.sf2", "FluidR3_GM.sf2"}) {
    const std::string path = std::string("/usr/share/sounds/sf2/") + name;
    if (os::IsReadableRegularFile(path)) return path;
  }
  return "";
}

std::unique_ptr<audio::StreamSource> OpenMidi(std::span<const std::uint8_t> file, std::string& reason) {
  const std::span<const std::uint8_t> midi = CheckedMidi(file, reason);
  if (midi.empty()) return nullptr;
  const std::string soundfont = FindSoundfont();
  if (soundfont.empty()) {
    const char* chosen = std::getenv("ZARVO_SOUNDFONT");
    reason = chosen != nullptr && *chosen != '\0'
                 ? "no soundfont for MIDI music: ZARVO_SOUNDFONT names \"" + std::string(chosen) +
                       "\", which cannot be read (install timgm6mb-soundfont, or set ZARVO_SOUNDFONT to a .sf2 file)"
                 : "no soundfont for MIDI music: install timgm6mb-soundfont, or set ZARVO_SOUNDFONT to a .sf2 file";
    return nullptr;
  }
  SilenceFluidSynth();
  auto decoder = std::make_unique<MidiDecoder>(midi);
  if (!decoder->open(soundfont, reason)) return nullptr;
  return decoder;
}

}  // namespace zarvo::platform::media
