// The joystick on SDL virtual controllers: choosing one, every reading, unplugging and
// plugging in again, and the input script's joystick actions.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/window/input_script.h"
#include "tests/input/input_fixture.h"
#include "tests/support/xvfb_server.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;

class JoystickTest : public testing::InputTest {
 protected:
  static int Attach(const std::string& name, bool forceFeedback = false, int hats = 4) {
    pi::VirtualControllerDescription description;
    description.name = name;
    description.forceFeedback = forceFeedback;
    description.hats = hats;
    int controller = pi::AttachVirtualController(description);
    EXPECT_GE(controller, 0) << name;
    return controller;
  }
  static std::string Name() {
    char* name = JoystickName(nullptr);
    std::string copy = name != nullptr ? name : "(no string)";
    FreeResultString(name);
    return copy;
  }
  // Whether the active joystick has force feedback, as the force commands see it.
  int ForceFeedback() {
    errorSlot = 0;
    ForceNoEffect();
    bool none = errorSlot == 4101;
    errorSlot = 0;
    return none ? 0 : 1;
  }
};

TEST_F(JoystickTest, WithoutAControllerEveryQueryReadsZero) {
  EXPECT_EQ(Name(), "");
  int (*queries[])() = {JoystickX,      JoystickY,      JoystickZ,      JoystickUp,      JoystickDown,
                        JoystickLeft,   JoystickRight,  JoystickFireA,  JoystickFireB,   JoystickFireC,
                        JoystickFireD,  JoystickSliderA, JoystickSliderB, JoystickSliderC, JoystickSliderD,
                        JoystickTwistX, JoystickTwistY, JoystickTwistZ};
  for (auto query : queries) EXPECT_EQ(query(), 0);
  EXPECT_EQ(JoystickFireX(0), 0);
  EXPECT_EQ(JoystickHatAngle(0), 0);
  EXPECT_EQ(JoystickHatAngle(5), -1);
  SetJoystick("", 0);
  EXPECT_EQ(errorSlot, 4001);
}

// Controllers in this order: two of the same name, one with force feedback, and a plain one.
// X tells the twins apart.
TEST_F(JoystickTest, SetJoystickTakesThePlaceInThePassWithTheNameAsAFilter) {
  const int first = Attach("Twin");
  const int second = Attach("Twin");
  Attach("Wheel", true);
  Attach("Stick");
  pi::SetVirtualAxis(first, 0, 100);
  pi::SetVirtualAxis(second, 0, 200);
  struct Case {
    const char* name;
    int index;
    const char* taken;  // "" when none matches
    int x;
    int forceFeedback;
  } cases[] = {
      {"", 0, "Wheel", 0, 1},      // force-feedback controllers first
      {nullptr, 0, "Wheel", 0, 1},  // no name is the empty name
      {"Twin", 0, "Twin", 100, 0},  // the first pass has no Twin at 0; the second has the first twin
      {"Twin", 1, "Twin", 200, 0},
      {"", 1, "Twin", 200, 0},      // the second pass counts every controller
      {"Wheel", 2, "Wheel", 0, 1},  // taken in the second pass, its force feedback all the same
      {"Stick", 3, "Stick", 0, 0},
      {"Stick", 0, "", 0, 0},       // the index is the place in the pass, whatever the name
      {"stick", 3, "", 0, 0},       // names compare exactly
      {"", 4, "", 0, 0},
      {"", -1, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "(null)") + " " + std::to_string(c.index));
    SetJoystick("Stick", 3);  // something else first, so every case proves its own choice
    errorSlot = 0;
    SetJoystick(c.name, c.index);
    EXPECT_EQ(errorSlot, *c.taken == 0 ? 4001 : 0);
    EXPECT_EQ(Name(), c.taken);
    EXPECT_EQ(JoystickX(), c.x);
    EXPECT_EQ(ForceFeedback(), c.forceFeedback);
  }
}

TEST_F(JoystickTest, EveryXPositionReadsBack) {
  const int pad = Attach("Pad");
  SetJoystick("Pad", 0);
  for (int v = -1000; v <= 1000; ++v) {
    pi::SetVirtualAxis(pad, 0, v);
    ASSERT_EQ(JoystickX(), v);
  }
}

TEST_F(JoystickTest, AxesScaleLinearlyAndTwistsAndSlidersStartAtZero) {
  const int pad = Attach("Pad");
  SetJoystick("Pad", 0);
  struct Case {
    int raw;
    int centred;  // X, Y, Z: -1000..1000
    int whole;    // twists and sliders: 0..65535
  } cases[] = {
      {-32768, -1000, 0}, {32767, 1000, 65535}, {0, 0, 32768},
      {-1, 0, 32767},     {16384, 500, 49152},  {-16384, -500, 16384},
  };
  for (const Case& c : cases) {
    for (int axis = 0; axis < 8; ++axis) pi::SetVirtualAxisRaw(pad, axis, c.raw);
    EXPECT_EQ(JoystickX(), c.centred) << c.raw;
    EXPECT_EQ(JoystickY(), c.centred) << c.raw;
    EXPECT_EQ(JoystickZ(), c.centred) << c.raw;
    for (int (*whole)() : {JoystickTwistX, JoystickTwistY, JoystickTwistZ, JoystickSliderA, JoystickSliderB}) {
      EXPECT_EQ(whole(), c.whole) << c.raw;
    }
    EXPECT_EQ(JoystickSliderC() + JoystickSliderD(), 0);
  }
  pi::SetVirtualAxis(pad, 0, -1);
  pi::SetVirtualAxis(pad, 1, 1);
  EXPECT_EQ(JoystickLeft() * 10 + JoystickRight(), 10);
  EXPECT_EQ(JoystickUp() * 10 + JoystickDown(), 1);
}

TEST_F(JoystickTest, ButtonsZeroToThirtyOneAndNoOthers) {
  const int pad = Attach("Pad");
  SetJoystick("Pad", 0);
  for (int b = 0; b < 32; ++b) {
    pi::SetVirtualButton(pad, b, true);
    EXPECT_EQ(JoystickFireX(b), 1) << b;
    EXPECT_EQ(JoystickFireA() + JoystickFireB() + JoystickFireC() + JoystickFireD(), b < 4 ? 1 : 0) << b;
    pi::SetVirtualButton(pad, b, false);
    EXPECT_EQ(JoystickFireX(b), 0) << b;
  }
  pi::SetVirtualButton(pad, 0, true);
  for (int outside : {32, -1, INT_MIN, INT_MAX}) EXPECT_EQ(JoystickFireX(outside), 0) << outside;
}

TEST_F(JoystickTest, HatsReadTheirNinePositions) {
  const int pad = Attach("Pad", false, 2);
  SetJoystick("Pad", 0);
  for (int angle : {-1, 0, 4500, 9000, 13500, 18000, 22500, 27000, 31500}) {
    pi::SetVirtualHat(pad, 1, angle);
    EXPECT_EQ(JoystickHatAngle(1), angle);
    EXPECT_EQ(JoystickHatAngle(0), -1);  // centred
  }
  // Hats the controller lacks, and hat numbers that do not exist.
  for (int hat : {2, 3}) EXPECT_EQ(JoystickHatAngle(hat), -1) << hat;
  for (int hat : {4, 5, -1, INT_MIN, INT_MAX}) EXPECT_EQ(JoystickHatAngle(hat), -1) << hat;
}

