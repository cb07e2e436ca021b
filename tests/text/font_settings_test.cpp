// Font settings, their queries, rebuilds, the font checklist, the module's entries and the
// double-byte sets drawn into the surface.
#include <cstring>
#include <string>

#include "core/modules.h"
#include "core/result_string.h"
#include "display/display.h"
#include "platform/font/font.h"
#include "tests/text/text_fixture.h"

namespace zarvo::testing {
namespace {

namespace pf = platform::font;

class TextSettings : public TextTest {
 protected:
  void TearDown() override {
    FreeResultString(face);
    TextTest::TearDown();
  }
  std::string Face() {
    face = TextFont(face);
    return face != nullptr ? face : "<null>";
  }
  // Without a glyph texture strings still measure, and draw nothing on the device.
  static void ExpectMeasuredButNotDrawn(gfx::Device& device) {
    EXPECT_EQ(text::GlyphTextureSize(), 0);
    EXPECT_EQ(TextWidth("abc"), 3 * kFixedAdvance);
    const std::uint64_t draws = device.drawCallCount();
    Text(0, 0, "abc");
    EXPECT_EQ(device.drawCallCount(), draws);
  }

  char* face = nullptr;
};

TEST_F(TextSettings, ConstructorStartsWithTheDefaultFont) {
  // The text module made again on the running display, as the core wires it.
  const core::ModuleEntries& module = core::Modules()[core::Module::Text];
  module.destruct();
  module.construct(nullptr, nullptr, nullptr, nullptr);
  module.setErrorHandler(&errorSlot);
  module.passCoreData(&core());
  EXPECT_EQ(Face(), "fixedsys");
  EXPECT_EQ(TextSize(), 12);
  EXPECT_EQ(TextStyle(), 0);
  EXPECT_EQ(TextBackgroundType(), 0);
  EXPECT_EQ(text::GlyphBuildCount(), 1);  // PassCoreData built the glyphs
  EXPECT_GT(text::GlyphTextureSize(), 0);
}

TEST_F(TextSettings, SizesAboveTheLimitBecomeTheLimit) {
  struct Case {
    int size, stored;
  };
  for (Case c : {Case{150, 100}, Case{-5, 100}, Case{100, 100}, Case{0, 0}, Case{20, 20}}) {
    SetTextSize(c.size);
    EXPECT_EQ(TextSize(), c.stored) << c.size;
  }
}

TEST_F(TextSettings, OnlyChangesRebuild) {
  ASSERT_EQ(TextSize(), 12);
  const int builds = text::GlyphBuildCount();
  SetTextSize(12);
  EXPECT_EQ(text::GlyphBuildCount(), builds);
  SetTextSize(14);
  EXPECT_EQ(text::GlyphBuildCount(), builds + 1);
  // -5 is stored as 100, so asking for -5 again is a change (from 100 to -5) and rebuilds too.
  SetTextSize(-5);
  SetTextSize(-5);
  EXPECT_EQ(text::GlyphBuildCount(), builds + 3);
  SetTextToBold();
  SetTextOpaque();
  RebuildFontTexture();
  EXPECT_EQ(text::GlyphBuildCount(), builds + 6);
}

TEST_F(TextSettings, StylesAndBackground) {
  struct Case {
    void (*command)();
    int style, background;
  };
  for (Case c : {Case{SetTextToBold, 2, 0}, Case{SetTextToItalic, 1, 0}, Case{SetTextToBoldItalic, 3, 0},
                 Case{SetTextOpaque, 3, 1}, Case{SetTextToNormal, 0, 1}, Case{SetTextTransparent, 0, 0}}) {
    c.command();
    EXPECT_EQ(TextStyle(), c.style);
    EXPECT_EQ(TextBackgroundType(), c.background);
  }
}

TEST_F(TextSettings, FaceNamesKeepSeventyNineCharacters) {
  EXPECT_EQ(Face(), "Fixedsys");
  const std::string longName(120, 'q');
  SetTextFont(longName.c_str());
  EXPECT_EQ(Face(), longName.substr(0, 79));
  SetTextFont(nullptr);
  EXPECT_EQ(Face(), "");
  SetTextFontWithCharacterSet("DejaVu Sans", 204);
  EXPECT_EQ(Face(), "DejaVu Sans");
  EXPECT_GT(TextWidth("Zarvo"), 0);
}

TEST_F(TextSettings, MeasuresOfTheFixedFont) {
  struct Case {
    const char* text;
    int width, height;
  };
  for (Case c : {Case{"Greetings Human!", 128, 15}, Case{"", 0, 0}, Case{nullptr, 0, 0}, Case{"\x01\x1F\n", 0, 0},
                 Case{"a\nb", 16, 15}, Case{"\xE9\xFF", 16, 15}}) {
    EXPECT_EQ(TextWidth(c.text), c.width) << (c.text ? c.text : "null");
    EXPECT_EQ(TextHeight(c.text), c.height) << (c.text ? c.text : "null");
  }
  // The size does not change the fixed font's 8 x 15 cells.
  SetTextSize(40);
  EXPECT_EQ(TextWidth("abc"), 24);
  EXPECT_EQ(TextHeight("abc"), 15);
}

TEST_F(TextSettings, LargeFontsGrowTheTexture) {
  SetTextFont("DejaVu Sans");
  SetTextSize(100);
  core().inkColour = 0xFF000000;
  core().paperColour = 0;
  EXPECT_EQ(TextHeight("g"), 100);
  // Every glyph of a 100-pixel font needs far more than the 1024 texels "g" alone would ask for.
  EXPECT_EQ(text::GlyphTextureSize(), 2048);
  Clear(kWhite);
  Text(0, 0, "\xFF");  // the last glyph, placed last
  int marked = 0;
  const Picture picture = snapshot();
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 100; ++x) marked += picture.at(x, y) != kWhite ? 1 : 0;
  }
  EXPECT_GT(marked, 0);
}

