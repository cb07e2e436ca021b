// Device set-up: validation codes and messages, mode substitution and what it presents, the
// depth-stencil search, the presentation parameters, the software retry and the default state.
#include <gtest/gtest.h>

#include <string>

#include "display/device_internal.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "draw2d/draw2d.h"
#include "platform/window/message_box.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;
namespace pw = platform::window;
using gfx::Format;

// SetUp opens nothing, so each test opens the display itself, often with an adapter built for the
// case; messages returns the recorded message-box texts in the order they appeared.
class SetupTest : public testing::DisplayTest {
 protected:
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& box : pw::RecordedMessageBoxes()) out.push_back(box.text);
    return out;
  }
};

TEST_F(SetupTest, ValidationReportsItsCodeAndKeepsTheDevice) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    int vertexMode, width, height, depth, windowed, lockable;
    int code;
    const char* message;
  } cases[] = {
      {0, 0, 480, 32, 1, 1, 1501, "Invalid display resolution"},
      {0, 640, -5, 32, 1, 1, 1501, "Invalid display resolution"},
      {0, 640, 480, 24, 1, 1, 1514, "Invalid bit depth specified"},
      {0, 640, 480, 8, 1, 1, 1502, "Invalid bit depth specified"},
      {0, 640, 480, 32, 2, 1, 1503, "Invalid display mode specified"},
      {0, 4000, 3000, 16, 1, 1, 1505, "Display mode not supported"},
      {0, 4000, 3000, 32, 1, 1, 1507, "Display mode not supported"},
      {3, 640, 480, 32, 1, 1, 1508, "Unknown vertex processing mode"},
      {0, 640, 480, 32, 1, 2, 1509, "Invalid lockable flag"},
  };
  const gfx::Ref<gfx::Device> before(device());  // held, so a new device cannot reuse its address
  // SetupDisplay takes vertex mode, width, height, depth, windowed and lockable in that order; the
  // cases show that 24 and 8 bits share a message but not a code, and that an unsupported 4000 x
  // 3000 gets 1505 at 16 bits but 1507 at 32.
  for (const Case& c : cases) {
    // Both are reset for each case, so each check sees only that case's code and messages.
    errorSlot = 0;
    pw::ClearRecordedMessageBoxes();
    EXPECT_FALSE(display::SetupDisplay(c.vertexMode, c.width, c.height, c.depth, c.windowed, c.lockable));
    EXPECT_EQ(errorSlot, c.code) << c.message;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(device(), before.get()) << "a refused request leaves the device alone";
  }
}

TEST_F(SetupTest, VertexModesTakeTheirFlags) {
  ASSERT_EQ(Open(), 0);
  // Modes 0 and 64 take flag 64, and modes 1, 2 and 32 take flag 32; mode 1, for instance, expects
  // 32 | 4 = 36.
  for (auto [mode, flag] : {std::pair{0, 64u}, {1, 32u}, {2, 32u}, {32, 32u}, {64, 64u}}) {
    ASSERT_TRUE(display::SetupDisplay(mode, 640, 480, 32, 1, 1)) << mode;
    EXPECT_EQ(display::CurrentSetup().behaviour, flag | 4u) << mode;  // always multithreaded
  }
}

TEST_F(SetupTest, CreationFailuresRetryInSoftwareAndReportByResult) {
  ASSERT_EQ(Open(), 0);
  struct Case {
    std::vector<gfx::Result> failures;
    bool created;
    int deviceFlag;
    int code;
  } cases[] = {
      {{gfx::Result::InvalidCall}, true, 1, 0},
      {{gfx::Result::InvalidCall, gfx::Result::InvalidCall}, false, 0, 1511},
      {{gfx::Result::NotAvailable, gfx::Result::NotAvailable}, false, 0, 1512},
      {{gfx::Result::OutOfMemory, gfx::Result::OutOfMemory}, false, 0, 1513},
      {{gfx::Result::DeviceLost, gfx::Result::DeviceLost}, false, 0, 0},
      {{}, true, 0, 0},
  };
  gfx::Graphics* g = graphics();
  for (const Case& c : cases) {
    errorSlot = 0;
    pw::ClearRecordedMessageBoxes();
    // Each listed result fails one creation attempt in turn, so one entry fails only the first
    // try, and two entries fail the software retry as well.
    g->config().creationFailures.assign(c.failures.begin(), c.failures.end());
    EXPECT_EQ(display::SetupDisplay(0, 640, 480, 32, 1, 1), c.created);
    EXPECT_EQ(device() != nullptr, c.created);
    // deviceFlag is 1 only when the software retry made the device; with no failures the first
    // attempt succeeds and it stays 0.
    EXPECT_EQ(core().deviceFlag, c.deviceFlag);
    // When both attempts fail, the code follows the failing result: InvalidCall gives 1511,
    // NotAvailable 1512 and OutOfMemory 1513, while DeviceLost sets no code yet still fails.
    EXPECT_EQ(errorSlot, c.code);
    if (!c.created) {
      // Every failed creation shows these two messages in this order.
      EXPECT_EQ(messages(), (std::vector<std::string>{"Unable to create device", "Unable to setup 3D device"}));
    }
  }
  // The software retry asks for software vertex processing alone.
  g->config().creationFailures = {gfx::Result::InvalidCall};
  ASSERT_TRUE(display::SetupDisplay(0, 640, 480, 32, 1, 1));
  EXPECT_EQ(core().deviceFlag, 1);
}

