/*
 * Checks the gfxutil file functions against a real device from DeviceRig. The fixture writes an
 * ARGB picture into a temporary folder with SaveSurfaceToFile. The tests then load it back with
 * CreateTextureFromFile or the surface loaders and read the resulting texels through
 * DeviceRig::Pixel. Together they cover size rounding and the mip chain, colour keys, compressed
 * and refused formats, calls that fail, and copying and saving rectangles of a surface.
 */
#include "platform/gfxutil/texture_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/gfx/device_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo::platform::gfxutil {
namespace {

using gfx::testing::DeviceRig;

// Each colour uses only full or empty channels, so it comes back unchanged from BMP, PNG and DXT1
// files and can be compared exactly.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF;

class TextureFiles : public ::testing::Test {
 protected:
  // Every test gets a fresh 32-bit X8R8G8B8 device, so no state is carried over from an earlier
  // test.
  void SetUp() override { rig.makeDevice(gfx::Format::X8R8G8B8, false); }

  // Writes a width x height picture whose pixel (x, y) is `pixel(x, y)` as a file of `type`.
  template <class F>
  std::string WritePicture(const char* name, int width, int height, F pixel, FileType type = FileType::Png,
                           const SaveOptions& options = {}) {
    // The product is taken in size_t before the vector is sized; pixels are stored row by row with
    // no padding, which is why the view's pitch is width * 4 bytes.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels[y * width + x] = pixel(x, y);
    }
    // The view points into the local vector, so it is only valid until this function returns, and
    // the save happens before that.
    SurfaceView view{gfx::Format::A8R8G8B8, reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height};
    std::string path = folder / name;
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
    // returning void.
    EXPECT_TRUE(SaveSurfaceToFile(path, type, view, nullptr, options).ok());
    return path;
  }

  DeviceRig rig;
  zarvo::testing::TempFolder folder;
};

TEST_F(TextureFiles, PictureFillsATextureOfTheSizeTheDeviceAcceptsWithItsWholeChain) {
  std::string path = WritePicture("halves.png", 100, 60, [](int x, int) { return x < 50 ? kRed : kBlue; });
  gfx::Texture* texture = nullptr;
  ImageInfo info;
  // Empty options leave the size, levels and format for the loader to choose.
  ASSERT_TRUE(CreateTextureFromFile(rig.device, path, {}, &texture, &info).ok());
  EXPECT_EQ(info.width, 100);
  EXPECT_EQ(info.height, 60);
  gfx::SurfaceDesc desc;
  ASSERT_EQ(texture->getLevelDesc(0, desc), gfx::Result::Ok);
  EXPECT_EQ(desc.width, 128);  // 100 x 60 rounded up to powers of two
  EXPECT_EQ(desc.height, 64);
  // The larger edge sets the count: 128, 64, 32, 16, 8, 4, 2, 1 gives 8 levels, and the height
  // stops shrinking at 1.
  EXPECT_EQ(texture->levelCount(), 8);  // 128 x 64 down to 1 x 1
  // The picture is stretched over the level: the left half red, the right half blue.
  EXPECT_EQ(DeviceRig::Pixel(texture->level(0, 0), 10, 30), kRed);
  EXPECT_EQ(DeviceRig::Pixel(texture->level(0, 0), 120, 30), kBlue);
  // The 1 x 1 level averages the two halves.
  std::uint32_t last = DeviceRig::Pixel(texture->level(0, 7), 0, 0);
  // Red 0xFF and blue 0xFF averaged with zero give about 0x80 in each channel; the tolerance of 2
  // allows for rounding over seven halvings.
  EXPECT_NEAR((last >> 16) & 0xFF, 0x80, 2);
  EXPECT_NEAR(last & 0xFF, 0x80, 2);
  texture->release();
}

TEST_F(TextureFiles, ColourKeyMakesExactMatchesTransparentBlack) {
  std::string path = WritePicture("keyed.bmp", 4, 4, [](int x, int) { return x < 2 ? kMagenta : kRed; }, FileType::Bmp);
  gfx::Texture* texture = nullptr;
  TextureFileOptions options;
  // A single level and point filtering keep key texels from being blended into their neighbours.
  // An explicit alpha format leaves room to store the transparent result.
  options.levels = 1;
  options.filter = Filter::Point;
  options.colourKey = kMagenta;
  options.format = gfx::Format::A8R8G8B8;
  ASSERT_TRUE(CreateTextureFromFile(rig.device, path, options, &texture).ok());
  // Pixel 0 lies in the magenta columns, so all four channels, alpha included, become zero.
  EXPECT_EQ(DeviceRig::Pixel(texture->level(0, 0), 0, 0), 0x00000000u);
  EXPECT_EQ(DeviceRig::Pixel(texture->level(0, 0), 3, 0), kRed);
  texture->release();
}

