// Positional sounds and the listener: which side a sound is heard on, the distance law, the
// deferred commit every second frame and the least move that is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sound/sound_fixture.h"

namespace zarvo {
namespace {

using testing::Rms;
using testing::Sine;
using testing::Stereo;

class Positional : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    LoadMono(1, Sine(441, testing::kRate, testing::kRate), testing::kRate, true);
    LoopSound(1);
  }
  // Sends what is deferred (two updates), lets the gains settle, then measures 200 ms.
  Stereo Heard() {
    Listen(60);
    return Listen(200);
  }
  static double Level(const Stereo& s) { return Rms(s.left) + Rms(s.right); }
};

TEST_F(Positional, SidesFollowTheListener) {
  EXPECT_EQ(SoundType(1), 1);
  PositionSound(1, 200, 0, 0);  // two units to the right
  Stereo s = Heard();
  EXPECT_GT(Rms(s.right), 2 * Rms(s.left));
  PositionSound(1, -200, 0, 0);
  s = Heard();
  EXPECT_GT(Rms(s.left), 2 * Rms(s.right));

  // Turned 90 degrees about y the listener faces +x, so -z is on its right.
  RotateListener(0, 90, 0);
  PositionSound(1, 0, 0, -200);
  s = Heard();
  EXPECT_GT(Rms(s.right), 2 * Rms(s.left));
  EXPECT_FLOAT_EQ(ListenerAngleY(), 90.0f);

  // A moved listener hears the sound from where it now is: at (0, 0, -400) the sound at
  // (0, 0, -200) is ahead of it, so (facing +x) on its left.
  PositionListener(0, 0, -400);
  s = Heard();
  EXPECT_GT(Rms(s.left), 2 * Rms(s.right));
  EXPECT_FLOAT_EQ(ListenerPositionZ(), -400.0f);
}

TEST_F(Positional, GainIsMinimumOverDistance) {
  PositionSound(1, 0, 0, 100);  // one minimum distance ahead
  const double one = Level(Heard());
  ASSERT_GT(one, 0.1);
  PositionSound(1, 0, 0, 200);
  EXPECT_NEAR(Level(Heard()), one / 2, one / 2 * 0.01);
  PositionSound(1, 0, 0, 400);
  EXPECT_NEAR(Level(Heard()), one / 4, one / 4 * 0.01);
  // Inside the minimum distance the gain stays 1.
  PositionSound(1, 0, 0, 50);
  EXPECT_NEAR(Level(Heard()), one, one * 0.01);

  // A minimum of 2 units: full level out to two units, half at four.
  SetSoundDistance(2);
  PositionSound(1, 0, 0, 200);
  EXPECT_NEAR(Level(Heard()), one, one * 0.01);
  PositionSound(1, 0, 0, 400);
  EXPECT_NEAR(Level(Heard()), one / 2, one / 2 * 0.01);
  // Distances of 0, below or not finite are ignored.
  for (float ignored : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    SetSoundDistance(ignored);
    EXPECT_NEAR(Level(Heard()), one / 2, one / 2 * 0.01) << ignored;
  }
}

TEST_F(Positional, SmallMovesAreKeptButNotSent) {
  PositionSound(1, 0, 0, 100);
  const double at100 = Level(Heard());
  PositionSound(1, 0, 0, 105);  // 0.05 units from what was sent
  EXPECT_FLOAT_EQ(SoundPositionZ(1), 105.0f);
  EXPECT_FLOAT_EQ(GetSoundPositionZ(1), 1.05f);
  EXPECT_NEAR(Level(Heard()), at100, at100 * 0.005);  // 1/1.05 would be 5 % down
  PositionSound(1, 0, 0, 110);  // 0.1 units: sent
  EXPECT_NEAR(Level(Heard()), at100 / 1.1, at100 / 1.1 * 0.01);
}

TEST_F(Positional, SettingsWaitForTheCommitEverySecondFrame) {
  PositionSound(1, 0, 0, 100);
  const double near = Level(Heard());  // an even number of frames: the next one does not commit
  PositionSound(1, 0, 0, 400);
  Discard();
  Frame(10);  // no commit
  Frame(10);  // renders 10 ms more at the old place, then commits
  const Stereo waited = Split(platform::audio::TakeRendered());
  EXPECT_NEAR(Level(waited), near, near * 0.01);
  Listen(10);  // the gains move
  EXPECT_NEAR(Level(Listen(100)), near / 4, near / 4 * 0.01);
}

TEST_F(Positional, NonFinitePositionsAreStoredButNeverSent) {
  PositionSound(1, 0, 0, 200);
  const double half = Level(Heard());
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  PositionSound(1, inf, 0, 0);
  EXPECT_EQ(SoundPositionX(1), inf);
  PositionSound(1, nan, 0, 0);
  EXPECT_TRUE(std::isnan(SoundPositionX(1)));
  PositionListener(nan, 0, 0);
  RotateListener(inf, 0, 0);
  EXPECT_NEAR(Level(Heard()), half, half * 0.01);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Positional, PanDoesNothingToAPositionalSound) {
  PositionSound(1, 0, 0, 100);
  const Stereo before = Heard();
  SetSoundPan(1, -10000);
  EXPECT_EQ(GetSoundPan(1), 0);
  const Stereo after = Heard();
  EXPECT_NEAR(Rms(after.right), Rms(before.right), Rms(before.right) * 0.01);
  EXPECT_NEAR(Rms(after.left), Rms(before.left), Rms(before.left) * 0.01);
  // Volume applies.
  SetSoundVolumeRaw(1, -2000);
  EXPECT_NEAR(Level(Heard()), Level(before) * 0.1, Level(before) * 0.1 * 0.01);
}

TEST_F(Positional, MissingSoundsInThePositionQueries) {
  EXPECT_EQ(GetSoundPositionX(9), 0.0f);
  EXPECT_EQ(GetSoundPositionY(0), 0.0f);  // no range check: the same message
  EXPECT_EQ(GetSoundPositionZ(9), 0.0f);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"GetSoundPositionX - sound does not exist",
                                                  "GetSoundPositionY - sound does not exist",
                                                  "GetSoundPositionZ - sound does not exist"}));
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(SoundPositionX(9), 0.0f);
  EXPECT_EQ(errorSlot, 3004);
}

}  // namespace
}  // namespace zarvo
