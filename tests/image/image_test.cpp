// The image store on the headless display: numbers, loading with its texture flags and
// divide-by, the colour key, grabbing, saving, pixel access (bounds and 16-bit images), raw data
// in and out, deleting and replacing locked or shown images, bad files, icons.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "display/device_internal.h"
#include "core/timing.h"
#include "draw2d/draw2d.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/gfxutil/image_io.h"
#include "platform/window/message_box.h"
#include "sprite/sprite.h"
#include "tests/support/display_fixture.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace zarvo {
namespace {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// Each test starts with the display opened (Open must return 0, or the test stops) and the
// recorded message boxes emptied, so lastMessage sees only what this test caused.
class ImageTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
    platform::window::ClearRecordedMessageBoxes();
  }

  // Writes a width x height picture whose pixels come from pixel into the test's temporary folder;
  // the returned string is the path handed to LoadImage and compared with ImageName.
  std::string picture(const std::string& name, int width, int height, const testing::PixelFn& pixel) {
    return testing::WritePicture(folder, name, width, height, pixel);
  }

  // Gives the size and format of the texture's level 0, which can differ from the recorded picture
  // size; the image must exist, since GetImageTexture answers nullptr for absent numbers.
  static gfx::SurfaceDesc levelDesc(int image) {
    gfx::SurfaceDesc desc;
    GetImageTexture(image)->getLevelDesc(0, desc);
    return desc;
  }

  // The 32-bit word of pixel (x, y) of level 0, read through the memblock service.
  static std::uint32_t word(int image, int x, int y) {
    // Reads the pixel as rows of data.width four-byte words with no row padding; for example pixel
    // (1, 2) of a 4-wide image starts at byte (2 * 4 + 1) * 4 = 36.
    image::ImageData data;
    EXPECT_TRUE(image::GetImageData(image, data));
    std::uint32_t v = 0;
    std::memcpy(&v, &data.pixels[(static_cast<std::size_t>(y) * data.width + x) * 4], 4);
    return v;
  }

  // Empty until a message box has been recorded since SetUp, so tests can check that an action
  // raised no message.
  static std::string lastMessage() {
    const auto& boxes = platform::window::RecordedMessageBoxes();
    return boxes.empty() ? "" : boxes.back().text;
  }

  // Holds every file a test writes; paths inside it are built with the / operator.
  testing::TempFolder folder;
};

// Full alpha, x in the red byte, y in the green byte and 0x40 in blue; for example (99, 59) gives
// 0xFF633B40, so a wrong pixel position shows up as a wrong word.
std::uint32_t Opaque(int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x << 16 | y << 8 | 0x40); }

TEST_F(ImageTest, NumbersOutsideTheRangeReport501) {
  const std::string file = picture("a.bmp", 4, 4, Opaque);
  // Each of the four commands must set error 501 for 0, -1 and 22000001, while 22000000 still
  // loads.
  for (int bad : {0, -1, 22000001}) {
    // The unary plus turns each captureless lambda into a plain function pointer, so the braced
    // list has a single element type for the loop to deduce.
    for (auto command : {+[](int n, const char* f) { LoadImage(f, n); }, +[](int n, const char* f) { SaveImage(f, n); },
                         +[](int n, const char*) { GetImage(n, 0, 0, 4, 4); }, +[](int n, const char*) { DeleteImage(n); }}) {
      // Reset before every command so the check sees only that command's error.
      errorSlot = 0;
      command(bad, file.c_str());
      EXPECT_EQ(errorSlot, 501) << bad;
    }
  }
  errorSlot = 0;
  LoadImage(file.c_str(), 22000000);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(ImageExist(22000000), 1);
}

