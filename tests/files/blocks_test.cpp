// File blocks, directory blocks and memblock records: their bytes, round trips, and hostile or
// cut-short blocks, which must write nothing outside the target and leave old files whole.
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <map>

#include "files/files.h"
#include "files/memblock.h"
#include "tests/files/files_fixture.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using testing::FilesTest;

// Copies the 32-bit value's four bytes in the machine's own byte order, which is how block lengths
// and counts appear in the files these tests build and compare; memcpy avoids any alignment
// concern.
std::string Word(std::uint32_t v) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &v, 4);
  return bytes;
}

// A directory-block entry: name length (with terminator), name, file length, file.
std::string Entry(const std::string& nameWithTerminator, const std::string& file) {
  // The name length counts the terminator only if the caller put one in the string, so the hostile
  // cases below can build names with no terminator or with an inner NUL.
  return Word(static_cast<std::uint32_t>(nameWithTerminator.size())) + nameWithTerminator +
         Word(static_cast<std::uint32_t>(file.size())) + file;
}
// Adds the terminator the string overload expects, so Entry("a.txt", ...) writes a name length of
// 6, not 5.
std::string Entry(const char* name, const std::string& file) { return Entry(std::string(name) + '\0', file); }

// Every path below `root` with what it is: file contents, link targets, "dir".
std::map<std::string, std::string> Snapshot(const fs::path& root, const std::string& skip = "") {
  std::map<std::string, std::string> tree;
  // Records links by their target and does not descend into them, so a link that leaves the tree
  // cannot pull outside files into the picture.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    // Anything whose relative path begins with `skip` is left out; for a real folder recursion is
    // switched off, so its contents are never listed either.
    if (!skip.empty() && relative.rfind(skip, 0) == 0) {
      if (it->is_directory() && !it->is_symlink()) it.disable_recursion_pending();
      continue;
    }
    // The link test comes before is_directory, because is_directory follows a link and would
    // descend into what it points at.
    if (it->is_symlink()) {
      tree[relative] = "link:" + fs::read_symlink(it->path()).string();
      it.disable_recursion_pending();
    } else if (it->is_directory()) {
      tree[relative] = "dir";
    } else {
      tree[relative] = testing::TempFolder::read(it->path().string());
    }
  }
  return tree;
}

bool HasTemporaries(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // A name starting ".zarvo-" anywhere under the root counts as a leftover scratch file from
    // replacing a file.
    if (entry.path().filename().string().rfind(".zarvo-", 0) == 0) return true;
  }
  return false;
}

class BlocksTest : public FilesTest {
 protected:
  // Closes slot 2 and removes the old block file first, so each call starts a fresh read of
  // exactly these bytes; FileOpen must report 1 before the test goes on.
  void openBlock(const std::string& bytes) {
    CloseFile(2);
    std::filesystem::remove("block.bin");
    folder.write("block.bin", bytes);
    OpenToRead(2, "block.bin");
    ASSERT_EQ(FileOpen(2), 1);
  }
  // Holds a zero byte, 0xFF and a carriage return, so a round trip shows bytes pass through with
  // no text handling.
  std::string binary = Bytes({0, 1, 0xFF, 13});
  void makeTree() {
    folder.write("tree/a.txt", "hello");
    folder.write("tree/sub/b.txt", "B");
    folder.write("tree/empty.txt", "");
    folder.write("tree/bin.dat", binary);
  }
};

TEST_F(BlocksTest, AFileBlockIsItsLengthAndBytes) {
  folder.write("src.txt", "hello");
  OpenToWrite(1, "out.bin");
  WriteFileBlock(1, "src.txt");
  // A missing source adds no length word at all, so the file holds only Word(5) followed by
  // "hello".
  WriteFileBlock(1, "missing.txt");  // adds nothing
  CloseFile(1);
  EXPECT_EQ(read("out.bin"), Word(5) + "hello");

  OpenToRead(2, "out.bin");
  // Backslashes in the target name become folders, and the missing "deep" and "er" folders are
  // made on the way.
  ReadFileBlock(2, "deep\\er\\copy.txt");
  EXPECT_EQ(read("deep/er/copy.txt"), "hello");
}

TEST_F(BlocksTest, ADirectoryBlockListsEveryFileInSearchOrder) {
  makeTree();
  OpenToWrite(1, "dir.bin");
  WriteDirBlock(1, "tree");
  CloseFile(1);
  // The count is 4, the entries sorted by name, and the file inside a subfolder is named with a
  // backslash separator.
  EXPECT_EQ(read("dir.bin"), Word(4) + Entry("a.txt", "hello") + Entry("bin.dat", binary) + Entry("empty.txt", "") +
                                 Entry("sub\\b.txt", "B"));

  OpenToRead(2, "dir.bin");
  ReadDirBlock(2, "copy\\of");
  CloseFile(2);
  // Comparing the whole copied tree shows that the empty file, the binary file and the subfolder
  // all come back as written.
  EXPECT_EQ(Snapshot(folder.path() + "/copy/of"), Snapshot(folder.path() + "/tree"));
}

