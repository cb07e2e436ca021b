// The laws a player hears, measured on the samples the loopback device renders: volume, pan,
// speed, cursors and looping. Levels are read in steady windows, after OpenAL's gain ramps.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

using testing::Rms;
using testing::Sine;
using testing::Stereo;

constexpr int kRate = testing::kRate;

class Mixing : public testing::SoundTest {
 protected:
  // A looping 441 Hz sine at half scale: a whole number of cycles per second, so it loops
  // without a seam.
  void LoadTone(int id) { LoadMono(id, Sine(441, kRate, kRate)); }

  // The steady level of both channels: 50 ms to settle, then 200 ms measured.
  Stereo Steady() {
    Listen(50);
    return Listen(200);
  }
  double FullLevel() { return 0.5 / std::sqrt(2.0); }  // a half-scale sine's RMS
};

// Sample values of a ramp sound: frame i holds i, so a rendered value names its frame.
std::vector<std::int16_t> Ramp(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
  return out;
}
int FrameOf(float rendered) { return static_cast<int>(std::lround(rendered * 32768.0f)); }

TEST_F(Mixing, VolumeFollowsTheDecibelLaw) {
  LoadTone(1);
  LoopSound(1);
  const Stereo full = Steady();
  EXPECT_NEAR(Rms(full.left), FullLevel(), FullLevel() * 0.01);
  EXPECT_NEAR(Rms(full.right), FullLevel(), FullLevel() * 0.01);

  struct Case {
    int raw;
    double gain;
  };
  for (Case c : {Case{0, 1.0}, Case{-600, 0.501187}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
    SetSoundVolumeRaw(1, c.raw);
    const Stereo s = Steady();
    EXPECT_NEAR(Rms(s.left), Rms(full.left) * c.gain, Rms(full.left) * c.gain * 0.01 + 1e-9) << c.raw;
    EXPECT_NEAR(Rms(s.right), Rms(full.right) * c.gain, Rms(full.right) * c.gain * 0.01 + 1e-9) << c.raw;
    EXPECT_EQ(GetSoundVolume(1), c.raw);
  }
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Mixing, VolumePercentAndRefusedLevels) {
  LoadTone(1);
  LoopSound(1);
  const double full = Rms(Steady().left);
  struct Case {
    int percent;
    int attenuation;
  };
  for (Case c : {Case{100, 0}, Case{90, -960}, Case{1, -9504}, Case{0, -9600}}) {
    SetSoundVolume(1, c.percent);
    const double expected = full * std::pow(10.0, c.attenuation / 2000.0);
    EXPECT_NEAR(Rms(Steady().left), expected, expected * 0.01) << c.percent;
    EXPECT_EQ(GetSoundVolume(1), c.percent);
  }
  SetSoundVolume(1, 90);
  const double at90 = Rms(Steady().left);
  SetSoundVolume(1, 101);
  EXPECT_EQ(errorSlot, 3005);
  EXPECT_EQ(GetSoundVolume(1), 90);
  // A raw level the device refuses is stored but not heard: the level stays.
  for (int refused : {1, -10001}) {
    SetSoundVolumeRaw(1, refused);
    EXPECT_EQ(GetSoundVolume(1), refused);
    EXPECT_NEAR(Rms(Steady().left), at90, at90 * 0.01);
  }
}

TEST_F(Mixing, PanOnMonoAndStereoSounds) {
  LoadTone(1);
  // Stereo: a 441 Hz left channel at half scale, a quarter-scale right one.
  std::vector<std::int16_t> stereo;
  const auto left = Sine(441, kRate, kRate), right = Sine(441, kRate, kRate, 0.25);
  for (int i = 0; i < kRate; ++i) stereo.insert(stereo.end(), {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]});
  LoadSound(File("stereo.wav", testing::WavBytes(2, kRate, 16, testing::Samples16(stereo))).c_str(), 2);

  struct Case {
    int pan;
    double left, right;  // gains
  };
  const Case cases[] = {{0, 1, 1}, {-10000, 1, 0}, {10000, 0, 1}, {600, 0.501187, 1}, {-600, 1, 0.501187}};
  for (int id : {1, 2}) {
    LoopSound(id);
    const Stereo full = Steady();
    EXPECT_NEAR(Rms(full.left), FullLevel(), FullLevel() * 0.01);
    EXPECT_NEAR(Rms(full.right), id == 1 ? FullLevel() : FullLevel() / 2, FullLevel() * 0.01);
    for (const Case& c : cases) {
      SetSoundPan(id, c.pan);
      EXPECT_EQ(GetSoundPan(id), c.pan);
      const Stereo s = Steady();
      EXPECT_NEAR(Rms(s.left), Rms(full.left) * c.left, Rms(full.left) * c.left * 0.01) << id << " " << c.pan;
      EXPECT_NEAR(Rms(s.right), Rms(full.right) * c.right, Rms(full.right) * c.right * 0.01) << id << " " << c.pan;
      if (c.left == 0) {
        EXPECT_EQ(testing::Peak(s.left), 0.0) << "exactly silent";
      }
      if (c.right == 0) {
        EXPECT_EQ(testing::Peak(s.right), 0.0) << "exactly silent";
      }
    }
    StopSound(id);
  }
  SetSoundPan(1, 10001);
  EXPECT_EQ(errorSlot, 3007);
  EXPECT_EQ(GetSoundPan(1), -600);
}

