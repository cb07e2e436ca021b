// Fonts as the text module uses them: the fixed 8x15 font, glyph cells for a glyph texture,
// styles, sizes, measuring, substitution, sharing and the family list.
#include <algorithm>
#include <cmath>

#include "tests/font/font_test_support.h"

namespace zarvo::platform::font {
namespace {

using testing::Canvas;
using testing::kUntouched;
using testing::MakeFont;

std::string Byte(int code) { return std::string(1, static_cast<char>(code)); }

// Columns of the pixels on in row y of the canvas.
std::vector<int> OnColumns(const Canvas& canvas, int y) {
  std::vector<int> columns;
  for (int x = 0; x < canvas.width(); ++x) {
    if (canvas.at(x, y) == kGlyphOn) columns.push_back(x);
  }
  return columns;
}

// The first and last rows holding a pixel that is on; {-1, -1} when none is.
std::pair<int, int> InkRows(const Canvas& canvas) {
  int first = -1, last = -1;
  for (int y = 0; y < canvas.height(); ++y) {
    if (!OnColumns(canvas, y).empty()) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last};
}

// ---- The fixed font ---------------------------------------------------------------------------

TEST(Fixedsys, EveryCharacterIsAnEightByFifteenCellOfOnAndOffPixels) {
  struct Style {
    int weight;
    bool italic;
  };
  for (const Style style : {Style{kWeightNormal, false}, Style{kWeightBold, false}, Style{kWeightNormal, true},
                            Style{kWeightBold, true}}) {
    SCOPED_TRACE(::testing::Message() << "weight " << style.weight << " italic " << style.italic);
    const auto font = MakeFont("Fixedsys", 12, style.weight, style.italic);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->fixedCell());
    for (int code = 32; code <= 255; ++code) {
      SCOPED_TRACE(code);
      EXPECT_EQ(font->Measure(Byte(code)).cx, 8);
      EXPECT_EQ(font->Measure(Byte(code)).cy, 15);
      // The cell at (8, 15) of a 24 x 45 canvas: inside it only on and off, outside nothing.
      Canvas canvas(24, 45);
      font->DrawCharacterCell(static_cast<std::uint8_t>(code), canvas.buffer(), 8, 15);
      EXPECT_EQ(canvas.count(kGlyphOn, 8, 15, 16, 30) + canvas.count(kGlyphOff, 8, 15, 16, 30), 8 * 15);
      EXPECT_EQ(canvas.count(kUntouched), 24 * 45 - 8 * 15);
      if (code == 'A' || code == 0xC9) {
        EXPECT_GT(canvas.count(kGlyphOn), 10);
      }
    }
  }
}

TEST(Fixedsys, IsTheSameFontWhateverSizeOrCaseIsAsked) {
  const auto font = MakeFont("Fixedsys", 12);
  for (const char* name : {"fixedsys", "FIXEDSYS", "FixedSys"}) {
    for (int height : {-30, 0, 1, 12, 100}) {
      const auto other = MakeFont(name, height);
      EXPECT_EQ(other, font) << name << " " << height;
    }
  }
  EXPECT_EQ(font->metrics().ascent, 12);
  EXPECT_EQ(font->metrics().descent, 3);
  EXPECT_EQ(font->Measure("Hello").cx, 40);
}

// ---- Glyph cells ------------------------------------------------------------------------------

TEST(GlyphCell, GStaysInsideItsCellAndReachesBelowTheBaseline) {
  struct Case {
    const char* face;
    int height;
  };
  for (const Case c : {Case{"Fixedsys", 12}, Case{"DejaVu Sans", 20}, Case{"DejaVu Serif", -24}, Case{"DejaVu Sans Mono", -16}}) {
    SCOPED_TRACE(c.face);
    const auto font = MakeFont(c.face, c.height);
    ASSERT_NE(font, nullptr);
    const int advance = font->Measure("g").cx, cell = font->metrics().cellHeight;
    const int penX = 5, penY = 7;
    Canvas canvas(60, 60);
    font->DrawText("g", canvas.buffer(), penX, penY, TextColours{kGlyphOn, kGlyphOff, false});
    const int inside = canvas.count(kGlyphOn, penX, penY, penX + advance, penY + cell);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(canvas.count(kGlyphOn), inside) << "ink outside the cell";
    EXPECT_GT(canvas.count(kGlyphOn, penX, penY + font->metrics().ascent, penX + advance, penY + cell), 0)
        << "nothing below the baseline";
  }
}

TEST(GlyphCell, ASpaceDrawsNothing) {
  for (const char* face : {"Fixedsys", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    const auto font = MakeFont(face, 16);
    Canvas transparent(40, 30);
    font->DrawText(" ", transparent.buffer(), 3, 3, TextColours{0xFFFF0000, 0xFF00FF00, false});
    EXPECT_EQ(transparent.count(kUntouched), 40 * 30);
    // Opaquely, the space is its cell in the background colour.
    Canvas cell(40, 30);
    font->DrawCharacterCell(' ', cell.buffer(), 3, 3);
    EXPECT_EQ(cell.count(kGlyphOn), 0);
    EXPECT_EQ(cell.count(kGlyphOff), font->Measure(" ").cx * font->metrics().cellHeight);
    EXPECT_GT(font->Measure(" ").cx, 0);
  }
}

// ---- Styles -----------------------------------------------------------------------------------

// The faces of the style tests: DejaVu Sans and Fixedsys have bold and oblique faces; the math
// face has neither, so its bold is thickened and its italic sheared (with fonts-dejavu-core
// alone fontconfig gives DejaVu Sans's faces for it, and DejaVu Sans has no oblique face there).
const char* const kStyleFaces[] = {"DejaVu Sans", "Fixedsys", "DejaVu Math TeX Gyre"};

// The widest run of pixels on in the middle row of a character's ink.
int StrokeWidth(const Font& font, std::string_view text) {
  Canvas canvas(120, 120);
  font.DrawText(text, canvas.buffer(), 10, 10, TextColours{});
  const auto [first, last] = InkRows(canvas);
  const std::vector<int> on = OnColumns(canvas, (first + last) / 2);
  int widest = 0, run = 0;
  for (std::size_t i = 0; i < on.size(); ++i) {
    run = i > 0 && on[i] == on[i - 1] + 1 ? run + 1 : 1;
    widest = std::max(widest, run);
  }
  return widest;
}

TEST(Style, BoldStrokesAreAtLeastAsWideAsRegularOnes) {
  for (const char* face : kStyleFaces) {
    SCOPED_TRACE(face);
    const auto regular = MakeFont(face, -32);
    const auto bold = MakeFont(face, -32, kWeightBold);
    ASSERT_TRUE(regular && bold);
    EXPECT_FALSE(regular->emboldened());
    const int regularWidth = StrokeWidth(*regular, "l"), boldWidth = StrokeWidth(*bold, "l");
    EXPECT_GT(regularWidth, 0);
    EXPECT_GE(boldWidth, regularWidth);
    // Thickening adds whole pixels, and the advance grows with the strokes.
    if (bold->emboldened()) {
      EXPECT_GT(boldWidth, regularWidth);
      EXPECT_GT(bold->Measure("l").cx, regular->Measure("l").cx);
    }
  }
}

TEST(Style, ItalicMovesTheTopOfAVerticalStrokeRightOfItsBottom) {
  // "I" is one vertical stroke, with serifs alike at both ends where it has any: upright, the
  // top and bottom rows of its ink are centred alike (within a pixel of hinting); italic, the
  // top lies right of the bottom by more than that: a fifth of the cap height (9 pixels in the
  // fixed font, about 23 in the others) is 2 pixels or more.
  for (const char* face : kStyleFaces) {
    SCOPED_TRACE(face);
    for (bool italic : {false, true}) {
      SCOPED_TRACE(italic ? "italic" : "upright");
      const auto font = MakeFont(face, -32, kWeightNormal, italic);
      ASSERT_NE(font, nullptr);
      if (!italic) {
        EXPECT_FALSE(font->slanted());
      }
      Canvas canvas(80, 80);
      font->DrawText("I", canvas.buffer(), 20, 10, TextColours{});
      const auto [top, bottom] = InkRows(canvas);
      ASSERT_GE(top, 0);
      const auto centre = [&](int y) {
        const std::vector<int> on = OnColumns(canvas, y);
        return (on.front() + on.back()) / 2.0;
      };
      if (italic) {
        EXPECT_GT(centre(top), centre(bottom) + 1);
      } else {
        EXPECT_NEAR(centre(top), centre(bottom), 1.0);
      }
    }
  }
}

// ---- Character sets ---------------------------------------------------------------------------

// The pixels a one-byte string draws in a font of the given set.
std::vector<std::uint32_t> Picture(int set, int code) {
  const auto font = MakeFont("DejaVu Sans", 20, kWeightNormal, false, set);
  Canvas canvas(40, 30);
  font->DrawText(Byte(code), canvas.buffer(), 2, 2, TextColours{kGlyphOn, kGlyphOff, true});
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) pixels.push_back(canvas.at(x, y));
  }
  return pixels;
}

