// File-system commands: the current folder, the search and its dates, checklists, names through
// the path layer and the media folder, whole-file commands that must not replace or lose, byte
// patches at 64-bit positions, and folder removal that never leaves the tree it was given.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <ctime>

#include "core/core.h"
#include "files/files.h"
#include "platform/os/directory.h"
#include "tests/files/files_fixture.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using testing::FilesTest;

// No members of its own: the fixture already makes the temporary folder current for each test.
class CommandsTest : public FilesTest {};

TEST_F(CommandsTest, SetDirChangesTheFolderOrReports8003) {
  fs::create_directories("Sub/Inner");
  SetDir("sub\\INNER");  // either separator, any case
  // The folders were made as "Sub/Inner" but named here in lower case with a backslash, and they
  // are still found.
  EXPECT_EQ(Text(GetDir(nullptr)), fs::canonical(folder / "Sub/Inner").string());
  EXPECT_EQ(errorSlot, 0);
  // Climbs back from Sub/Inner to the test folder; the failing calls after it must leave the
  // folder there.
  SetDir("..\\..");
  SetDir("missing");
  EXPECT_EQ(errorSlot, 8003);
  errorSlot = 0;
  SetDir(nullptr);
  EXPECT_EQ(errorSlot, 8003);
  EXPECT_EQ(Text(GetDir(nullptr)), fs::canonical(folder.path()).string());
}

TEST_F(CommandsTest, TheSearchListsDotsFirstThenNamesIgnoringCaseAndReports8002AtTheEnd) {
  fs::create_directory("zeta");
  folder.write("Beta.txt", "b");
  folder.write("alpha.txt", "a");
  FindFirst();
  std::vector<std::pair<std::string, int>> seen;
  // GetFileType returns -1 once the search has passed its last entry, which ends the loop.
  while (GetFileType() != -1) {
    seen.emplace_back(Text(GetFileName(nullptr)), GetFileType());
    FindNext();
  }
  // The dots come first, then names in order with case ignored (alpha, Beta, zeta); type 1 marks a
  // folder and 0 a file.
  const std::vector<std::pair<std::string, int>> expected{
      {".", 1}, {"..", 1}, {"alpha.txt", 0}, {"Beta.txt", 0}, {"zeta", 1}};
  EXPECT_EQ(seen, expected);
  // Reaching the end sets no error; only a FindNext after the end reports 8002.
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(Text(GetFileName(nullptr)), "");
  FindNext();
  EXPECT_EQ(errorSlot, 8002);
}

TEST_F(CommandsTest, AnEmptyFolderStillHasItsDots) {
  FindFirst();
  EXPECT_EQ(Text(GetFileName(nullptr)), ".");
  FindNext();
  EXPECT_EQ(Text(GetFileName(nullptr)), "..");
  FindNext();
  EXPECT_EQ(GetFileType(), -1);
}

TEST_F(CommandsTest, WithoutASearchNothingIsReported) {
  // With no FindFirst before it, FindNext changes nothing and reports nothing, and the type stays
  // -1.
  FindNext();
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(GetFileType(), -1);
  EXPECT_EQ(Text(GetFileDate(nullptr)), "");
}

