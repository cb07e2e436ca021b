// Loading picture files into bitmaps: new bitmaps take the picture's size, existing ones (the
// screen too) keep theirs, names go through the media hooks, and files that are missing,
// broken or not pictures report 1003 and change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bitmap.h"
#include "platform/gfxutil/image_io.h"
#include "tests/bitmap/bitmap_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo {
namespace {

namespace gfxutil = platform::gfxutil;

// Writes pictures into a temporary folder owned by each test, so every test loads from its own
// files.
class BitmapLoad : public testing::BitmapTest {
 protected:
  // A w x h picture of Numbered pixels written as a file of `type`; its full path.
  std::string writePicture(const std::string& name, int w, int h,
                           gfxutil::FileType type = gfxutil::FileType::Png) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels.push_back(Numbered(x, y));
    }
    // The view describes the vector as 32-bit pixels with a row pitch of w * 4 bytes; the vector
    // must outlive the save below.
    const gfxutil::SurfaceView view{platform::gfx::Format::A8R8G8B8, reinterpret_cast<std::uint8_t*>(pixels.data()),
                                    w * 4, w, h};
    const std::string path = folder / name;
    // Names may carry subfolders, such as "media/pic.png", which have to exist before the file is
    // saved.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(gfxutil::SaveSurfaceToFile(path, type, view, nullptr).ok());
    return path;
  }

  testing::TempFolder folder;
};

TEST_F(BitmapLoad, ANewBitmapTakesThePicturesSizeAndIsSelected) {
  // Number 3 does not exist yet, so it is made at the picture's 6 x 4 and selected.
  LoadBitmap(writePicture("six.png", 6, 4).c_str(), 3);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(CurrentBitmap(), 3);
  EXPECT_EQ(BitmapWidth(3), 6);
  EXPECT_EQ(BitmapHeight(3), 4);
  EXPECT_EQ(BitmapDepth(3), 32);
  EXPECT_EQ(raw(3, 0, 0), Numbered(0, 0));
  EXPECT_EQ(raw(3, 5, 3), Numbered(5, 3));
}

TEST_F(BitmapLoad, ALargerPictureFillsAnExistingBitmapWithThePartThatFits) {
  CreateBitmap(2, 4, 3);
  SetCurrentBitmap(0);
  // Bitmap 2 keeps its 4 x 3; only the picture's top-left 4 x 3 pixels are copied, and bitmap 2
  // ends up selected although the screen was selected before.
  LoadBitmap(writePicture("big.bmp", 10, 8, gfxutil::FileType::Bmp).c_str(), 2);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(CurrentBitmap(), 2);
  EXPECT_EQ(BitmapWidth(2), 4);
  EXPECT_EQ(BitmapHeight(2), 3);
  std::vector<std::uint32_t> expected;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) expected.push_back(Numbered(x, y));
  }
  EXPECT_EQ(rows(2, 4, 3), expected);
}

TEST_F(BitmapLoad, ASmallerPictureLeavesTheRestOfTheBitmap) {
  CreateBitmap(2, 5, 5);
  // CreateBitmap selected bitmap 2, so Cls fills it.
  Cls(0xFF123456u);
  LoadBitmap(writePicture("small.tga", 2, 3, gfxutil::FileType::Tga).c_str(), 2);
  EXPECT_EQ(raw(2, 1, 2), Numbered(1, 2));
  // x = 2 is past the picture's width of 2, and y = 3 below it is past its height of 3; both keep
  // the Cls colour.
  EXPECT_EQ(raw(2, 2, 0), 0xFF123456u);
  EXPECT_EQ(raw(2, 0, 3), 0xFF123456u);
}

TEST_F(BitmapLoad, ToTheScreenKeepsTheScreensSize) {
  CreateBitmap(1, 4, 4);
  // Of the 700 x 20 picture, columns 640 to 699 are dropped; screen rows from 20 down are not
  // written.
  LoadBitmapToScreen(writePicture("screen.png", 700, 20).c_str());
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(CurrentBitmap(), 0);
  EXPECT_EQ(BitmapWidth(0), 640);
  EXPECT_EQ(raw(CurrentBitmap(), 639, 19), Numbered(639, 19));
  // Only the colour is compared, as the mask takes away the alpha byte.
  EXPECT_EQ(raw(CurrentBitmap(), 0, 20) & 0xFFFFFF, 0u);
}

TEST_F(BitmapLoad, ASixteenBitBitmapTakesThePictureInItsFormat) {
  SetBitmapFormat(23);  // R5G6B5
  CreateBitmap(5, 250, 1);
  LoadBitmap(writePicture("wide.png", 250, 1).c_str(), 5);
  EXPECT_EQ(BitmapDepth(5), 16);
  // Numbered(248, 0) is 0xFF00F800: green 0xF8 keeps its top six bits, 0x3E.
  EXPECT_EQ(raw(5, 248, 0), 0x3Eu << 5);
}

