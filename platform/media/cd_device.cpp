// The CD device's backends: no drive, and a folder of track files played as a disc.
#include "platform/media/cd_device.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/media/music_file.h"

namespace zarvo::platform::media {
namespace {

namespace fs = std::filesystem;

constexpr int kLastTrack = 99;  // a disc has at most 99 tracks

std::function<std::unique_ptr<CdDevice>()>& Maker() {
  static std::function<std::unique_ptr<CdDevice>()> maker;
  return maker;
}

// Every string fails quietly; status replies are empty.
class NoDrive final : public CdDevice {
 public:
  std::string send(std::string_view) override { return ""; }
  void setLevel(float) override {}
};

// A whole decimal number from 1 to kLastTrack, or nothing.
std::optional<int> TrackNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kLastTrack) return std::nullopt;
  return value;
}

// The number N of a file named trackN.<anything> (any case), or nothing.
std::optional<int> TrackOfFile(const fs::path& file) {
  std::string stem = file.stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::tolower(c); });
  if (stem.rfind("track", 0) != 0 || !file.has_extension()) return std::nullopt;
  return TrackNumber(std::string_view(stem).substr(5));
}

// Tracks 1..n of the folder: the files track01.*, track02.*, ... up to the first number missing.
std::vector<std::string> ScanTracks(const std::string& folder) {
  std::map<int, std::string> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    if (auto n = TrackOfFile(entry.path()); n && !found.contains(*n)) found[*n] = entry.path().string();
  }
  std::vector<std::string> tracks;
  for (int n = 1; found.contains(n); ++n) tracks.push_back(found[n]);
  return tracks;
}

class TrackFolder final : public CdDevice {
 public:
  explicit TrackFolder(std::vector<std::string> tracks) : tracks_(std::move(tracks)) {}
  ~TrackFolder() override {
    stream_.reset();
    audio_.release();
  }
  TrackFolder(const TrackFolder&) = delete;
  TrackFolder& operator=(const TrackFolder&) = delete;

  std::string send(std::string_view command) override {
    moveOn();
    if (command == "status cdaudio number of tracks") return std::to_string(tracks_.size());
    if (command == "status cdaudio mode") return kModeNames[static_cast<int>(mode_)];
    if (command == "stop cdaudio" || command == "close cdaudio") {
      stop();
    } else if (command == "pause cdaudio") {
      if (mode_ == Mode::Playing) {
        stream_->pause();
        mode_ = Mode::Paused;
      }
    } else if (command == "resume cdaudio") {
      if (mode_ == Mode::Paused) {
        stream_->play();
        mode_ = Mode::Playing;
      }
    } else if (command.rfind(kPlay, 0) == 0) {
      play(command.substr(kPlay.size()));
    }
    return "";
  }

  void setLevel(float share) override {
    level_ = std::clamp(share, 0.0f, 1.0f);
    if (stream_) stream_->setGain(level_);
  }

 private:
  enum class Mode { Stopped, Playing, Paused };
  static constexpr const char* kModeNames[] = {"stopped", "playing", "paused"};
  static constexpr std::string_view kPlay = "play cdaudio from ";

  // "T to U" or "T": tracks T to U - 1, or T to the last.
  void play(std::string_view range) {
    const std::size_t to = range.find(" to ");
    const std::optional<int> first = TrackNumber(range.substr(0, to));
    std::optional<int> end = to == std::string_view::npos ? static_cast<int>(tracks_.size()) + 1
                                                          : TrackNumber(range.substr(to + 4));
    if (!first || !end || *first > static_cast<int>(tracks_.size()) || *end <= *first) return;
    stop();
    next_ = *first;
    end_ = std::min(*end, static_cast<int>(tracks_.size()) + 1);
    startNext();
  }

  void stop() {
    stream_.reset();
    mode_ = Mode::Stopped;
  }

  // Starts the next track of the range, or stops after the last.
  void startNext() {
    stream_.reset();
    mode_ = Mode::Stopped;
    if (next_ >= end_) return;
    if (!audio_.take()) return;
    std::string reason;
    const std::string& file = tracks_[static_cast<std::size_t>(next_ - 1)];
    ++next_;
    auto source = OpenMusicFile(file, reason);
    if (!source) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), reason.c_str());
      return;
    }
    stream_ = audio::MakeStream(std::move(source));
    if (!stream_) return;
    stream_->setGain(level_);
    stream_->play();
    mode_ = Mode::Playing;
  }

  // A track that has played out gives way to the next one of the range.
  void moveOn() {
    if (mode_ == Mode::Playing && stream_->takeEnded()) startNext();
  }

  std::vector<std::string> tracks_;
  std::unique_ptr<audio::Stream> stream_;
  Mode mode_ = Mode::Stopped;
  int next_ = 0, end_ = 0;  // the next track to start, and the one after the range
  float level_ = 1.0f;
  audio::DeviceHold audio_;
};

}  // namespace

std::unique_ptr<CdDevice> OpenTrackFolder(const std::string& folder) {
  std::vector<std::string> tracks = ScanTracks(folder);
  if (tracks.empty()) return std::make_unique<NoDrive>();
  return std::make_unique<TrackFolder>(std::move(tracks));
}

std::unique_ptr<CdDevice> OpenCdDevice() {
  if (Maker()) return Maker()();
  const char* folder = std::getenv("ZARVO_CD_TRACKS");
  if (folder == nullptr || *folder == '\0') return std::make_unique<NoDrive>();
  std::unique_ptr<CdDevice> device = OpenTrackFolder(folder);
  if (dynamic_cast<NoDrive*>(device.get()) != nullptr) {
    std::fprintf(stderr, "ZARVO_CD_TRACKS: no track01.* in \"%s\"; there is no CD\n", folder);
  }
  return device;
}

void SetCdDeviceMaker(std::function<std::unique_ptr<CdDevice>()> maker) { Maker() = std::move(maker); }

}  // namespace zarvo::platform::media
