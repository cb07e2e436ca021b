// Streams: one OpenAL source playing a queue of device buffers that is topped up from a
// StreamSource as the source plays them. Every buffer is stereo (mono duplicated on both
// sides), played with the direct-channel mode, so each side's gain is exactly the stream's.
// The queue is fed before each block the headless device renders, or every few milliseconds by
// a feeder thread while a real-time device mixes on its own.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <utility>

#include "platform/audio/layer_internal.h"

namespace zarvo::platform::audio {
namespace {

constexpr std::size_t kBufferFrames = 2048;        // source frames per device buffer
constexpr std::size_t kRealTimeAhead = kOutputRate / 4;  // output a real-time device is kept ahead by
constexpr auto kFeederPeriod = std::chrono::milliseconds(10);

// A buffer in the source's queue: where in the piece it starts and how long it is.
struct Queued {
  ALuint buffer;
  std::uint64_t start;
  std::size_t frames;
};

bool FloatBuffers() {
  static const bool supported = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  return supported;
}

class OpenAlStream final : public Stream, public FedStream {
 public:
  OpenAlStream(std::unique_ptr<StreamSource> source, ALuint id) : source_(std::move(source)), id_(id) {
    alSourcei(id_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(id_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(id_, AL_ROLLOFF_FACTOR, 0.0f);
    AddFedStream(this);
  }
  ~OpenAlStream() override {
    RemoveFedStream(this);
    if (!DeviceAlive(generation_)) return;
    alSourceStop(id_);
    alSourcei(id_, AL_BUFFER, 0);
    alDeleteSources(1, &id_);
    for (const Queued& q : queue_) spare_.push_back(q.buffer);
    if (!spare_.empty()) alDeleteBuffers(static_cast<ALsizei>(spare_.size()), spare_.data());
  }

  void play() override {
    std::lock_guard lock(mutex_);
    endSeen_ = false;  // a stream played at its end ends again
    if (mode_ == Mode::Playing) return;
    const bool paused = mode_ == Mode::Paused;
    mode_ = Mode::Playing;
    if (paused && sourceState() == AL_PAUSED) {
      alSourcePlay(id_);
      return;
    }
    topUp(kBufferFrames);
  }
  void pause() override {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Playing) return;
    mode_ = Mode::Paused;
    alSourcePause(id_);
  }
  void stop() override {
    std::lock_guard lock(mutex_);
    mode_ = Mode::Stopped;
    ended_ = endSeen_ = false;
    clearQueue();
    atEnd_ = !source_->rewind();
    readPosition_ = 0;
  }
  void setLooping(bool loop) override {
    std::lock_guard lock(mutex_);
    looping_ = loop;
  }
  bool playing() override {
    CatchUp();
    std::lock_guard lock(mutex_);
    poll();
    return mode_ == Mode::Playing && !(atEnd_ && queue_.empty());
  }
  bool takeEnded() override {
    CatchUp();
    std::lock_guard lock(mutex_);
    poll();
    return std::exchange(ended_, false);
  }
  double seconds() override {
    CatchUp();
    std::lock_guard lock(mutex_);
    poll();
    return static_cast<double>(cursor()) / source_->rate();
  }
  void setAttenuation(int hundredthsOfDecibel) override {
    setGain(AttenuationGain(std::clamp(hundredthsOfDecibel, -10000, 0)));
  }
  void setGain(float share) override {
    std::lock_guard lock(mutex_);
    alSourcef(id_, AL_GAIN, std::clamp(share, 0.0f, 1.0f));
  }
  void setPitch(float ratio) override {
    if (!(ratio > 0) || !std::isfinite(ratio)) return;
    std::lock_guard lock(mutex_);
    pitch_ = ratio;
    alSourcef(id_, AL_PITCH, ratio);
  }

  void feed(std::size_t outputFrames) override {
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Playing || !DeviceAlive(generation_)) return;
    poll();
    topUp(outputFrames);
  }

 private:
  enum class Mode { Stopped, Playing, Paused };

  ALint sourceState() const {
    ALint state = AL_STOPPED;
    alGetSourcei(id_, AL_SOURCE_STATE, &state);
    return state;
  }

  // Takes back the buffers the source has played; notices the end of a source played out.
  void poll() {
    ALint processed = 0;
    alGetSourcei(id_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !queue_.empty(); --processed) {
      ALuint buffer = queue_.front().buffer;
      alSourceUnqueueBuffers(id_, 1, &buffer);
      spare_.push_back(buffer);
      playedTo_ = queue_.front().start + queue_.front().frames;
      queue_.pop_front();
    }
    if (mode_ == Mode::Playing && atEnd_ && queue_.empty() && !endSeen_) {
      ended_ = endSeen_ = true;
    }
  }

  // The frame of the piece at the play cursor.
  std::uint64_t cursor() const {
    if (queue_.empty()) return mode_ == Mode::Stopped ? 0 : playedTo_;
    ALint offset = 0;
    alGetSourcei(id_, AL_SAMPLE_OFFSET, &offset);
    auto remaining = static_cast<std::size_t>(std::max(offset, 0));
    for (const Queued& q : queue_) {
      if (remaining < q.frames) return q.start + remaining;
      remaining -= q.frames;
    }
    return queue_.back().start + queue_.back().frames;
  }

