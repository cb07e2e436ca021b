// What a player hears of music files, measured on the samples the loopback device renders:
// ends, loops, pause and resume, the volume and speed laws, and the flags as each command
// leaves them.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/music/music_fixture.h"

namespace zarvo {
namespace {

using testing::Peak;
using testing::Rms;
using testing::SineWave;
using testing::Stereo;
using testing::ToneFrequency;

// The sample rate the fixture renders at, so the window sizes and ramp length below are counted in
// the same frames that Listen returns.
constexpr int kRate = testing::kRate;
// The RMS of a sine of amplitude 0.5 is 0.5 / √2 ≈ 0.3536, which is the level each channel of
// LoadTone's tone should reach at full volume.
const double kHalfScaleRms = 0.5 / std::sqrt(2.0);

class Playback : public testing::MusicTest {
 protected:
  // Half a second of a 1 kHz sine at half scale.
  void LoadTone(int id, double seconds = 0.5) { LoadWav(id, seconds, SineWave(1000, kRate)); }

  // A second of 16-bit samples where frame i holds i, so a rendered value names its frame.
  void LoadRamp(int id) {
    std::vector<std::int16_t> ramp(kRate);
    // Each value is kept within int16 range. If kRate were above 32767, the ramp would wrap back
    // to 0 at frame 32768, and FrameOf would then name a frame only modulo 32768.
    for (int i = 0; i < kRate; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 32768);
    LoadMusic(File("ramp.wav", testing::WavBytes(1, kRate, 16, testing::Samples16(ramp))).c_str(), id);
    // An ASSERT inside a void helper returns only from the helper, so a failed load here does not
    // stop the calling test.
    ASSERT_EQ(MusicExist(id), 1);
  }
};

// Inverts the 16-bit-to-float scaling: a stored 100 renders as 100 / 32768 ≈ 0.00305, and
// lround(0.00305 × 32768) gives 100 back. This holds only at unity gain and unity speed.
int FrameOf(float rendered) { return static_cast<int>(std::lround(rendered * 32768.0f)); }

TEST_F(Playback, APieceEndsAtItsLength) {
  LoadTone(1);
  PlayMusic(1);
  EXPECT_EQ(MusicPlaying(1), 1);
  // 480 ms is 20 ms short of the tone's 500 ms length, so the piece must still be playing after
  // this.
  const Stereo heard = Listen(480);
  EXPECT_NEAR(ToneFrequency(heard.left, kRate), 1000.0, 10.0);
  EXPECT_NEAR(Rms(heard.left), kHalfScaleRms, kHalfScaleRms * 0.01);
  EXPECT_NEAR(Rms(heard.right), kHalfScaleRms, kHalfScaleRms * 0.01);
  EXPECT_EQ(MusicPlaying(1), 1) << "480 ms in";
  // The next 30 ms carry playback past 500 ms, and the playing flag clears at the first update
  // after the end.
  Listen(30);
  EXPECT_EQ(MusicPlaying(1), 0) << "at the next update after 500 ms";
  EXPECT_EQ(MusicLooping(1), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Playback, ALoopingPieceRestartsWithoutAGap) {
  LoadTone(1, 0.25);
  LoopMusic(1);
  // A 0.25 s tone looped for 1000 ms plays four rounds with three seams between them.
  const Stereo heard = Listen(1000);  // four rounds
  EXPECT_EQ(MusicPlaying(1), 1);
  EXPECT_EQ(MusicLooping(1), 1);
  // Every 5 ms of the second half is the tone at its full level: no gap at the seams.
  const std::size_t window = kRate / 200;
  // Steps through the second half in 5 ms windows of kRate / 200 frames. At 1 kHz each window
  // holds five whole cycles, so any window over a seam that has a gap falls below the 2% bound.
  for (std::size_t at = heard.left.size() / 2; at + window <= heard.left.size(); at += window) {
    const std::vector<float> part(heard.left.begin() + static_cast<std::ptrdiff_t>(at),
                                  heard.left.begin() + static_cast<std::ptrdiff_t>(at + window));
    ASSERT_NEAR(Rms(part), kHalfScaleRms, kHalfScaleRms * 0.02) << "at frame " << at;
  }
}

TEST_F(Playback, PlayAfterTheEndIsSilentUntilStopRewinds) {
  LoadTone(1, 0.1);
  PlayMusic(1);
  Listen(150);
  ASSERT_EQ(MusicPlaying(1), 0);
  // PlayMusic sets the playing flag again, but the position stays at the end.
  PlayMusic(1);
  EXPECT_EQ(MusicPlaying(1), 1);
  const Stereo after = Listen(100);
  EXPECT_EQ(Peak(after.left), 0.0) << "a piece at its end plays nothing";
  EXPECT_EQ(MusicPlaying(1), 0) << "and ends again at the next update";
  // StopMusic moves the position back to the start, so the next PlayMusic is heard again.
  StopMusic(1);
  PlayMusic(1);
  EXPECT_NEAR(Rms(Listen(50).left), kHalfScaleRms, kHalfScaleRms * 0.02) << "rewound by StopMusic";
}

TEST_F(Playback, PauseAndResumeContinueFromTheSameSample) {
  LoadRamp(1);
  PlayMusic(1);
  const Stereo before = Listen(100);
  PauseMusic(1);
  EXPECT_EQ(MusicPlaying(1), 0);
  EXPECT_EQ(MusicPaused(1), 1);
  EXPECT_EQ(Peak(Listen(50).left), 0.0) << "silent while paused";
  ResumeMusic(1);
  EXPECT_EQ(MusicPlaying(1), 1);
  EXPECT_EQ(MusicPaused(1), 0);
  const Stereo after = Listen(20);
  ASSERT_FALSE(before.left.empty());
  ASSERT_FALSE(after.left.empty());
  // If before ended on frame n, the first frame heard after resuming must be n + 1.
  EXPECT_EQ(FrameOf(after.left.front()), FrameOf(before.left.back()) + 1);
  // Needs at least 101 frames in 20 ms. It also shows that frames advance one per rendered sample
  // at the default speed.
  EXPECT_EQ(FrameOf(after.left[100]), FrameOf(after.left.front()) + 100);
}

TEST_F(Playback, StopRewindsAndClearsTheFlags) {
  LoadRamp(1);
  LoopMusic(1);
  Listen(100);
  // Stop clears the looping flag as well as the playing flag, so the later PlayMusic plays once.
  StopMusic(1);
  EXPECT_EQ(MusicPlaying(1), 0);
  EXPECT_EQ(MusicLooping(1), 0);
  EXPECT_EQ(Peak(Listen(30).left), 0.0);
  PlayMusic(1);
  EXPECT_EQ(FrameOf(Listen(20).left.front()), 0) << "from the first sample";
}

TEST_F(Playback, APausedPieceDoesNotHideTheEndOfThoseAfterIt) {
  LoadTone(1);
  LoadTone(2, 0.1);
  PlayMusic(1);
  PauseMusic(1);
  // Piece 1 is paused before piece 2 starts. Piece 2's 100 ms end must still be noticed by 150 ms.
  PlayMusic(2);
  Listen(150);
  EXPECT_EQ(MusicPlaying(2), 0);
  EXPECT_EQ(MusicPaused(1), 1);
  EXPECT_EQ(MusicPlaying(1), 0);
}

TEST_F(Playback, VolumeFollowsTheDecibelLaw) {
  LoadTone(1, 1.0);
  LoopMusic(1);
  // Skips the start before the unity level is measured on a steady loop.
  Listen(50);
  const double full = Rms(Listen(200).left);
  EXPECT_NEAR(full, kHalfScaleRms, kHalfScaleRms * 0.01);
  struct Case {
    int volume;
    double gain;
  };
  // (v - 100) x 25 hundredths of a decibel: 50 is -12.5 dB, 1 is -24.75 dB.
  for (const Case c : {Case{100, 1.0}, Case{50, 0.237137}, Case{1, 0.057876}, Case{0, 0.0}, Case{-5, 0.0},
                       Case{150, 1.0}, Case{75, 0.486968}}) {
    // By the same law, 75 gives −6.25 dB, and 10^(−6.25 / 20) ≈ 0.487. Volumes at 0 or below must
    // be silent, 150 plays at unity gain, and every value is still stored as given.
    SetMusicVolume(1, c.volume);
    Listen(50);  // past the gain's ramp
    const Stereo s = Listen(200);
    // The 1e-9 floor keeps the bound positive when the gain is 0.
    EXPECT_NEAR(Rms(s.left), full * c.gain, full * c.gain * 0.01 + 1e-9) << c.volume;
    EXPECT_NEAR(Rms(s.right), full * c.gain, full * c.gain * 0.01 + 1e-9) << c.volume;
    // Silent cases must render exact zeros, which is stricter than an RMS near zero.
    if (c.gain == 0) {
      EXPECT_EQ(Peak(s.left), 0.0) << "silent";
    }
    EXPECT_EQ(GetMusicVolume(1), c.volume) << "the value given is kept";
  }
}

TEST_F(Playback, SpeedIsPitchAndTempoTogether) {
  LoadTone(1);
  EXPECT_EQ(GetMusicSpeed(1), 100);
  // The speed is set before playing. At 200 the pitch doubles to 2 kHz and the 500 ms tone ends
  // after 250 ms, between the 230 ms and 270 ms checks.
  SetMusicSpeed(1, 200);
  PlayMusic(1);
  EXPECT_EQ(GetMusicSpeed(1), 200);
  const Stereo heard = Listen(230);
  EXPECT_NEAR(ToneFrequency(heard.left, kRate), 2000.0, 20.0);
  EXPECT_EQ(MusicPlaying(1), 1) << "230 ms in";
  Listen(40);
  EXPECT_EQ(MusicPlaying(1), 0) << "ended after half its length";

  // −1 is refused with this code, and the stored speed stays at 200.
  SetMusicSpeed(1, -1);
  EXPECT_EQ(errorSlot, 3506);
  EXPECT_EQ(GetMusicSpeed(1), 200) << "refused speeds are not stored";
}

TEST_F(Playback, SpeedZeroKeepsTheRate) {
  LoadTone(1, 1.0);
  SetMusicSpeed(1, 50);
  // Speed 0 is stored and reported as 0, yet the 1 kHz tone keeps playing at the earlier half
  // rate, which gives 500 Hz.
  SetMusicSpeed(1, 0);
  EXPECT_EQ(GetMusicSpeed(1), 0);
  PlayMusic(1);
  EXPECT_NEAR(ToneFrequency(Listen(200).left, kRate), 500.0, 5.0) << "still at half speed";
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Playback, APausedPieceRunsAfterSetMusicSpeed) {
  LoadTone(1, 1.0);
  PlayMusic(1);
  Listen(50);
  PauseMusic(1);
  EXPECT_EQ(Peak(Listen(50).left), 0.0);
  // Setting a speed makes the paused piece audible again at the new rate, 1.5 × 1 kHz, while its
  // flags still read paused.
  SetMusicSpeed(1, 150);
  Listen(20);
  EXPECT_NEAR(ToneFrequency(Listen(200).left, kRate), 1500.0, 15.0) << "running at the new rate";
  EXPECT_EQ(MusicPaused(1), 1) << "the flags stay as they were";
  EXPECT_EQ(MusicPlaying(1), 0);
}

TEST_F(Playback, DeletedPiecesFallSilent) {
  LoadTone(1, 1.0);
  LoopMusic(1);
  Listen(50);
  DeleteMusic(1);
  EXPECT_EQ(MusicExist(1), 0);
  // 20 ms pass before the silence is measured.
  Listen(20);
  EXPECT_EQ(Peak(Listen(50).left), 0.0);
  // This load succeeds only if DeleteMusic freed number 1.
  LoadTone(1);  // the number is free again
}

}  // namespace
}  // namespace zarvo
