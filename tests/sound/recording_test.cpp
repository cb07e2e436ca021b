// Recording from the headless input (ZARVO_AUDIO_INPUT) into a sound, and saving it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

class Recording : public testing::SoundTest {
 protected:
  void SetUp() override {
    setenv("ZARVO_AUDIO_INPUT", "tone", 1);
    SoundTest::SetUp();
    setenv("ZARVO_AUDIO_INPUT", "tone", 1);  // the fixture clears it before the engine comes up
  }
  void TearDown() override {
    SoundTest::TearDown();
    unsetenv("ZARVO_AUDIO_INPUT");
  }
  // Runs frames of `step` ms for `ms` ms.
  void Run(std::uint32_t ms, std::uint32_t step = 16) {
    for (std::uint32_t t = 0; t < ms; t += step) Frame(step);
  }
  static std::vector<std::uint8_t> Bytes(int id) {
    SoundData d;
    if (!GetSoundData(id, 1, &d)) return {};
    std::vector<std::uint8_t> out(d.bytes, d.bytes + d.size);
    GetSoundData(id, 0, &d);
    return out;
  }
  // The recording's samples as floats.
  static std::vector<float> Samples(const std::vector<std::uint8_t>& bytes) {
    std::vector<float> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<float>(static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8))) / 32768.0f;
    }
    return out;
  }
};

TEST_F(Recording, OneSecondOfTheTone) {
  RecordSound(1, 1000);
  // Slow frames lose nothing: the input is drained whatever the frame's length.
  Run(300, 16);
  Run(900, 300);
  StopRecordingSound();
  ASSERT_EQ(SoundExist(1), 1);
  SoundData d;
  ASSERT_TRUE(GetSoundData(1, 1, &d));
  EXPECT_EQ(d.format.samplesPerSecond, 22050u);
  EXPECT_EQ(d.format.channels, 1);
  EXPECT_EQ(d.format.bitsPerSample, 16);
  EXPECT_EQ(d.size, 22050u * 2) << "exactly the duration";
  GetSoundData(1, 0, &d);
  const std::vector<float> samples = Samples(Bytes(1));
  EXPECT_NEAR(testing::ToneFrequency(samples, 22050), 440.0, 1.0);
  EXPECT_NEAR(testing::Peak(samples), 0.5, 0.001);
  EXPECT_EQ(SoundType(1), 0);

  // Saved, the file loads to the same bytes.
  const std::string path = folder / "take.wav";
  SaveSound(path.c_str(), 1);
  EXPECT_EQ(errorSlot, 0);
  LoadSound(path.c_str(), 2);
  EXPECT_EQ(Bytes(2), Bytes(1));
  // A loaded sound is no recording.
  SaveSound(path.c_str(), 2);
  EXPECT_EQ(errorSlot, 3008);
}

TEST_F(Recording, DurationsAndReplacedSounds) {
  // 500 ms ends by itself however long the program waits.
  RecordSound(1, 500);
  Run(2000);
  StopRecordingSound();
  EXPECT_EQ(Bytes(1).size(), 11025u * 2);

  // Recording over an existing sound removes it at once; a duration of 0 records nothing.
  RecordSound(1, 0);
  EXPECT_EQ(SoundExist(1), 0);
  Run(100);
  StopRecordingSound();
  EXPECT_EQ(SoundExist(1), 0);

  // A negative duration records until stopped.
  RecordSound(2, -1);
  Run(3000, 100);
  StopRecordingSound();
  EXPECT_EQ(Bytes(2).size(), 3u * 22050 * 2);
  // The default is five seconds.
  RecordSound(3);
  Run(6000, 200);
  StopRecordingSound();
  EXPECT_EQ(Bytes(3).size(), 5u * 22050 * 2);

  RecordSound(0, 100);
  EXPECT_EQ(errorSlot, 3001);
  StopRecordingSound();  // nothing in progress: nothing happens
}

TEST_F(Recording, SaveKeepsWhatWasThereWhenItCannotWrite) {
  RecordSound(1, 200);
  Run(300);
  StopRecordingSound();
  const std::string path = folder.write("old.wav", "old contents");
  SaveSound(path.c_str(), 1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_GT(testing::TempFolder::read(path).size(), 44u) << "overwritten";
  SaveSound((folder / "no/such/folder/x.wav").c_str(), 1);
  EXPECT_EQ(errorSlot, 3002);
  errorSlot = 0;
  SaveSound("", 1);
  EXPECT_EQ(errorSlot, 3002);
  // No temporary file is left beside the target.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(Recording, AFileAsInput) {
  // What the input hears can be a sound file, at any rate: it arrives at 22,050 Hz.
  const std::string input = File("in.wav", testing::WavBytes(1, 44100, 16, testing::Samples16(testing::Sine(441, 44100, 44100))));
  setenv("ZARVO_AUDIO_INPUT", input.c_str(), 1);
  RecordSound(1, 500);
  Run(600);
  StopRecordingSound();
  EXPECT_NEAR(testing::ToneFrequency(Samples(Bytes(1)), 22050), 441.0, 1.0);
}

}  // namespace
}  // namespace zarvo