TEST_F(BitmapLoad, NamesGoThroughTheMediaHooks) {
  // The list is static so that the capture-less lambdas below can reach it.
  static std::vector<std::string> calls;
  calls.clear();
  core().prepareFile = [](const char* name) { calls.push_back(std::string("prepare ") + name); };
  core().finishFile = [](const char* name) { calls.push_back(std::string("finish ") + name); };
  // The media folder under the root is looked in first.
  const std::string inMedia = writePicture("media/pic.png", 3, 2);
  std::strcpy(core().rootFolder, folder.path().c_str());
  // The bare name is found in the media folder under the root, and both hooks receive that full
  // path.
  LoadBitmap("pic.png", 1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(BitmapWidth(1), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare " + inMedia, "finish " + inMedia}));

  // A Windows-style name in another case finds the file, and a missing file is finished too.
  const std::string other = writePicture("Pictures/Wide.png", 9, 1);
  std::string windowsName = other;
  std::replace(windowsName.begin(), windowsName.end(), '/', '\\');
  // Backslashes and upper case turn ".../Pictures/Wide.png" into "...\PICTURES\WIDE.PNG", so the
  // load has to match names without regard to case.
  std::transform(windowsName.begin(), windowsName.end(), windowsName.begin(), ::toupper);
  std::string folderPart = folder.path();
  std::replace(folderPart.begin(), folderPart.end(), '/', '\\');
  // The temporary folder's prefix is restored unchanged, so only the part under it differs in
  // case.
  windowsName.replace(0, folderPart.size(), folderPart);  // the temporary folder's own name as it is
  LoadBitmap(windowsName.c_str(), 2);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(BitmapWidth(2), 9);
  calls.clear();
  // The hooks get the name as it was passed, and finishFile is called even though nothing was
  // found.
  LoadBitmap("missing.png", 3);
  EXPECT_EQ(errorSlot, 1003);
  EXPECT_EQ(calls, (std::vector<std::string>{"prepare missing.png", "finish missing.png"}));
}

TEST_F(BitmapLoad, FilesThatAreNotPicturesReport1003AndChangeNothing) {
  const std::string good = writePicture("good.png", 8, 8);
  const std::string bytes = testing::TempFolder::read(good);
  // Missing, empty, not a picture, a valid picture cut in half, a bare six-byte bitmap header, a
  // folder and an empty name: each has to fail the same way.
  const std::string files[] = {
      folder / "missing.png",
      folder.write("empty.png", ""),
      folder.write("text.png", "this is not a picture at all"),
      folder.write("half.png", bytes.substr(0, bytes.size() / 2)),
      folder.write("header.bmp", std::string("BM\x10\0\0\0", 6)),
      folder.path(),  // a folder
      "",
  };
  CreateBitmap(4, 3, 3);
  Cls(0xFF0000FFu);
  SetCurrentBitmap(0);
  for (const std::string& file : files) {
    errorSlot = 0;
    // Bitmap 4 exists, so a failed load must leave its size and its blue pixels as they were.
    LoadBitmap(file.c_str(), 4);
    EXPECT_EQ(errorSlot, 1003) << file;
    // Number 5 is new, so a failed load must not make it.
    LoadBitmap(file.c_str(), 5);
    EXPECT_EQ(errorSlot, 1003) << file;
    EXPECT_EQ(BitmapExists(5), 0) << file;
    // A failed load selects nothing, as the screen stays current.
    EXPECT_EQ(CurrentBitmap(), 0) << file;
  }
  errorSlot = 0;
  // A null name reports the same 1003.
  LoadBitmap(nullptr, 5);
  EXPECT_EQ(errorSlot, 1003);
  EXPECT_EQ(raw(4, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(BitmapWidth(4), 3);
}

// The image readers' fuzzing seeds, whole and cut short: each loads or reports 1003.
TEST_F(BitmapLoad, EveryFuzzSeedWholeOrTruncatedLoadsOrReports1003) {
  // ZARVO_TESTS_DIR has to be defined by the build as the tests folder.
  const std::filesystem::path corpus = std::filesystem::path(ZARVO_TESTS_DIR) / "fuzz" / "corpus";
  int loaded = 0, refused = 0;
  for (const char* type : {"bmp", "png", "tga", "dds", "jpeg"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / type)) {
      const std::string bytes = testing::TempFolder::read(entry.path().string());
      // Whole, two thirds, one third and the first 20 bytes; the min below keeps the substring
      // within seeds shorter than 20 bytes.
      for (std::size_t length : {bytes.size(), bytes.size() * 2 / 3, bytes.size() / 3, std::size_t{20}}) {
        // The same file name is rewritten for each attempt.
        const std::string file = folder.write("seed", bytes.substr(0, std::min(length, bytes.size())));
        errorSlot = 0;
        LoadBitmap(file.c_str(), 1);
        if (errorSlot == 0) {
          ++loaded;
          EXPECT_EQ(BitmapExists(1), 1) << entry.path();
          // Deleted so the next attempt loads into a new bitmap 1; otherwise it would load into
          // this one and keep its size.
          DeleteBitmap(1);
        } else {
          ++refused;
          EXPECT_EQ(errorSlot, 1003) << entry.path();
          EXPECT_EQ(BitmapExists(1), 0) << entry.path();
        }
      }
    }
  }
  // Both counts must be above zero, so the seeds exercise both the loading path and the refusing
  // path.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zarvo
