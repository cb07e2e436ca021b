// Loading surfaces from surfaces: filters on tiny images with values worked out by hand,
// colour keys, format conversion, DXT destinations, overlapping copies, mip levels.
#include <gtest/gtest.h>

#include "platform/gfx/dxt.h"
#include "tests/image_files/image_test_support.h"

namespace zarvo::platform::gfxutil {
namespace {

using testing::ArgbView;
using testing::PixelAt;

constexpr std::uint32_t kFill = 0xDEADBEEF;

std::uint32_t Red(int r) { return 0xFF000000u | static_cast<std::uint32_t>(r) << 16; }

// Loads a one-row picture of red values into a row of `width` pixels.
std::vector<std::uint32_t> Scale(std::vector<std::uint32_t> src, int width, Filter filter,
                                 std::uint32_t key = kNoColourKey) {
  std::vector<std::uint32_t> dst(static_cast<std::size_t>(width), kFill);
  const Status s = LoadSurfaceFromSurface(ArgbView(dst, width, 1), nullptr, ArgbView(src, static_cast<int>(src.size()), 1),
                                          nullptr, filter, key);
  EXPECT_TRUE(s.ok()) << s.message();
  return dst;
}

TEST(SurfaceLoad, FiltersOnOneRow) {
  struct Case {
    const char* name;
    std::vector<int> src;
    Filter filter;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Destination centres at source x 0.25, 0.75, 1.25, 1.75 (point) or -0.25, 0.25, 0.75,
      // 1.25 measured from texel centres (linear: 0, 63.75, 191.25, 255).
      {"point, enlarging", {0, 255}, Filter::Point, {0, 0, 255, 255}},
      {"point, reducing", {10, 20, 30, 40}, Filter::Point, {20, 40}},
      {"linear, enlarging", {0, 255}, Filter::Linear, {0, 64, 191, 255}},
      {"triangle, enlarging (as linear)", {0, 255}, Filter::Triangle, {0, 64, 191, 255}},
      // Reducing by 2: the tent is 2 texels wide each side; taps outside the row drop out:
      // (0 * .75 + 100 * .75 + 200 * .25) / 1.75 = 71.4 and (100 * .25 + 200 * .75 + 50 * .75) / 1.75 = 121.4.
      {"triangle, reducing", {0, 100, 200, 50}, Filter::Triangle, {71, 121}},
      {"box, halving", {0, 100, 200, 50}, Filter::Box, {50, 125}},
      // Footprints of 1.5 texels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) / 1.5 = 150.
      {"box, three to two", {0, 90, 180}, Filter::Box, {30, 150}},
      {"same size copies", {1, 2, 3}, Filter::Triangle, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> src;
    for (int r : c.src) src.push_back(Red(r));
    const auto out = Scale(src, static_cast<int>(c.expected.size()), c.filter);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i], Red(c.expected[i])) << "pixel " << i;
  }
  EXPECT_EQ(kDefaultFilter, Filter::Triangle);
}

TEST(SurfaceLoad, BoxAveragesEveryChannelInTwoDimensions) {
  std::vector<std::uint32_t> src = {0x10203040, 0x30405060, 0x50607080, 0x708090A0};  // 2x2
  std::vector<std::uint32_t> dst(1, kFill);
  ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(dst, 1, 1), nullptr, ArgbView(src, 2, 2), nullptr, Filter::Box, 0).ok());
  EXPECT_EQ(dst[0], 0x40506070u);
}

TEST(SurfaceLoad, NoFilterCropsAndLeavesTheRest) {
  std::vector<std::uint32_t> src = {1, 2, 3, 4, 5, 6};  // 3x2
  std::vector<std::uint32_t> dst(6, kFill);             // 2x3
  ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(dst, 2, 3), nullptr, ArgbView(src, 3, 2), nullptr, Filter::None, 0).ok());
  EXPECT_EQ(dst, (std::vector<std::uint32_t>{1, 2, 4, 5, kFill, kFill}));

  // From source column 1 into destination row 1: the overlap of a 2x2 and a 2x1 rectangle.
  std::fill(dst.begin(), dst.end(), kFill);
  const Rect from{1, 0, 3, 2}, to{0, 1, 2, 2};
  ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(dst, 2, 3), &to, ArgbView(src, 3, 2), &from, Filter::None, 0).ok());
  EXPECT_EQ(dst, (std::vector<std::uint32_t>{kFill, kFill, 2, 3, kFill, kFill}));
}

