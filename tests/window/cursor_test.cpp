// Cursor files: decoding every supported bitmap kind, scaling, malformed files, and the
// cursors OpenDisplay loads from the current folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/window/cursor_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_fixture.h"

namespace zarvo {
namespace {

namespace pw = platform::window;

// Describes one cursor image for Build. The defaults give a 32×32, 32-bit image with hot spot (5,
// 6), no mask bits set and no palette.
struct CursorLayout {
  int width = 32, height = 32, bits = 32, hotX = 5, hotY = 6;
  // For 1, 4 and 8 bits the value is a palette index and must fit in that many bits.
  std::function<std::uint32_t(int, int)> colour = [](int, int) { return 0xFF00FF00u; };  // value or palette index
  // True sets the pixel's bit in the 1-bit mask that follows the colour rows.
  std::function<bool(int, int)> masked = [](int, int) { return false; };
  std::vector<std::uint32_t> palette;
};

// Little-endian: 0x1234 is written as 0x34, then 0x12.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
// Low half first, so the four bytes come out little-endian.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A cursor file with one image, rows stored bottom first as the format has them.
std::vector<std::uint8_t> Build(const CursorLayout& s) {
  // Starts the 40-byte bitmap header, which is measured by the value written first.
  std::vector<std::uint8_t> image;
  Put32(image, 40);
  Put32(image, s.width);
  // The stored height covers both colour and mask rows, so a 32-row cursor records 64.
  Put32(image, 2 * s.height);
  Put16(image, 1);
  Put16(image, s.bits);
  for (int i = 0; i < 3; ++i) Put32(image, 0);  // compression, image size, x resolution
  Put32(image, 0);                               // y resolution
  // Colours-used equals the palette length, followed by important-colours 0 and then the palette,
  // 4 bytes per entry.
  Put32(image, static_cast<std::uint32_t>(s.palette.size()));
  Put32(image, 0);
  for (std::uint32_t c : s.palette) Put32(image, c);
  // Rows are padded to whole 4-byte words: 16 pixels at 24 bits give (384 + 31) / 32 = 12 words,
  // or 48 bytes.
  auto stride = [](int w, int bits) { return ((w * bits + 31) / 32) * 4; };
  // Walking y down from the last row stores the bottom row first.
  for (int y = s.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride(s.width, s.bits), 0);
    for (int x = 0; x < s.width; ++x) {
      std::uint32_t v = s.colour(x, y);
      if (s.bits == 32) {
        // The value's bytes go lowest first, so 32-bit pixels keep their top byte as the fourth
        // byte.
        for (int k = 0; k < 4; ++k) row[4 * x + k] = (v >> (8 * k)) & 0xFF;
      } else if (s.bits == 24) {
        for (int k = 0; k < 3; ++k) row[3 * x + k] = (v >> (8 * k)) & 0xFF;
      } else {
        int bit = x * s.bits;
        // Packed pixels fill each byte from its high bits. At 4 bits, x = 0 shifts by 4 into the
        // high nibble and x = 1 shifts by 0.
        row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - s.bits - bit % 8));
      }
    }
    image.insert(image.end(), row.begin(), row.end());
  }
  // The mask uses 1 bit per pixel, high bit first, padded like the colour rows.
  for (int y = s.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride(s.width, 1), 0);
    for (int x = 0; x < s.width; ++x) {
      if (s.masked(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    image.insert(image.end(), row.begin(), row.end());
  }
  std::vector<std::uint8_t> file;
  // The file header has 0, type 2 and an entry count of 1, followed by one 16-byte entry.
  Put16(file, 0);
  Put16(file, 2);
  Put16(file, 1);
  file.push_back(static_cast<std::uint8_t>(s.width));
  file.push_back(static_cast<std::uint8_t>(s.height));
  file.push_back(0);
  file.push_back(0);
  // The hot spot occupies the entry's two 16-bit fields after the width, height and two zero
  // bytes.
  Put16(file, s.hotX);
  Put16(file, s.hotY);
  Put32(file, static_cast<std::uint32_t>(image.size()));
  // The image starts right after the 6-byte header and the 16-byte entry, at 22.
  Put32(file, 22);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// Decodes at size 32. A failure is recorded with the reader's error text and yields a default
// image, so the test can go on.
pw::CursorImage Read(const std::vector<std::uint8_t>& bytes) {
  std::string error;
  auto image = pw::ReadCursor(bytes, 32, &error);
  EXPECT_TRUE(image.has_value()) << error;
  return image.value_or(pw::CursorImage{});
}

// Pixels are addressed row by row from the top. at() throws instead of reading past the end.
std::uint32_t At(const pw::CursorImage& image, int x, int y) { return image.argb.at(y * image.width + x); }

TEST(CursorFile, TrueColourWithAlphaKeepsRowsTopFirst) {
  CursorLayout s;
  // Rows above 16 carry alpha 0x80. Finding that colour at (0, 0) shows the bottom-first rows were
  // turned top-first and alpha was kept.
  s.colour = [](int, int y) { return y < 16 ? 0x80FF0000u : 0xFF0000FFu; };
  pw::CursorImage image = Read(Build(s));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(At(image, 0, 0), 0x80FF0000u);
  EXPECT_EQ(At(image, 31, 31), 0xFF0000FFu);
  EXPECT_EQ(image.hotX, 5);
  EXPECT_EQ(image.hotY, 6);
}

// The palette is black, then white, and the left 16 columns are masked. Each of the four
// masked/colour combinations decodes differently.
TEST(CursorFile, MonochromeMaskMakesBlackTransparent) {
  CursorLayout s;
  s.bits = 1;
  s.palette = {0x000000, 0xFFFFFF};
  s.colour = [](int x, int) { return x % 2 == 0 ? 1u : 0u; };  // white on even columns
  s.masked = [](int x, int) { return x < 16; };
  pw::CursorImage image = Read(Build(s));
  EXPECT_EQ(At(image, 1, 3), 0x00000000u);   // masked black: see-through
  EXPECT_EQ(At(image, 0, 3), 0xFFFFFFFFu);   // masked white (inverting): shown white
  EXPECT_EQ(At(image, 17, 3), 0xFF000000u);  // unmasked black
  EXPECT_EQ(At(image, 16, 3), 0xFFFFFFFFu);
}

// Each palette entry is decoded opaque. Index 3, past a three-entry palette, becomes opaque black
// in both 4-bit and 8-bit images.
TEST(CursorFile, PaletteKindsAndOutOfPaletteIndices) {
  for (int bits : {4, 8}) {
    CursorLayout s;
    s.bits = bits;
    s.palette = {0x000000, 0x112233, 0x445566};
    s.colour = [](int x, int) { return static_cast<std::uint32_t>(x % 4); };  // index 3 lies past the palette
    pw::CursorImage image = Read(Build(s));
    EXPECT_EQ(At(image, 1, 0), 0xFF112233u) << bits;
    EXPECT_EQ(At(image, 2, 0), 0xFF445566u) << bits;
    EXPECT_EQ(At(image, 3, 0), 0xFF000000u) << bits;
  }
}

// A 16×16 image is doubled to 32, and so is its hot spot: (3, 15) becomes (6, 30). Source pixel
// (15, 15) covers (30..31, 30..31), and (29, 29) comes from (14, 14).
TEST(CursorFile, SmallerImagesAreScaledWithTheirHotSpot) {
  CursorLayout s;
  s.width = s.height = 16;
  s.bits = 24;
  s.hotX = 3;
  s.hotY = 15;
  s.colour = [](int x, int y) { return x == 15 && y == 15 ? 0xABCDEFu : 0x010101u; };
  pw::CursorImage image = Read(Build(s));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.hotX, 6);
  EXPECT_EQ(image.hotY, 30);
  EXPECT_EQ(At(image, 31, 31), 0xFFABCDEFu);
  EXPECT_EQ(At(image, 29, 29), 0xFF010101u);
}

TEST(CursorFile, MalformedFilesAreRefused) {
  const std::vector<std::uint8_t> good = Build(CursorLayout{});
  // Returns a copy of the valid file with the given bytes written over it at an offset.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    auto copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
    return copy;
  };
  // File offsets: 2 type, 4 count, 14 image size, 18 image offset. The image header follows at 22:
  // size, 26 width, 30 height, 36 bits, 38 compression.
  std::vector<std::vector<std::uint8_t>> bad = {
      {},
      std::vector<std::uint8_t>(good.begin(), good.begin() + 10),
      std::vector<std::uint8_t>(good.begin(), good.begin() + 100),
      patched(2, {1, 0}),                  // an icon, not a cursor
      patched(4, {0, 0}),                  // no images
      patched(4, {0xFF, 0xFF}),            // more entries than the file holds
      patched(18, {0xF0, 0xFF, 0, 0}),     // image offset past the end
      patched(14, {0xFF, 0xFF, 0xFF, 0xFF}),  // image size past the end
      patched(22, {0xFF, 0xFF, 0, 0}),     // header size larger than the image
      patched(26, {0x2C, 1, 0, 0}),        // width 300
      patched(30, {0xFF, 0xFF, 0xFF, 0xFF}),  // negative height
      patched(30, {65, 0, 0, 0}),          // odd doubled height
      patched(36, {16, 0}),                // 16 bits per pixel
      patched(38, {1, 0, 0, 0}),           // compressed
      patched(22, {0x89, 'P', 'N', 'G'}),  // PNG image
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    std::string error;
    // Each refusal must also leave a non-empty error text.
    EXPECT_FALSE(pw::ReadCursor(bad[i], 32, &error).has_value()) << i;
    EXPECT_FALSE(error.empty()) << i;
  }
  // Every truncation of a palette cursor either decodes or is refused, never read past.
  CursorLayout s;
  s.bits = 8;
  s.palette = {0x123456};
  auto bytes = Build(s);
  // n stops short of the full size, so every cut is a strict prefix and each one is expected to be
  // refused.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + n);
    std::string error;
    EXPECT_FALSE(pw::ReadCursor(cut, 32, &error).has_value()) << n;
  }
}