TEST_F(SetupTest, AMissingSizeIsSetUpInTheFirstLargerModeAndOnlyItsTopLeftIsShown) {
  ASSERT_EQ(Open(1, 800, 600, 32, testing::AdapterWithModes({{1024, 768}})), 0);
  display::SetupInfo setup = display::CurrentSetup();
  EXPECT_EQ(setup.width, 1024);
  EXPECT_EQ(setup.height, 768);
  // The offsets are the unused size of the larger mode: 1024 - 800 = 224 and 768 - 600 = 168.
  EXPECT_EQ(setup.offsetX, 224);
  EXPECT_EQ(setup.offsetY, 168);
  // Queries still report the requested 800, not the width of the mode that was actually set.
  EXPECT_EQ(ScreenWidth(), 800);

  // Paint the part of the back buffer outside the display green, the last displayed pixel white.
  gfx::Surface* back = display::AsSurface(core().renderSurface);
  ASSERT_EQ(back->width(), 1024);
  Ink(Rgb(0, 255, 0), 0);
  // These two boxes cover exactly the back-buffer area beyond the 800 x 600 display.
  Box(800, 0, 1024, 768);
  Box(0, 600, 1024, 768);
  Dot(799, 599, Rgb(255, 255, 255));
  present();
  const testing::Picture shown = presented();
  EXPECT_EQ(shown.width(), 800);
  EXPECT_EQ(shown.height(), 600);
  EXPECT_EQ(shown.at(799, 599), 0xFFFFFFu);
  // An 800 x 600 presented picture with the white corner and no green shows that only the top-left
  // part reaches the screen.
  EXPECT_EQ(shown.countNot(0x00FF00), 800 * 600);  // nothing green
}

TEST_F(SetupTest, ASizeWithoutAModeLargerInBothDirectionsIsNotSupported) {
  // 1024 x 600 is wider but not taller than 800 x 600.
  EXPECT_EQ(Open(1, 800, 600, 32, testing::AdapterWithModes({{1024, 600}})), 1);
  EXPECT_EQ(errorSlot, 1507);
}

TEST_F(SetupTest, DepthStencilIsTheFirstCandidateTheAdapterTakes) {
  struct Case {
    std::vector<Format> depthFormats;
    std::uint32_t chosen;
  } cases[] = {
      {{Format::D16, Format::D24S8}, 75},   // D24S8 comes first
      {{Format::D16, Format::D32}, 71},     // then D16 lockable, D32, D15S1, D16
      {{Format::D24X4S4, Format::D16}, 80},
  };
  for (const Case& c : cases) {
    // Core data is reset before each reopen, so every case starts from a fresh set-up.
    InitCoreData();
    gfx::AdapterConfig config = testing::AdapterWithModes({{640, 480}});
    // The adapter accepts only these formats, so the search settles on the first of its own
    // candidates that appears here.
    config.depthFormats = c.depthFormats;
    ASSERT_EQ(Open(1, 640, 480, 32, config), 0);
    // chosen is the format's numeric value, checked in both the set-up record and the device's
    // parameters.
    EXPECT_EQ(display::CurrentSetup().depthStencilFormat, c.chosen);
    EXPECT_EQ(static_cast<std::uint32_t>(device()->presentParams().autoDepthStencilFormat), c.chosen);
  }
}

TEST_F(SetupTest, NoDepthStencilFormatIsReportedAndCreationStillTried) {
  gfx::AdapterConfig config = testing::AdapterWithModes({{640, 480}});
  config.depthFormats.clear();
  // With no accepted format, the search reports its own message and creation still runs; it then
  // fails and adds the two creation messages, with code 1511.
  EXPECT_EQ(Open(1, 640, 480, 32, config), 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Failed to find valid stencil buffer", "Unable to create device",
                                                  "Unable to setup 3D device"}));
  EXPECT_EQ(errorSlot, 1511);
}

TEST_F(SetupTest, PresentationParametersAndDefaultState) {
  ASSERT_EQ(Open(), 0);
  gfx::PresentParams p = device()->presentParams();
  EXPECT_EQ(p.backBufferWidth, 640);
  EXPECT_EQ(p.backBufferHeight, 480);
  EXPECT_EQ(p.backBufferFormat, Format::X8R8G8B8);  // the desktop's, in a window
  EXPECT_TRUE(p.windowed);
  EXPECT_EQ(p.swapEffect, gfx::SwapEffect::Copy);
  // A windowed set-up with lockable 1 asks for a lockable back buffer; the full-screen set-up
  // below passes lockable 0 and gets no flags.
  EXPECT_EQ(p.flags, gfx::presentflag::LockableBackBuffer);
  EXPECT_TRUE(p.enableAutoDepthStencil);
  EXPECT_EQ(p.presentationInterval, 1u);
  // deviceFlag 0 means no software retry was needed.
  EXPECT_EQ(core().deviceFlag, 0);

  gfx::Device& d = *device();
  EXPECT_EQ(d.samplerState(0, gfx::ss::MagFilter), 2u);
  EXPECT_EQ(d.samplerState(0, gfx::ss::MinFilter), 2u);
  EXPECT_EQ(d.samplerState(0, gfx::ss::MipFilter), 2u);
  EXPECT_EQ(d.renderState(gfx::rs::DitherEnable), 1u);
  EXPECT_EQ(d.renderState(gfx::rs::ZEnable), 1u);
  EXPECT_EQ(d.renderState(gfx::rs::ShadeMode), 2u);
  EXPECT_EQ(d.renderState(gfx::rs::Lighting), 1u);
  // The objects module's defaults follow the display's: specular on, back faces culled.
  EXPECT_EQ(d.renderState(gfx::rs::SpecularEnable), 1u);
  EXPECT_EQ(d.renderState(gfx::rs::CullMode), static_cast<std::uint32_t>(gfx::Cull::Ccw));
  EXPECT_EQ(d.renderState(gfx::rs::Ambient), 0xFF3F3F3Fu);  // the light module's start: 25 % of white

  // Full screen takes the listed mode's format; 16 bits give a 5-6-5 back buffer.
  ASSERT_TRUE(display::SetupDisplay(0, 640, 480, 16, 0, 0));
  p = device()->presentParams();
  EXPECT_EQ(p.backBufferFormat, Format::R5G6B5);
  EXPECT_FALSE(p.windowed);
  EXPECT_EQ(p.flags, 0u);
  EXPECT_EQ(IsWindowed(), 0);
  EXPECT_EQ(ScreenDepth(), 16);
}

TEST_F(SetupTest, DepthZeroTakesTheDesktopsBits) {
  gfx::AdapterConfig config = testing::AdapterWithModes({{640, 480}});
  config.desktop.format = Format::R5G6B5;
  // Depth 0 is resolved from the desktop format, so R5G6B5 here becomes 16 bits in both the core
  // data and the query.
  ASSERT_EQ(Open(1, 640, 480, 32, config), 0);  // a window asks for depth 0
  EXPECT_EQ(core().displayDepth, 16);
  EXPECT_EQ(ScreenDepth(), 16);
}

TEST_F(SetupTest, TheFramedWindowIsSizedSoItsClientAreaIsTheDisplay) {
  // The outer window grows by 16 and 39 pixels of headless border, so the client area still comes
  // out at exactly 640 x 480.
  pw::SetHeadlessBorders({16, 39});
  ASSERT_EQ(Open(1, 640, 480, 32), 0);
  EXPECT_EQ(pw::ClientSize().width, 640);
  EXPECT_EQ(pw::ClientSize().height, 480);
  EXPECT_TRUE(pw::IsShown());
}

}  // namespace
}  // namespace zarvo
