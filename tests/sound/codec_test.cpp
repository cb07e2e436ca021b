// Every WAV codec loads: fixtures written here with libsndfile in each codec play the same tone
// within the codec's tolerance, and their kept samples round-trip through the raw data services.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>

#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

using testing::Rms;

struct Codec {
  const char* name;
  int format;  // libsndfile's container and codec
  int rate;
  int channels;
  double tolerance;  // of the level, relative
  int keptBits;      // what the kept copy holds
};

const Codec kCodecs[] = {
    {"pcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 0.02, 8},
    {"pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 2, 0.01, 16},
    {"pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 22050, 1, 0.01, 16},
    {"pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 2, 0.01, 16},
    {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 0.01, 16},
    {"double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 22050, 1, 0.01, 16},
    {"ms_adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 1, 0.05, 16},
    {"ima_adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 2, 0.05, 16},
    {"gsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 0.15, 16},
    {"ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 0.03, 16},
    {"alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, 0.03, 16},
    {"extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 22050, 2, 0.01, 16},
    {"extensible_float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 22050, 1, 0.01, 16},
};

class Codecs : public testing::SoundTest, public ::testing::WithParamInterface<Codec> {
 protected:
  // One second of a 400 Hz sine at half scale in every channel, written in the codec.
  std::string Write(const Codec& c) {
    const std::string path = folder / (std::string(c.name) + ".wav");
    SF_INFO info{};
    info.samplerate = c.rate;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(sf, nullptr) << sf_strerror(nullptr);
    if (sf == nullptr) return path;
    std::vector<float> frames;
    for (int i = 0; i < c.rate; ++i) {
      const float v = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 400.0 * i / c.rate));
      frames.insert(frames.end(), static_cast<std::size_t>(c.channels), v);
    }
    sf_writef_float(sf, frames.data(), c.rate);
    sf_close(sf);
    return path;
  }
};

TEST_P(Codecs, LoadsAndPlaysTheSameTone) {
  const Codec& c = GetParam();
  LoadSound(Write(c).c_str(), 1);
  ASSERT_EQ(SoundExist(1), 1) << c.name;
  EXPECT_EQ(errorSlot, 0);

  SoundData d;
  ASSERT_TRUE(GetSoundData(1, 1, &d));
  EXPECT_EQ(d.format.formatTag, 1);
  EXPECT_EQ(d.format.channels, c.channels);
  EXPECT_EQ(d.format.samplesPerSecond, static_cast<std::uint32_t>(c.rate));
  EXPECT_EQ(d.format.bitsPerSample, c.keptBits);
  EXPECT_EQ(d.format.blockAlign, c.channels * c.keptBits / 8);
  // Block codecs may pad the last block; never less than the second written.
  EXPECT_GE(d.size / d.format.blockAlign, static_cast<std::uint32_t>(c.rate));
  EXPECT_LE(d.size / d.format.blockAlign, static_cast<std::uint32_t>(c.rate) + 2048);

  // The kept bytes make the same sound again.
  ASSERT_TRUE(MakeSoundFromData(2, d.bytes, d.size, d.format));
  SoundData again;
  ASSERT_TRUE(GetSoundData(2, 1, &again));
  ASSERT_EQ(again.size, d.size);
  EXPECT_EQ(std::memcmp(again.bytes, d.bytes, d.size), 0);
  GetSoundData(2, 0, &again);
  GetSoundData(1, 0, &d);

  PlaySound(1);
  Listen(100);
  const testing::Stereo s = Listen(500);
  const double level = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(s.left), level, level * c.tolerance) << c.name;
  EXPECT_NEAR(Rms(s.right), level, level * c.tolerance) << c.name;
  EXPECT_NEAR(testing::ToneFrequency(s.left, testing::kRate), 400.0, 4.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, Codecs, ::testing::ValuesIn(kCodecs),
                         [](const ::testing::TestParamInfo<Codec>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarvo
