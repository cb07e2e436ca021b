// Force feedback on a virtual controller whose recording device keeps the SDL effects the real
// backend would upload: each command's effect, the slots' reuse, and the checks' codes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/input/virtual/recording_haptic.h"
#include "tests/input/input_fixture.h"

namespace zarvo {
namespace {

namespace pi = platform::input;

// Each test starts with a force-feedback controller named Wheel attached and selected as the
// joystick; its recording device is reached through recording.
class ForceTest : public testing::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    if (HasFatalFailure()) return;
    pi::VirtualControllerDescription description;
    description.name = "Wheel";
    description.forceFeedback = true;
    pad = pi::AttachVirtualController(description);
    ASSERT_GE(pad, 0);
    // Selects the controller by name with index 0; errorSlot stays 0 when that succeeds.
    SetJoystick("Wheel", 0);
    ASSERT_EQ(errorSlot, 0);
    recording = pi::RecordedHaptic(pad);
    ASSERT_NE(recording, nullptr);
    // Clearing the call log here makes each test's expected calls start with its own first
    // command.
    recording->calls.clear();
  }
  // at() throws for an id with no recorded effect, which gtest reports as a failure instead of
  // reading outside the list.
  const SDL_HapticEffect& Effect(int id) { return recording->effects.at(static_cast<std::size_t>(id)).effect; }

  int pad = -1;
  pi::HapticRecording* recording = nullptr;
};

TEST_F(ForceTest, TakingTheJoystickSetsFullGainAndTheSpringOff) {
  EXPECT_EQ(recording->gain, 100);
  EXPECT_EQ(recording->autocentre, 0);
  ForceAutoCenterOn();
  EXPECT_EQ(recording->autocentre, 100);
  ForceAutoCenterOff();
  EXPECT_EQ(recording->autocentre, 0);
}

TEST_F(ForceTest, ForceAngleIsAConstantForceFromThatDirection) {
  ForceAngle(50, 90, 1500);
  ASSERT_EQ(recording->effects.size(), 1u);
  const SDL_HapticConstant& c = Effect(0).constant;
  EXPECT_EQ(c.type, SDL_HAPTIC_CONSTANT);
  EXPECT_EQ(c.direction.type, SDL_HAPTIC_POLAR);
  // Directions are hundredths of a degree, so 90 becomes 9000.
  EXPECT_EQ(c.direction.dir[0], 9000);
  EXPECT_EQ(c.level, 16384);  // 50 x 32767 / 100 = 16383.5, rounded
  EXPECT_EQ(c.length, 1550u);  // 50 ms longer than asked
  EXPECT_EQ(recording->calls, (std::vector<std::string>{"create 0", "run 0"}));

  ForceAngle(-100, -90, 0);  // negative angles count round from 0; 0 plays until stopped
  // The second call reuses slot 0 rather than creating another effect. An angle of -90 becomes 360
  // - 90 = 270 degrees, or 27000, and level -100 becomes -32767.
  EXPECT_EQ(recording->effects.size(), 1u);
  EXPECT_EQ(Effect(0).constant.direction.dir[0], 27000);
  EXPECT_EQ(Effect(0).constant.level, -32767);
  EXPECT_EQ(Effect(0).constant.length, SDL_HAPTIC_INFINITY);
  ForceAngle(100, 360, INT_MAX);  // lengths are milliseconds in 32 bits: no wrap
  // 360 stays 36000 rather than wrapping to 0.
  EXPECT_EQ(Effect(0).constant.direction.dir[0], 36000);
  // INT_MAX + 50 = 2147483697 still fits the unsigned 32-bit length.
  EXPECT_EQ(Effect(0).constant.length, 2147483697u);
}