TEST(CharacterSetDrawing, TheSameCharacterDrawsAlikeFromDifferentBytes) {
  // U+20AC is 0x80 in Windows-1252 and 0x88 in Windows-1251.
  const auto euro = Picture(kAnsiCharacterSet, 0x80);
  EXPECT_EQ(euro, Picture(kCyrillicCharacterSet, 0x88));
  EXPECT_NE(std::count(euro.begin(), euro.end(), kGlyphOn), 0);
  // 0xC0 is Cyrillic A in Windows-1251 but A grave in Windows-1252: a different picture.
  EXPECT_NE(Picture(kCyrillicCharacterSet, 0xC0), Picture(kAnsiCharacterSet, 0xC0));
}

TEST(CharacterSetDrawing, ADoubleBytePairMeasuresAsOneCharacter) {
  const auto font = MakeFont("Anything", 16, kWeightNormal, false, kShiftJisCharacterSet);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->characterSet().doubleByte());
  const int one = font->Measure("\x82\xA0").cx;
  EXPECT_GT(one, 0);
  EXPECT_EQ(font->Measure("\x82\xA0\x82\xA0").cx, 2 * one);
  EXPECT_EQ(font->Measure("A\x82\xA0").cx, font->Measure("A").cx + one);
}

// ---- Measures ---------------------------------------------------------------------------------

