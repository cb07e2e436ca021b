// The adapter table: its mode list without repeats, the queries on it and the checklists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/result_string.h"
#include "display/display.h"
#include "display/display_internal.h"
#include "platform/window/window.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;
using gfx::Format;

// A display fixture with helpers that open a fake adapter offering exactly the given modes and
// that read back the checklist texts.
class AdapterTest : public testing::DisplayTest {
 protected:
  // An adapter with exactly these modes, on a 640 x 480 desktop.
  void OpenWith(std::vector<gfx::DisplayMode> modes) {
    gfx::AdapterConfig config;
    config.desktop = {640, 480, 60, Format::X8R8G8B8};
    config.modes = std::move(modes);
    // Open returns 0 on success. An ASSERT inside this helper leaves only the helper, not the
    // calling test.
    ASSERT_EQ(Open(1, 640, 480, 32, config), 0);
  }

  std::vector<std::string> checklistStrings() {
    std::vector<std::string> out;
    // The read is bounded by checklistCount, not by the array's capacity.
    for (int i = 0; i < core().checklistCount; ++i) out.emplace_back(core().checklist[i].string);
    return out;
  }
};

TEST_F(AdapterTest, RepeatsOfASizeAndBitsAreListedOnce) {
  OpenWith({{640, 480, 60, Format::X8R8G8B8},
            {640, 480, 72, Format::X8R8G8B8},
            {640, 480, 75, Format::X8R8G8B8},
            {800, 600, 60, Format::X8R8G8B8},
            {640, 480, 60, Format::A8R8G8B8},
            {640, 480, 60, Format::R5G6B5}});
  // The three refresh rates of 640 x 480 X8R8G8B8 fold into one mode. Other formats at that size
  // stay separate, and modes keep the order in which they were first seen.
  auto modes = display::AdapterModes();
  ASSERT_EQ(modes.size(), 4u);
  EXPECT_EQ(modes[0].format, 22u);  // X8R8G8B8 640 x 480, once for three refresh rates
  EXPECT_EQ(modes[1].width, 800);
  EXPECT_EQ(modes[2].format, 21u);  // the same size in A8R8G8B8 stays a mode of its own
  EXPECT_EQ(modes[3].format, 23u);
}

TEST_F(AdapterTest, DisplayModeChecklistHasOneEntryPerSizeAndBitsAndOnlyDeepModes) {
  OpenWith({{640, 480, 60, Format::X8R8G8B8},
            {800, 600, 60, Format::X8R8G8B8},
            {640, 480, 60, Format::A8R8G8B8},
            {640, 480, 60, Format::R5G6B5},
            {1024, 768, 60, Format::A2R10G10B10},  // counts 0 bits: never listed
            {320, 200, 60, Format::R8G8B8},        // 24-bit modes are not read at all
            {320, 200, 60, Format::P8}});
  // Both 640 x 480 32-bit formats merge into one entry. The A2R10G10B10, 24-bit and P8 modes are
  // absent from the result.
  PerformChecklistForDisplayModes();
  EXPECT_EQ(checklistStrings(), (std::vector<std::string>{"800x600x32", "640x480x32", "640x480x16"}));
  EXPECT_EQ(core().checklistReady, 1);
  EXPECT_EQ(core().checklistHasValues, 1);
  EXPECT_EQ(core().checklistHasStrings, 1);
  // Each entry also carries the width, height and depth as values 0 to 2.
  const ChecklistEntry& first = core().checklist[0];
  EXPECT_EQ(first.values[0], 800);
  EXPECT_EQ(first.values[1], 600);
  EXPECT_EQ(first.values[2], 32);
}

TEST_F(AdapterTest, CheckDisplayModeMatchesSizeAndDepth) {
  OpenWith({{640, 480, 60, Format::X8R8G8B8}, {800, 600, 60, Format::X1R5G5B5}});
  // The depth must equal the mode's bit count: X8R8G8B8 counts 32 and X1R5G5B5 counts 16. A depth
  // of 24 or 0 matches nothing.
  EXPECT_EQ(CheckDisplayMode(640, 480, 32), 1);
  EXPECT_EQ(CheckDisplayMode(640, 480, 16), 0);
  EXPECT_EQ(CheckDisplayMode(800, 600, 16), 1);
  EXPECT_EQ(CheckDisplayMode(640, 480, 24), 0);
  EXPECT_EQ(CheckDisplayMode(640, 480, 0), 0);
  EXPECT_EQ(CheckDisplayMode(1024, 768, 32), 0);
}

TEST_F(AdapterTest, ModeTextChecksItsIndexAndStaysInsideTheBuffer) {
  OpenWith({{640, 480, 60, Format::X8R8G8B8}, {1024, 768, 60, Format::A2R10G10B10}});
  char buffer[32];
  GetDisplayModeText(0, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "640 x 480 x 32");
  GetDisplayModeText(1, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "1024 x 768 x 16");  // any format but 20..22 reports 16
  // Indices outside 0 to 1 leave the buffer empty instead of keeping its old text.
  for (int index : {-1, 2, 1000000}) {
    std::strcpy(buffer, "unchanged?");
    GetDisplayModeText(index, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "") << index;
  }
  char small[8];
  std::memset(small, '#', sizeof small);
  // With size 5, four characters and the terminator are written, and the byte after them stays #.
  GetDisplayModeText(0, small, 5);
  EXPECT_STREQ(small, "640 ");
  EXPECT_EQ(small[5], '#');  // nothing written past the size given
  GetDisplayModeText(0, nullptr, 32);  // a null buffer does nothing
}

TEST_F(AdapterTest, TheSoftwareAdapterDescribesItselfHonestly) {
  OpenWith({{640, 480, 60, Format::X8R8G8B8}, {640, 480, 60, Format::A2R10G10B10}, {800, 600, 60, Format::A2R10G10B10}});
  EXPECT_EQ(GetAdapterCount(), 1);
  EXPECT_EQ(IsHardwareDevice(), 0);
  // The name comes back as a result string, so it is released through FreeResultString.
  char* name = GetCardName(nullptr);
  EXPECT_STREQ(name, "Zarvo software device");
  FreeResultString(name);
  // The enumeration asked about A2R10G10B10 last.
  EXPECT_EQ(GetModeCountOfFormat(), 2);
  // The graphics-card checklist holds only the adapter's name and carries no values.
  PerformChecklistForGraphicsCards();
  ASSERT_EQ(core().checklistCount, 1);
  EXPECT_STREQ(core().checklist[0].string, "Zarvo software device");
  EXPECT_EQ(core().checklistHasValues, 0);
}

TEST_F(AdapterTest, CreatingTheDisplayKeepsTheScreenSaverAwayForThisProcess) {
  ASSERT_EQ(Open(), 0);
  EXPECT_TRUE(platform::window::ScreenSaverInhibited());
}

}  // namespace
}  // namespace zarvo
