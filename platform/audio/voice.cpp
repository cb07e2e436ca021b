// Clips and voices over OpenAL sources.
//
// OpenAL has no per-channel gain, and it pans a mono source by its own law. A plain voice is
// therefore two sources started together: one plays the clip's left channel into the left
// output only, the other its right channel (a mono clip's one channel) into the right output
// only, each from a stereo buffer whose other channel is silent and with the direct-channel
// mode on, so each side's gain is exactly the volume times that side's pan factor. A
// positional voice is one spatialised source of a mono buffer.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/layer_internal.h"

namespace zarvo::platform::audio {

class Clip {
 public:
  Clip(PcmFormat format, std::uint32_t frames, bool positional) : format_(format), frames_(frames),
                                                                 positional_(positional) {}
  ~Clip() {
    if (DeviceAlive(generation_)) alDeleteBuffers(count_, buffers_);
  }
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  // Uploads the samples: one mono buffer, or the left and right side buffers.
  bool upload(std::span<const std::uint8_t> bytes);

  const PcmFormat& format() const { return format_; }
  std::uint32_t frames() const { return frames_; }
  bool positional() const { return positional_; }
  int count() const { return count_; }
  ALuint buffer(int i) const { return buffers_[i]; }

 private:
  bool fill(int index, ALenum alFormat, const void* data, std::size_t size);

