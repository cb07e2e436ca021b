// Fonts as the text module uses them: the 224 glyph cells of the fixed font laid out as for a
// glyph texture (with a fresh font, and with the font's glyphs already rasterised), and a
// 50-character string drawn straight into a screen-sized surface.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/font/font.h"

namespace {

using namespace zarvo::platform::font;

constexpr int kTextureSize = 256;

// Measures and draws codes 32 to 255 left to right, a row lower whenever a cell would cross
// the right edge, with the 16-pixel gap a character-set-0 texture keeps between glyphs.
void BuildGlyphCells(const Font& font, std::vector<std::uint32_t>& texture) {
  const PixelBuffer32 target{reinterpret_cast<std::uint8_t*>(texture.data()), kTextureSize * 4, kTextureSize, kTextureSize};
  int x = 0, y = 0;
  for (int code = 32; code <= 255; ++code) {
    const TextExtent extent = font.Measure(std::string(1, static_cast<char>(code)));
    if (x + extent.cx + 1 > kTextureSize) {
      x = 0;
      y += extent.cy + 2;
    }
    font.DrawCharacterCell(static_cast<std::uint8_t>(code), target, x, y);
    x += extent.cx + 16;
  }
}

void BM_FixedsysGlyphCellsFreshFont(benchmark::State& state) {
  // Another font keeps FreeType, fontconfig and the open face alive, as the text module's
  // current font does while it makes the next one.
  const auto keeper = CreateFont({"DejaVu Sans", 16});
  std::vector<std::uint32_t> texture(kTextureSize * kTextureSize);
  for (auto _ : state) {
    const auto font = CreateFont({"Fixedsys", 12});
    BuildGlyphCells(*font, texture);
    benchmark::DoNotOptimize(texture.data());
  }
  state.SetItemsProcessed(state.iterations() * 224);
}
BENCHMARK(BM_FixedsysGlyphCellsFreshFont)->Unit(benchmark::kMicrosecond);

void BM_FixedsysGlyphCellsCachedGlyphs(benchmark::State& state) {
  const auto font = CreateFont({"Fixedsys", 12});
  std::vector<std::uint32_t> texture(kTextureSize * kTextureSize);
  for (auto _ : state) {
    BuildGlyphCells(*font, texture);
    benchmark::DoNotOptimize(texture.data());
  }
  state.SetItemsProcessed(state.iterations() * 224);
}
BENCHMARK(BM_FixedsysGlyphCellsCachedGlyphs)->Unit(benchmark::kMicrosecond);

void SurfaceText(benchmark::State& state, const FontRequest& request, bool opaque) {
  const auto font = CreateFont(request);
  std::vector<std::uint32_t> surface(640 * 480);
  const PixelBuffer32 target{reinterpret_cast<std::uint8_t*>(surface.data()), 640 * 4, 640, 480};
  const std::string text = "Greetings Human! The quick brown fox jumps over it";  // 50 characters
  for (auto _ : state) {
    font->DrawText(text, target, 20, 200, TextColours{0xFF000000, 0xFFC0C0C0, opaque});
    benchmark::DoNotOptimize(surface.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_SurfaceText50Fixedsys(benchmark::State& state) { SurfaceText(state, {"Fixedsys", 12}, false); }
BENCHMARK(BM_SurfaceText50Fixedsys);
void BM_SurfaceText50FixedsysOpaque(benchmark::State& state) { SurfaceText(state, {"Fixedsys", 12}, true); }
BENCHMARK(BM_SurfaceText50FixedsysOpaque);
void BM_SurfaceText50Sans24Opaque(benchmark::State& state) { SurfaceText(state, {"DejaVu Sans", -24}, true); }
BENCHMARK(BM_SurfaceText50Sans24Opaque);
void BM_SurfaceText50ShiftJis(benchmark::State& state) {
  SurfaceText(state, {"DejaVu Sans", -16, kWeightNormal, false, kShiftJisCharacterSet}, false);
}
BENCHMARK(BM_SurfaceText50ShiftJis);

}  // namespace
