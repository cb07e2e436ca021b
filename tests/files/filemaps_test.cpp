// Shared maps: a value and a text passed between two processes by name, the 1000-character
// limit, a hostile map's text cut to 1000, the object's name and mode.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "files/files.h"
#include "platform/os/filemap.h"
#include "tests/files/files_fixture.h"

namespace zarvo {
namespace {

using testing::FilesTest;

class FilemapsTest : public FilesTest {
 protected:
  void TearDown() override {
    // Removes the shared-memory object under the name FilemapObjectName gives the map, so no
    // object is left behind after the test.
    shm_unlink(platform::os::FilemapObjectName(name).c_str());
    FilesTest::TearDown();
  }
  // A name no other test run uses.
  const std::string name = "test map " + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}());
};

TEST_F(FilemapsTest, AnotherProcessSeesTheValueAndText) {
  const std::string n = name;
  // The child writes through its own mapping and then exits; the parent reads by name afterwards,
  // so the values must still be in the object after the writer has gone.
  const int code = testing::RunInChild([n] {
    WriteFilemapValue(n.c_str(), -12345);
    WriteFilemapString(n.c_str(), "from the child");
    return 0;
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFilemapValue(name.c_str()), -12345);
  EXPECT_EQ(Text(ReadFilemapString(nullptr, name.c_str())), "from the child");
}

TEST_F(FilemapsTest, TextsOfUpTo1000CharactersAreKept) {
  const std::string thousand(1000, 't');
  WriteFilemapString(name.c_str(), thousand.c_str());
  EXPECT_EQ(Text(ReadFilemapString(nullptr, name.c_str())), thousand);
  const std::string tooLong(1001, 'x');
  // A 1001-character text and a null text are both refused, so the 1000-character text stays.
  WriteFilemapString(name.c_str(), tooLong.c_str());
  WriteFilemapString(name.c_str(), nullptr);
  EXPECT_EQ(Text(ReadFilemapString(nullptr, name.c_str())), thousand);
}

TEST_F(FilemapsTest, AMapWithoutTerminatorReadsAsAtMost1000Characters) {
  std::uint8_t* map = platform::os::OpenFilemap(name);
  ASSERT_NE(map, nullptr);
  // Fills the whole map with 'A' and no terminator; the read still stops at 1000 characters.
  std::memset(map, 'A', platform::os::kFilemapBytes);
  EXPECT_EQ(Text(ReadFilemapString(nullptr, name.c_str())), std::string(1000, 'A'));
}

TEST_F(FilemapsTest, ObjectsAreNamedPerUserAndPrivate) {
  // The name gets "/zarvo-", the user id and a dash, with '/' written as %2F and a space as %20,
  // so one user's maps are kept apart from another's.
  EXPECT_EQ(platform::os::FilemapObjectName("Score/Board 1"),
            "/zarvo-" + std::to_string(::getuid()) + "-Score%2FBoard%201");
  const std::string longName = platform::os::FilemapObjectName(std::string(300, '/'));
  // A very long name is shortened below 255 characters, yet names of 300 and 301 slashes still
  // give different objects.
  EXPECT_LT(longName.size(), 255u);
  EXPECT_NE(longName, platform::os::FilemapObjectName(std::string(301, '/')));

  WriteFilemapValue(name.c_str(), 7);
  const int fd = shm_open(platform::os::FilemapObjectName(name).c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(fd, &st), 0);
  close(fd);
  // Only the owner may read and write, and the object is 1024 bytes long.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 1024);
}

}  // namespace
}  // namespace zarvo
