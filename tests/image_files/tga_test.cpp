// TGA reading, from files built byte by byte.
#include <gtest/gtest.h>

#include "tests/image_files/image_test_support.h"

namespace zarvo::platform::gfxutil {
namespace {

using testing::Bytes;
using testing::DecodeOk;
using testing::PixelAt;

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Fields follow the header order MakeTga writes, so the initialisers read as type, width, height,
// bits, descriptor, first map index, map entry bits, map bytes and ID.
struct TgaLayout {
  int type, width, height, bits, descriptor = 0;
  int mapFirst = 0, mapBits = 0;
  std::vector<std::uint8_t> map = {};  // entries, mapBits / 8 bytes each
  std::string id = {};
};

// Writes the 18-byte header, then the ID, the map and the pixel bytes in file order. Nothing is
// checked, so malformed files can be built.
std::vector<std::uint8_t> MakeTga(const TgaLayout& s, const std::vector<std::uint8_t>& pixels) {
  // Entry bits round up to whole bytes, so 24 gives 3.
  const int entryBytes = (s.mapBits + 7) / 8;
  // Six map bytes at 3 bytes each give 2 entries; with no entry bits the length is 0 and no
  // division is done.
  const int mapLength = entryBytes ? static_cast<int>(s.map.size()) / entryBytes : 0;
  Bytes f;
  f.u8({static_cast<int>(s.id.size()), mapLength > 0 ? 1 : 0, s.type}).u16(s.mapFirst).u16(mapLength).u8({s.mapBits});
  f.u16(0).u16(0).u16(s.width).u16(s.height).u8({s.bits, s.descriptor}).text(s.id.c_str());
  f.data.insert(f.data.end(), s.map.begin(), s.map.end());
  f.data.insert(f.data.end(), pixels.begin(), pixels.end());
  return f.data;
}

// Expected pixels are listed top row first, index i at (i % width, i / width), whatever order the
// file stored its rows in.
void ExpectPixels(const Image& image, const std::vector<std::uint32_t>& expected) {
  ASSERT_FALSE(image.empty());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int x = static_cast<int>(i) % image.width(), y = static_cast<int>(i) / image.width();
    EXPECT_EQ(PixelAt(image, x, y), expected[i]) << "pixel " << x << "," << y;
  }
}

TEST(TgaReader, RlePacketsContinueAcrossRows) {
  // A run of three red pixels, then a raw packet of one blue one. Bottom row first, so the
  // run fills the bottom row and the first pixel of the top row.
  ImageInfo info;
  const Image image = DecodeOk(MakeTga({10, 2, 2, 24}, {0x82, 0, 0, 0xFF, 0x00, 0xFF, 0, 0}), &info);
  EXPECT_EQ(info.fileType, FileType::Tga);
  EXPECT_EQ(info.format, Format::R8G8B8);
  // The file stores the bottom row as red, red and the top row as red, blue; listed top row first,
  // that is red, blue, red, red.
  ExpectPixels(image, {kRed, kBlue, kRed, kRed});
}

TEST(TgaReader, OriginBits) {
  const std::vector<std::uint8_t> stored = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};  // red green blue white
  struct Case {
    int descriptor;
    std::vector<std::uint32_t> expected;
  };
  // Descriptor bit 0x20 makes rows run top down and 0x10 makes pixels run right to left. With 0x10
  // alone, the first stored row, red then green, becomes the bottom row reversed: green, red.
  for (const Case& c : {Case{0x00, {kBlue, kWhite, kRed, kGreen}}, Case{0x20, {kRed, kGreen, kBlue, kWhite}},
                        Case{0x10, {kWhite, kBlue, kGreen, kRed}}, Case{0x30, {kGreen, kRed, kWhite, kBlue}}}) {
    SCOPED_TRACE(c.descriptor);
    ExpectPixels(DecodeOk(MakeTga({2, 2, 2, 24, c.descriptor}, stored)), c.expected);
  }
}

