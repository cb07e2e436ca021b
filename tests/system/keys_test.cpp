// The Escape and system keys, the exit message and the core record's address; on a real X
// server (Xvfb) the system keys take the window's keyboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "core/timing.h"
#include "platform/window/message_box.h"
#include "tests/support/xvfb_server.h"
#include "tests/system/system_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;

// The fixture inherits an engine opened on the headless window, with the system module's last code
// cleared before each test.
class KeysTest : public testing::SystemTest {
 protected:
  // The script's entries are "number:event" pairs joined by commas; a script must be set and then
  // armed before WaitKey can see its events.
  void Script(const char* script) {
    ASSERT_TRUE(pw::SetInputScript(script));
    pw::ArmInputScript();
  }
};

TEST_F(KeysTest, EscapeEndsTheProgramOnlyWhileEnabled) {
  DisableEscapeKey();
  EXPECT_EQ(core().escapeQuits, 0);
  Script("10:key=escape");
  // WaitKey returns once the scripted escape arrives, so the key code is recorded even though the
  // program must not end.
  WaitKey();
  EXPECT_EQ(window().keyCode, pw::kVkEscape);
  EXPECT_FALSE(window().quitSeen);
  EnableEscapeKey();
  EXPECT_EQ(core().escapeQuits, 1);
  // The second script is armed after escape is enabled again, so this escape is the one that sets
  // quitSeen.
  Script("100:key=escape");
  WaitKey();
  EXPECT_TRUE(window().quitSeen);
}

// The two settings run opposite ways: the record's byte is 0 while the keyboard is grabbed and 1
// once it is released.
TEST_F(KeysTest, SystemKeysSetTheRecordsByteAndTheGrab) {
  DisableSystemKeys();
  EXPECT_EQ(core().systemKeysOn, 0);
  EXPECT_TRUE(pw::SystemKeysGrabbed());
  EnableSystemKeys();
  EXPECT_EQ(core().systemKeysOn, 1);
  EXPECT_FALSE(pw::SystemKeysGrabbed());
}

TEST_F(KeysTest, ExitPromptKeepsCopiesOfItsTexts) {
  std::string message = "Thanks for playing";
  ExitPrompt(message.c_str(), "Mekora");
  // Overwriting the source string shows that ExitPrompt kept its own copy and not the caller's
  // pointer.
  message = "changed";
  EXPECT_STREQ(core().exitMessage, "Thanks for playing");
  EXPECT_STREQ(core().exitCaption, "Mekora");
  ExitPrompt("Again", nullptr);  // the old copies are freed (the sanitizer build would see a leak)
  EXPECT_STREQ(core().exitMessage, "Again");
  // A null caption stays null and is not turned into an empty copy.
  EXPECT_EQ(core().exitCaption, nullptr);
  // A 65536-byte message is kept whole, and a caption of high bytes is accepted.
  const std::string large(65536, 'm');
  ExitPrompt(large.c_str(), "\xE9\xFF");
  EXPECT_EQ(std::string(core().exitMessage), large);
  EXPECT_TRUE(pw::RecordedMessageBoxes().empty());  // nothing is shown by the command itself
}

TEST_F(KeysTest, TheCoreRecordsAddress) { EXPECT_EQ(GetCoreDataPtr(), GetCoreData()); }

// RunApplication brings up an engine of its own, so this fixture has none open.
class ExitMessageTest : public testing::WindowTest {};

TEST_F(ExitMessageTest, RunApplicationShowsTheExitMessageWhenTheProgramEnds) {
  ::testing::internal::CaptureStderr();
  // The program sets an exit prompt, and RunApplication shows it as a message box and writes
  // "caption: text" to stderr when the program returns.
  RunApplication("", [] { ExitPrompt("Thanks for playing", "Mekora"); });
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(pw::RecordedMessageBoxes().size(), 1u);
  EXPECT_EQ(pw::RecordedMessageBoxes()[0].caption, "Mekora");
  EXPECT_EQ(pw::RecordedMessageBoxes()[0].text, "Thanks for playing");
  EXPECT_NE(said.find("Mekora: Thanks for playing"), std::string::npos) << said;

  // A second run whose program sets no prompt must show no box.
  pw::ClearRecordedMessageBoxes();
  core::DestructModules();
  RunApplication("", [] {});
  EXPECT_TRUE(pw::RecordedMessageBoxes().empty());
}

class XvfbSystemKeys : public testing::XvfbTest {};

TEST_F(XvfbSystemKeys, TheFocusedWindowTakesTheWholeKeyboard) {
  if (!testing::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Zarvo keys test"), 0);
  // xdotool finds the window by its title and, with --sync, waits until it has the focus.
  ASSERT_EQ(std::system("xdotool search --name 'Zarvo keys test' windowfocus --sync >/dev/null 2>&1"), 0);
  // This polls for up to 200 waits of 10 before giving up on the focus.
  for (int i = 0; i < 200 && !pw::HasFocus(); ++i) Wait(10);
  ASSERT_TRUE(pw::HasFocus());
  DisableSystemKeys();
  // This waits so the grab has taken effect before SDL is asked for the grabbed window.
  Wait(50);
  SDL_Window* grabbed = SDL_GetGrabbedWindow();
  ASSERT_NE(grabbed, nullptr);
  EXPECT_NE(SDL_GetWindowFlags(grabbed) & SDL_WINDOW_KEYBOARD_GRABBED, 0u);
  EnableSystemKeys();
  Wait(50);
  EXPECT_EQ(SDL_GetGrabbedWindow(), nullptr);
}

}  // namespace
}  // namespace zarvo