TEST_F(CommandsTest, DatesAreCtimeTextInLocalTime) {
  const char* previousTz = std::getenv("TZ");
  const std::string keep = previousTz != nullptr ? previousTz : "";
  // A half-hour offset moves the minutes by 30, so a time left in UTC, or shifted by whole hours,
  // would not match.
  setenv("TZ", "Asia/Kolkata", 1);  // a half-hour offset: a time left in UTC would show
  tzset();
  folder.write("dated.txt", "x");
  const std::time_t when = 1231164189;  // 2009-01-05 14:03:09 UTC
  const timespec times[2] = {{when, 0}, {when, 0}};
  // Sets the access and the modification time to the same moment.
  ASSERT_EQ(::utimensat(AT_FDCWD, "dated.txt", times, 0), 0);
  char expected[32];
  // ctime_r gives 24 characters of text followed by a newline, so the expected date is cut to
  // those 24.
  ASSERT_NE(::ctime_r(&when, expected), nullptr);
  FindFirst();
  while (Text(GetFileName(nullptr)) != "dated.txt") FindNext();
  const std::string date = Text(GetFileDate(nullptr));
  EXPECT_EQ(date, std::string(expected, 24));
  EXPECT_EQ(date, "Mon Jan  5 19:33:09 2009");
  // Only the form of the creation date is checked: 24 characters, the same form as the date.
  EXPECT_EQ(Text(GetFileCreation(nullptr)).size(), 24u);
  // TZ is process-wide, so the earlier value, or its absence, is put back and tzset called again
  // for the tests that run later.
  if (previousTz != nullptr) {
    setenv("TZ", keep.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(CommandsTest, ListFilesFillsTheChecklist) {
  fs::create_directory("folder");
  folder.write("file.txt", "x");
  ListFiles();
  // The checklist holds the same four entries, in the same order, as the search; values[0] carries
  // the type (1 folder, 0 file).
  ASSERT_EQ(core().checklistCount, 4);
  EXPECT_EQ(core().checklistHasValues, 1);
  const std::vector<std::pair<std::string, int>> expected{{".", 1}, {"..", 1}, {"file.txt", 0}, {"folder", 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(core().checklist[i].string, expected[i].first);
    EXPECT_EQ(core().checklist[i].values[0], expected[i].second);
  }
}

TEST_F(CommandsTest, DrivesStartAtTheRootWithoutFloppiesOrLoopDevices) {
  ListDrives();
  ASSERT_GE(core().checklistCount, 1);
  // The root is the first drive, entries carry no values, and no floppy-style "a:\" entry appears.
  EXPECT_STREQ(core().checklist[0].string, "/");
  EXPECT_EQ(core().checklistHasValues, 0);
  for (int i = 0; i < core().checklistCount; ++i) EXPECT_STRNE(core().checklist[i].string, "a:\\");
  EXPECT_EQ(Text(WindowsDir(nullptr)), "/usr/share");
  // AppName is compared with the canonical path of the running test executable.
  EXPECT_EQ(Text(AppName(nullptr)), fs::canonical("/proc/self/exe").string());
}

TEST_F(CommandsTest, NamesAreFoundIgnoringCaseThroughEitherSeparator) {
  folder.write("sub/data.txt", "12345");
  EXPECT_EQ(FileExist("Sub\\Data.TXT"), 1);
  EXPECT_EQ(FileSize("Sub\\Data.TXT"), 5);
  EXPECT_EQ(PathExist("SUB"), 1);
  // A folder does not count as an existing file, even though PathExist finds it.
  EXPECT_EQ(FileExist("sub"), 0);  // a folder cannot be read as a file
  EXPECT_EQ(FileExist(nullptr), 0);
  // A 5000-character name gives size 0.
  EXPECT_EQ(FileSize(std::string(5000, 'x').c_str()), 0);
}

TEST_F(CommandsTest, TheMediaFolderIsLookedAtFirst) {
  // The media lookup is only used once this hook is set, as OpenDisplay sets it.
  core().resolveMediaPath = ResolveMediaPathService;  // as OpenDisplay sets it
  std::snprintf(core().rootFolder, sizeof core().rootFolder, "%s", (folder / "root").c_str());
  folder.write("root/media/song.txt", "media copy");
  folder.write("song.txt", "own copy!");
  // The media copy ("media copy") is 10 bytes and the local one ("own copy!") is 9, so the size
  // alone shows which file was found; every later read and copy goes to the media copy as well.
  EXPECT_EQ(FileSize("song.txt"), 10);  // the media folder's
  OpenToRead(1, "song.txt");
  EXPECT_EQ(Text(ReadString(nullptr, 1)), "media copy");
  CloseFile(1);
  CopyFile("song.txt", "copied.txt");
  EXPECT_EQ(read("copied.txt"), "media copy");
  EXPECT_EQ(FileSize("other.txt"), 0);
}

TEST_F(CommandsTest, CopyRenameAndMoveNeverReplace) {
  folder.write("a.txt", "AAA");
  folder.write("b.txt", "B");
  CopyFile("a.txt", "b.txt");
  // Copying onto an existing file leaves it unchanged, while copying to a new name works; renaming
  // onto b.txt then leaves both files as they were.
  EXPECT_EQ(read("b.txt"), "B");
  CopyFile("a.txt", "c.txt");
  EXPECT_EQ(read("c.txt"), "AAA");
  RenameFile("a.txt", "b.txt");
  EXPECT_EQ(read("a.txt"), "AAA");
  EXPECT_EQ(read("b.txt"), "B");
  MoveFile("a.txt", "d.txt");
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_EQ(read("d.txt"), "AAA");
  EXPECT_EQ(errorSlot, 0);
  // No ".zarvo-" scratch file may be left in the folder after these commands.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".zarvo-", 0), 0u) << entry.path();
  }
}

TEST_F(CommandsTest, MakeAndDeleteFiles) {
  folder.write("full.txt", "content");
  // MakeFile on an existing file leaves it there but empties it to size 0.
  MakeFile("full.txt");
  EXPECT_EQ(FileExist("full.txt"), 1);
  EXPECT_EQ(FileSize("full.txt"), 0);
  DeleteFile("FULL.TXT");
  EXPECT_EQ(FileExist("full.txt"), 0);
  DeleteFile("full.txt");  // missing: nothing
  fs::create_directory("kept");
  // DeleteFile on a folder leaves the folder, and none of these cases sets an error.
  DeleteFile("kept");
  EXPECT_TRUE(fs::is_directory("kept"));
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(CommandsTest, BytesArePatchedInPlaceOnlyInsideTheFile) {
  folder.write("p.bin", "abc");
  WriteByteToFile("p.bin", 1, 'X');
  EXPECT_EQ(read("p.bin"), "aXc");
  // Position 3 equals the size of "aXc", so the file must not grow; a negative position is ignored
  // too.
  WriteByteToFile("p.bin", 3, 'Y');  // at the size: nothing
  WriteByteToFile("p.bin", -1, 'Y');
  EXPECT_EQ(read("p.bin"), "aXc");
  WriteByteToFile("missing.bin", 0, 'Y');
  // Patching a missing file must not create it, and reading outside a file, or from a missing one,
  // gives 0.
  EXPECT_FALSE(fs::exists("missing.bin"));
  EXPECT_EQ(ReadByteFromFile("p.bin", 2), 'c');
  EXPECT_EQ(ReadByteFromFile("p.bin", 3), 0);
  EXPECT_EQ(ReadByteFromFile("missing.bin", 0), 0);
}

TEST_F(CommandsTest, BytesBeyondFourGigabytesAreReachable) {
  // A 5 GiB file, with the patch at 4.5 GiB, past the 32-bit range.
  constexpr std::int64_t kSize = 5LL << 30, kAt = (9LL << 30) / 2;  // 5 GiB, 4.5 GiB
  {
    std::FILE* file = std::fopen("sparse.bin", "wb");
    ASSERT_NE(file, nullptr);
    // ftruncate makes the file 5 GiB long without writing its data, so it stays sparse.
    ASSERT_EQ(::ftruncate(fileno(file), kSize), 0);
    std::fclose(file);
  }
  WriteByteToFile("sparse.bin", kAt, 0xAB);
  EXPECT_EQ(ReadByteFromFile("sparse.bin", kAt), 0xAB);
  EXPECT_EQ(ReadByteFromFile("sparse.bin", kAt - 1), 0);
  // kAt modulo 4 GiB is 0.5 GiB; if the position were cut to 32 bits the 0xAB would show up here
  // instead of 0.
  EXPECT_EQ(ReadByteFromFile("sparse.bin", static_cast<std::int64_t>(kAt % (1LL << 32))), 0);  // no wrap at 4 GiB
  EXPECT_EQ(FileSize64("sparse.bin"), kSize);
  // FileSize stops at 2147483647 for a file this large; FileSize64 gives the full 5 GiB.
  EXPECT_EQ(FileSize("sparse.bin"), 2147483647);
  struct stat st {};
  ASSERT_EQ(::stat("sparse.bin", &st), 0);
  // At most 1 MiB of blocks in use shows the patch wrote only near its own position rather than
  // filling the file.
  EXPECT_LE(st.st_blocks * 512, 1 << 20);  // still sparse: only that byte's block was written
}

TEST_F(CommandsTest, DeleteDirectoryRemovesTheTreeButNothingItLinksTo) {
  folder.write("tree/a/b/c.txt", "c");
  folder.write("tree/top.txt", "t");
  folder.write("outside/keep.txt", "keep");
  fs::create_directory_symlink(folder / "outside", folder / "tree/a/out");
  fs::create_symlink(folder / "outside/keep.txt", folder / "tree/file-link");
  // The folder is named in upper case and still found; the folder link and the file link inside
  // the tree are removed as links, and outside/keep.txt stays.
  EXPECT_EQ(DeleteDirectory("TREE"), 1);
  EXPECT_FALSE(fs::exists(folder / "tree"));
  EXPECT_EQ(read("outside/keep.txt"), "keep");
  // A second call finds nothing left to remove and returns 0.
  EXPECT_EQ(DeleteDirectory("tree"), 0);

  fs::create_directory_symlink(folder / "outside", folder / "named-link");
  // Given a link to a folder by name, only the link is removed, and the folder it points to keeps
  // its contents.
  EXPECT_EQ(DeleteDirectory("named-link"), 1);  // the link itself goes
  EXPECT_FALSE(fs::is_symlink(folder / "named-link"));
  EXPECT_EQ(read("outside/keep.txt"), "keep");
}

TEST_F(CommandsTest, DeleteDirectoryRefusesTheRootAndFiles) {
  // Each spelling of the root (slash, backslash, drive with either separator, double slash) is
  // refused with 0.
  for (const char* root : {"/", "\\", "C:\\", "c:/", "//"}) EXPECT_EQ(DeleteDirectory(root), 0) << root;
  folder.write("file.txt", "x");
  EXPECT_EQ(DeleteDirectory("file.txt"), 0);
  EXPECT_TRUE(fs::exists("file.txt"));
  EXPECT_EQ(DeleteDirectory(nullptr), 0);
}

TEST_F(CommandsTest, DeleteDirectoryStopsAtAFolderItCannotOpen) {
  std::string deep = "tree";
  // Eight nested "level" folders, too deep to open with only a few spare descriptors.
  for (int i = 0; i < 8; ++i) deep += "/level";
  fs::create_directories(deep);
  folder.write("tree/first.txt", "x");
  // With no descriptors to spare the child cannot open the deeper folders.
  const int code = testing::RunInChild([] {
    int open = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) open += entry.path().empty() ? 0 : 1;
    // The limit allows just the descriptors already open plus 3, so opening the deeper folders
    // fails partway down.
    const rlimit limit{static_cast<rlim_t>(open + 3), static_cast<rlim_t>(open + 3)};
    // Exit code 3 marks a failed setrlimit; otherwise the child's code is DeleteDirectory's own
    // result, which must be 0.
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 3;
    return DeleteDirectory("tree");
  });
  EXPECT_EQ(code, 0);
  // The whole tree, down to its deepest folder, must still be there after the failure.
  EXPECT_TRUE(fs::exists("tree"));
  EXPECT_TRUE(fs::exists(deep));
}

TEST_F(CommandsTest, MakeDirectoryMakesOneLevel) {
  MakeDirectory("one");
  EXPECT_TRUE(fs::is_directory("one"));
  // Only one level is made: with "two" missing, nothing at all is created.
  MakeDirectory("two\\three");
  EXPECT_FALSE(fs::exists("two"));
}

}  // namespace
}  // namespace zarvo