TEST_F(TextureFiles, CompressedFileKeepsItsFormatAndUnavailableFormatsFallBack) {
  SaveOptions dxt1;
  dxt1.ddsFormat = gfx::Format::Dxt1;
  std::string path = WritePicture("solid.dds", 8, 8, [](int, int) { return kRed; }, FileType::Dds, dxt1);
  gfx::Texture* texture = nullptr;
  ASSERT_TRUE(CreateTextureFromFile(rig.device, path, {}, &texture).ok());
  EXPECT_EQ(texture->format(), gfx::Format::Dxt1);
  gfx::TexelView texels = texture->level(0, 0)->texels();
  EXPECT_EQ(texels.texels[5 * texels.pitch + 5], kRed);  // end point 0xF800 decodes to pure red
  texture->release();

  TextureFileOptions palette;
  palette.format = gfx::Format::P8;  // the device refuses palette textures
  ASSERT_TRUE(CreateTextureFromFile(rig.device, path, palette, &texture).ok());
  // The refused palette format is replaced by A8R8G8B8 rather than failing the load.
  EXPECT_EQ(texture->format(), gfx::Format::A8R8G8B8);
  texture->release();
}

TEST_F(TextureFiles, FailuresLeaveNoTexture) {
  // The out pointer starts as a non-null sentinel, so the following check shows that a failure
  // writes nullptr into it.
  gfx::Texture* texture = reinterpret_cast<gfx::Texture*>(1);
  EXPECT_FALSE(CreateTextureFromFile(rig.device, folder / "missing.png", {}, &texture).ok());
  EXPECT_EQ(texture, nullptr);

  std::string flat = WritePicture("flat.png", 4, 4, [](int, int) { return kBlue; });
  texture = reinterpret_cast<gfx::Texture*>(1);
  // A plain two-dimensional PNG does not satisfy the cube loader.
  Status status = CreateCubeTextureFromFile(rig.device, flat, {}, &texture);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(texture, nullptr);
  EXPECT_FALSE(CreateTextureFromFile(nullptr, flat, {}, &texture).ok());

  const char garbage[] = "not a picture at all";
  // sizeof includes the terminating zero, so 21 bytes are passed, none of them a known picture
  // header.
  EXPECT_FALSE(CreateTextureFromMemory(rig.device, garbage, sizeof garbage, {}, &texture).ok());
}

TEST_F(TextureFiles, SurfacesLoadFromFilesAndSaveAsFiles) {
  std::string path = WritePicture("blue.png", 8, 8, [](int, int) { return kBlue; });
  gfx::Surface* back = rig.backBuffer();
  rig.device->clear(0, nullptr, gfx::clear::Target, kRed, 0, 0);
  // The right and bottom edges are exclusive: 10..18 is exactly the 8 x 8 picture, and pixel (18,
  // 18) stays red.
  Rect dest{10, 10, 18, 18};
  ASSERT_TRUE(LoadSurfaceFromFile(back, &dest, path, nullptr, Filter::None, kNoColourKey).ok());
  EXPECT_EQ(rig.pixel(10, 10) & 0xFFFFFF, kBlue & 0xFFFFFF);
  EXPECT_EQ(rig.pixel(17, 17) & 0xFFFFFF, kBlue & 0xFFFFFF);
  EXPECT_EQ(rig.pixel(18, 18) & 0xFFFFFF, kRed & 0xFFFFFF);

  // Copy within one surface, then save a rectangle and read it back.
  Rect from{10, 10, 14, 14}, to{0, 0, 4, 4};
  // Source and destination are the same surface with non-overlapping rectangles, and the 4 x 4
  // copy needs no scaling.
  ASSERT_TRUE(LoadSurfaceFromSurface(back, &to, back, &from, Filter::None, kNoColourKey).ok());
  EXPECT_EQ(rig.pixel(0, 0) & 0xFFFFFF, kBlue & 0xFFFFFF);
  std::string saved = folder / "part.bmp";
  // Saving only the top two rows of the copied block, so the header read back must report 4 by 2.
  Rect part{0, 0, 4, 2};
  ASSERT_TRUE(SaveSurfaceToFile(saved, FileType::Bmp, back, &part).ok());
  ImageInfo info;
  ASSERT_TRUE(ReadImageInfoFromFile(saved, info).ok());
  EXPECT_EQ(info.width, 4);
  EXPECT_EQ(info.height, 2);
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
