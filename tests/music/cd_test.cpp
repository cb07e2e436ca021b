// CD pieces: the exact strings the CD device receives (seen by a recording device), the
// device without a drive, and a folder of track files played as a disc.
#include <gtest/gtest.h>

#include "platform/media/cd_device.h"
#include "tests/music/music_fixture.h"

namespace zarvo {
namespace {

namespace media = platform::media;
using testing::Rms;
using testing::SineWave;

constexpr int kRate = testing::kRate;

// Keeps every string and level it gets; a disc of five tracks whose mode is whatever the test says.
struct Recorded {
  std::vector<std::string> strings;
  std::vector<float> levels;
  std::string mode = "playing";
};

// Holds a reference to the fixture's log, so that log must outlive the devices the maker creates.
class RecordingDevice final : public media::CdDevice {
 public:
  explicit RecordingDevice(Recorded& log) : log_(log) {}
  std::string send(std::string_view command) override {
    log_.strings.emplace_back(command);
    if (command == "status cdaudio number of tracks") return "5";
    if (command == "status cdaudio mode") return log_.mode;
    return "";
  }
  void setLevel(float share) override { log_.levels.push_back(share); }

 private:
  Recorded& log_;
};

class Cd : public testing::MusicTest {
 protected:
  void TearDown() override {
    MusicTest::TearDown();
    // The maker is cleared so a later test gets the default device again instead of this fixture's
    // log.
    media::SetCdDeviceMaker(nullptr);
  }
  void Record() {
    media::SetCdDeviceMaker([this] { return std::make_unique<RecordingDevice>(log); });
  }
  // The strings sent since the last call.
  std::vector<std::string> Sent() { return std::exchange(log.strings, {}); }

