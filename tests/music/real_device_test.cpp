// Music on the real backend, OpenAL Soft's own null output: the device mixes in real time on
// its own thread and a feeder thread keeps the streams' queues filled.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/music/music_fixture.h"

namespace zarvo {
namespace {

class RealDevice : public testing::EngineTest {
 protected:
  void SetUp() override {
    setenv("ZARVO_AUDIO", "openal", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    EngineTest::SetUp();
    platform::os::SetClock(nullptr);  // real time
    core::ConstructSecondGroup();
  }
  void TearDown() override {
    EngineTest::TearDown();
    setenv("ZARVO_AUDIO", "headless", 1);
    unsetenv("ALSOFT_DRIVERS");
  }
  testing::TempFolder folder;
};

TEST_F(RealDevice, APieceStreamsToItsEndInRealTime) {
  if (platform::audio::BackendName() != "openal") {
    // OpenAL Soft reads ALSOFT_DRIVERS once per process: ctest runs each test alone.
    GTEST_SKIP() << "OpenAL Soft was set up earlier in this process without its null output";
  }
  // 0.6 s: longer than the queue a stream starts with, so the feeder has to keep it going.
  const std::string path = folder.write(
      "tone.wav", testing::WavBytes(1, 44100, 16, testing::Samples16(testing::Sine(441, 44100, 44100 * 6 / 10))));
  LoadMusic(path.c_str(), 1);
  ASSERT_EQ(MusicExist(1), 1);
  PlayMusic(1);
  const auto start = std::chrono::steady_clock::now();
  while (MusicPlaying(1) == 1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    core::MediaUpdates();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(MusicPlaying(1), 0);
  EXPECT_GE(took, std::chrono::milliseconds(550)) << "played in full, not cut short";
  EXPECT_LT(took, std::chrono::seconds(2)) << "and not stalled";
  LoopMusic(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  core::MediaUpdates();
  DeleteMusic(1);  // while the feeder runs
  EXPECT_EQ(errorSlot, 0);
}

}  // namespace
}  // namespace zarvo