TEST_F(ForceTest, APeriodicEffectPlaysUntilForceNoEffect) {
  ForcePeriodicShort(100, 0);
  ASSERT_EQ(recording->effects.size(), 1u);
  const SDL_HapticPeriodic& p = Effect(0).periodic;
  EXPECT_EQ(p.type, SDL_HAPTIC_SINE);
  EXPECT_EQ(p.magnitude, 32767);
  // The short periodic effect has a 50 ms period, and a length of 0 plays until stopped.
  EXPECT_EQ(p.period, 50);
  EXPECT_EQ(p.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(p.direction.dir[0], 0);
  EXPECT_TRUE(recording->effects[0].playing);
  ForceNoEffect();
  // ForceNoEffect stops the effect but leaves it recorded.
  EXPECT_FALSE(recording->effects[0].playing);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(ForceTest, PeriodicEffectsTakeTheFirstWaveTheDeviceOffers) {
  // The cases show the preference: triangle, then sawtooth up, then sawtooth down. When none is
  // offered, no effect is created and no error code is set.
  struct Case {
    unsigned int waves;
    Uint16 taken;  // 0: none, nothing is played
  } cases[] = {
      {SDL_HAPTIC_TRIANGLE | SDL_HAPTIC_SAWTOOTHUP, SDL_HAPTIC_TRIANGLE},
      {SDL_HAPTIC_SAWTOOTHDOWN | SDL_HAPTIC_SAWTOOTHUP, SDL_HAPTIC_SAWTOOTHUP},
      {SDL_HAPTIC_SAWTOOTHDOWN, SDL_HAPTIC_SAWTOOTHDOWN},
      {0, 0},
  };
  for (const Case& c : cases) {
    // Features are set before the controller is attached. Each pass detaches it at the end, so the
    // next case gets a fresh device.
    pi::SetRecordingHapticFeatures(SDL_HAPTIC_CONSTANT | c.waves);
    pi::VirtualControllerDescription description;
    description.name = "Rumble";
    description.forceFeedback = true;
    const int other = pi::AttachVirtualController(description);
    SetJoystick("Rumble", 1);  // second in the force-feedback pass, after the wheel
    ForcePeriodicLong(20, 300);
    pi::HapticRecording* r = pi::RecordedHaptic(other);
    ASSERT_NE(r, nullptr);
    if (c.taken == 0) {
      EXPECT_TRUE(r->effects.empty());
    } else {
      ASSERT_EQ(r->effects.size(), 1u);
      EXPECT_EQ(r->effects[0].effect.periodic.type, c.taken);
      EXPECT_EQ(r->effects[0].effect.periodic.period, 100);
      // The long periodic effect has a 100 ms period, and 300 ms is lengthened to 350.
      EXPECT_EQ(r->effects[0].effect.periodic.length, 350u);
    }
    EXPECT_EQ(errorSlot, 0);
    pi::DetachVirtualController(other);
  }
}

TEST_F(ForceTest, TheDamperPairActsOneSideEach) {
  // One call uploads two damper effects: id 0 acts on the right side with direction 1 and id 1 on
  // the left with -1. Each puts the scaled coefficient and full saturation only on its own side,
  // and both run once.
  ForceDamper(40, 1000);
  ASSERT_EQ(recording->effects.size(), 2u);
  for (int id = 0; id < 2; ++id) {
    const SDL_HapticCondition& c = Effect(id).condition;
    const bool right = id == 0;
    EXPECT_EQ(c.type, SDL_HAPTIC_DAMPER);
    EXPECT_EQ(c.length, 1050u);
    EXPECT_EQ(c.direction.dir[0], right ? 1 : -1);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_EQ(c.right_coeff[axis], right ? 6553 : 0);  // 40 x 32767 / 200 = 6553.4
      EXPECT_EQ(c.left_coeff[axis], right ? 0 : 6553);
      EXPECT_EQ(c.right_sat[axis], right ? 65535 : 0);
      EXPECT_EQ(c.left_sat[axis], right ? 0 : 65535);
      EXPECT_EQ(c.deadband[axis], 0);
      EXPECT_EQ(c.center[axis], 0);
    }
    EXPECT_EQ(recording->effects[static_cast<std::size_t>(id)].runs, 1);
  }
}

TEST_F(ForceTest, PushesUpdateTheirSlotInPlace) {
  ForceUp(10);
  ForceUp(20);
  ForceLeft(30);
  EXPECT_EQ(recording->calls,
            (std::vector<std::string>{"create 0", "run 0", "update 0", "run 0", "create 1", "run 1"}));
  EXPECT_EQ(Effect(0).constant.level, 6553);  // 20 x 32767 / 100 = 6553.4
  EXPECT_EQ(Effect(0).constant.direction.dir[0], 18000);
  // Pushes take no length argument and last 100 ms.
  EXPECT_EQ(Effect(0).constant.length, 100u);
  EXPECT_EQ(Effect(1).constant.direction.dir[0], 9000);
  ForceDown(1);
  ForceRight(1);
  // Down and right take slots 2 and 3, with directions 0 and 27000, against up's 18000 and left's
  // 9000.
  EXPECT_EQ(Effect(2).constant.direction.dir[0], 0);
  EXPECT_EQ(Effect(3).constant.direction.dir[0], 27000);
}

TEST_F(ForceTest, ANewPulseIsSilentUntilItsNextCall) {
  // The first pulse only creates its effect; the next call updates the same slot and runs it once.
  ForceConstantPulse(30, 200);
  ASSERT_EQ(recording->effects.size(), 1u);
  EXPECT_EQ(recording->effects[0].runs, 0);
  ForceConstantPulse(40, 200);
  EXPECT_EQ(recording->effects.size(), 1u);
  EXPECT_EQ(recording->effects[0].runs, 1);
  EXPECT_EQ(Effect(0).constant.level, 13107);  // 40 x 32767 / 100 = 13106.8
}

TEST_F(ForceTest, ChecksRunInTheirOrderAndRefuseWithoutPlaying) {
  // The first failing check sets the code. A level out of range (4102) is checked before the angle
  // (4104), and the angle before the length (4103), so 101, 361, -1 reports 4102. INT_MIN as a
  // level is refused with no code.
  struct Case {
    std::function<void()> command;
    int code;
  } cases[] = {
      {[] { ForceAngle(101, 361, -1); }, 4102},
      {[] { ForceAngle(50, 361, -1); }, 4104},
      {[] { ForceAngle(50, 360, -1); }, 4103},
      {[] { ForcePeriodicShort(101, -1); }, 4102},
      {[] { ForcePeriodicLong(100, -1); }, 4103},
      {[] { ForceConstantPulse(100, INT_MIN); }, 4103},
      {[] { ForceDamper(INT_MAX, 5); }, 4102},
      {[] { ForceUp(101); }, 4102},
      {[] { ForceUp(-101); }, 0},  // below -100 does not fit the device: refused without a code
      {[] { ForceAngle(INT_MIN, 0, 0); }, 0},
  };
  for (const Case& c : cases) {
    // Reset for each case, so a code left by an earlier command cannot pass for this one.
    errorSlot = 0;
    c.command();
    EXPECT_EQ(errorSlot, c.code);
  }
  // No refused command created an effect.
  EXPECT_TRUE(recording->effects.empty());
}

TEST_F(ForceTest, WithoutForceFeedbackEveryCommandReports4101) {
  pi::VirtualControllerDescription description;
  description.name = "Plain";
  pi::AttachVirtualController(description);
  SetJoystick("Plain", 1);  // the second controller of the pass over all
  ASSERT_EQ(errorSlot, 0);
  std::function<void()> commands[] = {
      [] { ForceUp(10); },           [] { ForceDown(10); },
      [] { ForceLeft(10); },         [] { ForceRight(10); },
      [] { ForceAngle(10, 10, 10); }, [] { ForcePeriodicShort(10, 10); },
      [] { ForceConstantPulse(10, 10); }, [] { ForcePeriodicLong(10, 10); },
      [] { ForceDamper(10, 10); },   [] { ForceNoEffect(); },
      [] { ForceAutoCenterOn(); },   [] { ForceAutoCenterOff(); },
      [] { ForceAngle(101, 361, -1); },  // 4101 comes first
  };
  // The no-force-feedback code 4101 is checked before every other check, so even the out-of-range
  // call reports it.
  for (auto& command : commands) {
    errorSlot = 0;
    command();
    EXPECT_EQ(errorSlot, 4101);
  }
}

TEST_F(ForceTest, AnUnpluggedWheelPlaysNothingAndItsReplacementStartsAfresh) {
  ForceUp(50);
  pi::DetachVirtualController(pad);
  // Once the wheel is detached, the axis reads 0 and pushes fail without a code.
  EXPECT_EQ(JoystickX(), 0);
  ForceUp(60);  // refused by no device, silently
  EXPECT_EQ(errorSlot, 0);
  pi::VirtualControllerDescription description;
  description.name = "Wheel";
  description.forceFeedback = true;
  const int again = pi::AttachVirtualController(description);
  JoystickX();  // a poll takes the wheel again
  ForceUp(70);
  // The replacement has its own recording: its first push creates one effect at level 22937 and
  // runs it once.
  pi::HapticRecording* fresh = pi::RecordedHaptic(again);
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(fresh->effects.size(), 1u);
  EXPECT_EQ(fresh->effects[0].effect.constant.level, 22937);  // 70 x 32767 / 100 = 22936.9
  EXPECT_EQ(fresh->effects[0].runs, 1);
}

}  // namespace
}  // namespace zarvo