// Runs from a temporary folder, since OpenDisplay looks for cursor files in the current folder.
// The previous folder is restored in TearDown.
class CursorFolder : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // getcwd returns null when the path does not fit in the 4096 bytes, which fails setup here.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(previous_), 0);
    WindowTest::TearDown();
  }
  testing::TempFolder folder;
  char previous_[4096] = {};
};

// arrow.cur is valid, and hourglass.cur is not: its name goes to stderr and the system wait cursor
// is used. pointer5.cur loads. pointer6.cur is cut to 30 bytes, so cursor 6 leaves no current
// cursor.
TEST_F(CursorFolder, FilesInTheCurrentFolderAreLoadedAndBrokenOnesFallBack) {
  auto good = Build(CursorLayout{});
  folder.write("arrow.cur", std::string(good.begin(), good.end()));
  folder.write("hourglass.cur", "not a cursor");
  folder.write("pointer5.cur", std::string(good.begin(), good.end()));
  folder.write("pointer6.cur", std::string(good.begin(), good.begin() + 30));
  BindRecordingModules();
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Open(), 0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("hourglass.cur"), std::string::npos) << err;
  EXPECT_NE(window().busyCursor, nullptr);  // the system wait cursor stands in
  core().setCursor(5);
  EXPECT_NE(pw::CurrentCursor(), nullptr);
  core().setCursor(6);
  EXPECT_EQ(pw::CurrentCursor(), nullptr);
}

}  // namespace
}  // namespace zarvo