TEST(SurfaceLoad, ColourKey) {
  // Only the exact key turns transparent: black with alpha 0x80 is not opaque black.
  auto out = Scale({0xFF000000, 0xFF102030, 0x80000000}, 3, Filter::None, 0xFF000000);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0xFF102030, 0x80000000}));

  // Formats without alpha read as alpha 0xFF, so their black and magenta match keys.
  std::vector<std::uint16_t> rgb565 = {0x0000, 0xF81F, 0x0001};
  const ConstSurfaceView src(Format::R5G6B5, reinterpret_cast<const std::uint8_t*>(rgb565.data()), 6, 3, 1);
  for (auto [key, expected] : {std::pair{0xFF000000u, std::vector<std::uint32_t>{0, 0xFFFF00FF, 0xFF000008}},
                               std::pair{0xFFFF00FFu, std::vector<std::uint32_t>{0xFF000000, 0, 0xFF000008}}}) {
    std::vector<std::uint32_t> dst(3, kFill);
    ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(dst, 3, 1), nullptr, src, nullptr, Filter::Point, key).ok());
    EXPECT_EQ(dst, expected);
  }

  // Keyed pixels are transparent black before filtering, so they blend in as such.
  out = Scale({0xFF000000, 0xFFFFFFFF}, 4, Filter::Linear, 0xFF000000);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0x40404040, 0xBFBFBFBF, 0xFFFFFFFF}));
}

TEST(SurfaceLoad, ConvertsToTheDestinationFormat) {
  struct Case {
    Format format;
    std::uint32_t argb;
    std::uint16_t packed;
  };
  for (const Case& c : {Case{Format::R5G6B5, 0xFFFF0000, 0xF800}, Case{Format::X1R5G5B5, 0xFF00FF00, 0x03E0},
                        Case{Format::A1R5G5B5, 0x80FF0000, 0xFC00}, Case{Format::A4R4G4B4, 0x12345678, 0x1357}}) {
    std::vector<std::uint32_t> src = {c.argb};
    std::uint16_t out[2] = {0, 0xBEEF};
    const SurfaceView dst{c.format, reinterpret_cast<std::uint8_t*>(out), 4, 1, 1};
    ASSERT_TRUE(LoadSurfaceFromSurface(dst, nullptr, ArgbView(src, 1, 1), nullptr, Filter::None, 0).ok());
    EXPECT_EQ(out[0], c.packed) << static_cast<int>(c.format);
    EXPECT_EQ(out[1], 0xBEEF);
  }
}

TEST(SurfaceLoad, DxtDestinationsAndSources) {
  // An 8x4 DXT1 surface of blue; red loaded into columns 2 to 5 spans both blocks, whose
  // other texels stay blue.
  std::vector<std::uint32_t> blue(32, 0xFF0000FF), red(16, 0xFFFF0000);
  std::vector<std::uint8_t> blocks(16);
  const SurfaceView dxt{Format::Dxt1, blocks.data(), 16, 8, 4};
  ASSERT_TRUE(LoadSurfaceFromSurface(dxt, nullptr, ArgbView(blue, 8, 4), nullptr, Filter::None, 0).ok());
  const Rect middle{2, 0, 6, 4};
  ASSERT_TRUE(LoadSurfaceFromSurface(dxt, &middle, ArgbView(red, 4, 4), nullptr, Filter::None, 0).ok());
  std::vector<std::uint32_t> decoded(32);
  ReadArgbRect(dxt, Rect{0, 0, 8, 4}, decoded.data());
  for (int i = 0; i < 32; ++i) {
    const int x = i % 8;
    EXPECT_EQ(decoded[i], x >= 2 && x < 6 ? 0xFFFF0000u : 0xFF0000FFu) << "texel " << i;
  }

  // DXT to the same DXT format on block edges copies the blocks as they are.
  std::vector<std::uint8_t> copy(8, 0);
  const SurfaceView one{Format::Dxt1, copy.data(), 8, 4, 4};
  const Rect secondBlock{4, 0, 8, 4};
  ASSERT_TRUE(LoadSurfaceFromSurface(one, nullptr, dxt, &secondBlock, Filter::None, 0).ok());
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), blocks.begin() + 8));
}

