// OpenDisplay: its steps in order, window modes and names, and the failure paths.
#include <gtest/gtest.h>

#include "core/result_string.h"
#include "tests/support/window_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::Calls;
using testing::CallsOf;

// Fixture for these tests: core(), window(), clock and the recording-module helpers come from
// WindowTest.
class OpenDisplayTest : public testing::WindowTest {};

TEST_F(OpenDisplayTest, WithoutADisplayModuleItFailsAtTheDisplayObjectAndWaitsReturnAtOnce) {
  // Both the display function table and the Display entry of the module table are emptied, so no
  // display module is present.
  core::Modules().display = {};
  core::Modules()[core::Module::Display] = {};
  ::testing::internal::CaptureStderr();
  // OpenDisplay returns 1 on failure and writes the reason to stderr.
  EXPECT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, ""), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no display module"), std::string::npos) << err;
  // The window exists (steps 1 to 8 ran) but nothing after step 9 did.
  EXPECT_NE(core().window, nullptr);
  // Without a pump function the waits and InputText cannot read input, so they must return at once
  // instead of blocking.
  EXPECT_EQ(core().pumpMessages, nullptr);
  EXPECT_FALSE(window().ready);
  EXPECT_FALSE(pw::IsShown());
  std::uint32_t before = clock.milliseconds();
  WaitKey();
  WaitMouse();
  Wait(5000);
  // Even on this path the result is a heap string that the caller frees with FreeResultString.
  char* line = InputText();
  EXPECT_STREQ(line, "");
  FreeResultString(line);
  EXPECT_EQ(clock.milliseconds(), before);  // not a single pump pass ran
}

TEST_F(OpenDisplayTest, StepsRunInOrder) {
  // Recording modules log each call by name. The 2D and particle constructors are replaced too, so
  // their place in the order is logged.
  BindRecordingModules();
  core::Modules()[core::Module::Draw2D].construct = [](void*, void*, void*, void*) { Calls().push_back("2d.Constructor"); };
  core::Modules()[core::Module::Particles].construct = [](void*, void*, void*, void*) {
    Calls().push_back("particles.Constructor");
  };
  ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, "Game"), 0);
  // Only the first 12 calls are fixed. The font call follows them, and later calls depend on how
  // long the settling loop runs.
  std::vector<std::string> head(Calls().begin(), Calls().begin() + 12);
  std::vector<std::string> expected = {
      "display.createDirect3D", "display.handOver(0)", "display.setErrorHandler", "display.overrideWindow",
      "display.setupDisplay(0,640,480,0,1,1)", "display.handOver(1)", "2d.Constructor", "particles.Constructor",
      "display.clearScreen(0,0,0)",
      // The erase and paint sent before showing repaint the framed window.
      "display.endScene", "display.presentScreen", "display.beginScene"};
  EXPECT_EQ(head, expected);
  EXPECT_EQ(Calls()[12], "text.font(Fixedsys,0)");
  EXPECT_TRUE(pw::IsShown());
  EXPECT_TRUE(window().ready);
  EXPECT_EQ(core().windowMode, 1);
  EXPECT_EQ(core().pumpMessages, &PumpMessages);
  EXPECT_NE(core().setCursor, nullptr);
  // The settling loop pumped and refreshed for 100 ms of the clock.
  EXPECT_GE(clock.milliseconds(), 1100u);
  EXPECT_FALSE(CallsOf({"sprites.draw"}).empty());
}

TEST_F(OpenDisplayTest, DeviceSetUpErrorStopsBeforeTheModules) {
  BindRecordingModules();
  // The stub setupDisplay writes its error code into the core error slot and reports failure.
  // OpenDisplay must print that code.
  core::Modules().display.setupDisplay = [](int, int, int, int, int, int) {
    *GetCoreData()->errorSlot = 1501;
    return false;
  };
  core::Modules()[core::Module::Draw2D].construct = [](void*, void*, void*, void*) { Calls().push_back("2d.Constructor"); };
  ::testing::internal::CaptureStderr();
  // A width of 0 is passed; failure here comes from the stub, not from the size.
  EXPECT_EQ(OpenDisplay(1, 0, 480, 32, nullptr, ""), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("1501"), std::string::npos);
  EXPECT_TRUE(CallsOf({"2d."}).empty());
  // The device exists, so displayPresent is set, but no module was constructed and the window
  // never became ready.
  EXPECT_EQ(core().moduleConstructed[kFlag2D], 0);
  EXPECT_TRUE(window().displayPresent);
  EXPECT_FALSE(window().ready);
}