TEST(TgaReader, PixelKinds) {
  struct Case {
    const char* name;
    TgaLayout layout;
    std::vector<std::uint8_t> pixels;
    Format format;
    std::vector<std::uint32_t> expected;
  };
  // TGA stores bytes as blue, green, red, alpha. Map entry 0 here is red and entry 1 is blue, so
  // indices 1, 0 give blue, red. In the second case the map starts at index 5, so index 6 reads
  // the second entry, white. The descriptor's low four bits count alpha bits.
  const Case cases[] = {
      {"colour map of 24-bit entries", {1, 2, 1, 8, 0x20, 0, 24, {0, 0, 0xFF, 0xFF, 0, 0}}, {1, 0},
       Format::R8G8B8, {kBlue, kRed}},
      {"colour map starting at index 5", {9, 3, 1, 8, 0x20, 5, 24, {0, 0xFF, 0, 0xFF, 0xFF, 0xFF}, "id"},
       {0x81, 6, 0x00, 5}, Format::R8G8B8, {kWhite, kWhite, kGreen}},
      {"16-bit with an alpha bit", {2, 2, 1, 16, 0x21}, {0x00, 0xFC, 0x1F, 0x00}, Format::A1R5G5B5,
       {kRed, 0x000000FF}},
      {"16-bit without alpha bits", {2, 1, 1, 16, 0x20}, {0x1F, 0x00}, Format::X1R5G5B5, {kBlue}},
      {"32-bit with 8 alpha bits", {2, 1, 1, 32, 0x28}, {0x30, 0x20, 0x10, 0x40}, Format::A8R8G8B8, {0x40102030}},
      {"32-bit without alpha bits", {2, 1, 1, 32, 0x20}, {0x30, 0x20, 0x10, 0x40}, Format::X8R8G8B8, {0xFF102030}},
      {"grey", {3, 2, 1, 8, 0x20}, {0x00, 0x80}, Format::L8, {0xFF000000, 0xFF808080}},
      {"grey with alpha, RLE", {11, 2, 1, 16, 0x28}, {0x81, 0x80, 0x40}, Format::A8L8, {0x40808080, 0x40808080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageInfo info;
    const Image image = DecodeOk(MakeTga(c.layout, c.pixels), &info);
    EXPECT_EQ(info.format, c.format);
    ExpectPixels(image, c.expected);
  }
}

TEST(TgaReader, MalformedFilesFailWithAReason) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason;
  };
  // With no pixel data the last byte belongs to the map, so dropping it leaves the single 3-byte
  // entry short.
  auto mapCutShort = MakeTga({1, 1, 1, 8, 0, 0, 24, {0, 0, 0}}, {});
  mapCutShort.pop_back();
  // Here the last byte belongs to the ID, so the file ends inside the ID.
  auto idCutShort = MakeTga({2, 1, 1, 24, 0, 0, 0, {}, "abc"}, {});
  idCutShort.pop_back();
  // A raw 2x2 24-bit image needs 12 pixel bytes and gets 11. A run of three overflows a 2-pixel
  // image, and a run of two leaves a 4-pixel image unfinished. A raw packet of two needs 6 bytes
  // and has 4. Index 1 exceeds a one-entry map.
  const std::vector<Case> cases = {
      {"raw pixels cut short", MakeTga({2, 2, 2, 24}, std::vector<std::uint8_t>(11, 0)), "truncated"},
      {"RLE packet past the image", MakeTga({10, 2, 1, 24}, {0x82, 0, 0, 0}), "past the end of the image"},
      {"RLE data ends", MakeTga({10, 2, 2, 24}, {0x81, 0, 0, 0}), "ends before"},
      {"RLE raw packet cut short", MakeTga({10, 2, 1, 24}, {0x01, 0, 0, 0, 0}), "inside a packet"},
      {"index outside the colour map", MakeTga({1, 1, 1, 8, 0, 0, 24, {0, 0, 0}}, {1}), "outside the colour map"},
      {"colour map cut short", mapCutShort, "colour map is truncated"},
      {"image ID cut short", idCutShort, "image ID is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectDecodeFails(c.file, "TGA", c.reason);
  }
}

TEST(TgaReader, HeadersThatAreNotTgaAreNotTakenForOne) {
  // Unknown image type, colour-mapped without a map, 12-bit pixels, no height.
  for (const auto& file : {MakeTga({4, 1, 1, 24}, {0, 0, 0}), MakeTga({1, 1, 1, 8}, {0}),
                           MakeTga({2, 1, 1, 12}, {0, 0}), MakeTga({2, 1, 0, 24}, {})}) {
    ImageInfo info;
    const Status s = ReadImageInfo(file.data(), file.size(), info);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("not an image file of a known type"), std::string::npos) << s.message();
  }
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
