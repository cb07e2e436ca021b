// Every writer read back by the readers, files on disk, and PNG and JPEG faults.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/image_files/image_test_support.h"
#include "tests/support/temp_folder.h"

namespace zarvo::platform::gfxutil {
namespace {

using testing::ArgbView;
using testing::DecodeOk;
using testing::PixelAt;

// 5x3, with alpha, odd width so BMP rows need padding.
std::vector<std::uint32_t> Picture() {
  // Each channel follows its own step, so neighbouring pixels differ in every byte, and all stay
  // below 256 for i up to 14. Pixel 14 is alpha 0xEE, red 238, green 129, blue 70, while pixel 0
  // has alpha 0, which a writer that loses alpha would not reproduce.
  std::vector<std::uint32_t> p(15);
  for (int i = 0; i < 15; ++i) {
    p[i] = static_cast<std::uint32_t>(0x11 * (i % 16)) << 24 | static_cast<std::uint32_t>(i * 17) << 16 |
           static_cast<std::uint32_t>(255 - i * 9) << 8 | static_cast<std::uint32_t>(i * 5);
  }
  return p;
}

std::vector<std::uint8_t> Save(FileType type, const ConstSurfaceView& view, const Rect* rect = nullptr,
                               const SaveOptions& options = {}) {
  std::vector<std::uint8_t> bytes;
  // EXPECT_TRUE is non-fatal: a failed save is reported with its message and the caller still gets
  // the buffer, whatever it holds, so the checks after it report too.
  const Status s = SaveSurfaceToMemory(type, view, rect, bytes, options);
  EXPECT_TRUE(s.ok()) << s.message();
  return bytes;
}

TEST(ImageRoundTrip, LosslessWritersKeepEveryPixel) {
  auto pixels = Picture();
  const SurfaceView view = ArgbView(pixels, 5, 3);
  struct Case {
    FileType type;
    FileType readAs;
    Format format;
  };
  // DIB output is read back as BMP, so readAs differs from type only in that case; every case
  // reports 8-bit alpha.
  for (const Case& c : {Case{FileType::Bmp, FileType::Bmp, Format::A8R8G8B8}, Case{FileType::Dib, FileType::Bmp, Format::A8R8G8B8},
                        Case{FileType::Tga, FileType::Tga, Format::A8R8G8B8}, Case{FileType::Png, FileType::Png, Format::A8R8G8B8},
                        Case{FileType::Dds, FileType::Dds, Format::A8R8G8B8}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ImageInfo info;
    const Image image = DecodeOk(Save(c.type, view), &info);
    EXPECT_EQ(info.fileType, c.readAs);
    EXPECT_EQ(info.format, c.format);
    ASSERT_EQ(image.width(), 5);
    ASSERT_EQ(image.height(), 3);
    // Index i maps to x = i % 5 and y = i / 5, the row order of the source vector, so pixel 7 is
    // checked at (2, 1).
    for (int i = 0; i < 15; ++i) EXPECT_EQ(PixelAt(image, i % 5, i / 5), pixels[i]) << "pixel " << i;
  }
}

TEST(ImageRoundTrip, OpaqueSurfacesWriteWithoutAlpha) {
  auto pixels = Picture();
  SurfaceView view = ArgbView(pixels, 5, 3);
  // Marking the view X8R8G8B8 has the writers ignore the alpha byte: BMP and TGA then report
  // R8G8B8, while PNG and DDS report X8R8G8B8.
  view.format = Format::X8R8G8B8;
  for (auto [type, format] : {std::pair{FileType::Bmp, Format::R8G8B8}, std::pair{FileType::Tga, Format::R8G8B8},
                              std::pair{FileType::Png, Format::X8R8G8B8}, std::pair{FileType::Dds, Format::X8R8G8B8}}) {
    SCOPED_TRACE(static_cast<int>(type));
    ImageInfo info;
    const Image image = DecodeOk(Save(type, view), &info);
    EXPECT_EQ(info.format, format);
    // Alpha reads back as 0xFF whatever the source held, so pixel 0, whose alpha is 0, must come
    // back opaque.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(PixelAt(image, i % 5, i / 5), pixels[i] | 0xFF000000u);
  }
}

TEST(ImageRoundTrip, SourceRectangleSavesOnlyThatPart) {
  auto pixels = Picture();
  // Right and bottom are exclusive: columns 1 to 3 and rows 1 to 2 give a 3x2 image.
  const Rect rect{1, 1, 4, 3};
  for (FileType type : {FileType::Bmp, FileType::Png, FileType::Tga, FileType::Dds}) {
    const Image image = DecodeOk(Save(type, ArgbView(pixels, 5, 3), &rect));
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 2);
    // Output (0, 0) is source (1, 1), index 1 * 5 + 1 = 6; output (2, 1) is source (3, 2), index 2
    // * 5 + 3 = 13.
    EXPECT_EQ(PixelAt(image, 0, 0), pixels[6]);
    EXPECT_EQ(PixelAt(image, 2, 1), pixels[13]);
  }
}

TEST(ImageRoundTrip, JpegIsCloseButNotExact) {
  // A grey ramp and a flat colour; JPEG at quality 90 keeps them within a few levels.
  std::vector<std::uint32_t> ramp(32 * 16), flat(16 * 16, 0xFF3080C0);
  // Column x holds grey level 8x, from 0 to 248, in all three colour channels, the same in every
  // row.
  for (int i = 0; i < 32 * 16; ++i) ramp[i] = 0xFF000000u | (i % 32 * 8) * 0x010101u;
  for (auto [pixels, width, tolerance] : {std::tuple{&ramp, 32, 6}, std::tuple{&flat, 16, 3}}) {
    ImageInfo info;
    const Image image = DecodeOk(Save(FileType::Jpeg, ArgbView(*pixels, width, 16)), &info);
    EXPECT_EQ(info.fileType, FileType::Jpeg);
    ASSERT_EQ(image.width(), width);
    for (int i = 0; i < width * 16; ++i) {
      const std::uint32_t got = PixelAt(image, i % width, i / width), want = (*pixels)[i];
      // JPEG keeps no alpha, so every decoded pixel must be opaque.
      EXPECT_EQ(got >> 24, 0xFFu);
      // Shifts 0, 8 and 16 compare blue, green and red; ASSERT stops at the first channel beyond
      // tolerance instead of reporting every pixel after it.
      for (int shift = 0; shift < 24; shift += 8) {
        ASSERT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), tolerance)
            << "pixel " << i;
      }
    }
  }
}

