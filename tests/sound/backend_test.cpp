// The real backend on OpenAL Soft's own null output (mixing in real time, no sound card), the
// fallback to headless when no device opens, and the headless device's WAV file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

// Brings the engine up with the environment given, restoring the variables afterwards.
class Backends : public testing::EngineTest {
 protected:
  void TearDown() override {
    EngineTest::TearDown();
    platform::audio::SetOpenFailures(false, false);
    setenv("ZARVO_AUDIO", "headless", 1);
    unsetenv("ALSOFT_DRIVERS");
    unsetenv("ZARVO_AUDIO_WAV");
  }
  void Up() { testing::WireModulesWithoutDisplay(); }
  std::string Tone(int frames) {
    return folder.write("tone.wav", testing::WavBytes(1, 22050, 16, testing::Samples16(testing::Sine(441, 22050, frames))));
  }
  testing::TempFolder folder;
};

TEST_F(Backends, RealDeviceOnTheNullOutputPlaysInRealTime) {
  setenv("ZARVO_AUDIO", "openal", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  Up();
  ASSERT_EQ(platform::audio::BackendName(), "openal");
  LoadSound(Tone(22050 / 5).c_str(), 1);  // 200 ms
  PlaySound(1);
  const auto start = std::chrono::steady_clock::now();
  sound::Update();
  EXPECT_EQ(SoundPlaying(1), 1);
  while (SoundPlaying(1) == 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sound::Update();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_EQ(errorSlot, 0);
  // The null output has no input: recording ends quietly.
  RecordSound(2, 100);
  StopRecordingSound();
  EXPECT_EQ(SoundExist(2), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Backends, NoDeviceFallsBackToHeadless) {
  for (const char* forced : {"openal", ""}) {
    setenv("ZARVO_AUDIO", forced, 1);
    platform::audio::SetOpenFailures(true, false);
    ::testing::internal::CaptureStderr();
    Up();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform::audio::BackendName(), "headless") << forced;
    EXPECT_NE(said.find("headless"), std::string::npos) << said;
    // One line on the audio fallback (the camera module's line on the missing display aside).
    std::size_t lines = 0;
    for (std::size_t at = said.find("zarvo: "); at != std::string::npos; at = said.find("zarvo: ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << said;
    LoadSound(Tone(2205).c_str(), 1);
    EXPECT_EQ(SoundExist(1), 1);
    core::DestructModules();
  }
}

TEST_F(Backends, HeadlessKeepsWhatItPlayedInAFile) {
  const std::string path = folder / "out.wav";
  setenv("ZARVO_AUDIO", "headless", 1);
  setenv("ZARVO_AUDIO_WAV", path.c_str(), 1);
  Up();
  LoadSound(Tone(22050).c_str(), 1);
  PlaySound(1);
  for (int i = 0; i < 50; ++i) {
    clock.advance(10);
    sound::Update();
  }
  // The file is whole while the engine still runs (no shutdown is needed).
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.frames, 44100 / 2);
  std::vector<float> frames(static_cast<std::size_t>(info.frames) * 2);
  sf_readf_float(sf, frames.data(), info.frames);
  sf_close(sf);
  std::vector<float> left;
  for (std::size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
  EXPECT_NEAR(testing::ToneFrequency(left, 44100), 441.0, 1.0);
}

}  // namespace
}  // namespace zarvo