TEST_F(JoystickTest, AnUnpluggedJoystickReadsReleasedAndIsTakenAgainWhenPluggedIn) {
  int pad = Attach("Pad");
  SetJoystick("Pad", 0);
  pi::SetVirtualAxis(pad, 0, 700);
  pi::SetVirtualButton(pad, 0, true);
  pi::SetVirtualHat(pad, 0, 9000);
  EXPECT_EQ(JoystickX(), 700);
  EXPECT_EQ(JoystickFireA(), 1);

  pi::DetachVirtualController(pad);
  EXPECT_EQ(JoystickX(), 0);
  EXPECT_EQ(JoystickFireA(), 0);
  EXPECT_EQ(JoystickHatAngle(0), -1);
  EXPECT_EQ(Name(), "Pad");

  pad = Attach("Other");  // another kind is not taken
  pi::SetVirtualAxis(pad, 0, 300);
  EXPECT_EQ(JoystickX(), 0);
  pad = Attach("Pad");
  pi::SetVirtualAxis(pad, 0, -400);
  EXPECT_EQ(JoystickX(), -400);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(JoystickTest, AFailedChoiceLeavesNoJoystick) {
  const int pad = Attach("Pad");
  SetJoystick("Pad", 0);
  pi::SetVirtualAxis(pad, 0, 900);
  EXPECT_EQ(JoystickX(), 900);
  SetJoystick("Missing", 0);
  EXPECT_EQ(errorSlot, 4001);
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(JoystickX(), 0);
}

TEST_F(JoystickTest, ControllersPluggedIntoTheMachineAreNotListedHeadless) {
  EXPECT_TRUE(pi::Controllers().empty());
  Attach("Pad");
  ASSERT_EQ(pi::Controllers().size(), 1u);
}

// ---- The input script -----------------------------------------------------------------------------

class JoystickScriptTest : public testing::WindowTest {};

TEST_F(JoystickScriptTest, ScriptActionsMoveTheScriptJoystickChosenAtStart) {
  BindRecordingModules();
  setenv("ZARVO_INPUT",
         "10:axis=0;1000,10:axis=1;-500,10:axis=3;65535,20:button=1,30:buttondown=5,40:hat=0;upright,"
         "50:hat=1;left,200:buttonup=5,200:hat=0;centre",
         1);
  ASSERT_EQ(Open(), 0);
  unsetenv("ZARVO_INPUT");
  char* name = JoystickName(nullptr);
  EXPECT_STREQ(name, "Zarvo Virtual Joystick");
  FreeResultString(name);

  Wait(45);
  EXPECT_EQ(JoystickX(), 1000);
  EXPECT_EQ(JoystickY(), -500);
  EXPECT_EQ(JoystickTwistX(), 65535);
  EXPECT_EQ(JoystickFireB(), 1);
  EXPECT_EQ(JoystickFireX(5), 1);
  EXPECT_EQ(JoystickHatAngle(0), 4500);
  Wait(30);  // button 1 is let go 50 ms after its press
  EXPECT_EQ(JoystickFireB(), 0);
  EXPECT_EQ(JoystickHatAngle(1), 27000);
  Wait(150);
  EXPECT_EQ(JoystickFireX(5), 0);
  EXPECT_EQ(JoystickHatAngle(0), -1);
}

TEST_F(JoystickScriptTest, MalformedJoystickActionsAreRefused) {
  for (const char* script : {"1:axis=8;0", "1:axis=0;1001", "1:axis=2;-1001", "1:axis=3;-1", "1:axis=7;65536",
                             "1:axis=0", "1:button=32", "1:button=-1", "1:buttondown=x", "1:hat=4;up",
                             "1:hat=0;north", "1:hat=0"}) {
    std::string error;
    EXPECT_FALSE(pw::ParseInputScript(script, &error)) << script;
    EXPECT_FALSE(error.empty()) << script;
  }
}

// ---- A real window ----------------------------------------------------------------------------------

class XvfbJoystick : public testing::XvfbTest {};

// The SDL backend lists every controller SDL knows, the script's virtual one among them, and
// reads it whether or not the window has the focus.
TEST_F(XvfbJoystick, TheScriptJoystickMovesInARealWindow) {
  setenv("ZARVO_INPUT", "100:axis=2;-250,100:buttondown=3,100:hat=2;downleft", 1);
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo joystick test"), 0);
  unsetenv("ZARVO_INPUT");
  ASSERT_EQ(pi::BackendName(), "sdl");
  SetJoystick("Zarvo Virtual Joystick", static_cast<int>(pi::Controllers().size()) - 1);
  ASSERT_EQ(errorSlot, 0);
  Wait(300);
  EXPECT_EQ(JoystickZ(), -250);
  EXPECT_EQ(JoystickFireD(), 1);
  EXPECT_EQ(JoystickHatAngle(2), 22500);
}

}  // namespace
}  // namespace zarvo