TEST_F(OpenDisplayTest, TitlesNameTheWindowAndItsClass) {
  struct Case {
    const char* title;
    const char* name;
    const char* className;
  } cases[] = {{nullptr, "Zarvo Application", "Zarvo Application12345"}, {"", "", "12345"}, {"Mekora", "Mekora", "Mekora12345"}};
  for (const Case& c : cases) {
    // Each case starts from fresh core data, with a poll hook that moves the clock 1 ms per poll
    // so the waits inside OpenDisplay end.
    InitCoreData();
    pw::SetHeadlessPollHook([this] { clock.advance(1); });
    BindRecordingModules();
    ASSERT_EQ(OpenDisplay(1, 640, 480, 32, nullptr, c.title), 0);
    EXPECT_EQ(pw::Title(), c.name);
    EXPECT_EQ(pw::ClassName(), c.className);
  }
}

// The desktop is 1600 by 900 with a 1600 by 860 work area. Mode 0 stays hidden at the origin, and
// mode 1 is centred: x = (1600 - 800) / 2 = 400, y = (900 - 600) / 2 = 150. Mode 2 fills the work
// area, mode 3 takes the whole screen with depth 16 and a fifth argument of 0, and modes 4 and the
// unknown 9 fill the desktop.
TEST_F(OpenDisplayTest, WindowModesChooseFrameSizeAndPosition) {
  struct Case {
    int mode;
    pw::Rect outer;
    bool shown;
    const char* setup;  // the device gets the window's size; full screen also the depth
  } cases[] = {
      {0, {0, 0, 800, 600}, false, "display.setupDisplay(0,800,600,0,1,1)"},
      {1, {400, 150, 800, 600}, true, "display.setupDisplay(0,800,600,0,1,1)"},
      {2, {0, 0, 1600, 860}, true, "display.setupDisplay(0,1600,860,0,1,1)"},
      {3, {0, 0, 1600, 900}, true, "display.setupDisplay(0,1600,900,16,0,1)"},
      {4, {0, 0, 1600, 900}, true, "display.setupDisplay(0,1600,900,0,1,1)"},
      {9, {0, 0, 1600, 900}, true, "display.setupDisplay(0,1600,900,0,1,1)"},
  };
  for (const Case& c : cases) {
    InitCoreData();
    pw::SetHeadlessPollHook([this] { clock.advance(1); });
    pw::SetHeadlessDesktop({1600, 900}, {0, 0, 1600, 860});
    BindRecordingModules();
    Calls().clear();
    ASSERT_EQ(OpenDisplay(c.mode, 800, 600, 16, nullptr, ""), 0);
    pw::Rect r = pw::OuterRect();
    EXPECT_EQ(r.x, c.outer.x) << c.mode;
    EXPECT_EQ(r.y, c.outer.y) << c.mode;
    EXPECT_EQ(r.width, c.outer.width) << c.mode;
    EXPECT_EQ(r.height, c.outer.height) << c.mode;
    EXPECT_EQ(pw::IsShown(), c.shown) << c.mode;
    EXPECT_EQ(CallsOf({"display.setupDisplay"}).front(), c.setup) << c.mode;
    // However the frame is sized, the display size stays the one asked for, so drawing coordinates
    // do not change with the mode.
    EXPECT_EQ(core().displayWidth, 800);  // the display keeps the requested size
    EXPECT_EQ(core().displayHeight, 600);
    EXPECT_EQ(core().windowMode, c.mode);
  }
}

