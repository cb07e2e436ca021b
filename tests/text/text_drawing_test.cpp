// Drawing strings from the glyph texture: positions, line feeds, batches, colours and the
// texels of every glyph.
#include <string>

#include "display/device_internal.h"
#include "display/display.h"
#include "platform/font/font.h"
#include "tests/text/text_fixture.h"

namespace zarvo::testing {
namespace {

namespace pf = platform::font;

constexpr std::uint32_t kSilver = 0xC0C0C0;

// Screen colour of a channel with coverage: ink baked into a 4-4-4-4 texel keeps byte / 16,
// which the device widens back to n * 17.
constexpr std::uint32_t Baked(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return (red / 16 * 17) << 16 | (green / 16 * 17) << 8 | (blue / 16 * 17);
}

// Black text on zero paper, on a white screen.
class TextDrawing : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    core().inkColour = 0xFF000000;
    core().paperColour = 0;
  }

  // Printable characters of the current font adding up to `width` pixels ("" when none do).
  static std::string StringOfWidth(int width) {
    std::vector<std::string> made(static_cast<std::size_t>(width) + 1);
    std::vector<bool> reached(made.size(), false);
    reached[0] = true;
    for (int sum = 0; sum < width; ++sum) {
      if (!reached[sum]) continue;
      for (char c = '!'; c <= '~'; ++c) {
        const char one[2] = {c, 0};
        const int next = sum + TextWidth(one);
        if (next > sum && next <= width && !reached[next]) {
          reached[next] = true;
          made[next] = made[sum] + c;
        }
      }
    }
    return made[width];
  }
};

TEST_F(TextDrawing, CenterTextStartsHalfTheWidthLeftOfX) {
  // A proportional face, so that a width of 101 can be made from its characters.
  SetTextFont("DejaVu Sans");
  const std::string text = StringOfWidth(101);
  ASSERT_EQ(TextWidth(text.c_str()), 101) << text;
  const Picture centred = Drawn(kWhite, [&] { CenterText(300, 250, text.c_str()); });
  const Picture placed = Drawn(kWhite, [&] { Text(250, 250, text.c_str()); });
  EXPECT_EQ(centred, placed);
  EXPECT_GT(placed.countNot(kWhite, 250, 250, 351, 270), 0);
}

TEST_F(TextDrawing, LineFeedContinuesAtTheStartOneGlyphLower) {
  // A line is as tall as the space's glyph quad: its cell and the texel row below it.
  const int line = TextHeight(" ") + 1;
  ASSERT_EQ(line, kQuadHeight);
  const Picture twoLines = Drawn(kWhite, [] { Text(10, 20, "AB\nC"); });
  const Picture apart = Drawn(kWhite, [&] {
    Text(10, 20, "AB");
    Text(10, 20 + line, "C");
  });
  EXPECT_EQ(twoLines, apart);
  // Other control codes take no room.
  EXPECT_EQ(Drawn(kWhite, [] { Text(10, 20, "A\x01\tB"); }), Drawn(kWhite, [] { Text(10, 20, "AB"); }));
}

TEST_F(TextDrawing, FiftyCharactersGoInOneDrawCall) {
  struct Case {
    int characters;
    std::uint64_t draws;
  };
  Text(0, 0, "warm");  // the first text builds the glyphs for the colours
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{50, 1}, Case{51, 2}, Case{100, 2}, Case{101, 3}}) {
    const std::uint64_t before = DrawCalls();
    Text(0, 100, std::string(static_cast<std::size_t>(c.characters), 'x').c_str());
    EXPECT_EQ(DrawCalls() - before, c.draws) << c.characters << " characters";
  }
  // Characters without a glyph fill no batch.
  const std::uint64_t before = DrawCalls();
  Text(0, 100, "\n\x01\x1F");
  Text(0, 100, nullptr);
  EXPECT_EQ(DrawCalls(), before);
}