TEST(ImageRoundTrip, DdsStoresTheRequestedFormat) {
  // A 565-exact solid colour survives every DXT format exactly; 16-bit surfaces keep their
  // layout unless asked otherwise.
  std::vector<std::uint32_t> solid(8 * 4, 0xFF8410FF);  // 565: r 16, g 4, b 31
  for (Format f : {Format::Dxt1, Format::Dxt2, Format::Dxt3, Format::Dxt4, Format::Dxt5, Format::A8R8G8B8}) {
    SCOPED_TRACE(static_cast<std::uint32_t>(f));
    SaveOptions options;
    options.ddsFormat = f;
    ImageInfo info;
    const Image image = DecodeOk(Save(FileType::Dds, ArgbView(solid, 8, 4), nullptr, options), &info);
    EXPECT_EQ(info.format, f);
    // (7, 3) is the last texel of the second 4x4 block.
    EXPECT_EQ(PixelAt(image, 7, 3), 0xFF8410FFu);
  }
  std::vector<std::uint16_t> packed = {0xF800, 0x07E0};
  // Arguments are format, bits, pitch in bytes, width and height: one row of two 16-bit pixels,
  // 0xF800 pure red and 0x07E0 pure green in 565.
  const ConstSurfaceView rgb565(Format::R5G6B5, reinterpret_cast<const std::uint8_t*>(packed.data()), 4, 2, 1);
  ImageInfo info;
  const Image image = DecodeOk(Save(FileType::Dds, rgb565), &info);
  EXPECT_EQ(info.format, Format::R5G6B5);
  // Green's full 6-bit value expands to 0xFF, so pixel 1 reads as opaque pure green.
  EXPECT_EQ(PixelAt(image, 1, 0), 0xFF00FF00u);
}

TEST(ImageRoundTrip, FilesOnDisk) {
  zarvo::testing::TempFolder folder;
  auto pixels = Picture();
  const std::string path = folder / "picture.png";
  ASSERT_TRUE(SaveSurfaceToFile(path, FileType::Png, ArgbView(pixels, 5, 3), nullptr).ok());

  ImageInfo info;
  ASSERT_TRUE(ReadImageInfoFromFile(path, info).ok());
  EXPECT_EQ(info.width, 5);
  EXPECT_EQ(info.format, Format::A8R8G8B8);

  std::vector<std::uint32_t> surface(5 * 3, 0);
  // Filter::None and no colour key make the load a plain copy, so the zeroed surface must end
  // equal to the source.
  ASSERT_TRUE(LoadSurfaceFromFile(ArgbView(surface, 5, 3), nullptr, path, nullptr, Filter::None, kNoColourKey).ok());
  EXPECT_EQ(surface, pixels);

  const Status missing = ReadImageInfoFromFile(folder / "absent.bmp", info);
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.message().find("cannot open"), std::string::npos);
  // The path names a folder that was never created inside the temporary folder.
  const Status unwritable = SaveSurfaceToFile(folder / "no/such/folder.bmp", FileType::Bmp, ArgbView(pixels, 5, 3), nullptr);
  EXPECT_FALSE(unwritable.ok());
}

TEST(ImageRoundTrip, SavingRefusesWhatItCannotWrite) {
  auto pixels = Picture();
  std::vector<std::uint8_t> out;
  // Right edge 6 lies past the 5-pixel width.
  const Rect outside{3, 0, 6, 3};
  EXPECT_FALSE(SaveSurfaceToMemory(FileType::Bmp, ArgbView(pixels, 5, 3), &outside, out).ok());
  const ConstSurfaceView palette(Format::P8, reinterpret_cast<const std::uint8_t*>(pixels.data()), 5, 5, 3);
  EXPECT_FALSE(SaveSurfaceToMemory(FileType::Png, palette, nullptr, out).ok());
  SaveOptions bump;
  bump.ddsFormat = Format::V8U8;
  EXPECT_FALSE(SaveSurfaceToMemory(FileType::Dds, ArgbView(pixels, 5, 3), nullptr, out, bump).ok());
}

TEST(ImageRoundTrip, DamagedPngAndJpegFailWithAReason) {
  auto pixels = Picture();
  for (FileType type : {FileType::Png, FileType::Jpeg}) {
    const auto whole = Save(type, ArgbView(pixels, 5, 3));
    const std::string name = type == FileType::Png ? "PNG" : "JPEG";
    // Each file is cut to half its length and to just 12 bytes.
    for (std::size_t keep : {whole.size() / 2, std::size_t{12}}) {
      SCOPED_TRACE(name + " cut to " + std::to_string(keep));
      testing::ExpectDecodeFails({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)}, name, "");
    }
  }
  // A GIF signature followed by zeros must fail, as must an empty buffer.
  const std::uint8_t unknown[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Image image;
  EXPECT_FALSE(DecodeImage(unknown, sizeof unknown, DecodeOptions{}, image).ok());
  EXPECT_FALSE(DecodeImage(unknown, 0, DecodeOptions{}, image).ok());
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