TEST_F(TextSettings, ChecklistListsTheFontFamilies) {
  const std::vector<std::string> families = pf::FontFamilies();
  ASSERT_FALSE(families.empty());
  PerformChecklistForFonts();
  EXPECT_EQ(core().checklistHasStrings, 1);
  EXPECT_EQ(core().checklistHasValues, 0);
  EXPECT_EQ(core().checklistReady, 1);
  ASSERT_EQ(core().checklistCount, static_cast<int>(families.size()));
  bool fixedsys = false;
  for (int i = 0; i < core().checklistCount; ++i) {
    EXPECT_EQ(core().checklist[i].string, families[i]) << i;
    fixedsys = fixedsys || families[i] == "Fixedsys";
  }
  EXPECT_TRUE(fixedsys);
}

TEST_F(TextSettings, ChecklistStopsWhereMemoryRunsOut) {
  core().memoryService = FailingMemoryService;
  PerformChecklistForFonts();
  EXPECT_EQ(core().checklistCount, 0);
  EXPECT_EQ(core().checklistReady, 0);
}

TEST_F(TextSettings, DeviceResetKeepsTheSettings) {
  SetTextFont("DejaVu Sans");
  SetTextSize(20);
  SetTextToBold();
  const int width = TextWidth("Zarvo");
  text::RefreshD3D(0);
  EXPECT_EQ(text::GlyphTextureSize(), 0);
  const std::uint64_t draws = DrawCalls();
  Text(0, 0, "nothing to draw with");
  EXPECT_EQ(DrawCalls(), draws);
  text::RefreshD3D(1);
  EXPECT_EQ(Face(), "DejaVu Sans");
  EXPECT_EQ(TextSize(), 20);
  EXPECT_EQ(TextStyle(), 2);
  EXPECT_EQ(TextWidth("Zarvo"), width);
  Text(0, 0, "drawn again");
  EXPECT_GT(DrawCalls(), draws);
}

TEST_F(TextSettings, WithoutADeviceTextMeasuresButDrawsNothing) {
  // Every device creation fails, also the one that would bring the old mode back.
  const gfx::Ref<gfx::Device> released(device());
  graphics()->config().creationFailures.assign(4, gfx::Result::OutOfMemory);
  SetDisplayMode(800, 600, 32);
  ASSERT_EQ(device(), nullptr);
  SetTextFont("Fixedsys");
  ExpectMeasuredButNotDrawn(*released.get());
}

// A device that takes none of the glyph texture formats.
class NoGlyphFormat : public TextSettings {
 protected:
  void SetUp() override {
    gfx::AdapterConfig config = gfx::HeadlessAdapterConfig();
    config.textureFormats = {gfx::Format::Dxt1};
    StartOn(config);
  }
};

TEST_F(NoGlyphFormat, TextureFailureIsShownAndNothingIsDrawn) {
  const std::vector<std::string> messages = Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Unable to create font texture in text library");
  ExpectMeasuredButNotDrawn(*device());
}