  Recorded log;
};

using Strings = std::vector<std::string>;

// Every load opens the device and sets track time format. A piece of track 3 plays "from 3 to 4",
// a single track, while track 5, the last of five, plays "from 5" with no end.
TEST_F(Cd, TheDeviceGetsExactlyTheseStrings) {
  Record();
  LoadCDMusic(3, 1);
  LoadCDMusic(5, 2);
  EXPECT_EQ(Sent(), (Strings{"open cdaudio", "set cdaudio time format tmsf", "open cdaudio", "set cdaudio time format tmsf"}));
  PlayMusic(1);
  EXPECT_EQ(Sent(), (Strings{"status cdaudio number of tracks", "play cdaudio from 3 to 4"}));
  LoopMusic(2);
  EXPECT_EQ(Sent(), (Strings{"status cdaudio number of tracks", "play cdaudio from 5"}));
  PauseMusic(1);
  ResumeMusic(1);
  StopMusic(1);
  EXPECT_EQ(Sent(), (Strings{"pause cdaudio", "resume cdaudio", "stop cdaudio"}));
  EXPECT_EQ(GetNumberOfCDTracks(), 5);
  EXPECT_EQ(Sent(), (Strings{"status cdaudio number of tracks"}));

  // One status string per CD piece that is not paused, each update.
  PauseMusic(2);
  Sent();
  Step();
  EXPECT_EQ(Sent(), (Strings{"status cdaudio mode"}));
  ResumeMusic(2);
  Sent();
  Step();
  EXPECT_EQ(Sent(), (Strings{"status cdaudio mode", "status cdaudio mode"}));

  // "stopped": the looping piece plays again and stays looping; the other stops.
  PlayMusic(1);
  Sent();
  // On "stopped", the update polls both pieces, then replays the looping piece 2, asking the track
  // count again before "play cdaudio from 5".
  log.mode = "stopped";
  Step();
  EXPECT_EQ(Sent(), (Strings{"status cdaudio mode", "status cdaudio mode", "status cdaudio number of tracks",
                             "play cdaudio from 5"}));
  EXPECT_EQ(MusicPlaying(1), 0);
  EXPECT_EQ(MusicPlaying(2), 1);
  EXPECT_EQ(MusicLooping(2), 1);

  DeleteMusic(1);
  EXPECT_EQ(Sent(), Strings{}) << "deleting sends nothing";
  // Stop and close are sent once, at shutdown, not per deleted piece.
  core::DestructModules();
  EXPECT_EQ(Sent(), (Strings{"stop cdaudio", "close cdaudio"}));
}

// The device level is the volume as a share clamped to 0..1 (50 to 0.5, 150 to 1.0, -3 to 0.0),
// while GetMusicVolume returns the raw value, -3. Speed is refused: -1 gives 3506 with no message,
// 200 gives a message, and nothing reaches the device.
TEST_F(Cd, VolumeSetsTheCdLevelOnlyAndSpeedIsRefused) {
  Record();
  LoadCDMusic(2, 1);
  EXPECT_EQ(GetMusicVolume(1), 0);
  EXPECT_EQ(GetMusicSpeed(1), 0);
  for (int v : {50, 150, -3}) SetMusicVolume(1, v);
  EXPECT_EQ(log.levels, (std::vector<float>{0.5f, 1.0f, 0.0f}));
  EXPECT_EQ(GetMusicVolume(1), -3);
  Sent();
  SetMusicSpeed(1, -1);
  EXPECT_EQ(errorSlot, 3506) << "negative first";
  EXPECT_TRUE(Messages().empty());
  SetMusicSpeed(1, 200);
  EXPECT_EQ(Messages(), (Strings{"SetMusicSpeed - invalid pMediaPosition interface"}));
  EXPECT_EQ(GetMusicSpeed(1), 0);
  EXPECT_EQ(Sent(), Strings{});
}

// No maker is set, so the default device runs with no drive: tracks 0 and 22000001 give 3508,
// while 1 and 22000000 load.
TEST_F(Cd, WithoutADriveEverythingFailsQuietly) {
  EXPECT_EQ(GetNumberOfCDTracks(), 0);
  LoadCDMusic(0, 1);
  EXPECT_EQ(errorSlot, 3508);
  errorSlot = 0;
  LoadCDMusic(22000001, 1);
  EXPECT_EQ(errorSlot, 3508);
  EXPECT_EQ(MusicExist(1), 0);
  errorSlot = 0;
  LoadCDMusic(1, 1);
  LoadCDMusic(22000000, 2);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(GetMusicVolume(1), 0);
  PlayMusic(1);
  EXPECT_EQ(MusicPlaying(1), 1) << "as if it had worked";
  Step();
  EXPECT_EQ(MusicPlaying(1), 1) << "an empty mode reply is not \"stopped\"";
  SetMusicVolume(1, 40);
  EXPECT_EQ(errorSlot, 0);
}

class TrackFolder : public testing::MusicTest {
 protected:
  // MusicTest's SetUp unsets ZARVO_CD_TRACKS, so only this fixture's tests see the folder; two
  // tracks are counted whatever the case of their names, and the text file is not.
  void SetUp() override {
    MusicTest::SetUp();
    // Track 1: a 1 kHz tone of 0.3 s; track 2: 500 Hz for 0.3 s; a file that is no track.
    Write("Track01.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 0.3, SineWave(1000, kRate));
    Write("track02.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kRate, 1, 0.3, SineWave(500, kRate));
    File("cover.txt", "not a track");
    setenv("ZARVO_CD_TRACKS", folder.path().c_str(), 1);
  }
};

// A 0.5 sine's RMS is 0.5/√2 ≈ 0.354. Track 1 lasts 0.3 s, so after 350 ms it has ended; volume 50
// halves it to about 0.177.
TEST_F(TrackFolder, PlaysTheTracksAsADisc) {
  EXPECT_EQ(GetNumberOfCDTracks(), 2);
  LoadCDMusic(1, 1);
  PlayMusic(1);
  const auto first = Listen(250);
  EXPECT_NEAR(testing::ToneFrequency(first.left, kRate), 1000.0, 10.0);
  EXPECT_NEAR(Rms(first.left), 0.5 / std::sqrt(2.0), 0.01);
  Listen(100);
  EXPECT_EQ(MusicPlaying(1), 0) << "\"from 1 to 2\" is track 1 alone";

  LoadCDMusic(2, 2);
  SetMusicVolume(2, 50);
  PlayMusic(2);
  const auto second = Listen(250);
  EXPECT_NEAR(testing::ToneFrequency(second.left, kRate), 500.0, 5.0);
  EXPECT_NEAR(Rms(second.left), 0.5 * 0.5 / std::sqrt(2.0), 0.01) << "half of full scale";
}

// Tracks run back to back: track 2 starts at 300 ms, so the 350–500 ms window is all 500 Hz, and
// by 650 ms both 0.3 s tracks are done.
TEST_F(TrackFolder, FromATrackPlaysOnToTheLast) {
  auto cd = media::OpenTrackFolder(folder.path());
  cd->send("play cdaudio from 1");
  // Frames of 10 ms, each asking the mode as the music module's update does.
  auto run = [&](int ms) {
    Discard();
    std::string mode;
    for (int t = 0; t < ms; t += 10) {
      Step();
      mode = cd->send("status cdaudio mode");
    }
    return std::make_pair(mode, Split(platform::audio::TakeRendered()));
  };
  EXPECT_EQ(run(250).first, "playing");
  run(100);
  const auto [mode, heard] = run(150);
  EXPECT_EQ(mode, "playing");
  EXPECT_NEAR(testing::ToneFrequency(heard.left, kRate), 500.0, 5.0) << "track 2 follows";
  EXPECT_EQ(run(150).first, "stopped");
  EXPECT_EQ(cd->send("status cdaudio number of tracks"), "2");
  EXPECT_EQ(cd->send("play cdaudio from 3"), "") << "no track 3";
  EXPECT_EQ(cd->send("status cdaudio mode"), "stopped");
  // Ranges exclude their end ("from 1 to 2" is track 1 alone), so "from 2 to 2" holds no track.
  EXPECT_EQ(cd->send("play cdaudio from 2 to 2"), "");
  EXPECT_EQ(cd->send("status cdaudio mode"), "stopped") << "an empty range plays nothing";
}

TEST_F(TrackFolder, ALoopingTrackStartsAgainWhenTheDiscStops) {
  LoadCDMusic(1, 1);
  LoopMusic(1);
  for (int round = 0; round < 3; ++round) {
    const auto heard = Listen(300);
    EXPECT_EQ(MusicPlaying(1), 1) << round;
    EXPECT_GT(Rms(heard.left), 0.3) << round;
  }
  EXPECT_EQ(MusicLooping(1), 1);
  PauseMusic(1);
  // A paused piece must render exact silence, peak 0.0.
  EXPECT_EQ(testing::Peak(Listen(100).left), 0.0);
  ResumeMusic(1);
  EXPECT_GT(Rms(Listen(50).left), 0.3);
}

}  // namespace
}  // namespace zarvo