TEST_F(OpenDisplayTest, AbsurdSizesStillMakeAWindow) {
  // Sizes of zero, negative or beyond the limit are clamped for the frame to between 1 and 16384
  // per side.
  for (auto [w, h] : {std::pair{0, 0}, {-50, -1}, {100000, 70000}}) {
    InitCoreData();
    pw::SetHeadlessPollHook([this] { clock.advance(1); });
    BindRecordingModules();
    ASSERT_EQ(OpenDisplay(1, w, h, 32, nullptr, ""), 0);
    pw::Rect r = pw::OuterRect();
    EXPECT_GE(r.width, 1);
    EXPECT_LE(r.width, 16384);
    EXPECT_GE(r.height, 1);
    EXPECT_LE(r.height, 16384);
    // The requested width is kept unclamped, even when negative.
    EXPECT_EQ(core().windowWidth, w);  // mouse positions still scale to the requested size
  }
}

TEST_F(OpenDisplayTest, AHostedWindowIsClearedWhiteAndPlacedAtTheHostsOrigin) {
  BindRecordingModules();
  // The Files module's constructor is used as a hook to deliver a host's text while OpenDisplay is
  // still bringing up the modules.
  core::Modules()[core::Module::Files].construct = [](void*, void*, void*, void*) {
    // A host's "PARENT|" text arrives while the modules come up.
    pw::SendMessage({pw::kMsgSetText, 0, 0, "PARENT|4242"});
  };
  ASSERT_EQ(OpenDisplay(1, 800, 600, 32, nullptr, ""), 0);
  // The number after "PARENT|" is taken as the host window's handle.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(core().parentWindow), 4242u);
  std::vector<std::string> clears = CallsOf({"display.clearScreen"});
  ASSERT_EQ(clears.size(), 1u);
  // Only one clear runs, and it is white rather than the black of an unhosted window.
  EXPECT_EQ(clears[0], "display.clearScreen(255,255,255)");
  pw::Rect r = pw::OuterRect();
  EXPECT_EQ(r.x, 0);
  // The frame is 640 by 480, not the 800 by 600 that was asked for.
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 480);
}

TEST_F(OpenDisplayTest, CursorsFallBackToTheSystemOnesAndSetCursorSelects) {
  BindRecordingModules();
  ASSERT_EQ(Open(), 0);
  EXPECT_NE(window().arrowCursor, nullptr);
  EXPECT_NE(window().busyCursor, nullptr);
  EXPECT_EQ(pw::CurrentCursor(), window().arrowCursor);
  // setCursor selects by index: 1 is the busy cursor.
  core().setCursor(1);
  EXPECT_EQ(pw::CurrentCursor(), window().busyCursor);
  // An index of 32 or -1 leaves the current cursor unchanged.
  core().setCursor(32);  // out of range: kept
  core().setCursor(-1);
  EXPECT_EQ(pw::CurrentCursor(), window().busyCursor);
  // For index 7 there is no image to load, so the window ends up with no cursor rather than
  // keeping the previous one.
  core().setCursor(7);  // no pointer7.cur: no pointer image
  EXPECT_EQ(pw::CurrentCursor(), nullptr);
}

TEST_F(OpenDisplayTest, RunApplicationEndsNonZeroWithoutADisplayAndStillRunsTheProgram) {
  // A real window is asked for where SDL has no video driver to open it with.
  setenv("ZARVO_VIDEO", "sdl", 1);
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  // Static so the captureless lambda can set it. It is reset because a static keeps its value
  // across runs in the same process.
  static bool ran;
  ran = false;
  ::testing::internal::CaptureStderr();
  int code = RunApplication("", [] {
    WaitKey();  // returns at once: there is no display to wait on
    ran = true;
  });
  ::testing::internal::GetCapturedStderr();
  // The headless backend is restored so later tests in the process do not try to open real
  // windows.
  unsetenv("SDL_VIDEODRIVER");
  setenv("ZARVO_VIDEO", "headless", 1);
  EXPECT_TRUE(ran);
  EXPECT_NE(code, 0);
}

}  // namespace
}  // namespace zarvo