TEST_F(TextDrawing, InkChangesWithZeroPaperCostNoRebuild) {
  Text(0, 0, "A");
  const int builds = text::GlyphBuildCount();
  core().inkColour = 0xFFFF0000;
  Text(0, 0, "A");
  core().inkColour = 0xFF00FF00;
  Text(0, 0, "A");
  EXPECT_EQ(text::GlyphBuildCount(), builds);

  core().paperColour = 0xFF0000FF;
  Text(0, 0, "A");
  EXPECT_EQ(text::GlyphBuildCount(), builds + 1);
  // With a paper the ink is baked in, so changing it rebuilds too.
  core().inkColour = 0xFFFF0000;
  Text(0, 0, "A");
  EXPECT_EQ(text::GlyphBuildCount(), builds + 2);
  Text(0, 0, "A");
  EXPECT_EQ(text::GlyphBuildCount(), builds + 2);
}

TEST_F(TextDrawing, GlyphColours) {
  // A pixel the font draws for "H" and one it leaves empty, both inside the character's cell.
  const auto font = pf::CreateFont({"Fixedsys", 12});
  ASSERT_NE(font, nullptr);
  std::vector<std::uint32_t> cell(kFixedAdvance * kFixedHeight, pf::kGlyphOff);
  font->DrawCharacterCell('H', {reinterpret_cast<std::uint8_t*>(cell.data()), kFixedAdvance * 4, kFixedAdvance, kFixedHeight}, 0, 0);
  int on = -1, off = -1;
  for (int i = 0; i < static_cast<int>(cell.size()); ++i) (cell[i] == pf::kGlyphOn ? on : off) = i;
  ASSERT_GE(on, 0);
  ASSERT_GE(off, 0);

  struct Case {
    const char* name;
    Colour ink, paper;
    bool opaque;
    std::uint32_t glyph, empty;
  };
  const Case cases[] = {
      {"ink from the vertex colour", 0xFF123456, 0, false, 0x123456, kSilver},
      {"ink 0 drawn as the darkest grey", 0, 0, false, 0x010101, kSilver},
      {"baked ink", 0xFFC86432, 0xFF0000FF, false, Baked(0xC8, 0x64, 0x32), kSilver},
      {"baked ink on opaque paper", 0xFFC86432, 0xFF2080FF, true, Baked(0xC8, 0x64, 0x32), Baked(0x20, 0x80, 0xFF)},
      {"opaque with zero paper", 0xFF123456, 0, true, 0x123456, kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.opaque ? SetTextOpaque() : SetTextTransparent();
    core().inkColour = c.ink;
    core().paperColour = c.paper;
    const Picture picture = Drawn(kSilver, [] { Text(40, 50, "H"); });
    EXPECT_EQ(picture.at(40 + on % kFixedAdvance, 50 + on / kFixedAdvance), c.glyph);
    EXPECT_EQ(picture.at(40 + off % kFixedAdvance, 50 + off / kFixedAdvance), c.empty);
  }
}

// Every glyph, the last codes included, comes from its own texels: the screen shows exactly the
// pixels the font draws for the character.
TEST_F(TextDrawing, EveryGlyphLandsOnItsOwnTexels) {
  // 224 cells of 8 x 15 with the 16-pixel gap take 11 to a row and 21 rows of 17 pixels: more
  // than 256 texels, so the texture has to be 512.
  Text(0, 0, "A");
  EXPECT_EQ(text::GlyphTextureSize(), 512);
  const auto font = pf::CreateFont({"Fixedsys", 12});
  ASSERT_NE(font, nullptr);
  for (int code = 32; code <= 255; ++code) {
    const char one[2] = {static_cast<char>(code), 0};
    const Picture picture = Drawn(kWhite, [&] { Text(100, 100, one); });
    std::vector<std::uint32_t> cell(kQuadWidth * kQuadHeight, pf::kGlyphOff);
    font->DrawCharacterCell(static_cast<std::uint8_t>(code),
                            {reinterpret_cast<std::uint8_t*>(cell.data()), kQuadWidth * 4, kQuadWidth, kQuadHeight}, 0, 0);
    int wrong = 0;
    for (int y = 0; y < kQuadHeight; ++y) {
      for (int x = 0; x < kQuadWidth; ++x) {
        const std::uint32_t expected = cell[y * kQuadWidth + x] == pf::kGlyphOn ? kBlack : kWhite;
        wrong += picture.at(100 + x, 100 + y) != expected ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0) << "code " << code;
    EXPECT_EQ(picture.countNot(kWhite),
              picture.countNot(kWhite, 100, 100, 100 + kQuadWidth, 100 + kQuadHeight))
        << "code " << code << " drew outside its quad";
  }
}

TEST_F(TextDrawing, GreetingSitsInItsBoxAndNowhereElse) {
  const char* greeting = "Greetings Human!";
  ASSERT_EQ(TextWidth(greeting), 16 * kFixedAdvance);
  ASSERT_EQ(TextHeight(greeting), kFixedHeight);
  const Picture picture = Drawn(kSilver, [&] { CenterText(300, 250, greeting); });
  // Centred on x = 300: 128 pixels from x = 236, 15 rows from y = 250.
  const int left = 300 - 64, top = 250, right = left + 128, bottom = top + kFixedHeight;
  int inside = 0, outside = 0, otherColours = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t p = picture.at(x, y);
      const bool inBox = x >= left && x < right && y >= top && y < bottom;
      if (p == kBlack) (inBox ? inside : outside) += 1;
      if (p != kBlack && p != kSilver) ++otherColours;
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(otherColours, 0);
  // The first column of "G" and the last of "!" are within the box's ends.
  EXPECT_GT(picture.countNot(kSilver, left, top, left + kFixedAdvance, bottom), 0);
  EXPECT_GT(picture.countNot(kSilver, right - kFixedAdvance, top, right, bottom), 0);
}

// A mode change rebuilds the device between the two refresh broadcasts: the glyphs are made
// again on the new device, for its surface's format, and the old device is never drawn on.
TEST_F(TextDrawing, AModeChangeRemakesTheGlyphsOnTheNewDevice) {
  const Picture before = Drawn(kWhite, [] { Text(10, 10, "Zarvo"); });
  const gfx::Ref<gfx::Device> released(device());
  const std::uint64_t releasedDraws = released->drawCallCount();
  SetWindowModeOff();             // full screen, where the back buffer takes the mode's format
  SetDisplayMode(800, 600, 16);
  ASSERT_NE(device(), released.get());
  ASSERT_EQ(display::AsSurface(core().renderSurface)->format(), gfx::Format::R5G6B5);
  EXPECT_GT(text::GlyphTextureSize(), 0);
  const Picture after = Drawn(kWhite, [] { Text(10, 10, "Zarvo"); });
  EXPECT_EQ(after.width(), 800);
  // Black and white are exact in 16 bits, so the glyphs come out as they did.
  EXPECT_GT(after.countNot(kWhite, 0, 0, 100, 40), 0);
  int different = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) different += before.at(x, y) != after.at(x, y) ? 1 : 0;
  }
  EXPECT_EQ(different, 0);
  EXPECT_EQ(released->drawCallCount(), releasedDraws);
}

TEST_F(TextDrawing, CallerStateIsRestored) {
  gfx::Device& device = *this->device();
  device.setRenderState(gfx::rs::AlphaBlendEnable, 0);
  device.setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
  device.setRenderState(gfx::rs::ZEnable, 1);
  device.setSamplerState(0, gfx::ss::MagFilter, static_cast<std::uint32_t>(gfx::TexFilter::Point));
  device.setTexture(0, nullptr);
  Text(0, 0, "restore");
  EXPECT_EQ(device.renderState(gfx::rs::AlphaBlendEnable), 0u);
  EXPECT_EQ(device.renderState(gfx::rs::CullMode), static_cast<std::uint32_t>(gfx::Cull::None));
  EXPECT_EQ(device.renderState(gfx::rs::ZEnable), 1u);
  EXPECT_EQ(device.samplerState(0, gfx::ss::MagFilter), static_cast<std::uint32_t>(gfx::TexFilter::Point));
  EXPECT_EQ(device.texture(0), nullptr);
}

}  // namespace
}  // namespace zarvo::testing