// A device whose textures are at most 256 texels wide: the glyphs are made smaller to fit and
// drawn back at their full size.
class SmallTextures : public TextSettings {
 protected:
  void SetUp() override {
    gfx::AdapterConfig config = gfx::HeadlessAdapterConfig();
    config.caps.maxTextureWidth = config.caps.maxTextureHeight = 256;
    StartOn(config);
  }
};

TEST_F(SmallTextures, GlyphsAreScaledIntoTheLimit) {
  SetTextFont("DejaVu Sans");
  SetTextSize(30);
  EXPECT_EQ(text::GlyphTextureSize(), 256);
  core().inkColour = 0xFF000000;
  core().paperColour = 0;
  // Widths stay those of the full-size font (give or take the rounding of the smaller one).
  const int width = TextWidth("MMMM");
  EXPECT_GT(width, 4 * 15);
  const Picture picture = Drawn(kWhite, [] { Text(10, 10, "MMMM"); });
  int rightmost = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (picture.at(x, y) != kWhite) rightmost = std::max(rightmost, x);
    }
  }
  EXPECT_GT(rightmost, 10 + width * 3 / 4);
  EXPECT_LT(rightmost, 10 + width + 8);
}

TEST_F(SmallTextures, AFontOfOneSizeKeepsItsWidthsAndLeavesOutWhatFindsNoRoom) {
  core().inkColour = 0xFF000000;
  core().paperColour = 0;
  EXPECT_EQ(text::GlyphTextureSize(), 256);
  EXPECT_EQ(TextWidth("abc"), 3 * kFixedAdvance);
  const Picture first = Drawn(kWhite, [] { Text(10, 10, "A"); });
  EXPECT_NE(first, Drawn(kWhite, [] {}));
  // 15 rows of 11 glyphs fit in 256 texels: codes from 197 have no texels and draw nothing.
  EXPECT_EQ(Drawn(kWhite, [] { Text(10, 10, "\xC5\xFF"); }), Drawn(kWhite, [] {}));
}

// Fonts of the double-byte character sets are drawn by the font straight into the surface, on a
// desktop (and so a windowed back buffer) of 32 or 16 bits.
class SurfaceMode : public TextSettings, public ::testing::WithParamInterface<gfx::Format> {
 protected:
  void SetUp() override {
    gfx::AdapterConfig config = gfx::HeadlessAdapterConfig();
    config.desktop.format = GetParam();
    StartOn(config);
  }
};

TEST_P(SurfaceMode, DoubleByteSetsDrawIntoTheSurface) {
  SetTextFontWithCharacterSet("DejaVu Sans", pf::kShiftJisCharacterSet);
  EXPECT_EQ(text::GlyphTextureSize(), 0);
  EXPECT_EQ(TextHeight("Hello"), 12);  // every height is the size in this mode
  core().inkColour = 0xFFFF0000;
  core().paperColour = 0xFF0000FF;
  const std::uint64_t draws = DrawCalls();
  const Picture picture = Drawn(kWhite, [] { Text(20, 30, "Hello"); });
  EXPECT_EQ(DrawCalls(), draws);

  // What the font itself draws: red where the font puts ink, the rest untouched.
  const auto font = pf::CreateFont({"DejaVu Sans", 12, pf::kWeightNormal, false, pf::kShiftJisCharacterSet});
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(TextWidth("Hello"), font->Measure("Hello").cx);
  std::vector<std::uint32_t> expected(kScreenWidth * kScreenHeight, 0xFFFFFFFF);
  font->DrawText("Hello", {reinterpret_cast<std::uint8_t*>(expected.data()), kScreenWidth * 4, kScreenWidth, kScreenHeight},
                 20, 30, {0xFFFF0000, 0xFF0000FF, false});
  int red = 0, wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t want = expected[static_cast<std::size_t>(y) * kScreenWidth + x] & 0xFFFFFF;
      red += want == 0xFF0000 ? 1 : 0;
      wrong += picture.at(x, y) != want ? 1 : 0;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(wrong, 0);

  // Opaque text fills its cells with the paper.
  SetTextOpaque();
  const Picture opaque = Drawn(kWhite, [] { Text(20, 30, "Hello"); });
  EXPECT_EQ(opaque.at(20, 30), 0x0000FFu);
}

INSTANTIATE_TEST_SUITE_P(Formats, SurfaceMode, ::testing::Values(gfx::Format::X8R8G8B8, gfx::Format::R5G6B5),
                         [](const auto& info) { return info.param == gfx::Format::R5G6B5 ? "R5G6B5" : "X8R8G8B8"; });

}  // namespace
}  // namespace zarvo::testing