TEST_F(BlocksTest, LinkedFoldersAreNotWalked) {
  folder.write("outside/secret.txt", "secret");
  folder.write("tree/a.txt", "a");
  fs::create_directory_symlink(folder / "outside", folder / "tree/link");
  OpenToWrite(1, "dir.bin");
  WriteDirBlock(1, "tree");
  CloseFile(1);
  // Only a.txt is counted: the linked folder and the secret inside it are not in the block.
  EXPECT_EQ(read("dir.bin"), Word(1) + Entry("a.txt", "a"));
}

TEST_F(BlocksTest, HostileDirectoryBlocksWriteNothingOutsideTheTarget) {
  struct Case {
    const char* what;
    std::string block;
    bool laterEntryWritten;  // refused entries are passed over; broken lengths end the read
  };
  const std::string ok = Entry("ok.txt", "fine");
  // "count past the end" promises 1000 entries but holds one, so ok.txt is still written; the two
  // broken-length cases have no valid entry after the bad length, so ok.txt never appears.
  const Case cases[] = {
      {"parent", Word(2) + Entry("..\\x", "evil") + ok, true},
      {"absolute", Word(2) + Entry("\\abs", "evil") + ok, true},
      {"absolute with slash", Word(2) + Entry("/abs", "evil") + ok, true},
      {"drive", Word(2) + Entry("c:\\y", "evil") + ok, true},
      {"climbing", Word(2) + Entry("sub\\..\\..\\x", "evil") + ok, true},
      {"dot", Word(2) + Entry(".\\x", "evil") + ok, true},
      {"empty part", Word(2) + Entry("sub\\\\x", "evil") + ok, true},
      {"inner NUL", Word(2) + Entry(std::string("a\0b\0", 4), "evil") + ok, true},
      {"no terminator", Word(2) + Entry(std::string("abc"), "evil") + ok, true},
      {"name too long", Word(2) + Entry(std::string(5000, 'n') + '\0', "evil") + ok, true},
      {"name length past the end", Word(2) + Word(0xFFFFFFFF) + "x", false},
      {"file length past the end", Word(2) + Word(6) + std::string("f.txt\0", 6) + Word(1000) + "abc", false},
      {"count past the end", Word(1000) + ok, true},
      {"linked folder", Word(2) + Entry("sub\\x.txt", "evil") + ok, true},
      {"linked file", Word(2) + Entry("f", "inside") + ok, true},
  };
  // Each case rebuilds target with a folder link (sub) and a file link (f) that both point into
  // outside, so one case's result cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder / "target");
    fs::remove_all(folder / "outside");
    folder.write("outside/secret.txt", "secret");
    fs::create_directories(folder / "target");
    fs::create_directory_symlink(folder / "outside", folder / "target/sub");
    fs::create_symlink(folder / "outside/secret.txt", folder / "target/f");
    openBlock(c.block);
    // The target folder is left out of the snapshot because it may change; everything else, the
    // outside secret included, must stay byte for byte the same.
    const auto before = Snapshot(folder.path(), "target");

    ReadDirBlock(2, "target");

    EXPECT_EQ(Snapshot(folder.path(), "target"), before);
    // A missing ok.txt reads as something other than "fine", so this checks both that it is
    // written and that it is not.
    EXPECT_EQ(read("target/ok.txt") == "fine", c.laterEntryWritten);
    EXPECT_FALSE(HasTemporaries(folder.path()));
    if (!c.laterEntryWritten) {
      // A broken length must leave the read at the end of the file, not part of the way through
      // it.
      EXPECT_EQ(FileEnd(2), 1);
    }
  }
  // The linked file was replaced by a file of its own, its target untouched.
  EXPECT_FALSE(fs::is_symlink(folder / "target/f"));
  EXPECT_EQ(read("target/f"), "inside");
  EXPECT_EQ(read("outside/secret.txt"), "secret");
}

TEST_F(BlocksTest, ACutShortBlockLeavesTheOldFile) {
  folder.write("keep.txt", "old");
  // The block promises 10 bytes but holds only 3.
  openBlock(Word(10) + "abc");
  ReadFileBlock(2, "keep.txt");
  EXPECT_EQ(read("keep.txt"), "old");
  EXPECT_EQ(FileEnd(2), 1);
  EXPECT_FALSE(HasTemporaries(folder.path()));
}

