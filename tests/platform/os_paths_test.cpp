/*
 * Tests path handling: turning Windows-style names into native ones, resolving names
 * case-insensitively against real folders made in a temporary folder, and telling readable regular
 * files apart from folders, missing names and the empty string.
 */
#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "tests/support/temp_folder.h"

namespace zarvo::platform::os {
namespace {

TEST(Paths, WindowsNamesBecomeNativeNames) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A letter and colon is dropped as a drive even without a following backslash, while "1:" is
  // kept because it is not a letter.
  for (Case c : {Case{"C:\\Media\\A.png", "/Media/A.png"}, Case{"a\\b/c.txt", "a/b/c.txt"}, Case{"\\media\\x", "/media/x"},
                 Case{"d:file.txt", "file.txt"}, Case{"", ""}, Case{"plain", "plain"}, Case{"1:\\x", "1:/x"}}) {
    EXPECT_EQ(ToNativePath(c.in), c.out) << c.in;
  }
}

TEST(Paths, ResolvesCaseInsensitivelyFolderByFolder) {
  testing::TempFolder root;
  std::string file = root.write("Levels/Level1/Map.DAT", "x");
  EXPECT_EQ(ResolvePath(root.path() + "\\levels\\LEVEL1\\map.dat"), file);
  EXPECT_EQ(ResolvePath(file), file);  // exact names are taken as they are
}

TEST(Paths, UnmatchedPartsAreKeptAsWritten) {
  testing::TempFolder root;
  root.write("Saves/keep.txt", "x");
  // A file about to be created in an existing folder written in another case.
  EXPECT_EQ(ResolvePath(root.path() + "/saves/New.txt"), root.path() + "/Saves/New.txt");
  // No folder matches "nowhere", so it and everything after it stay as written.
  EXPECT_EQ(ResolvePath(root.path() + "/nowhere/deeper/x"), root.path() + "/nowhere/deeper/x");
  // The trailing slash survives resolution.
  EXPECT_EQ(ResolvePath(root.path() + "/SAVES/"), root.path() + "/Saves/");
}

TEST(Paths, ReadableRegularFilesOnly) {
  testing::TempFolder root;
  std::string file = root.write("f.txt", "x");
  EXPECT_TRUE(IsReadableRegularFile(file));
  // A folder exists and is readable, but is not a regular file.
  EXPECT_FALSE(IsReadableRegularFile(root.path()));
  EXPECT_FALSE(IsReadableRegularFile(root / "missing"));
  EXPECT_FALSE(IsReadableRegularFile(""));
}

}  // namespace
}  // namespace zarvo::platform::os