TEST(Measure, AStringIsTheSumOfItsCharacters) {
  for (const char* face : {"Fixedsys", "DejaVu Sans Mono", "DejaVu Sans"}) {
    SCOPED_TRACE(face);
    const auto font = MakeFont(face, -16);
    const TextExtent ab = font->Measure("AB");
    EXPECT_EQ(ab.cx, font->Measure("A").cx + font->Measure("B").cx);
    EXPECT_EQ(ab.cy, font->metrics().cellHeight);
    // Control codes take no room; the empty string still has the cell's height.
    EXPECT_EQ(font->Measure("A\nB\t").cx, ab.cx);
    EXPECT_EQ(font->Measure(""), (TextExtent{0, font->metrics().cellHeight}));
  }
  const auto mono = MakeFont("DejaVu Sans Mono", -16);
  EXPECT_EQ(mono->Measure("AB").cx, 2 * mono->Measure("i").cx);
}

TEST(Measure, HeightsGiveTheCellOrTheEm) {
  // DejaVu Sans Mono: 2048 units to the em, every advance 1233 units, cell extents 1901 above
  // and 483 below the baseline.
  for (int em : {10, 20, 50}) {
    SCOPED_TRACE(em);
    const auto font = MakeFont("DejaVu Sans Mono", -em);
    const int ascent = static_cast<int>(std::lround(em * 1901.0 / 2048));
    const int descent = static_cast<int>(std::lround(em * 483.0 / 2048));
    EXPECT_EQ(font->metrics().ascent, ascent);
    EXPECT_EQ(font->metrics().descent, descent);
    EXPECT_EQ(font->metrics().cellHeight, ascent + descent);
    EXPECT_NEAR(font->Measure("M").cx, em * 1233.0 / 2048, 1.0);
  }
  // A positive height is the cell itself, shared in the same proportion.
  const auto cell = MakeFont("DejaVu Sans Mono", 30);
  EXPECT_EQ(cell->metrics().cellHeight, 30);
  EXPECT_EQ(cell->metrics().ascent, 24);  // 30 * 1901 / 2384 = 23.9
  // Height 0 is an em of 12 points at 96 dots per inch: 16 pixels.
  EXPECT_EQ(MakeFont("DejaVu Sans Mono", 0)->Measure("M").cx, MakeFont("DejaVu Sans Mono", -16)->Measure("M").cx);
}

// ---- Finding faces ----------------------------------------------------------------------------

TEST(Substitution, UnknownAndOddNamesStillGiveAUsableFont) {
  const std::string names[] = {"No Such Face 31337", "", "Caf\xE9 Sans", std::string(200, 'x')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto font = MakeFont(name, 16);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->family().empty());
    EXPECT_FALSE(font->fixedCell());
    EXPECT_GT(font->Measure("A").cx, 0);
    Canvas canvas(30, 30);
    font->DrawText("A", canvas.buffer(), 2, 2, TextColours{});
    EXPECT_GT(canvas.count(kGlyphOn), 0);
  }
  EXPECT_EQ(MakeFont("dejavu sans mono", 16)->family(), "DejaVu Sans Mono");
}

TEST(Sharing, FontsShareFilesAndEverythingGoesWithTheLastFont) {
  EXPECT_EQ(OpenFontFileCount(), 0);
  {
    const auto a = MakeFont("DejaVu Sans", 16);
    EXPECT_EQ(MakeFont("DEJAVU SANS", 16), a) << "the same request gives the same font";
    const auto b = MakeFont("DejaVu Sans", -40);
    EXPECT_NE(b, a);
    EXPECT_EQ(OpenFontFileCount(), 1) << "two sizes of one face open one file";
    const auto c = MakeFont("DejaVu Sans Mono", 16);
    EXPECT_EQ(OpenFontFileCount(), 2);
  }
  EXPECT_EQ(OpenFontFileCount(), 0);
}

TEST(Families, AreSortedOnceEachWithTheFixedFont) {
  const std::vector<std::string> names = FontFamilies();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (const char* expected : {"DejaVu Sans", "DejaVu Sans Mono", "Fixedsys"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  EXPECT_EQ(OpenFontFileCount(), 0);
}

}  // namespace
}  // namespace zarvo::platform::font