TEST_F(BlocksTest, AWriteThatFailsLeavesTheOldFile) {
  folder.write("keep.txt", "old");
  // The block asks for 100000 bytes, well over the child's 1000-byte file-size limit.
  folder.write("block.bin", Word(100000) + std::string(100000, 'z'));
  // The child may write no file beyond 1000 bytes: the replacement cannot be completed.
  const int code = testing::RunInChild([] {
    // With SIGXFSZ ignored, writing past the limit makes the write fail instead of killing the
    // child, so the code under test sees the failure and has to recover from it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    // Exit code 2 marks a failed setrlimit, telling it apart from the 0 returned when
    // ReadFileBlock comes back normally.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    OpenToRead(2, "block.bin");
    ReadFileBlock(2, "keep.txt");
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read("keep.txt"), "old");
  EXPECT_FALSE(HasTemporaries(folder.path()));
}

TEST_F(BlocksTest, MemblockRecordsAreTheirSizeAndBytes) {
  MakeMemblock(3, 3);
  WriteMemblockByte(3, 0, 7);
  WriteMemblockByte(3, 2, 9);
  OpenToWrite(1, "mem.bin");
  WriteMemblock(1, 3);
  MakeFileFromMemblock(1, 3);
  CloseFile(1);
  // WriteMemblock writes the size word and then the bytes, while MakeFileFromMemblock writes the
  // bytes alone; byte 1 was never written, so it reads as 0.
  EXPECT_EQ(read("mem.bin"), Word(3) + Bytes({7, 0, 9}) + Bytes({7, 0, 9}));

  OpenToRead(2, "mem.bin");
  // Memblock 4 does not exist yet; reading the record makes it, sized 3 by the record's length
  // word.
  ReadMemblock(2, 4);
  ASSERT_EQ(GetMemblockSize(4), 3);
  EXPECT_EQ(MemblockByte(4, 2), 9);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(BlocksTest, MemblockRecordCommandsReportTheirCodes) {
  folder.write("mem.bin", Word(2) + "ab");
  OpenToRead(2, "mem.bin");
  OpenToWrite(1, "out.bin");
  struct Case {
    const char* what;
    std::function<void()> command;
    int code;
  };
  // The argument order differs: ReadMemblock and WriteMemblock take the slot first,
  // MakeMemblockFromFile takes the memblock first, so its 0 is an out-of-range slot (8213) rather
  // than memblock code 5101.
  const Case cases[] = {
      {"memblock 0", [] { ReadMemblock(2, 0); }, 5101},
      {"memblock 256", [] { ReadMemblock(2, 256); }, 5101},
      {"missing memblock", [] { WriteMemblock(1, 9); }, 5103},
      {"closed slot", [] { ReadMemblock(5, 1); }, 8204},
      {"slot 65", [] { WriteMemblock(65, 1); }, 8213},
      {"slot 0 in MakeMemblockFromFile", [] { MakeMemblockFromFile(1, 0); }, 8213},
  };
  for (const Case& c : cases) {
    // Cleared before every case, so a code left by an earlier case cannot make a later one pass.
    errorSlot = 0;
    c.command();
    EXPECT_EQ(errorSlot, c.code) << c.what;
  }
}

TEST_F(BlocksTest, ARecordPastTheEndLeavesTheMemblock) {
  MakeMemblock(5, 4);
  WriteMemblockDword(5, 0, 0x11223344);
  // The record claims 1000 bytes but only 5 follow, so reading it must fail with 8211 and leave
  // memblock 5 at its old size and contents.
  openBlock(Word(1000) + "short");
  ReadMemblock(2, 5);
  EXPECT_EQ(errorSlot, 8211);
  EXPECT_EQ(GetMemblockSize(5), 4);
  EXPECT_EQ(MemblockDword(5, 0), 0x11223344u);
}

TEST_F(BlocksTest, MakeMemblockFromFileSizesByTheWholeFile) {
  openBlock("abcdef");
  // After skipping 2 of the 6 bytes, the memblock still gets the whole file's size, 6; only the
  // remaining "cdef" fills positions 0 to 3, positions 4 and 5 stay 0, and the read ends at the
  // end of the file.
  SkipBytes(2, 2);
  MakeMemblockFromFile(6, 2);
  ASSERT_EQ(GetMemblockSize(6), 6);
  EXPECT_EQ(MemblockByte(6, 0), 'c');
  EXPECT_EQ(MemblockByte(6, 3), 'f');
  EXPECT_EQ(MemblockByte(6, 4), 0);
  EXPECT_EQ(FileEnd(2), 1);
}

}  // namespace
}  // namespace zarvo
