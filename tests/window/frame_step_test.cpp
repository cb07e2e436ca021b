// The frame step: order of the 2D steps, cameras and presents; the camera mask; pacing.
#include <gtest/gtest.h>

#include <climits>

#include "tests/support/window_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;
using testing::Calls;
using testing::CallsOf;
using Log = std::vector<std::string>;

class FrameStepTest : public testing::WindowTest {
 protected:
  // Each id becomes a recording camera before the display is opened.
  void OpenWithCameras(std::vector<int> ids) {
    BindRecordingModules(std::move(ids));
    ASSERT_EQ(Open(), 0);
  }
  // One frame step, its calls only.
  Log Step() {
    Calls().clear();
    Refresh();
    return Calls();
  }
};

// The calls one camera pass makes, in order. The hook's second number is the loop pass, as the
// loop-count test shows.
const Log kCameraPasses = {"objects.stencilStart", "world.draw",         "cameras.hook(0,0)",
                           "extension.update",     "terrain.ordinary",   "objects.drawMain",
                           "particles.updateAndDraw", "objects.drawTransparent", "objects.stencilEnd",
                           "terrain.late",         "objects.drawOverlays"};

// Joins the parts in order into one expected log.
Log Concat(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// By default the sprites are drawn and the scene is ended, presented and begun again before camera
// 0 renders. Placement is recorded last.
TEST_F(FrameStepTest, DefaultOrderPresentsBeforeTheCamerasAndDrawsSpritesFirst) {
  OpenWithCameras({0});
  Log expected = Concat({{"music.update", "sound.update", "video.update", "world.collision", "objects.autoCollision",
                          "sprites.save", "sprites.draw", "display.endScene", "display.presentScreen",
                          "display.beginScene", "sprites.restore", "cameras.begin(0)"},
                         kCameraPasses,
                         {"cameras.next(1)", "world.recordPositions", "objects.rememberPlacement"}});
  EXPECT_EQ(Step(), expected);
}

TEST_F(FrameStepTest, PresentAfterCamerasAndSpritesLast) {
  OpenWithCameras({0});
  // Both orders switch together here, so the present and the sprite restore move after the camera
  // pass.
  PresentAfterCameras();
  DrawSpritesLast();
  Log expected = Concat({{"music.update", "sound.update", "video.update", "world.collision", "objects.autoCollision",
                          "sprites.save", "sprites.draw", "cameras.begin(0)"},
                         kCameraPasses,
                         {"cameras.next(1)", "display.endScene", "display.presentScreen", "display.beginScene",
                          "sprites.restore", "world.recordPositions", "objects.rememberPlacement"}});
  EXPECT_EQ(Step(), expected);
  // Sprites last with the present first: sprites come after the new scene begins.
  PresentBeforeCameras();
  Log calls = Step();
  // Position of the first matching call; a name that is not logged gives the log's length.
  auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
  EXPECT_LT(at("display.beginScene"), at("sprites.draw"));
  EXPECT_LT(at("sprites.restore"), at("sprites.draw"));
}

// With every mask bit clear, no drawing, collision or present happens, but the cameras are still
// walked: one begin and a next per camera.
TEST_F(FrameStepTest, CameraMaskZeroRendersAndPresentsNothing) {
  OpenWithCameras({0, 1, 2});
  SetRefreshMask(0);
  EXPECT_EQ(Step(), (Log{"music.update", "sound.update", "video.update", "cameras.begin(1)", "cameras.next(0)",
                         "cameras.next(0)", "cameras.next(0)"}));
}

// Only camera 0's bit is set, so it alone runs its hook, and the frame is still presented once.
TEST_F(FrameStepTest, CameraMaskOneRendersOnlyCameraZeroAndPresents) {
  OpenWithCameras({0, 1, 2});
  SetRefreshMask(1);
  Log calls = Step();
  EXPECT_EQ(CallsOf({"cameras."}), (Log{"cameras.begin(0)", "cameras.hook(0,0)", "cameras.next(0)", "cameras.next(0)",
                                        "cameras.next(0)"}));
  EXPECT_EQ(CallsOf({"display.presentScreen"}).size(), 1u);
}

TEST_F(FrameStepTest, HighCamerasAreRenderedAndSetUpTheNext) {
  // Camera 31 reads its own bit but has no bit 32 for the next one; cameras past 31 always render.
  OpenWithCameras({0, 31, 40});
  // Bits 0 and 31 are set. With mask 1, camera 31 is skipped, yet camera 40 still renders.
  SetRefreshMask(0x80000001u);
  Step();
  EXPECT_EQ(CallsOf({"cameras."}), (Log{"cameras.begin(0)", "cameras.hook(0,0)", "cameras.next(0)",
                                        "cameras.hook(31,0)", "cameras.next(1)", "cameras.hook(40,0)",
                                        "cameras.next(1)"}));
  SetRefreshMask(1);
  Step();
  EXPECT_EQ(CallsOf({"cameras.hook"}), (Log{"cameras.hook(0,0)", "cameras.hook(40,0)"}));
}

// A loop count of 2 runs camera 0's passes twice, with pass numbers 0 and 1. The step resets
// frameCounterA from 7 to 0.
TEST_F(FrameStepTest, CameraLoopCountRepeatsThePasses) {
  OpenWithCameras({0});
  core().cameraLoopCount = 2;
  core().frameCounterA = 7;
  Step();
  EXPECT_EQ(CallsOf({"cameras.hook"}), (Log{"cameras.hook(0,0)", "cameras.hook(0,1)"}));
  EXPECT_EQ(core().frameCounterA, 0);
}

// Absent modules are passed over without breaking the order of the rest; display calls still
// happen.
TEST_F(FrameStepTest, AbsentModulesAreSkipped) {
  OpenWithCameras({0});
  core::Modules().cameras = {};
  core::Modules().sprites = {};
  core::Modules().objects = {};
  EXPECT_EQ(Step(), (Log{"music.update", "sound.update", "video.update", "world.collision", "display.endScene",
                         "display.presentScreen", "display.beginScene", "world.recordPositions"}));
}

// The first refresh only begins a scene. There is nothing open yet to end or present.
TEST_F(FrameStepTest, NothingIsEndedOrPresentedBeforeTheFirstSceneOpens) {
  BindRecordingModules();
  window().ready = true;  // as if OpenDisplay had got this far without any frame step yet
  EXPECT_EQ(CallsOf({"display."}), Log{});
  Refresh();
  EXPECT_EQ(CallsOf({"display."}), (Log{"display.beginScene"}));
  EXPECT_TRUE(frame().sceneOpen);
}

// Until the window is ready, a step runs only the media updates.
TEST_F(FrameStepTest, NotReadyMeansNoDrawing) {
  BindRecordingModules();
  EXPECT_EQ(Step(), (Log{"music.update", "sound.update", "video.update"}));
}

// With automatic refresh off, pumping draws nothing. The first manual step ends the open scene
// without presenting; later steps present. idleSleep follows the setting.
TEST_F(FrameStepTest, ManualRefreshEndsTheFirstSceneWithoutPresenting) {
  OpenWithCameras({});
  AutoRefreshOff();
  EXPECT_FALSE(window().idleSleep);
  Calls().clear();
  PumpAndRefresh();  // no automatic refresh any more
  EXPECT_TRUE(CallsOf({"display."}).empty());
  Step();
  EXPECT_EQ(CallsOf({"display."}), (Log{"display.endScene", "display.beginScene"}));
  Step();
  EXPECT_EQ(CallsOf({"display."}), (Log{"display.endScene", "display.presentScreen", "display.beginScene"}));
  AutoRefreshOn();
  EXPECT_TRUE(window().idleSleep);
}

TEST_F(FrameStepTest, RefreshRateRules) {
  struct Case {
    int rate;
    std::uint32_t fixed, limit;
  } cases[] = {{60, 15, 0}, {1000, 0, 0}, {1, 900, 0}, {0, 0, 0}, {-50, 0, 50}, {INT_MIN, 0, 2147483648u}};
  for (const Case& c : cases) {
    SetRefreshRate(c.rate);
    EXPECT_EQ(frame().fixedInterval, c.fixed) << c.rate;
    EXPECT_EQ(frame().limitInterval, c.limit) << c.rate;
  }
}

TEST_F(FrameStepTest, NegativeRateSkipsStepsWithinTheLimit) {
  OpenWithCameras({});
  SetRefreshRate(-50);
  // 50 ms pass first, so the first step is already due under the limit.
  clock.advance(50);
  EXPECT_FALSE(Step().empty());
  clock.advance(49);
  EXPECT_TRUE(Step().empty());  // 49 ms after the last step: skipped, not waited for
  clock.advance(1);
  EXPECT_FALSE(Step().empty());
}

TEST_F(FrameStepTest, FixedIntervalWaitsInThePump) {
  OpenWithCameras({});
  SetRefreshRate(60);  // 15 ms
  Step();
  std::uint32_t before = clock.milliseconds();
  Log calls = Step();
  // The wait advances the clock one millisecond per pump pass, so it ends exactly at the 15 ms
  // interval.
  EXPECT_EQ(clock.milliseconds() - before, 15u);  // one pump pass per millisecond until due
  EXPECT_EQ(CallsOf({"music.update"}).size(), 0u);  // the media updates are not run by a paced step
  EXPECT_EQ(CallsOf({"display.presentScreen"}).size(), 1u);
}

TEST_F(FrameStepTest, QuitSeenDuringTheFixedIntervalEndsTheStepWithoutDrawing) {
  OpenWithCameras({0});
  SetRefreshRate(60);
  Step();
  // The quit arrives while the step waits out its interval. The step returns with no calls and
  // records quitSeen.
  pw::PostQuit(0);
  EXPECT_TRUE(Step().empty());
  EXPECT_TRUE(window().quitSeen);
}

// PumpAndRefresh runs the media updates twice before the automatic refresh presents once.
// RefreshAndPump ends with them instead.
TEST_F(FrameStepTest, PumpAndRefreshRunsTheMediaUpdatesThenTheAutomaticRefresh) {
  OpenWithCameras({});
  Calls().clear();
  PumpAndRefresh();
  Log calls = Calls();
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(Log(calls.begin(), calls.begin() + 6),
            (Log{"music.update", "sound.update", "video.update", "music.update", "sound.update", "video.update"}));
  EXPECT_EQ(CallsOf({"display.presentScreen"}).size(), 1u);
  Calls().clear();
  RefreshAndPump();
  EXPECT_EQ(Log(Calls().end() - 3, Calls().end()), (Log{"music.update", "sound.update", "video.update"}));
}

}  // namespace
}  // namespace zarvo
