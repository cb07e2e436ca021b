// A video's pictures: decoded in order with their times, converted by libswscale to 32-bit
// rows at the size asked for, and handed out as they fall due, either decoded ahead by a worker
// thread or on demand.
extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/libav_internal.h"
#include "platform/video/video.h"

namespace zarvo::platform::video {
namespace {

constexpr double kFallbackFrameRate = 25.0;
constexpr std::size_t kPicturesAhead = 3;  // converted pictures a worker keeps ready

struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Decodes pictures in order, each with its time in seconds from the first one.
class PictureDecoder {
 public:
  PictureDecoder(std::string path, std::unique_ptr<FrameReader> reader, const VideoInfo& info, int largestWidth,
                 int largestHeight)
      : path_(std::move(path)), reader_(std::move(reader)), info_(info), largestWidth_(largestWidth),
        largestHeight_(largestHeight), primed_(av_frame_alloc()) {}

  const VideoInfo& info() const { return info_; }
  double frameDuration() const { return 1.0 / info_.frameRate; }

  // Decodes the first picture now, so a file whose pictures do not decode fails at opening.
  bool prime(std::string& reason) {
    if (!primed_ || !decode(primed_.get(), primedTime_)) {
      reason = reader_->failure().empty() ? "no picture could be decoded" : reader_->failure();
      return false;
    }
    havePrimed_ = true;
    return true;
  }

  // The next picture into `into` and its time; false at the end.
  bool next(AVFrame* into, double& seconds) {
    if (havePrimed_) {
      havePrimed_ = false;
      av_frame_move_ref(into, primed_.get());
      seconds = primedTime_;
      return true;
    }
    return decode(into, seconds);
  }

  void rewind() {
    havePrimed_ = false;
    av_frame_unref(primed_.get());
    lastTime_ = -1;
    if (reader_->rewind()) return;
    std::string reason;  // a file that cannot seek is opened again
    if (auto again = OpenReader(path_, AVMEDIA_TYPE_VIDEO, reason)) reader_ = std::move(again);
  }

  // Writes the picture into the rows, scaled to their size.
  void convert(const AVFrame* picture, const PixelRows& rows) {
    scaler_.reset(sws_getCachedContext(scaler_.release(), picture->width, picture->height,
                                       static_cast<AVPixelFormat>(picture->format), rows.width, rows.height,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler_) return;
    std::uint8_t* planes[4] = {rows.pixels, nullptr, nullptr, nullptr};
    int pitches[4] = {rows.pitch, 0, 0, 0};
    sws_scale(scaler_.get(), picture->data, picture->linesize, 0, picture->height, planes, pitches);
  }

 private:
  // Decodes pictures until one of an allowed size arrives.
  bool decode(AVFrame* into, double& seconds) {
    while (reader_->next(into)) {
      if (into->width > 0 && into->height > 0 && into->width <= largestWidth_ && into->height <= largestHeight_) {
        seconds = timeOf(into);
        return true;
      }
      av_frame_unref(into);
    }
    return false;
  }

  // Seconds from the first picture's timestamp; one frame on from the last when it has none.
  double timeOf(const AVFrame* f) {
    const std::int64_t ts = f->best_effort_timestamp;
    double t;
    if (ts == AV_NOPTS_VALUE) {
      t = lastTime_ < 0 ? 0.0 : lastTime_ + frameDuration();
    } else {
      if (firstTimestamp_ == AV_NOPTS_VALUE) firstTimestamp_ = ts;
      t = static_cast<double>(ts - firstTimestamp_) * av_q2d(reader_->stream()->time_base);
    }
    lastTime_ = std::max(t, 0.0);
    return lastTime_;
  }

  std::string path_;
  std::unique_ptr<FrameReader> reader_;
  VideoInfo info_;
  int largestWidth_, largestHeight_;
  FramePtr primed_;
  double primedTime_ = 0;
  bool havePrimed_ = false;
  std::int64_t firstTimestamp_ = AV_NOPTS_VALUE;
  double lastTime_ = -1;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
};

// Pictures decoded when they are asked for: the picture after the one shown is decoded ahead
// by one, so those that fall due together are told apart and only the last is converted.
class OnDemandVideo final : public Video {
 public:
  explicit OnDemandVideo(std::unique_ptr<PictureDecoder> decoder)
      : decoder_(std::move(decoder)), shown_(av_frame_alloc()), following_(av_frame_alloc()) {
    output_ = {decoder_->info().width, decoder_->info().height};
  }

