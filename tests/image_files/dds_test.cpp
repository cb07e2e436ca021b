// DDS reading, from headers built field by field.
#include <gtest/gtest.h>

#include "tests/image_files/image_test_support.h"

namespace zarvo::platform::gfxutil {
namespace {

using testing::Bytes;
using testing::DecodeOk;
using testing::PixelAt;

// Fields in the order a DDS pixel-format block stores them after its size: flags, four-character
// code, bit count, then the red, green, blue and alpha masks.
struct PixelFormat {
  std::uint32_t flags, fourCC, bits, r, g, b, a;
};
// Flags 0x41 mark masked RGB with an alpha mask; 0x40 alone has no alpha, 0x20000 is luminance and
// 0x4 means only the four-character code says what the format is.
constexpr PixelFormat kArgb = {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
constexpr PixelFormat kRgb565 = {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0};
constexpr PixelFormat kL8 = {0x20000, 0, 8, 0xFF, 0, 0, 0};
constexpr PixelFormat kDxt1 = {0x4, gfx::FourCC('D', 'X', 'T', '1'), 0, 0, 0, 0, 0};

struct DdsLayout {
  int width, height;
  PixelFormat pf;
  std::uint32_t mips = 0;
  std::uint32_t caps2 = 0;
  std::uint32_t depth = 0;
};

// Builds a 128-byte header, the 4-byte magic plus the 124 bytes declared, with the pixel data
// right after it, so data starts at byte 128.
std::vector<std::uint8_t> MakeDds(const DdsLayout& s, const std::vector<std::uint8_t>& data) {
  Bytes f;
  // The mip-count and depth flags are set only when those fields are nonzero, so a zero mips value
  // declares one level.
  const std::uint32_t flags = 0x1007 | (s.mips ? 0x20000 : 0) | (s.depth ? 0x800000 : 0);
  // Pitch is left 0, then 44 reserved bytes fill the gap before the 32-byte pixel-format block.
  f.text("DDS ").u32(124).u32(flags).u32(s.height).u32(s.width).u32(0).u32(s.depth).u32(s.mips).zeros(44);
  f.u32(32).u32(s.pf.flags).u32(s.pf.fourCC).u32(s.pf.bits).u32(s.pf.r).u32(s.pf.g).u32(s.pf.b).u32(s.pf.a);
  // Caps 0x1000 marks a texture; caps2 carries the cube and volume bits that the tests choose.
  f.u32(0x1000).u32(s.caps2).zeros(12);
  f.data.insert(f.data.end(), data.begin(), data.end());
  return f.data;
}

// Each pixel is written as a little-endian 32-bit word, so a value like 0xFF112233 reads back
// unchanged through PixelAt.
std::vector<std::uint8_t> Argb(std::initializer_list<std::uint32_t> pixels) {
  Bytes b;
  for (std::uint32_t p : pixels) b.u32(p);
  return b.data;
}

TEST(DdsReader, TwoMipLevels) {
  // 2x2 level 0, then the 1x1 level 1, tightly packed.
  ImageInfo info;
  // Five pixels: four for level 0 (2x2) and one for level 1 (1x1), with no padding between levels.
  const Image image = DecodeOk(MakeDds({2, 2, kArgb, 2}, Argb({0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC, 0x40102030})), &info);
  EXPECT_EQ(info.fileType, FileType::Dds);
  EXPECT_EQ(info.format, Format::A8R8G8B8);
  EXPECT_EQ(info.mipLevels, 2);
  ASSERT_EQ(image.levels(), 2);
  EXPECT_EQ(PixelAt(image, 1, 0), 0x80445566u);
  EXPECT_EQ(PixelAt(image, 0, 1), 0x00778899u);
  EXPECT_EQ(image.surface(0, 1).width, 1);
  // Face 0, level 1: the fifth stored pixel.
  EXPECT_EQ(PixelAt(image, 0, 0, 0, 1), 0x40102030u);
}

TEST(DdsReader, DxtIsKeptAsBlocksOrDecoded) {
  // One DXT1 block: end points red (0xF800) and blue (0x001F), first row indices 0, 1, 0, 1.
  const std::vector<std::uint8_t> block = {0x00, 0xF8, 0x1F, 0x00, 0x44, 0, 0, 0};
  const auto file = MakeDds({4, 4, kDxt1}, block);

  // With keepFileFormat the blocks come back byte for byte instead of being expanded to ARGB.
  DecodeOptions keep;
  keep.keepFileFormat = true;
  Image kept;
  ASSERT_TRUE(DecodeImage(file.data(), file.size(), keep, kept).ok());
  EXPECT_EQ(kept.format(), Format::Dxt1);
  EXPECT_EQ(kept.surface(0, 0).bytes, block);

  ImageInfo info;
  const Image decoded = DecodeOk(file, &info);
  EXPECT_EQ(info.format, Format::Dxt1);  // the file's format, even when decoded
  EXPECT_EQ(decoded.format(), Format::A8R8G8B8);
  EXPECT_EQ(PixelAt(decoded, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(decoded, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(decoded, 0, 3), 0xFFFF0000u);
}

TEST(DdsReader, CubeMapFacesAndVolumeSlices) {
  // Six 1x1 R5G6B5 faces in the order +X, -X, +Y, -Y, +Z, -Z.
  const std::vector<std::uint8_t> faces = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xE0, 0xFF};
  ImageInfo info;
  // Caps2 0xFE00 is the cube-map bit 0x200 plus all six face bits, 0x400 to 0x8000.
  const Image cube = DecodeOk(MakeDds({1, 1, kRgb565, 0, 0xFE00}, faces), &info);
  EXPECT_EQ(info.resourceType, ResourceType::CubeTexture);
  EXPECT_EQ(info.format, Format::R5G6B5);
  ASSERT_EQ(cube.faces(), 6);
  const std::uint32_t expected[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFF00};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(PixelAt(cube, 0, 0, f), expected[f]) << "face " << f;

  // A 2x1x2 L8 volume with two levels: slices of 2 bytes, then the 1x1x1 level.
  const Image volume = DecodeOk(MakeDds({2, 1, kL8, 2, 0x200000, 2}, {0x10, 0x20, 0x30, 0x40, 0x50}), &info);
  EXPECT_EQ(info.resourceType, ResourceType::VolumeTexture);
  EXPECT_EQ(info.depth, 2);
  ASSERT_EQ(volume.depth(), 2);
  const ConstSurfaceView secondSlice = volume.view(0, 0, 1);
  std::uint32_t p;
  // Offset 4 is x = 1 in slice 1, byte 0x40, which is spread to grey with opaque alpha.
  std::memcpy(&p, secondSlice.bits + 4, 4);
  EXPECT_EQ(p, 0xFF404040u);
  EXPECT_EQ(PixelAt(volume, 0, 0, 0, 1), 0xFF505050u);
}

TEST(DdsReader, UncompressedFormatsByTheirMasks) {
  struct Case {
    PixelFormat pf;
    std::vector<std::uint8_t> pixel;
    Format format;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {{0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, {0x30, 0x20, 0x10, 0x99}, Format::X8R8G8B8, 0xFF102030},
      {{0x41, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {0x10, 0x20, 0x30, 0x80}, Format::A8B8G8R8, 0x80102030},
      {{0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, {0x30, 0x20, 0x10}, Format::R8G8B8, 0xFF102030},
      {{0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, {0x1F, 0x80}, Format::A1R5G5B5, 0xFF0000FF},
      {{0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}, {0x21, 0x43}, Format::A4R4G4B4, 0x44332211},
      {{0x20001, 0, 16, 0xFF, 0, 0, 0xFF00}, {0x80, 0x40}, Format::A8L8, 0x40808080},
      {{0x2, 0, 8, 0, 0, 0, 0xFF}, {0x7F}, Format::A8, 0x7F000000},
      {{0x4, 36, 0, 0, 0, 0, 0}, {0x00, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40}, Format::A16B16G16R16, 0x40102030},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the trace shows the expected format as a number.
    SCOPED_TRACE(static_cast<int>(c.format));
    ImageInfo info;
    const Image image = DecodeOk(MakeDds({1, 1, c.pf}, c.pixel), &info);
    EXPECT_EQ(info.format, c.format);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(PixelAt(image, 0, 0), c.argb);
  }
}

TEST(DdsReader, MalformedFilesFailWithAReason) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    const char* reason;
  };
  auto badHeaderSize = MakeDds({1, 1, kArgb}, Argb({0}));
  // Byte 4 is the low byte of the declared header size 124.
  badHeaderSize[4] = 100;
  // A 4x4 image has three levels, so four is one too many. Four DXT1 levels of 8x8 need 32 + 8 + 8
  // + 8 bytes, one block more than given. The five-face cube lacks the 0x8000 bit, and the huge
  // volume declares far more data than the empty file holds.
  const std::vector<Case> cases = {
      {"absurd width", MakeDds({0x40000000, 1, kArgb}, Argb({0})), "out of range"},
      {"no height", MakeDds({4, 0, kArgb}, Argb({0})), "out of range"},
      {"absurd mip count", MakeDds({4, 4, kDxt1, 40}, std::vector<std::uint8_t>(64, 0)), "mip levels"},
      {"one mip level too many", MakeDds({4, 4, kDxt1, 4}, std::vector<std::uint8_t>(64, 0)), "mip levels"},
      {"pixel data cut short", MakeDds({2, 2, kArgb, 2}, Argb({0, 0, 0, 0})), "truncated"},
      {"missing mip level data", MakeDds({8, 8, kDxt1, 4}, std::vector<std::uint8_t>(32 + 8 + 8, 0)), "truncated"},
      {"unknown four-character code", MakeDds({4, 4, {0x4, gfx::FourCC('D', 'X', '1', '0'), 0, 0, 0, 0, 0}}, {}),
       "\"DX10\" is not supported"},
      {"masks of no known format", MakeDds({1, 1, {0x40, 0, 32, 0xFF, 0xFF, 0xFF, 0}}, Argb({0})), "bit masks"},
      {"cube map with five faces", MakeDds({1, 1, kArgb, 0, 0x7E00}, Argb({0, 0, 0, 0, 0})), "six faces"},
      {"wrong header size", badHeaderSize, "header sizes"},
      {"huge volume", MakeDds({4096, 4096, kArgb, 0, 0x200000, 4096}, {}), "truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ExpectDecodeFails(c.file, "DDS", c.reason);
  }
}

TEST(DdsReader, DeclaredSizeAboveTheLimitIsRefusedBeforeDecoding) {
  DecodeOptions small;
  small.maxBytes = 1024;  // 16x16 ARGB takes exactly this; 17x16 does not
  // The whole 1088 bytes are present, so the failure comes from the limit and not from truncation.
  std::vector<std::uint8_t> pixels(17 * 16 * 4, 0);
  const auto file = MakeDds({17, 16, kArgb}, pixels);
  Image image;
  const Status s = DecodeImage(file.data(), file.size(), small, image);
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("more than allowed"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
