// A file's sound through libav: decoded frames converted by libswresample to interleaved floats
// at the stream's own rate, mono kept mono and anything wider mixed down to stereo.
extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <vector>

#include "platform/video/libav_internal.h"
#include "platform/video/video.h"

namespace zarvo::platform::video {
namespace {

struct ResamplerFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

class SoundDecoder final : public audio::StreamSource {
 public:
  SoundDecoder(std::string path, std::unique_ptr<FrameReader> reader)
      : path_(std::move(path)), reader_(std::move(reader)), frame_(av_frame_alloc()) {
    const AVCodecContext* c = reader_->codec();
    rate_ = c->sample_rate;
    channels_ = c->ch_layout.nb_channels == 1 ? 1 : 2;
  }
  ~SoundDecoder() override { av_channel_layout_uninit(&inLayout_); }
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  int channels() const override { return channels_; }
  int rate() const override { return rate_; }
  std::size_t read(float* out, std::size_t frames) override {
    const auto c = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < frames) {
      if (taken_ == pending_.size() && !decodeMore()) break;
      const std::size_t n = std::min(frames - done, (pending_.size() - taken_) / c);
      std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(taken_), n * c, out + done * c);
      taken_ += n * c;
      done += n;
    }
    return done;
  }
  bool rewind() override {
    pending_.clear();
    taken_ = 0;
    resampler_.reset();
    if (reader_->rewind()) return true;
    // A file that cannot seek is opened again.
    std::string reason;
    auto again = OpenReader(path_, AVMEDIA_TYPE_AUDIO, reason);
    if (!again) return false;
    reader_ = std::move(again);
    return true;
  }
  std::string failure() const override { return reader_->failure(); }

  bool ready() const { return frame_ != nullptr && rate_ > 0; }

 private:
  // Decodes the next frame into pending_; false at the end.
  bool decodeMore() {
    pending_.clear();
    taken_ = 0;
    while (reader_->next(frame_.get())) {
      const bool converted = convert();
      av_frame_unref(frame_.get());
      if (converted && !pending_.empty()) return true;
    }
    return drainResampler();
  }

  // What the resampler still holds at the end of the stream; false when nothing.
  bool drainResampler() {
    if (!resampler_) return false;
    const int most = swr_get_out_samples(resampler_.get(), 0);
    if (most > 0) {
      pending_.resize(static_cast<std::size_t>(most) * static_cast<std::size_t>(channels_));
      auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
      const int n = swr_convert(resampler_.get(), &out, most, nullptr, 0);
      pending_.resize(static_cast<std::size_t>(std::max(n, 0)) * static_cast<std::size_t>(channels_));
    }
    resampler_.reset();
    return !pending_.empty();
  }

  // The frame in frame_ as interleaved floats at rate_; the resampler is made for the first
  // frame and again whenever the frames' layout, format or rate change.
  bool convert() {
    const AVFrame* f = frame_.get();
    if (f->nb_samples <= 0 || f->sample_rate <= 0) return false;
    if (!resampler_ || f->format != inFormat_ || f->sample_rate != inRate_ ||
        av_channel_layout_compare(&f->ch_layout, &inLayout_) != 0) {
      if (!makeResampler(f)) return false;
    }
    const int most = swr_get_out_samples(resampler_.get(), f->nb_samples);
    if (most <= 0) return false;
    pending_.resize(static_cast<std::size_t>(most) * static_cast<std::size_t>(channels_));
    auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
    const int n = swr_convert(resampler_.get(), &out, most, const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
    if (n < 0) return false;
    pending_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(channels_));
    return true;
  }

  bool makeResampler(const AVFrame* f) {
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels_);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLT, rate_, const_cast<AVChannelLayout*>(&f->ch_layout),
                                         static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    resampler_.reset(raw);
    if (made < 0 || swr_init(resampler_.get()) < 0) {
      resampler_.reset();
      return false;
    }
    inFormat_ = f->format;
    inRate_ = f->sample_rate;
    av_channel_layout_uninit(&inLayout_);
    av_channel_layout_copy(&inLayout_, &f->ch_layout);
    return true;
  }

  std::string path_;
  std::unique_ptr<FrameReader> reader_;
  FramePtr frame_;
  std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
  int inFormat_ = -1, inRate_ = 0;
  AVChannelLayout inLayout_{};
  int rate_ = 0, channels_ = 2;
  std::vector<float> pending_;  // converted and not yet read
  std::size_t taken_ = 0;       // floats of pending_ already read
};

}  // namespace

std::unique_ptr<audio::StreamSource> OpenSound(const std::string& path, std::string& reason) {
  auto reader = OpenReader(path, AVMEDIA_TYPE_AUDIO, reason);
  if (!reader) return nullptr;
  auto decoder = std::make_unique<SoundDecoder>(path, std::move(reader));
  if (!decoder->ready()) {
    reason = "the sound stream has no sample rate";
    return nullptr;
  }
  return decoder;
}

}  // namespace zarvo::platform::video