// With the exact flag a 100 x 60 picture sits in a 128 x 64 texture, and the extents give its
// share: 100 / 128 = 0.78125 and 60 / 64 = 0.9375. Without the flag both extents report the whole
// texture, 1.0.
TEST_F(ImageTest, ExactLoadRecordsThePictureAndItsShareOfThePowerOfTwoTexture) {
  const std::string file = picture("wide.bmp", 100, 60, Opaque);
  LoadImage(file.c_str(), 1, 1);
  EXPECT_EQ(ImageWidth(1), 100);
  EXPECT_EQ(ImageHeight(1), 60);
  EXPECT_EQ(levelDesc(1).width, 128);
  EXPECT_EQ(levelDesc(1).height, 64);
  EXPECT_FLOAT_EQ(ImageUExtent(1), 0.78125f);
  EXPECT_FLOAT_EQ(ImageVExtent(1), 0.9375f);
  EXPECT_EQ(word(1, 99, 59), Opaque(99, 59));
  EXPECT_STREQ(ImageName(1), file.c_str());

  LoadImage(file.c_str(), 2, 0);
  EXPECT_EQ(ImageWidth(2), 100);
  EXPECT_FLOAT_EQ(ImageUExtent(2), 1.0f);
  EXPECT_FLOAT_EQ(ImageVExtent(2), 1.0f);
}

// The default key is opaque black: a BMP pixel equal to it becomes 0, a pixel one step off
// (0xFF000001) is kept, and the PNG copy is not keyed at all.
TEST_F(ImageTest, TheColourKeyTurnsExactlyThatColourTransparentExceptInPngFiles) {
  auto pattern = [](int x, int) { return x == 0 ? 0xFF000000u : x == 1 ? 0xFF000001u : 0xFFFF00FFu; };
  const std::string bmp = picture("k.bmp", 4, 4, pattern), png = picture("k.png", 4, 4, pattern);
  LoadImage(bmp.c_str(), 1, 1);
  LoadImage(png.c_str(), 2, 1);
  EXPECT_EQ(word(1, 0, 0), 0u);           // the key: transparent black
  EXPECT_EQ(word(1, 1, 0), 0xFF000001u);  // one step away from it: kept
  EXPECT_EQ(word(2, 0, 0), 0xFF000000u);

  // 255 + 256 = 511 reduces to 255 modulo 256, so the key becomes 0xFFFF00FF; reloading then keeps
  // black and clears the magenta columns (x of 2 and above).
  SetImageColorKey(255 + 256, 0, 255);  // components modulo 256
  EXPECT_EQ(image::ImageColourKey(), 0xFFFF00FFu);
  LoadImage(bmp.c_str(), 3, 1);
  EXPECT_EQ(word(3, 0, 0), 0xFF000000u);
  EXPECT_EQ(word(3, 2, 0), 0u);
}

// Divide-by 2 turns the 256-wide texture into 128 while ImageWidth still reports 256; 0x4000 would
// take 256 below one pixel, and the test expects the texture to stop at 1 x 1 with one level in
// the default format.
TEST_F(ImageTest, DivideByShrinksTheTextureButNotTheRecordedSize) {
  const std::string file = picture("big.bmp", 256, 256, Opaque);
  LoadImage(file.c_str(), 1, 0, 2);
  EXPECT_EQ(levelDesc(1).width, 128);
  EXPECT_EQ(ImageWidth(1), 256);
  LoadImage(file.c_str(), 2, 0, 0x4000);
  EXPECT_EQ(levelDesc(2).width, 1);
  EXPECT_EQ(levelDesc(2).height, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(levelDesc(2).format), image::DefaultImageFormat());
  EXPECT_EQ(GetImageTexture(2)->levelCount(), 1);
}