TEST_F(Mixing, SpeedScalesPitchAndLength) {
  // One second of a 441 Hz sine at 22,050 Hz, played at 44,100 Hz: 882 Hz for half a second.
  LoadMono(1, Sine(441, 22050, 22050), 22050);
  EXPECT_EQ(GetSoundSpeed(1), 22050);
  SetSoundSpeed(1, 44100);
  EXPECT_EQ(GetSoundSpeed(1), 44100);
  PlaySound(1);
  const Stereo s = Listen(400);
  EXPECT_NEAR(testing::ToneFrequency(s.left, kRate), 882.0, 882.0 * 0.01);
  Listen(80);
  EXPECT_EQ(SoundPlaying(1), 1) << "480 ms in";
  Listen(40);
  EXPECT_EQ(SoundPlaying(1), 0) << "520 ms in";

  SetSoundSpeed(1, 99);
  EXPECT_EQ(errorSlot, 3006);
  SetSoundSpeed(1, 100001);
  EXPECT_EQ(GetSoundSpeed(1), 44100);
}

// OpenAL fades a sound started inside its samples in over the first block it renders (here one
// 10 ms frame); from the second block on every sample is the sound's own.
constexpr int kFadeFrames = kRate / 100;

TEST_F(Mixing, PlayFromAPositionStartsWithThatSample) {
  LoadMono(1, Ramp(20000));
  PlaySound(1, 2 * 1000 + 1);  // a byte inside frame 1000 starts at that frame
  const Stereo s = Listen(20);
  for (int i : {kFadeFrames, kFadeFrames + 1, kFadeFrames + 300}) EXPECT_EQ(FrameOf(s.left[i]), 1000 + i);
  // At or past the end: from the start, with no fade.
  PlaySound(1, 2 * 20000);
  EXPECT_EQ(FrameOf(Listen(10).left[5]), 5);
  PlaySound(1, 22000001);
  EXPECT_EQ(errorSlot, 3000);
  errorSlot = 0;
  PlaySound(1, -1);
  EXPECT_EQ(errorSlot, 3000);
}

TEST_F(Mixing, LoopStaysInsideItsRange) {
  LoadMono(1, Ramp(20000));
  LoopSound(1, 2 * 5000, 2 * 6000);  // frames 5000..6000
  const int oneFrame = kRate * 16 / 1000;
  Listen(20);  // the first frame may start anywhere before the range
  Discard();
  for (int frame = 0; frame < 60; ++frame) {
    Frame(16);
    for (float v : platform::audio::TakeRendered()) {
      const int at = FrameOf(v);
      ASSERT_GE(at, 5000);
      ASSERT_LE(at, 6000 + oneFrame);
    }
  }
  // Without a range the whole sound loops: the ramp wraps to 0 and goes on.
  LoopSound(1);
  const Stereo whole = Listen(600);  // 26,460 frames, more than the sound
  int wraps = 0;
  for (std::size_t i = 1; i < whole.left.size(); ++i) {
    if (FrameOf(whole.left[i]) < FrameOf(whole.left[i - 1])) {
      ++wraps;
      EXPECT_EQ(FrameOf(whole.left[i - 1]), 19999);
      EXPECT_EQ(FrameOf(whole.left[i]), 0);
    }
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(SoundLooping(1), 1);
}

TEST_F(Mixing, LoopBoundsAreClampedAndOrdered) {
  LoadMono(1, Ramp(20000));
  LoopSound(1, 2 * 6000, 2 * 5000, 2 * 5500);  // reversed bounds
  const Stereo s = Listen(200);
  EXPECT_EQ(FrameOf(s.left[kFadeFrames]), 5500 + kFadeFrames);
  for (std::size_t i = s.left.size() / 2; i < s.left.size(); ++i) {
    ASSERT_GE(FrameOf(s.left[i]), 5000);
    ASSERT_LE(FrameOf(s.left[i]), 6000 + kRate * 10 / 1000);
  }
  // A start past the end is the last frame; an initial position past it starts at 0.
  LoopSound(1, 2 * 50000, -1, 2 * 50000);
  EXPECT_EQ(FrameOf(Listen(10).left[5]), 5);
  Listen(50);  // its last update moved the cursor back to the loop's start
  EXPECT_EQ(FrameOf(Listen(10).left[0]), 19999);
}

TEST_F(Mixing, PauseAndResumeContinueFromTheSameSample) {
  LoadMono(1, Ramp(30000));
  PlaySound(1);
  const Stereo before = Listen(100);
  const int last = FrameOf(before.left.back());
  PauseSound(1);
  EXPECT_EQ(testing::Peak(Listen(100).left), 0.0);
  ResumeSound(1);
  EXPECT_EQ(FrameOf(Listen(10).left[0]), last + 1);

  // A looping sound loops on after a resume.
  LoopSound(1);
  Listen(100);
  PauseSound(1);
  Listen(50);
  ResumeSound(1);
  const Stereo on = Listen(1000);  // 44,100 frames: more than the sound
  EXPECT_GT(testing::Peak(std::vector<float>(on.left.end() - 100, on.left.end())), 0.0);
  EXPECT_EQ(SoundPlaying(1), 1);
}

}  // namespace
}  // namespace zarvo
