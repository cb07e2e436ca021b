// Drawing strings into a caller's pixels: colours and backgrounds, agreement between glyph
// cells and strings, and clipping at every edge (the sanitizer build catches stray writes the
// guard frame cannot see).
#include <climits>

#include "tests/font/font_test_support.h"

namespace zarvo::platform::font {
namespace {

using testing::Canvas;
using testing::kUntouched;
using testing::MakeFont;

constexpr std::uint32_t kInk = 0xFF102030;
constexpr std::uint32_t kPaper = 0xFFC0C0C0;

TEST(Drawing, OpaqueFillsTheCellsAndTransparentOnlyWritesInk) {
  const auto font = MakeFont("DejaVu Sans", 18);
  const TextExtent extent = font->Measure("Hi!");
  Canvas opaque(60, 40), transparent(60, 40);
  font->DrawText("Hi!", opaque.buffer(), 4, 6, TextColours{kInk, kPaper, true});
  font->DrawText("Hi!", transparent.buffer(), 4, 6, TextColours{kInk, kPaper, false});

  const int ink = opaque.count(kInk);
  EXPECT_GT(ink, 0);
  EXPECT_EQ(ink + opaque.count(kPaper, 4, 6, 4 + extent.cx, 6 + extent.cy), extent.cx * extent.cy);
  EXPECT_EQ(opaque.count(kUntouched), 60 * 40 - extent.cx * extent.cy);
  EXPECT_EQ(transparent.count(kInk), ink);
  EXPECT_EQ(transparent.count(kUntouched), 60 * 40 - ink);
}

TEST(Drawing, AStringIsItsCharacterCellsSideBySide) {
  // For an upright font whose ink stays in its cells, drawing a string equals drawing each
  // character's cell at the pen, advancing by its measure.
  for (const char* face : {"Fixedsys", "DejaVu Sans Mono"}) {
    SCOPED_TRACE(face);
    const auto font = MakeFont(face, 16);
    const std::string text = "Zarvo 1.0!";
    Canvas whole(120, 30), cells(120, 30);
    font->DrawText(text, whole.buffer(), 3, 4, TextColours{kGlyphOn, kGlyphOff, true});
    int pen = 3;
    for (char c : text) {
      font->DrawCharacterCell(static_cast<std::uint8_t>(c), cells.buffer(), pen, 4);
      pen += font->Measure(std::string(1, c)).cx;
    }
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 120; ++x) ASSERT_EQ(whole.at(x, y), cells.at(x, y)) << x << "," << y;
    }
  }
}

TEST(Drawing, ClipsAtEveryEdgeOfTheBuffer) {
  // Bold italic with a large size gives ink that overhangs its cells, and an opaque background.
  const auto font = MakeFont("DejaVu Serif", -40, kWeightBold, true);
  const auto fixed = MakeFont("Fixedsys", 12);
  const int w = 50, h = 30;
  const int positions[][2] = {{-20, 5}, {35, 5}, {10, -25}, {10, 20}, {-30, -30}, {45, 25},
                              {-1000, 0}, {0, 1000}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX - 5, 0}};
  for (const auto& f : {font, fixed}) {
    for (const auto& p : positions) {
      for (bool opaque : {false, true}) {
        SCOPED_TRACE(::testing::Message() << f->family() << " at " << p[0] << "," << p[1] << " opaque " << opaque);
        Canvas canvas(w, h, 8);
        f->DrawText("Wg\xC9j|_", canvas.buffer(), p[0], p[1], TextColours{kInk, kPaper, opaque});
        EXPECT_TRUE(canvas.guardUntouched());
      }
    }
  }
}

TEST(Drawing, BottomUpRowsAndUnusableBuffersAreHandled) {
  const auto font = MakeFont("Fixedsys", 12);
  // A bottom-up buffer: bits point at the last row and the pitch is negative; a character
  // drawn at the top of the picture lands at the end of memory.
  Canvas memory(16, 15);
  PixelBuffer32 bottomUp = memory.buffer();
  bottomUp.bits += static_cast<std::ptrdiff_t>(14) * bottomUp.pitch;
  bottomUp.pitch = -bottomUp.pitch;
  font->DrawCharacterCell('_', bottomUp, 0, 0);
  Canvas topDown(16, 15);
  font->DrawCharacterCell('_', topDown.buffer(), 0, 0);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(memory.at(x, 14 - y), topDown.at(x, y)) << x << "," << y;
  }

  // No pixels, or a pitch shorter than a row: nothing is written.
  Canvas canvas(16, 16);
  PixelBuffer32 buffer = canvas.buffer();
  for (PixelBuffer32 bad : {PixelBuffer32{nullptr, 64, 16, 16}, PixelBuffer32{buffer.bits, 60, 16, 16},
                            PixelBuffer32{buffer.bits, 64, 0, 16}, PixelBuffer32{buffer.bits, 64, 16, -3}}) {
    font->DrawText("AB", bad, 0, 0, TextColours{kInk, kPaper, true});
  }
  EXPECT_EQ(canvas.count(kUntouched), 16 * 16);
}

}  // namespace
}  // namespace zarvo::platform::font