  PcmFormat format_;
  std::uint32_t frames_;
  bool positional_;
  unsigned generation_ = State().generation;
  ALuint buffers_[2] = {0, 0};
  int count_ = 0;
};

namespace {

// A stereo copy of channel `channel` of every frame with the other side silent: `side` 0 puts
// it on the left, 1 on the right.
template <class Sample>
std::vector<Sample> SideCopy(const std::uint8_t* bytes, const PcmFormat& f, std::uint32_t frames, int channel,
                             int side, Sample silence) {
  std::vector<Sample> out(static_cast<std::size_t>(frames) * 2, silence);
  const std::size_t stride = static_cast<std::size_t>(f.frameBytes());
  for (std::uint32_t i = 0; i < frames; ++i) {
    Sample s;
    std::memcpy(&s, bytes + i * stride + static_cast<std::size_t>(channel) * sizeof(Sample), sizeof s);
    out[static_cast<std::size_t>(i) * 2 + static_cast<std::size_t>(side)] = s;
  }
  return out;
}

bool Finite(Position p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

class OpenAlVoice : public Voice {
 public:
  OpenAlVoice(std::shared_ptr<Clip> clip, const ALuint* sources) : clip_(std::move(clip)) {
    std::copy(sources, sources + clip_->count(), sources_);
    for (int i = 0; i < clip_->count(); ++i) alSourcei(sources_[i], AL_BUFFER, static_cast<ALint>(clip_->buffer(i)));
  }
  ~OpenAlVoice() override {
    if (!DeviceAlive(generation_)) return;
    alSourceStopv(count(), sources_);
    alDeleteSources(count(), sources_);
  }

  void play(std::uint32_t frame, bool loop) override {
    alSourceStopv(count(), sources_);
    setLooping(loop);
    seek(frame);
    alSourcePlayv(count(), sources_);
  }
  void stop() override {
    alSourceStopv(count(), sources_);
    alSourceRewindv(count(), sources_);
  }
  void pause() override {
    if (state() == AL_PLAYING) alSourcePausev(count(), sources_);
  }
  void resume(bool loop) override {
    setLooping(loop);
    alSourcePlayv(count(), sources_);
  }
  bool playing() override { return state() == AL_PLAYING; }
  std::uint32_t frame() override {
    CatchUp();
    ALint offset = 0;
    alGetSourcei(sources_[0], AL_SAMPLE_OFFSET, &offset);
    return static_cast<std::uint32_t>(std::max(offset, 0));
  }
  void setFrame(std::uint32_t frame) override {
    if (state() != AL_PLAYING) {
      seek(frame);
      return;
    }
    // Both sides move together: paused, moved and started again in one call.
    alSourcePausev(count(), sources_);
    seek(frame);
    alSourcePlayv(count(), sources_);
  }
  std::uint32_t frames() const override { return clip_->frames(); }

  bool setAttenuation(int hundredthsOfDecibel) override {
    if (hundredthsOfDecibel > 0 || hundredthsOfDecibel < -10000) return false;
    volume_ = AttenuationGain(hundredthsOfDecibel);
    applyGains();
    return true;
  }
  bool setPan(int pan) override {
    if (clip_->positional() || pan < -10000 || pan > 10000) return false;
    pan_ = pan;
    applyGains();
    return true;
  }
  bool setFrequency(int hertz) override {
    if (hertz <= 0) return false;
    const float pitch = static_cast<float>(hertz) / static_cast<float>(clip_->format().rate);
    for (int i = 0; i < count(); ++i) alSourcef(sources_[i], AL_PITCH, pitch);
    return true;
  }
  void setPosition(Position) override {}
  void setDistances(float, float) override {}

 protected:
  int count() const { return clip_->count(); }
  ALuint source(int i) const { return sources_[i]; }

  virtual void applyGains() {
    // Pan p > 0 turns the left side down by p/100 dB, p < 0 the right side.
    const float left = pan_ > 0 ? AttenuationGain(-pan_) : 1.0f;
    const float right = pan_ < 0 ? AttenuationGain(pan_) : 1.0f;
    alSourcef(sources_[0], AL_GAIN, volume_ * left);
    alSourcef(sources_[1], AL_GAIN, volume_ * right);
  }
  float volume() const { return volume_; }

 private:
  ALint state() {
    CatchUp();
    ALint value = AL_STOPPED;
    alGetSourcei(sources_[0], AL_SOURCE_STATE, &value);
    return value;
  }
  void setLooping(bool loop) {
    for (int i = 0; i < count(); ++i) alSourcei(sources_[i], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  void seek(std::uint32_t frame) {
    const ALint offset = static_cast<ALint>(std::min<std::uint32_t>(frame, clip_->frames() - 1));
    for (int i = 0; i < count(); ++i) alSourcei(sources_[i], AL_SAMPLE_OFFSET, offset);
  }

  std::shared_ptr<Clip> clip_;
  unsigned generation_ = State().generation;
  ALuint sources_[2] = {0, 0};
  float volume_ = 1.0f;
  int pan_ = 0;
};

// One spatialised source; position and distances wait for CommitDeferred.
class PositionalVoice final : public OpenAlVoice, public DeferredSettings {
 public:
  PositionalVoice(std::shared_ptr<Clip> clip, const ALuint* sources) : OpenAlVoice(std::move(clip), sources) {
    const ALuint s = source(0);
    alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(s, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(s, AL_MAX_DISTANCE, 1e9f);
    State().positionalVoices.push_back(this);
  }
  ~PositionalVoice() override { std::erase(State().positionalVoices, static_cast<DeferredSettings*>(this)); }

  void setPosition(Position p) override {
    if (!Finite(p)) return;
    ToDevice(p, position_);
    positionPending_ = true;
  }
  void setDistances(float minimum, float maximum) override {
    if (!(std::isfinite(minimum) && std::isfinite(maximum) && minimum > 0 && maximum > 0)) return;
    minimum_ = minimum;
    maximum_ = maximum;
    distancesPending_ = true;
  }
  void commit() override {
    const ALuint s = source(0);
    if (positionPending_) alSourcefv(s, AL_POSITION, position_);
    if (distancesPending_) {
      alSourcef(s, AL_REFERENCE_DISTANCE, minimum_);
      alSourcef(s, AL_MAX_DISTANCE, maximum_);
    }
    positionPending_ = distancesPending_ = false;
  }

 private:
  void applyGains() override { alSourcef(source(0), AL_GAIN, volume()); }

  float position_[3] = {0, 0, 0};
  float minimum_ = 1, maximum_ = 1e9f;
  bool positionPending_ = false, distancesPending_ = false;
};

// A plain voice's two sources: no spatialising, each channel straight to its output channel.
void MakePlain(const ALuint* sources) {
  for (int i = 0; i < 2; ++i) {
    alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(sources[i], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(sources[i], AL_ROLLOFF_FACTOR, 0.0f);
  }
}

}  // namespace

bool Clip::fill(int index, ALenum alFormat, const void* data, std::size_t size) {
  alBufferData(buffers_[index], alFormat, data, static_cast<ALsizei>(size), format_.rate);
  return alGetError() == AL_NO_ERROR;
}

bool Clip::upload(std::span<const std::uint8_t> bytes) {
  alGetError();
  count_ = positional_ ? 1 : 2;
  alGenBuffers(count_, buffers_);
  if (alGetError() != AL_NO_ERROR) {
    count_ = 0;
    return false;
  }
  const bool eight = format_.bits == 8;
  if (positional_) {
    return fill(0, eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16, bytes.data(),
                static_cast<std::size_t>(frames_) * static_cast<std::size_t>(format_.frameBytes()));
  }
  const int rightChannel = format_.channels > 1 ? 1 : 0;
  for (int side = 0; side < 2; ++side) {
    const int channel = side == 0 ? 0 : rightChannel;
    bool ok;
    if (eight) {
      auto copy = SideCopy<std::uint8_t>(bytes.data(), format_, frames_, channel, side, 128);
      ok = fill(side, AL_FORMAT_STEREO8, copy.data(), copy.size());
    } else {
      auto copy = SideCopy<std::int16_t>(bytes.data(), format_, frames_, channel, side, 0);
      ok = fill(side, AL_FORMAT_STEREO16, copy.data(), copy.size() * sizeof(std::int16_t));
    }
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<Clip> MakeClip(PcmFormat format, std::span<const std::uint8_t> bytes, bool positional) {
  if (!Ready() || format.channels < 1 || format.rate <= 0 || (format.bits != 8 && format.bits != 16)) return nullptr;
  if (positional && format.channels != 1) return nullptr;
  const std::size_t frames = bytes.size() / static_cast<std::size_t>(format.frameBytes());
  // OpenAL sizes buffers in signed 32-bit bytes; a plain clip's side buffers hold two channels.
  const std::size_t largest = frames * (positional ? 1u : 2u) * static_cast<std::size_t>(format.bits / 8);
  if (frames == 0 || largest > 0x7FFFFFFFu) return nullptr;
  auto clip = std::make_shared<Clip>(format, static_cast<std::uint32_t>(frames), positional);
  if (!clip->upload(bytes)) return nullptr;
  return clip;
}

std::unique_ptr<Voice> MakeVoice(std::shared_ptr<Clip> clip) {
  if (!clip || !DeviceAlive(State().generation)) return nullptr;
  alGetError();
  ALuint sources[2] = {0, 0};
  alGenSources(clip->count(), sources);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  if (clip->positional()) return std::make_unique<PositionalVoice>(std::move(clip), sources);
  MakePlain(sources);
  return std::make_unique<OpenAlVoice>(std::move(clip), sources);
}

}  // namespace zarvo::platform::audio
