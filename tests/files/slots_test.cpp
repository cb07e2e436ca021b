// File slots: typed values by their bytes, the end flag, lines, skips, bad slots and names, and
// the buffering promises (by-name commands see slot writes; a program that never closes its
// file still leaves all of it).
#include <cstring>
#include <string>

#include "files/files.h"
#include "tests/files/files_fixture.h"

namespace zarvo {
namespace {

using testing::FilesTest;

// Fixture helpers, with slot 1 for writing and slot 2 for reading, so a test can use both without
// one closing the other.
class SlotsTest : public FilesTest {
 protected:
  // Writes through slot 1 into a new file and returns its bytes.
  std::string written(const std::function<void()>& writes) {
    // CloseFile comes before read so the bytes are on disk; the caller must make sure out.bin is
    // absent, since opening to write never replaces a file.
    OpenToWrite(1, "out.bin");
    writes();
    CloseFile(1);
    return read("out.bin");
  }
  void openWith(const std::string& bytes) {
    folder.write("in.bin", bytes);
    OpenToRead(2, "in.bin");
    ASSERT_EQ(FileOpen(2), 1);
  }
};

TEST_F(SlotsTest, TypedValuesAreWrittenLittleEndianInTheirWidths) {
  struct Case {
    const char* what;
    std::function<void()> write;
    std::string bytes;
  };
  // Worked bytes: -2 is 0xFFFFFFFE, stored low byte first as FE FF FF FF; 65537 is 0x10001, so its
  // word is 1,0; 263 is 0x107, so its byte is 7; 1.0f is 0x3F800000 and -2.5f is 0xC0200000;
  // strings end in CR LF, and a null string writes that pair alone.
  const Case cases[] = {
      {"long 1", [] { WriteLong(1, 1); }, Bytes({1, 0, 0, 0})},
      {"long -2", [] { WriteLong(1, -2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
      {"word 65537 keeps its low 16 bits", [] { WriteWord(1, 65537); }, Bytes({1, 0})},
      {"byte 263 keeps its low 8 bits", [] { WriteByte(1, 263); }, Bytes({7})},
      {"float 1", [] { WriteFloat(1, 1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
      {"float -2.5", [] { WriteFloat(1, -2.5f); }, Bytes({0, 0, 0x20, 0xC0})},
      {"string", [] { WriteString(1, "ab"); }, Bytes({'a', 'b', 13, 10})},
      {"null string", [] { WriteString(1, nullptr); }, Bytes({13, 10})},
  };
  for (const Case& c : cases) {
    // Without this remove, the second case would find out.bin already there and its OpenToWrite
    // would leave the slot closed.
    std::filesystem::remove("out.bin");
    EXPECT_EQ(written(c.write), c.bytes) << c.what;
  }
}

TEST_F(SlotsTest, TypedValuesAreReadBack) {
  // FF FF reads as word 65535 and 80 as byte 128, so both are unsigned, while FF FF FF FF reads as
  // long -1, which is signed. All 11 bytes are consumed, yet the end flag stays off because no
  // read failed.
  openWith(Bytes({0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F}));
  EXPECT_EQ(ReadWord(2), 65535);
  int byte = -1;
  ReadByte(2, &byte);
  EXPECT_EQ(byte, 128);
  EXPECT_EQ(ReadLong(2), -1);
  float value = 0;
  ReadFloat(2, &value);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(FileEnd(2), 0);
}

TEST_F(SlotsTest, EndFlagTurnsOnOnlyAfterTheReadPastTheEnd) {
  openWith("AB");
  EXPECT_EQ(ReadByte(2), 'A');
  EXPECT_EQ(ReadByte(2), 'B');
  EXPECT_EQ(FileEnd(2), 0);  // the last byte was read, but no read has failed yet
  EXPECT_EQ(ReadByte(2), 0);
  EXPECT_EQ(FileEnd(2), 1);
  CloseFile(2);
  // Closing the slot clears its end flag.
  EXPECT_EQ(FileEnd(2), 0);
}

TEST_F(SlotsTest, AReadShortOfItsSizeGivesZeroAndSetsTheEndFlag) {
  openWith(Bytes({1, 2, 3}));
  // Only 3 of the 4 bytes a long needs are there.
  EXPECT_EQ(ReadLong(2), 0);
  EXPECT_EQ(FileEnd(2), 1);
}

TEST_F(SlotsTest, LinesEndAtControlBytesAndCrLfCountsOnce) {
  struct Case {
    std::string file;
    std::vector<std::string> lines;  // then an empty line with the end flag set
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},  // a CR alone ends a line without eating the next one's first byte
      {"a\nb\n", {"a", "b"}},
      {"a\x01" "b\n", {"a", "b"}},
      {"tab\there\r\n", {"tab\there"}},
      {"\r\n\r\n", {"", ""}},
  };
  for (const Case& c : cases) {
    // Reopening an open slot is error 8203, so each case closes slot 2 first; the first close
    // finds it already closed and does nothing.
    CloseFile(2);
    openWith(c.file);
    for (const std::string& line : c.lines) {
      EXPECT_EQ(Text(ReadString(nullptr, 2)), line) << c.file;
      EXPECT_EQ(FileEnd(2), 0) << c.file;
    }
    // One read beyond the last line gives an empty string and is the read that sets the end flag.
    EXPECT_EQ(Text(ReadString(nullptr, 2)), "") << c.file;
    EXPECT_EQ(FileEnd(2), 1) << c.file;
  }
}

TEST_F(SlotsTest, ALineWithoutBreakSetsTheEndFlag) {
  openWith("abc");
  EXPECT_EQ(Text(ReadString(nullptr, 2)), "abc");
  EXPECT_EQ(FileEnd(2), 1);
}

TEST_F(SlotsTest, LongLinesKeepEveryCharacter) {
  // 5000 characters is long enough to catch a fixed-size line buffer that truncates, both when
  // writing and when reading back.
  const std::string line(5000, 'x');
  EXPECT_EQ(written([&] { WriteString(1, line.c_str()); }), line + "\r\n");
  openWith(line + "\r\n" + "next");
  EXPECT_EQ(Text(ReadString(nullptr, 2)), line);
  EXPECT_EQ(Text(ReadString(nullptr, 2)), "next");
}

TEST_F(SlotsTest, SkipBytesMovesOnAndStopsAtTheEnd) {
  openWith("abcdef");
  SkipBytes(2, 2);
  EXPECT_EQ(ReadByte(2), 'c');
  SkipBytes(2, 0);
  // A zero or negative count leaves the position where it was, so 'd' is still next.
  SkipBytes(2, -5);
  EXPECT_EQ(ReadByte(2), 'd');
  // A skip past the end sets the flag at once, without a failed read.
  SkipBytes(2, 100000);
  EXPECT_EQ(FileEnd(2), 1);
  EXPECT_EQ(ReadByte(2), 0);
}

TEST_F(SlotsTest, SlotNumbersAndStatesAreChecked) {
  folder.write("in.bin", "x");
  // Slots 0, 65 and -1 are rejected with error 8213; every other call on them returns 0 and writes
  // nothing.
  for (int bad : {0, 65, -1}) {
    errorSlot = 0;
    OpenToRead(bad, "in.bin");
    EXPECT_EQ(errorSlot, 8213) << bad;
    errorSlot = 0;
    OpenToWrite(bad, "new.bin");
    EXPECT_EQ(errorSlot, 8213) << bad;
    EXPECT_EQ(ReadByte(bad), 0);
    EXPECT_EQ(FileEnd(bad), 0);
    EXPECT_EQ(FileOpen(bad), 0);
    WriteLong(bad, 1);
    CloseFile(bad);
  }
  EXPECT_FALSE(std::filesystem::exists("new.bin"));

  OpenToRead(3, "in.bin");
  errorSlot = 0;
  OpenToRead(3, "in.bin");
  // Slot 3 is already open from the line above.
  EXPECT_EQ(errorSlot, 8203);
  errorSlot = 0;
  OpenToRead(4, "missing.bin");
  // A missing file and a null name both give error 105.
  EXPECT_EQ(errorSlot, 105);
  errorSlot = 0;
  OpenToRead(4, nullptr);
  EXPECT_EQ(errorSlot, 105);

  // A closed slot reads nothing and writes nothing, silently.
  errorSlot = 0;
  EXPECT_EQ(ReadLong(5), 0);
  EXPECT_EQ(Text(ReadString(nullptr, 5)), "");
  WriteString(5, "lost");
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(SlotsTest, WritingNeverReplacesAFile) {
  folder.write("kept.txt", "old");
  OpenToWrite(1, "kept.txt");
  // The existing file keeps its bytes and the slot stays closed; an over-long name or a null name
  // behaves the same.
  EXPECT_EQ(FileOpen(1), 0);
  EXPECT_EQ(read("kept.txt"), "old");

  const std::string longName(5000, 'n');
  OpenToWrite(1, longName.c_str());
  EXPECT_EQ(FileOpen(1), 0);
  OpenToWrite(1, nullptr);
  EXPECT_EQ(FileOpen(1), 0);
}

TEST_F(SlotsTest, CommandsByNameSeeWhatSlotsHaveWritten) {
  OpenToWrite(1, "growing.bin");
  WriteLong(1, 1);
  WriteLong(1, 2);
  WriteWord(1, 3);
  // 4 + 4 + 2 = 10 bytes are seen by name while the slot is still open. Byte 4 is the low byte of
  // the long 2.
  EXPECT_EQ(FileSize("growing.bin"), 10);
  EXPECT_EQ(ReadByteFromFile("growing.bin", 4), 2);
  CloseFile(1);
}

TEST_F(SlotsTest, ReadSlotsSeeChangesMadeByName) {
  openWith("abc");
  EXPECT_EQ(ReadByte(2), 'a');  // the rest is in the read-ahead now
  // The by-name write lands at offset 1, a byte the slot has already read ahead, yet the slot's
  // next read returns it.
  WriteByteToFile("in.bin", 1, 'Z');
  EXPECT_EQ(ReadByte(2), 'Z');
}

TEST_F(SlotsTest, AProgramEndingWithoutCloseFileLeavesItsWholeFile) {
  // The child process takes the std::exit, so the test process keeps running; the unreachable
  // return gives the lambda its int type.
  const int code = testing::RunInChild([] {
    OpenToWrite(7, "unclosed.bin");
    for (int i = 0; i < 1000; ++i) WriteLong(7, i);
    std::exit(0);  // the program's normal end, with no CloseFile
    return 1;
  });
  ASSERT_EQ(code, 0);
  const std::string bytes = read("unclosed.bin");
  // 1000 longs of 4 bytes each make 4000 bytes, and the last one sits at offset 3996.
  ASSERT_EQ(bytes.size(), 4000u);
  std::int32_t last = 0;
  std::memcpy(&last, bytes.data() + 3996, 4);
  EXPECT_EQ(last, 999);
}

}  // namespace
}  // namespace zarvo