// Loading by name hands out negative numbers, -1 for the first file and -2 for the next; the same
// path in upper case finds -1 again, and a missing file gives 0.
TEST_F(ImageTest, FindOrLoadImageSharesOneNegativeNumberPerFile) {
  const std::string a = picture("a.bmp", 4, 4, Opaque), b = picture("b.bmp", 4, 4, Opaque);
  const int first = image::FindOrLoadImage(a.c_str());
  EXPECT_EQ(first, -1);
  std::string upper = a;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(image::FindOrLoadImage(upper.c_str()), -1);
  EXPECT_EQ(image::FindOrLoadImage(b.c_str()), -2);
  EXPECT_EQ(image::FindOrLoadImage((folder / "missing.bmp").c_str()), 0);
  EXPECT_EQ(ImageFound(-2), 1);
  EXPECT_EQ(ImageExist(-2), 1);
}

// A rectangle of zero width (10 to 10) and one whose right edge is 641 both give error 504; a good
// 100 x 60 grab then sizes its texture like an exact or plain load.
TEST_F(ImageTest, GrabbingChecksTheRectangleAndSizesTheTexture) {
  GetImage(1, 10, 10, 10, 20);
  EXPECT_EQ(errorSlot, 504);
  errorSlot = 0;
  GetImage(1, 600, 0, 641, 10);
  EXPECT_EQ(errorSlot, 504);

  Cls(0xFF102030u);
  errorSlot = 0;
  GetImage(1, 0, 0, 100, 60, 1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(ImageWidth(1), 100);
  EXPECT_FLOAT_EQ(ImageUExtent(1), 0.78125f);
  EXPECT_EQ(word(1, 50, 30), 0xFF102030u);

  GetImage(2, 0, 0, 100, 60, 0);
  EXPECT_EQ(levelDesc(2).width, 128);
  EXPECT_EQ(levelDesc(2).height, 64);
  EXPECT_FLOAT_EQ(ImageUExtent(2), 1.0f);
  EXPECT_FLOAT_EQ(ImageVExtent(2), 1.0f);
  EXPECT_EQ(ImageWidth(2), 100);
  EXPECT_EQ(ImageHeight(2), 60);
}

// Compression 0 and 7 both save uncompressed A8R8G8B8, and only 3 saves Dxt3; saving an absent
// image gives 502, and a path into a missing folder gives 500.
TEST_F(ImageTest, SavedDdsFilesAreUncompressedUnlessAskedForDxt) {
  MakeImage(1, 8, 8);
  struct Case {
    int compression;
    gfx::Format expected;
  };
  for (const Case& c : {Case{0, gfx::Format::A8R8G8B8}, Case{7, gfx::Format::A8R8G8B8}, Case{3, gfx::Format::Dxt3}}) {
    const std::string file = folder / ("s" + std::to_string(c.compression) + ".dds");
    SaveImage(file.c_str(), 1, c.compression);
    gu::ImageInfo info;
    ASSERT_TRUE(gu::ReadImageInfoFromFile(file, info).ok()) << c.compression;
    EXPECT_EQ(info.format, c.expected) << c.compression;
  }
  SaveImage((folder / "absent.bmp").c_str(), 2);
  EXPECT_EQ(errorSlot, 502);
  errorSlot = 0;
  SaveImage((folder / "no/such/folder.bmp").c_str(), 1);
  EXPECT_EQ(errorSlot, 500);
}

// Writing before LockImage and locking twice each leave a recorded message; once locked, a written
// pixel reads back, and 10, 20, 30 at full alpha are the word 0xFF0A141E.
TEST_F(ImageTest, PixelsOfALockedImageStayInsideThePicture) {
  MakeImage(1, 10, 10);
  WriteImagePixel(1, 0, 0, 255, 1, 2, 3);
  EXPECT_EQ(lastMessage(), "Unable to modify texture data for image library as it isn't locked");
  LockImage(1);
  LockImage(1);
  EXPECT_EQ(lastMessage(), "Failed to lock image for image library as it's already locked");
  WriteImagePixel(1, 4, 3, 255, 10, 20, 30);
  int r = 0, g = 0, b = 0;
  ReadImagePixel(1, 4, 3, &r, &g, &b);
  EXPECT_EQ((std::array{r, g, b}), (std::array{10, 20, 30}));
  // Outside the 10 x 10 picture (and far outside the texture) nothing is read or written.
  for (auto [x, y] : {std::pair{10, 0}, {0, 10}, {-1, 0}, {0, -1}, {100000, 100000}}) {
    WriteImagePixel(1, y, x, 255, 9, 9, 9);
    // Preset to -7 so the check proves an out-of-range read leaves the outputs untouched.
    r = g = b = -7;
    ReadImagePixel(1, y, x, &r, &g, &b);
    EXPECT_EQ(r, -7);
  }
  UnlockImage(1);
  EXPECT_EQ(word(1, 3, 4), 0xFF0A141Eu);
}

// Raw 16-bit data makes an A1R5G5B5 texture. Red 200 keeps 200 >> 3 = 25, which reads back as 25 *
// 8 + 25 / 4 = 206; blue 255 keeps 31 and reads back 255.
TEST_F(ImageTest, SixteenBitImagesConvertPixelsByTheirFormat) {
  const std::uint16_t zero[4] = {};
  image::SetImageData(1, 2, 2, 16, reinterpret_cast<const std::uint8_t*>(zero), sizeof zero);
  EXPECT_EQ(GetImageTexture(1)->format(), gfx::Format::A1R5G5B5);
  LockImage(1);
  WriteImagePixel(1, 1, 1, 255, 200, 0, 255);
  int r, g, b;
  ReadImagePixel(1, 1, 1, &r, &g, &b);
  UnlockImage(1);
  // 200 keeps its top five bits (25) and widens back to 206.
  EXPECT_EQ((std::array{r, g, b}), (std::array{206, 0, 255}));
  image::ImageData data;
  ASSERT_TRUE(image::GetImageData(1, data));
  // A 2 x 2 image of two-byte pixels is 8 bytes; pixel (1, 1) starts at byte (1 * 2 + 1) * 2 = 6
  // and holds the alpha bit, red 25 and blue 31.
  ASSERT_EQ(data.pixels.size(), 8u);
  std::uint16_t p;
  std::memcpy(&p, &data.pixels[6], 2);
  EXPECT_EQ(p, 0x8000 | 25 << 10 | 31);
  std::memcpy(&p, &data.pixels[4], 2);
  EXPECT_EQ(p, 0);  // the neighbour on its row is untouched
}

// Translucency 128 sets alpha 0x80 on every pixel that is not 0, including 0x00000001 whose alpha
// was already 0, while pixels equal to 0 stay 0.
TEST_F(ImageTest, TranslucencyLeavesEmptyPixelsEmpty) {
  const std::uint32_t pixels[4] = {0, 0xFF112233u, 0x00000001u, 0};
  image::SetImageData(1, 2, 2, 32, reinterpret_cast<const std::uint8_t*>(pixels), sizeof pixels);
  SetImageTranslucency(1, 128);
  EXPECT_EQ(word(1, 0, 0), 0u);
  EXPECT_EQ(word(1, 1, 0), 0x80112233u);
  EXPECT_EQ(word(1, 0, 1), 0x80000001u);
}

// Six words are 24 bytes; a 4-wide row of 32-bit pixels takes 16, so only row 0 is filled and (0,
// 1) stays 0. The round trip of the 4 x 4 image gives 4 * 4 * 4 = 64 bytes.
TEST_F(ImageTest, ImageDataNeverReadsBeyondTheDataGiven) {
  // Four rows promised, one and a half given: only the whole row is copied.
  std::vector<std::uint32_t> rows(6, 0xFFABCDEFu);
  image::SetImageData(1, 4, 4, 32, reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size() * 4);
  EXPECT_EQ(word(1, 3, 0), 0xFFABCDEFu);
  EXPECT_EQ(word(1, 0, 1), 0u);
  // Depths without a texture format make nothing.
  image::SetImageData(2, 4, 4, 24, reinterpret_cast<const std::uint8_t*>(rows.data()), rows.size() * 4);
  EXPECT_EQ(ImageExist(2), 0);
  // Round trip of the memblock layout.
  image::ImageData data;
  ASSERT_TRUE(image::GetImageData(1, data));
  EXPECT_EQ((std::array{data.width, data.height, data.depth}), (std::array{4, 4, 32}));
  EXPECT_EQ(data.pixels.size(), 64u);
  EXPECT_FALSE(image::GetImageData(9, data));
}

// Loading over a locked image raises no error, and the new image starts unlocked, so locking it
// records no message. The extra reference keeps the old texture alive after DeleteImage, so
// lockRect can prove no lock was left on it; release then drops that reference.
TEST_F(ImageTest, LockedImagesAreUnlockedBeforeTheyAreReplacedOrDeleted) {
  const std::string file = picture("a.bmp", 8, 8, Opaque);
  MakeImage(1, 8, 8);
  LockImage(1);
  LoadImage(file.c_str(), 1, 1);
  EXPECT_EQ(errorSlot, 0);
  LockImage(1);
  EXPECT_EQ(lastMessage(), "");  // the new image was not locked
  gfx::Texture* texture = GetImageTexture(1);
  texture->addRef();
  DeleteImage(1);
  gfx::LockedRect locked;
  EXPECT_EQ(texture->lockRect(0, locked, nullptr, 0), gfx::Result::Ok);  // no lock was left behind
  texture->unlockRect(0);
  texture->release();
}

// What the texture-release listeners were told, in order.
struct Release {
  int image;
  ImageTexture* texture;
};
// These lists outlive each test, so every test that reads them clears them first.
std::vector<Release> g_releases;
std::vector<Release> g_secondReleases;
void RecordRelease(int image, ImageTexture* texture) { g_releases.push_back({image, texture}); }
void RecordSecondRelease(int image, ImageTexture* texture) { g_secondReleases.push_back({image, texture}); }

// Deleting tells the listener once, with the number and the old texture; the sprite then draws
// white at (103, 103), inside its 8 x 8 area at (100, 100), and turns blue once a new image takes
// number 1.
TEST_F(ImageTest, DeletingTellsTheTextureReleaseListenersAndSpritesKeepDrawing) {
  const std::string red = picture("red.bmp", 8, 8, [](int, int) { return 0xFFFF0000u; });
  LoadImage(red.c_str(), 1, 1);
  Sprite(1, 100, 100, 1);
  gfx::Texture* texture = GetImageTexture(1);
  g_releases.clear();
  image::AddTextureReleaseListener(RecordRelease);
  DeleteImage(1);
  image::RemoveTextureReleaseListener(RecordRelease);
  ASSERT_EQ(g_releases.size(), 1u);
  EXPECT_EQ(g_releases[0].image, 1);
  EXPECT_EQ(g_releases[0].texture, texture);
  Refresh();  // the sprite's image is gone: it draws without a texture, never with a freed one
  EXPECT_EQ(presented().at(103, 103), 0xFFFFFFu);

  const std::string blue = picture("blue.bmp", 8, 8, [](int, int) { return 0xFF0000FFu; });
  LoadImage(blue.c_str(), 1, 1);
  Refresh();
  EXPECT_EQ(presented().at(103, 103), 0x0000FFu);
}

// Load over, grab over, make over, stretch and delete each release one texture, in that order, and
// each listener hears each release once, since adding RecordRelease twice keeps one entry.
TEST_F(ImageTest, EveryWayOfLettingGoOfATextureTellsEachListenerOnce) {
  const std::string red = picture("red.bmp", 100, 60, [](int, int) { return 0xFFFF0000u; });
  g_releases.clear();
  g_secondReleases.clear();
  image::AddTextureReleaseListener(RecordRelease);
  image::AddTextureReleaseListener(RecordRelease);  // a second add keeps one entry
  image::AddTextureReleaseListener(RecordSecondRelease);

  LoadImage(red.c_str(), 1);                 // a new number: nothing let go
  EXPECT_TRUE(g_releases.empty());
  gfx::Texture* first = GetImageTexture(1);
  LoadImage(red.c_str(), 1);                 // a load over it
  gfx::Texture* second = GetImageTexture(1);
  GetImage(1, 0, 0, 16, 16);                 // a grab over it
  gfx::Texture* third = GetImageTexture(1);
  MakeImage(1, 100, 60);                     // a make over it
  gfx::Texture* fourth = GetImageTexture(1);
  image::StretchImageTexture(1, 128, 64);    // a stretch replaces the texture
  gfx::Texture* fifth = GetImageTexture(1);
  DeleteImage(1);
  const std::vector<ImageTexture*> expected = {first, second, third, fourth, fifth};
  ASSERT_EQ(g_releases.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(g_releases[i].image, 1) << i;
    EXPECT_EQ(g_releases[i].texture, expected[i]) << i;
  }
  EXPECT_EQ(g_secondReleases.size(), expected.size());

  // After removal only the second listener hears image 2's delete, so its count grows by one and
  // the first stays at five.
  image::RemoveTextureReleaseListener(RecordRelease);
  LoadImage(red.c_str(), 2);
  DeleteImage(2);
  EXPECT_EQ(g_releases.size(), expected.size());  // removed: told no more
  EXPECT_EQ(g_secondReleases.size(), expected.size() + 1);
  image::RemoveTextureReleaseListener(RecordSecondRelease);
}

// Each bad file is loaded over a good image 1, so the checks show that a failed load reports 506
// and also leaves the number empty. Bytes 18 and 22 of a BMP hold its width and height, here both
// set to 1000000; the other files are missing, cut to 40 bytes, a PNG signature with junk after
// it, and empty.
TEST_F(ImageTest, BadFilesReport506AndLeaveTheNumberEmpty) {
  const std::string good = picture("g.bmp", 16, 16, Opaque);
  const std::string bytes = testing::TempFolder::read(good);
  std::string absurd = bytes;
  const std::uint32_t huge = 1000000;
  std::memcpy(&absurd[18], &huge, 4);
  std::memcpy(&absurd[22], &huge, 4);
  const std::string files[] = {folder / "missing.bmp", folder.write("cut.bmp", bytes.substr(0, 40)),
                               folder.write("junk.png", "\x89PNG\r\n\x1a\nnot really"), folder.write("absurd.bmp", absurd),
                               folder.write("empty.bmp", "")};
  for (const std::string& file : files) {
    LoadImage(good.c_str(), 1);
    errorSlot = 0;
    LoadImage(file.c_str(), 1);
    EXPECT_EQ(errorSlot, 506) << file;
    EXPECT_EQ(ImageExist(1), 0) << file;
  }
}

// An absent number reports width and height -1, a U extent of 1.0 and null texture and name;
// pasting it gives 502, ImageUnsupported sets 116, and memory mode 3 is refused with a message
// while 2 is kept.
TEST_F(ImageTest, AbsentImagesAnswerWithTheirDefaults) {
  EXPECT_EQ(ImageWidth(5), -1);
  EXPECT_EQ(ImageHeight(5), -1);
  EXPECT_FLOAT_EQ(ImageUExtent(5), 1.0f);
  EXPECT_EQ(GetImageTexture(5), nullptr);
  EXPECT_EQ(ImageName(5), nullptr);
  PasteImage(5, 0, 0);
  EXPECT_EQ(errorSlot, 502);
  ImageUnsupported();
  EXPECT_EQ(errorSlot, 116);
  SetImageMemoryMode(3);
  EXPECT_EQ(lastMessage(), "Invalid memory mode specified");
  SetImageMemoryMode(2);
  EXPECT_EQ(image::ImageMemoryMode(), 2);
}

// The 4 x 4 picture covers (20, 30) to (23, 33) with its green corner at the paste point, and (24,
// 34) keeps the cleared black.
TEST_F(ImageTest, PastingDrawsThePictureAtItsPosition) {
  const std::string file = picture("p.bmp", 4, 4, [](int x, int y) { return x == 0 && y == 0 ? 0xFF00FF00u : 0xFFFF0000u; });
  LoadImage(file.c_str(), 1, 1);
  Cls(0xFF000000u);
  PasteImage(1, 20, 30);
  EXPECT_EQ(snapshot().at(20, 30), 0x00FF00u);
  EXPECT_EQ(snapshot().at(23, 33), 0xFF0000u);
  EXPECT_EQ(snapshot().at(24, 34), 0u);
}

class SixteenBitImageTest : public testing::DisplayTest {};

// In full screen at 16 bits the default image format becomes A1R5G5B5, and MakeImage uses it.
TEST_F(SixteenBitImageTest, DefaultFormatFollowsTheScreen) {
  ASSERT_EQ(Open(3, 640, 480, 16), 0);  // full screen: the back buffer takes the depth
  EXPECT_EQ(image::DefaultImageFormat(), static_cast<std::uint32_t>(gfx::Format::A1R5G5B5));
  MakeImage(1, 4, 4);
  EXPECT_EQ(GetImageTexture(1)->format(), gfx::Format::A1R5G5B5);
}

// An .ico file of one 2 x 2 image of 32-bit pixels (alpha in use) and its mask.
std::string IconFile() {
  // Built byte by byte in the .ico layout: a 6-byte directory, a 16-byte entry pointing at offset
  // 22, then a 40-byte bitmap header, 16 bytes of pixels and 8 of mask, so 40 + 16 + 8 = 64.
  std::string f;
  auto u8 = [&](int v) { f.push_back(static_cast<char>(v)); };
  // Little-endian: the low byte goes first, as the file format requires.
  auto u16 = [&](int v) { u8(v & 255), u8(v >> 8); };
  auto u32 = [&](std::uint32_t v) { u16(static_cast<int>(v & 0xFFFF)), u16(static_cast<int>(v >> 16)); };
  u16(0), u16(1), u16(1);                          // icon directory of one image
  u8(2), u8(2), u8(0), u8(0), u16(1), u16(32), u32(40 + 16 + 8), u32(22);
  // The header height of 4 is twice the image height, because an icon bitmap counts its colour
  // rows and mask rows together.
  u32(40), u32(2), u32(4), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  u32(0xFF0000FFu), u32(0xFF00FF00u);  // bottom row first
  u32(0x80FF0000u), u32(0x00000000u);
  // Two mask rows, each padded to four bytes.
  u32(0), u32(0);  // mask rows
  return f;
}

// The 2 x 2 icon is scaled to 48 x 48: the top-left pixel comes from the last row written (the top
// row) and the bottom-right from the first. A freed icon gives no pixels, a second free is
// accepted, and junk or missing files give nullptr.
TEST_F(ImageTest, IconsComeFromIcoFilesAt48Pixels) {
  const std::string file = folder.write("app.ico", IconFile());
  IconHandle icon = LoadIcon(file.c_str());
  ASSERT_NE(icon, nullptr);
  const std::uint32_t* pixels = image::IconPixels(icon);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[0], 0x80FF0000u);             // top left
  EXPECT_EQ(pixels[47 * 48 + 47], 0xFF00FF00u);  // bottom right
  FreeIcon(icon);
  EXPECT_EQ(image::IconPixels(icon), nullptr);
  FreeIcon(icon);  // a second free is harmless
  EXPECT_EQ(LoadIcon(folder.write("bad.ico", "not an icon").c_str()), nullptr);
  EXPECT_EQ(LoadIcon((folder / "missing.ico").c_str()), nullptr);
}

}  // namespace
}  // namespace zarvo