TEST(SurfaceLoad, OverlappingCopiesWithinOneSurface) {
  // Across a row, through the byte copy and (with a key that matches nothing) through ARGB.
  for (std::uint32_t key : {kNoColourKey, 0xFF123456u}) {
    std::vector<std::uint32_t> row = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const Rect from{0, 0, 3, 1}, to{1, 0, 4, 1};
    ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(row, 4, 1), &to, ArgbView(row, 4, 1), &from, Filter::None, key).ok());
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0xFF000001, 0xFF000001, 0xFF000002, 0xFF000003}));
  }
  // Down a column: rows move bottom first.
  std::vector<std::uint32_t> column = {1, 2, 3, 4};
  const Rect from{0, 0, 1, 3}, to{0, 1, 1, 4};
  ASSERT_TRUE(LoadSurfaceFromSurface(ArgbView(column, 1, 4), &to, ArgbView(column, 1, 4), &from, Filter::None, 0).ok());
  EXPECT_EQ(column, (std::vector<std::uint32_t>{1, 1, 2, 3}));
}

TEST(SurfaceLoad, RefusesBadViewsAndRectangles) {
  std::vector<std::uint32_t> a(4), b(4);
  const Rect outside{1, 1, 3, 2}, empty{1, 1, 1, 2};
  EXPECT_FALSE(LoadSurfaceFromSurface(ArgbView(a, 2, 2), &outside, ArgbView(b, 2, 2), nullptr, Filter::Box, 0).ok());
  EXPECT_FALSE(LoadSurfaceFromSurface(ArgbView(a, 2, 2), nullptr, ArgbView(b, 2, 2), &empty, Filter::Box, 0).ok());
  SurfaceView palette = ArgbView(a, 2, 2);
  palette.format = Format::P8;
  const Status s = LoadSurfaceFromSurface(palette, nullptr, ArgbView(b, 2, 2), nullptr, Filter::Box, 0);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("destination"), std::string::npos);
  EXPECT_FALSE(LoadSurfaceFromSurface(ArgbView(a, 2, 2), nullptr, SurfaceView{}, nullptr, Filter::Box, 0).ok());
}

TEST(MipLevels, EachLevelIsTheBoxAverageOfTheOneAbove) {
  Image image;
  image.allocate(Format::A8R8G8B8, ResourceType::Texture, 4, 2, 1, FullMipCount(4, 2));
  ASSERT_EQ(image.levels(), 3);
  const int reds[8] = {0, 40, 80, 120, 20, 60, 100, 140};
  auto* level0 = reinterpret_cast<std::uint32_t*>(image.view().bits);
  for (int i = 0; i < 8; ++i) level0[i] = Red(reds[i]);
  ASSERT_TRUE(FillMipChain(image).ok());
  EXPECT_EQ(PixelAt(image, 0, 0, 0, 1), Red(30));  // (0 + 40 + 20 + 60) / 4
  EXPECT_EQ(PixelAt(image, 1, 0, 0, 1), Red(110));
  EXPECT_EQ(PixelAt(image, 0, 0, 0, 2), Red(70));
  EXPECT_EQ(FullMipCount(1, 1), 1);
  EXPECT_EQ(FullMipCount(100, 60), 7);  // 100, 50, 25, 12, 6, 3, 1
}

TEST(MipLevels, TextureLevelsComeFromTheFileWhenItHasThem) {
  // The image carries its own second level (red 200), unlike the box average of level 0.
  Image image;
  image.allocate(Format::A8R8G8B8, ResourceType::Texture, 2, 2, 1, 2);
  auto* top = reinterpret_cast<std::uint32_t*>(image.view(0, 0).bits);
  for (int i = 0; i < 4; ++i) top[i] = Red(i * 20);  // average 30
  *reinterpret_cast<std::uint32_t*>(image.view(0, 1).bits) = Red(200);

  std::vector<std::uint32_t> l0(4), l1(1);
  const SurfaceView same[2] = {ArgbView(l0, 2, 2), ArgbView(l1, 1, 1)};
  ASSERT_TRUE(LoadLevelsFromImage(same, image, 0, Filter::Point, kDefaultMipFilter, 0).ok());
  EXPECT_EQ(l1[0], Red(200));

  // A 4x4 texture: level 0 is the picture enlarged, level 1 (2x2) its box average, and the
  // file's 1x1 level does not fit anywhere.
  std::vector<std::uint32_t> big0(16), big1(4);
  const SurfaceView larger[2] = {ArgbView(big0, 4, 4), ArgbView(big1, 2, 2)};
  ASSERT_TRUE(LoadLevelsFromImage(larger, image, 0, Filter::Point, kDefaultMipFilter, 0).ok());
  EXPECT_EQ(big0[15], Red(60));
  EXPECT_EQ(big1[0], Red(0));
  EXPECT_EQ(big1[3], Red(60));
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
