// Choosing a music file's decoder by its content, and the first block decoded at opening, so
// a file that does not decode fails when it is loaded rather than when it is played.
#include "platform/media/music_file.h"

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/media/decoder_internal.h"
#include "platform/os/paths.h"
#include "platform/video/video.h"

namespace zarvo::platform::media {
namespace {

constexpr std::size_t kFirstBlock = 4096;  // frames decoded at opening
// Rates the audio layer plays; anything outside is a damaged header.
constexpr int kLowestRate = 1000, kHighestRate = 384000;
constexpr int kMostChannels = 64;
// A MIDI file is read whole before FluidSynth sees it; real ones are far smaller.
constexpr std::streamoff kLargestMidi = 16 << 20;

// The decoder's first block kept back and handed out first; a failure while playing is told
// on stderr once, with the file's name, and ends the piece as its end would.
class MusicSource final : public audio::StreamSource {
 public:
  MusicSource(std::unique_ptr<audio::StreamSource> decoder, std::string name)
      : decoder_(std::move(decoder)), name_(std::move(name)) {}

  // Decodes the first block; false when it yields nothing.
  bool prime() {
    first_.resize(kFirstBlock * static_cast<std::size_t>(channels()));
    first_.resize(decoder_->read(first_.data(), kFirstBlock) * static_cast<std::size_t>(channels()));
    return !first_.empty();
  }

  int channels() const override { return decoder_->channels(); }
  int rate() const override { return decoder_->rate(); }
  std::size_t read(float* out, std::size_t frames) override {
    const auto c = static_cast<std::size_t>(channels());
    std::size_t done = 0;
    if (handedOut_ < first_.size()) {
      done = std::min(frames, (first_.size() - handedOut_) / c);
      std::copy_n(first_.begin() + static_cast<std::ptrdiff_t>(handedOut_), done * c, out);
      handedOut_ += done * c;
    }
    if (done < frames) done += decoder_->read(out + done * c, frames - done);
    if (done < frames) tellFailure();
    return done;
  }
  bool rewind() override {
    handedOut_ = first_.size();  // the decoder gives the first block again itself
    told_ = false;
    return decoder_->rewind();
  }
  std::string failure() const override { return decoder_->failure(); }

 private:
  void tellFailure() {
    const std::string why = decoder_->failure();
    if (why.empty() || told_) return;
    std::fprintf(stderr, "%s: decoding stopped: %s\n", name_.c_str(), why.c_str());
    told_ = true;
  }

  std::unique_ptr<audio::StreamSource> decoder_;
  std::string name_;
  std::vector<float> first_;
  std::size_t handedOut_ = 0;  // floats of first_ already read
  bool told_ = false;
};

// The first bytes of the file (enough to tell MIDI), or the whole of a MIDI file.
bool ReadHead(const std::string& path, std::vector<std::uint8_t>& out, bool& midi) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  in.seekg(0);
  out.resize(12);
  in.read(reinterpret_cast<char*>(out.data()), 12);
  out.resize(static_cast<std::size_t>(in.gcount()));
  midi = LooksLikeMidi(out);
  if (!midi || size > kLargestMidi) return true;
  out.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), size);
  out.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// The decoder for the file's content.
std::unique_ptr<audio::StreamSource> OpenDecoder(const std::string& path, std::string& reason) {
  std::vector<std::uint8_t> head;
  bool midi = false;
  if (!os::IsReadableRegularFile(path) || !ReadHead(path, head, midi)) {
    reason = "cannot be opened";
    return nullptr;
  }
  if (head.empty()) {
    reason = "the file is empty";
    return nullptr;
  }
  if (midi) return OpenMidi(head, reason);
  if (auto decoder = OpenSndfile(path, reason)) return decoder;
  std::string videoReason;
  if (auto decoder = video::OpenSound(path, videoReason)) return decoder;
  return nullptr;  // libsndfile's reason says more than the video layer's
}

}  // namespace

std::unique_ptr<audio::StreamSource> OpenMusicFile(const std::string& path, std::string& reason) {
  auto decoder = OpenDecoder(path, reason);
  if (!decoder) return nullptr;
  if (decoder->rate() < kLowestRate || decoder->rate() > kHighestRate || decoder->channels() < 1 ||
      decoder->channels() > kMostChannels) {
    reason = "unplayable format (" + std::to_string(decoder->channels()) + " channels at " +
             std::to_string(decoder->rate()) + " Hz)";
    return nullptr;
  }
  auto source = std::make_unique<MusicSource>(std::move(decoder), path);
  if (!source->prime()) {
    const std::string why = source->failure();
    reason = why.empty() ? "no samples could be decoded" : why;
    return nullptr;
  }
  return source;
}

}  // namespace zarvo::platform::media
