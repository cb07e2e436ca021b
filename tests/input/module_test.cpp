// The module's entries: the backend it runs on, set-up failures and their messages, the wheel
// position's start, and commands while the module is not up.
#include <gtest/gtest.h>

#include "core/modules.h"
#include "platform/window/message_box.h"
#include "tests/input/input_fixture.h"

namespace zarvo {
namespace {

namespace pi = platform::input;
namespace pw = platform::window;

// Joins each recorded box's caption and text with ": ", so the failure cases compare against
// "Runtime Error: " plus their message, and any extra box makes the vectors unequal.
std::vector<std::string> Messages() {
  std::vector<std::string> texts;
  for (const auto& box : pw::RecordedMessageBoxes()) texts.push_back(box.caption + ": " + box.text);
  return texts;
}

// Derives from WindowTest rather than InputTest, so each test decides for itself whether recording
// modules are bound and whether a display is opened.
class InputModuleTest : public testing::WindowTest {};

TEST_F(InputModuleTest, TheHeadlessWindowGetsTheVirtualDevices) {
  BindRecordingModules();
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(core().moduleConstructed[kFlagInput], 1);
  EXPECT_EQ(pi::BackendName(), "virtual");
  EXPECT_TRUE(pi::IsOpen(pi::Device::Keyboard));
  EXPECT_TRUE(pi::IsOpen(pi::Device::Mouse));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(InputModuleTest, SetUpFailuresReleaseTheInputAndSayWhy) {
  struct Case {
    pi::Device device;
    pi::OpenResult step;
    const char* message;
  } cases[] = {
      {pi::Device::Keyboard, pi::OpenResult::NoAccess, "Unable to access keyboard for input library"},
      {pi::Device::Keyboard, pi::OpenResult::NoDataFormat, "Failed to set data format for keyboard in input library"},
      {pi::Device::Keyboard, pi::OpenResult::NoCooperation,
       "Failed to set cooperative level for keyboard in input library"},
      {pi::Device::Mouse, pi::OpenResult::NoAccess, "Unable to access mouse for input library"},
      {pi::Device::Mouse, pi::OpenResult::NoDataFormat, "Failed to set data format for mouse in input library"},
      {pi::Device::Mouse, pi::OpenResult::NoCooperation, "Failed to set cooperative level for mouse in input library"},
  };
  core::Modules()[core::Module::Cameras] = {};  // no display here, which the camera module would report
  for (const Case& c : cases) {
    pw::ClearRecordedMessageBoxes();
    // Start comes before FailNextOpen, and both come before ConstructSecondGroup, so the armed
    // failure is waiting when construction opens the given device at the given step.
    pi::Start();
    pi::FailNextOpen(c.device, c.step);
    core::ConstructSecondGroup();
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string("Runtime Error: ") + c.message});
    // Nothing is left to read: the module runs on without input and never opens it again.
    EXPECT_EQ(pi::BackendName(), "");
    // The virtual devices are still fed input here, so zeros from EscapeKey and MouseClick show
    // the commands read nothing, rather than reading an idle device.
    pi::PressKey(pi::kKeyEscape);
    pi::PressButton(0);
    EXPECT_EQ(EscapeKey(), 0) << c.message;
    EXPECT_EQ(MouseClick(), 0) << c.message;
    EXPECT_EQ(pi::BackendName(), "");
    EXPECT_EQ(errorSlot, 0);
    // Destroying the modules after each case lets the next case construct the group from the
    // start.
    core::DestructModules();
  }
}

TEST_F(InputModuleTest, PassCoreDataStartsTheWheelPositionAgain) {
  core::ConstructSecondGroup();
  pi::TurnWheel(360);
  EXPECT_EQ(MouseZ(), 360);
  // Passing the core data again drops the wheel total of 360 built up since construction, so
  // MouseZ counts from 0 afterwards.
  core::Modules()[core::Module::Input].passCoreData(&core());
  EXPECT_EQ(MouseZ(), 0);
}

TEST_F(InputModuleTest, CommandsWithoutTheModuleDoNothing) {
  // With no typed characters there is nothing to copy, and the check below still expects
  // EntryBuffer to hand back an empty string rather than null.
  core().typedChars = nullptr;
  for (int round = 0; round < 2; ++round) {
    // Round 0: never constructed; round 1: constructed and destroyed again.
    EXPECT_EQ(ShiftKey() + UpKey() + DownKey() + LeftKey() + RightKey() + ControlKey() + SpaceKey() +
                  EscapeKey() + ReturnKey() + KeyState(1) + ScanCode(),
              0);
    EXPECT_EQ(MouseX() + MouseY() + MouseZ() + MouseClick() + MouseMoveX() + MouseMoveY() + MouseMoveZ(), 0);
    HideMouse();
    ShowMouse();
    PositionMouse(10, 10);
    ChangeMouse(3);
    ClearEntryBuffer();
    char* text = EntryBuffer(nullptr);
    EXPECT_STREQ(text, "");
    FreeResultString(text);
    EXPECT_EQ(core().mouseVisible, 1);
    core::ConstructSecondGroup();
    core::DestructModules();
  }
}

}  // namespace
}  // namespace zarvo