  const VideoInfo& info() const override { return decoder_->info(); }
  void setOutputSize(int width, int height) override { output_ = {width, height}; }
  bool pictureDue(double seconds) override {
    return (again_ && haveShown_) || (lookAhead() && followingTime_ <= seconds);
  }
  bool takeDue(double seconds, const PixelRows& rows) override {
    bool due = again_ && haveShown_;
    while (lookAhead() && followingTime_ <= seconds) {
      std::swap(shown_, following_);
      lastTime_ = followingTime_;
      haveFollowing_ = false;
      haveShown_ = due = true;
      av_frame_unref(following_.get());
    }
    again_ = false;
    if (due && rows.width == output_.width && rows.height == output_.height) decoder_->convert(shown_.get(), rows);
    return due;
  }
  void showAgain() override { again_ = true; }
  bool finished(double seconds) override {
    return !lookAhead() && seconds >= lastTime_ + decoder_->frameDuration();
  }
  void rewind() override {
    decoder_->rewind();
    haveFollowing_ = haveShown_ = ended_ = again_ = false;
    lastTime_ = 0;
    av_frame_unref(following_.get());
  }

 private:
  struct Size {
    int width, height;
  };

  // Makes sure the picture after the shown one is decoded; false at the end.
  bool lookAhead() {
    if (!haveFollowing_ && !ended_) {
      haveFollowing_ = decoder_->next(following_.get(), followingTime_);
      ended_ = !haveFollowing_;
    }
    return haveFollowing_;
  }

  std::unique_ptr<PictureDecoder> decoder_;
  FramePtr shown_, following_;
  double followingTime_ = 0, lastTime_ = 0;
  bool haveFollowing_ = false, haveShown_ = false, ended_ = false;
  bool again_ = false;  // showAgain was asked
  Size output_;
};

// Pictures decoded and converted ahead by a worker thread; a picture whose successor is due
// already when it is decoded is dropped unconverted.
class AheadVideo final : public Video {
 public:
  explicit AheadVideo(std::unique_ptr<PictureDecoder> decoder)
      : decoder_(std::move(decoder)), info_(decoder_->info()), width_(info_.width), height_(info_.height),
        worker_([this] { work(); }) {}
  ~AheadVideo() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }

  const VideoInfo& info() const override { return info_; }
  void setOutputSize(int width, int height) override {
    std::lock_guard lock(mutex_);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    ready_.clear();
  }
  bool pictureDue(double seconds) override {
    std::lock_guard lock(mutex_);
    return (again_ && !shown_.pixels.empty()) || (!ready_.empty() && ready_.front().time <= seconds);
  }
  bool takeDue(double seconds, const PixelRows& rows) override {
    bool due = false;
    {
      std::lock_guard lock(mutex_);
      asked_ = seconds;
      due = again_ && !shown_.pixels.empty();
      again_ = false;
      while (!ready_.empty() && ready_.front().time <= seconds) {
        shown_ = std::move(ready_.front());
        ready_.pop_front();
        due = true;
      }
    }
    wake_.notify_all();
    if (!due) return false;
    if (shown_.width == rows.width && shown_.height == rows.height) {
      const auto rowBytes = static_cast<std::size_t>(rows.width) * 4;
      for (int y = 0; y < rows.height; ++y) {
        std::memcpy(rows.pixels + static_cast<std::ptrdiff_t>(y) * rows.pitch,
                    shown_.pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
      }
    }
    return true;
  }
  void showAgain() override {
    std::lock_guard lock(mutex_);
    again_ = true;
  }
  bool finished(double seconds) override {
    std::lock_guard lock(mutex_);
    return ended_ && ready_.empty() && seconds >= lastTime_ + decoder_->frameDuration();
  }
  void rewind() override {
    {
      std::lock_guard lock(mutex_);
      ready_.clear();
      shown_ = {};
      ended_ = again_ = false;
      asked_ = 0;
      lastTime_ = 0;
      ++generation_;
    }
    wake_.notify_all();
  }

 private:
  struct Picture {
    double time = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
  };

  void work() {
    FramePtr frame(av_frame_alloc());
    unsigned rewound = 0;
    std::unique_lock lock(mutex_);
    while (frame) {
      wake_.wait(lock, [&] { return stopping_ || rewound != generation_ || (!ended_ && ready_.size() < kPicturesAhead); });
      if (stopping_) return;
      const unsigned generation = generation_;
      const int width = width_, height = height_;
      lock.unlock();
      if (rewound != generation) decoder_->rewind();
      rewound = generation;
      double time = 0;
      const bool decoded = decoder_->next(frame.get(), time);
      lock.lock();
      if (generation != generation_) continue;  // rewound meanwhile: decode from the start
      if (!decoded) {
        ended_ = true;
        continue;
      }
      lastTime_ = time;
      if (time + decoder_->frameDuration() <= asked_) {
        av_frame_unref(frame.get());  // late: the next picture is due already
        continue;
      }
      lock.unlock();
      Picture p{time, width, height, {}};
      p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
      decoder_->convert(frame.get(), {p.pixels.data(), width * 4, width, height});
      av_frame_unref(frame.get());
      lock.lock();
      if (generation == generation_ && width == width_ && height == height_) ready_.push_back(std::move(p));
    }
  }

  std::unique_ptr<PictureDecoder> decoder_;
  const VideoInfo info_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Picture> ready_;
  Picture shown_;       // the last picture taken (read by the taking thread only)
  bool again_ = false;  // showAgain was asked
  int width_, height_;
  double asked_ = 0, lastTime_ = 0;
  bool ended_ = false, stopping_ = false;
  unsigned generation_ = 0;  // grows with each rewind
  std::thread worker_;       // last: starts once everything above is made
};

// Pictures per second as the stream declares them, or a usual rate when it declares none.
double FrameRateOf(const FrameReader& reader) {
  const double rate = av_q2d(av_guess_frame_rate(reader.format(), reader.stream(), nullptr));
  return rate > 0 && rate <= 1000 ? rate : kFallbackFrameRate;
}

}  // namespace

std::unique_ptr<Video> OpenVideo(const std::string& path, const OpenOptions& options, std::string& reason) {
  auto reader = OpenReader(path, AVMEDIA_TYPE_VIDEO, reason);
  if (!reader) return nullptr;
  VideoInfo info;
  info.width = reader->codec()->width;
  info.height = reader->codec()->height;
  const int largestWidth = std::min(kLargestPicture, options.largestWidth);
  const int largestHeight = std::min(kLargestPicture, options.largestHeight);
  if (info.width <= 0 || info.height <= 0) {
    reason = "the pictures have no size";
    return nullptr;
  }
  if (info.width > largestWidth || info.height > largestHeight) {
    reason = "the pictures are " + std::to_string(info.width) + "x" + std::to_string(info.height) +
             ", larger than the " + std::to_string(largestWidth) + "x" + std::to_string(largestHeight) + " allowed";
    return nullptr;
  }
  info.frameRate = FrameRateOf(*reader);
  const int sound = BestStream(reader->format(), AVMEDIA_TYPE_AUDIO);
  info.hasSound = sound >= 0 && avcodec_find_decoder(reader->format()->streams[sound]->codecpar->codec_id) != nullptr;

  auto decoder = std::make_unique<PictureDecoder>(path, std::move(reader), info, largestWidth, largestHeight);
  if (!decoder->prime(reason)) return nullptr;
  if (options.decodeAhead) return std::make_unique<AheadVideo>(std::move(decoder));
  return std::make_unique<OnDemandVideo>(std::move(decoder));
}

}  // namespace zarvo::platform::video
