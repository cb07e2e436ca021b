// Drawing primitives on the 640 x 480 screen: colours, bounds, circles, ellipses, boxes,
// lines, clears, area copies, the pixel lock and 16-bit surfaces.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "display/device_internal.h"
#include "display/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw2d_internal.h"
#include "tests/support/display_fixture.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;

constexpr Colour kWhite = 0xFFFFFFFFu;

class PrimitivesTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    Cls(0xFF000000u);
  }

  // The pixels that are not black, as (x, y) pairs.
  std::set<std::pair<int, int>> lit(int x0, int y0, int x1, int y1) {
    std::set<std::pair<int, int>> out;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if ((Point(x, y) & 0xFFFFFF) != 0) out.insert({x, y});
      }
    }
    return out;
  }
};

TEST(Colours, OnlyTheLowByteOfEachComponentCounts) {
  EXPECT_EQ(Rgb(300, 0, 0), Rgb(44, 0, 0));
  EXPECT_EQ(Rgb(192, 192, 192), 0xFFC0C0C0u);
  EXPECT_EQ(Rgb(-1, 0, 256), 0xFFFF0000u);
  EXPECT_EQ(RgbR(0x12345678u), 0x34);
  EXPECT_EQ(RgbG(0x12345678u), 0x56);
  EXPECT_EQ(RgbB(0x12345678u), 0x78);
}

TEST(Pixel16, PackingAndUnpacking) {
  EXPECT_EQ(draw2d::PackPixel16(kWhite), 0xFFFF);
  EXPECT_EQ(draw2d::PackPixel16(0xFF0000FFu), 0x001F);
  EXPECT_EQ(draw2d::PackPixel16(0xFF00FF00u), 0x07E0);
  EXPECT_EQ(draw2d::UnpackPixel16(0xFFFF), kWhite);  // 31 x 8.3 and 63 x 4.1 are held to 255
  // 12, 25 and 12 give trunc(99.6), trunc(102.5), trunc(99.6).
  EXPECT_EQ(draw2d::UnpackPixel16(static_cast<std::uint16_t>(12 << 11 | 25 << 5 | 12)), 0xFF636663u);
}

TEST_F(PrimitivesTest, DotsStayInsideTheDisplay) {
  Dot(640, 10);
  Dot(10, 480);
  Dot(-1, 0);
  Dot(0, -1);
  EXPECT_EQ(snapshot().countNot(0), 0);
  Dot(639, 479);
  EXPECT_EQ(Point(639, 479), kWhite);  // the default ink
  Dot(0, 0, 0x12345678u);
  EXPECT_EQ(Point(0, 0), 0x12345678u);  // a 32-bit surface keeps the value written
  EXPECT_EQ(Point(640, 0), 0u);
  EXPECT_EQ(Point(-3, 5), 0u);
}

TEST_F(PrimitivesTest, CircleOfRadiusOneIsTheFourAxisPoints) {
  Circle(100, 100, 1);
  EXPECT_EQ(lit(90, 90, 110, 110), (std::set<std::pair<int, int>>{{99, 100}, {101, 100}, {100, 99}, {100, 101}}));
  Cls(0xFF000000u);
  Circle(100, 100, 0);
  EXPECT_EQ(lit(90, 90, 110, 110), (std::set<std::pair<int, int>>{{100, 100}}));
}

TEST_F(PrimitivesTest, CircleFollowsTheMidpointWalk) {
  // Radius 3: d starts at -2 and goes -2, 0, -2 (y steps down once), so the walk plots
  // (0,3), (1,3), (2,3) and (3,2) in the first octant.
  Circle(50, 50, 3);
  std::set<std::pair<int, int>> expected;
  for (auto [x, y] : {std::pair{0, 3}, {1, 3}, {2, 3}, {3, 2}}) {
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) {
        expected.insert({50 + sx * x, 50 + sy * y});
        expected.insert({50 + sx * y, 50 + sy * x});
      }
    }
  }
  EXPECT_EQ(lit(40, 40, 60, 60), expected);
}

TEST_F(PrimitivesTest, ShapesAcrossTheEdgeAreCut) {
  Circle(2, 2, 10);
  Ellipse(637, 477, 20, 8);
  Circle(0, 0, 100000);
  EXPECT_GT(snapshot().countNot(0), 0);
}

TEST_F(PrimitivesTest, EllipseIsAClosedSymmetricOutline) {
  // Outline points are truncated toward the centre: cos(0.001) x 10 is already below 10 and
  // sin(a) x 20 stays below 20, so the extremes lie one pixel inside each radius.
  Ellipse(100, 100, 20, 10);
  const auto points = lit(70, 80, 131, 121);
  for (auto [x, y] : {std::pair{100, 91}, {100, 109}, {81, 100}, {119, 100}}) {
    EXPECT_TRUE(points.count({x, y})) << x << "," << y;
  }
  for (auto [x, y] : points) {
    EXPECT_TRUE(x > 80 && x < 120 && y > 90 && y < 110) << x << "," << y;
  }
  for (auto [x, y] : points) {
    EXPECT_TRUE(points.count({200 - x, y}) && points.count({x, 200 - y})) << x << "," << y;
    // Closed: every point has a neighbour on each side of it along the outline.
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) neighbours += (dx != 0 || dy != 0) && points.count({x + dx, y + dy});
    }
    EXPECT_GE(neighbours, 2) << x << "," << y;
  }
  EXPECT_FALSE(points.count({100, 100}));
}

TEST_F(PrimitivesTest, BoxFillsRightAndBottomExclusive) {
  Box(10, 10, 20, 20);
  EXPECT_EQ(snapshot().countNot(0), 100);
  EXPECT_EQ(Point(10, 10), kWhite);
  EXPECT_EQ(Point(19, 19), kWhite);
  EXPECT_EQ(Point(20, 20), 0xFF000000u);
  Box(30, 30, 20, 20);  // turned around: nothing
  Box(630, 470, 700, 500);  // cut at the edge
  EXPECT_EQ(snapshot().countNot(0), 200);
}

TEST_F(PrimitivesTest, ClsClearsAndResetsTheTextCursor) {
  core().cursorX = 120;
  core().cursorY = 48;
  Cls(Rgb(192, 192, 192));
  EXPECT_EQ(core().cursorX, 0);
  EXPECT_EQ(core().cursorY, 0);
  EXPECT_EQ(Point(639, 479), 0xFFC0C0C0u);
  EXPECT_EQ(snapshot().countNot(0xC0C0C0), 0);
}

TEST_F(PrimitivesTest, LinesStopBeforeTheirEnd) {
  Ink(Rgb(128, 0, 128), 0);
  Line(10, 10, 20, 10);
  Line(30, 10, 30, 20);
  auto points = lit(0, 0, 40, 40);
  EXPECT_EQ(points.size(), 20u);
  EXPECT_TRUE(points.count({10, 10}));
  EXPECT_FALSE(points.count({20, 10}));
  EXPECT_TRUE(points.count({30, 19}));
  EXPECT_FALSE(points.count({30, 20}));
  EXPECT_EQ(Point(15, 10), 0xFF800080u);
}

TEST_F(PrimitivesTest, GradientBoxTakesItsCornerColours) {
  BoxGradient(0, 0, 64, 64, Rgb(0, 0, 255), Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(255, 0, 0));
  // Red along the top edge, blue toward the bottom, blended between.
  EXPECT_GE(RgbR(Point(32, 0)), 250);
  EXPECT_LE(RgbB(Point(32, 0)), 5);
  EXPECT_GE(RgbB(Point(32, 63)), 245);
  EXPECT_NEAR(RgbR(Point(32, 32)), 127, 6);
  EXPECT_EQ(Point(64, 10) & 0xFFFFFF, 0u);  // the right edge is excluded
}

TEST_F(PrimitivesTest, CopyAreaHandlesOverlapAndEdges) {
  for (int x = 0; x < 10; ++x) Dot(100 + x, 50, Rgb(x + 1, 0, 0));
  CopyArea(103, 50, 10, 1, 100, 50);  // onto itself, three pixels on
  for (int x = 0; x < 10; ++x) EXPECT_EQ(RgbR(Point(103 + x, 50)), x + 1) << x;

  // A block reaching past the right edge copies the part inside the surface only.
  Cls(0xFF000000u);
  Box(630, 0, 640, 10);
  CopyArea(0, 100, 40, 20, 630, 0);
  EXPECT_EQ(snapshot().countNot(0), 100 + 100);
  EXPECT_EQ(Point(9, 109), kWhite);
  EXPECT_EQ(Point(10, 100) & 0xFFFFFF, 0u);

  // A destination past the edge, and sources before the origin, are cut too.
  CopyArea(635, 300, 40, 20, 630, 0);
  EXPECT_EQ(Point(639, 309), kWhite);
  CopyArea(200, 200, 20, 20, -10, -10);
  EXPECT_EQ(Point(210, 210), 0xFF000000u);
  EXPECT_EQ(Point(209, 209) & 0xFFFFFF, 0u);
}

TEST_F(PrimitivesTest, LockedPixelsAreWrittenDirectly) {
  EXPECT_EQ(GetPixelsPointer(), nullptr);
  LockPixels();
  auto* pixels = static_cast<std::uint8_t*>(GetPixelsPointer());
  ASSERT_NE(pixels, nullptr);
  const int pitch = GetPixelsPitch();
  ASSERT_GE(pitch, 640 * 4);
  Dot(4, 2, 0xFF123456u);  // into the open lock
  std::uint32_t v;
  std::memcpy(&v, pixels + 2 * pitch + 4 * 4, 4);
  EXPECT_EQ(v, 0xFF123456u);
  UnlockPixels();
  EXPECT_EQ(GetPixelsPointer(), nullptr);
  EXPECT_EQ(Point(4, 2), 0xFF123456u);
}

TEST_F(PrimitivesTest, ARebuildUnlocksThePixels) {
  LockPixels();
  SetDisplayMode(800, 600, 32);
  EXPECT_EQ(GetPixelsPointer(), nullptr);
  Dot(700, 500);
  EXPECT_EQ(Point(700, 500), kWhite);
}

class Surface16Test : public testing::DisplayTest {};

TEST_F(Surface16Test, SixteenBitPixelsArePackedAndUnpacked) {
  // A full-screen 16-bit display has a 5-6-5 back buffer.
  ASSERT_EQ(Open(3, 640, 480, 16), 0);
  ASSERT_EQ(display::AsSurface(core().renderSurface)->format(), gfx::Format::R5G6B5);
  Dot(5, 5, kWhite);
  EXPECT_EQ(Point(5, 5), kWhite);
  Dot(6, 5, Rgb(100, 100, 100));
  EXPECT_EQ(Point(6, 5), 0xFF636663u);
  Circle(50, 50, 1);
  EXPECT_EQ(Point(51, 50), kWhite);
}

}  // namespace
}  // namespace zarvo