  // Queues the source until what waits to be played lasts `outputFrames` frames of output at
  // the current pitch (and a buffer more), then makes sure the source is playing.
  void topUp(std::size_t outputFrames) {
    const double wanted = static_cast<double>(outputFrames) * pitch_ * source_->rate() / kOutputRate;
    const std::size_t target = static_cast<std::size_t>(std::ceil(wanted)) + kBufferFrames;
    while (!atEnd_ && waiting() < target && queueOne()) {
    }
    if (queue_.empty()) return;
    const ALint state = sourceState();
    if (state != AL_PLAYING) alSourcePlay(id_);  // the first start, or after running dry
  }

  // Frames queued and not yet played.
  std::size_t waiting() const {
    std::size_t total = 0;
    for (const Queued& q : queue_) total += q.frames;
    ALint offset = 0;
    alGetSourcei(id_, AL_SAMPLE_OFFSET, &offset);
    const auto played = static_cast<std::size_t>(std::max(offset, 0));
    return total > played ? total - played : 0;
  }

  // Reads one buffer's worth from the source (rewinding it when it loops) and queues it.
  // False at the end of the source or when no buffer can be had.
  bool queueOne() {
    const int channels = source_->channels();
    scratch_.resize(kBufferFrames * static_cast<std::size_t>(channels));
    std::size_t n = source_->read(scratch_.data(), kBufferFrames);
    if (n == 0 && looping_ && readPosition_ > 0 && source_->rewind()) {
      readPosition_ = 0;
      n = source_->read(scratch_.data(), kBufferFrames);
    }
    if (n == 0) {
      atEnd_ = true;
      return false;
    }
    ALuint buffer = takeBuffer();
    if (buffer == 0) return false;
    upload(buffer, n, channels);
    alSourceQueueBuffers(id_, 1, &buffer);
    queue_.push_back({buffer, readPosition_, n});
    readPosition_ += n;
    endSeen_ = false;
    return true;
  }

  ALuint takeBuffer() {
    if (!spare_.empty()) {
      const ALuint b = spare_.back();
      spare_.pop_back();
      return b;
    }
    ALuint b = 0;
    alGenBuffers(1, &b);
    return b;
  }

  // The frames in scratch_ as a stereo buffer.
  void upload(ALuint buffer, std::size_t frames, int channels) {
    const auto c = static_cast<std::size_t>(channels);
    const std::size_t right = channels > 1 ? 1 : 0;
    const int rate = source_->rate();
    if (FloatBuffers()) {
      stereo_.resize(frames * 2);
      for (std::size_t i = 0; i < frames; ++i) {
        stereo_[2 * i] = scratch_[i * c];
        stereo_[2 * i + 1] = scratch_[i * c + right];
      }
      alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, stereo_.data(), static_cast<ALsizei>(frames * 2 * sizeof(float)), rate);
      return;
    }
    pcm_.resize(frames * 2);
    auto toPcm = [](float f) { return static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)); };
    for (std::size_t i = 0; i < frames; ++i) {
      pcm_[2 * i] = toPcm(scratch_[i * c]);
      pcm_[2 * i + 1] = toPcm(scratch_[i * c + right]);
    }
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(), static_cast<ALsizei>(frames * 2 * sizeof(std::int16_t)), rate);
  }

  // Stops the source and takes back every buffer.
  void clearQueue() {
    alSourceStop(id_);
    alSourcei(id_, AL_BUFFER, 0);
    for (const Queued& q : queue_) spare_.push_back(q.buffer);
    queue_.clear();
  }

  std::mutex mutex_;
  std::unique_ptr<StreamSource> source_;
  ALuint id_;
  unsigned generation_ = State().generation;
  std::deque<Queued> queue_;
  std::vector<ALuint> spare_;
  std::vector<float> scratch_, stereo_;
  std::vector<std::int16_t> pcm_;
  Mode mode_ = Mode::Stopped;
  std::uint64_t readPosition_ = 0;  // the piece's frame the next read returns
  std::uint64_t playedTo_ = 0;      // the end of the last buffer played
  bool atEnd_ = false;              // the source has given its last frame
  bool looping_ = false;
  bool ended_ = false;              // the end was played out and not yet taken
  bool endSeen_ = false;            // ... and already counted
  float pitch_ = 1.0f;
};

void FeederLoop() {
  StreamFeeder& f = State().feeder;
  while (!f.stopping) {
    FeedStreams(kRealTimeAhead);
    std::this_thread::sleep_for(kFeederPeriod);
  }
}

}  // namespace

void FeedStreams(std::size_t outputFrames) {
  StreamFeeder& f = State().feeder;
  std::lock_guard lock(f.mutex);
  for (FedStream* s : f.streams) s->feed(outputFrames);
}

void AddFedStream(FedStream* stream) {
  Layer& layer = State();
  StreamFeeder& f = layer.feeder;
  std::lock_guard lock(f.mutex);
  f.streams.push_back(stream);
  if (layer.backend && layer.backend->realTime() && !f.thread.joinable()) {
    f.stopping = false;
    f.thread = std::thread(FeederLoop);
  }
}

void RemoveFedStream(FedStream* stream) {
  StreamFeeder& f = State().feeder;
  std::lock_guard lock(f.mutex);
  std::erase(f.streams, stream);
}

void StopFeeder() {
  StreamFeeder& f = State().feeder;
  if (!f.thread.joinable()) return;
  f.stopping = true;
  f.thread.join();
}

std::unique_ptr<Stream> MakeStream(std::unique_ptr<StreamSource> source) {
  if (!source || source->channels() < 1 || source->rate() <= 0 || !DeviceAlive(State().generation)) return nullptr;
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return std::make_unique<OpenAlStream>(std::move(source), id);
}

}  // namespace zarvo::platform::audio
