#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/core.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo {
namespace {

class MediaPath : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::strncpy(core().rootFolder, root.path().c_str(), sizeof core().rootFolder - 1);
  }

  // Runs the record's service on a 260-byte buffer holding `name`.
  std::string Resolve(const std::string& name) {
    char buffer[kMaxPathBuffer] = {};
    std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
    core().resolveMediaPath = ResolveMediaPathService;
    core().resolveMediaPath(buffer);
    return buffer;
  }

  testing::TempFolder root;
};

TEST_F(MediaPath, NameInTheMediaFolderBecomesItsFullPath) {
  std::string file = root.write("media/robot.png", "png");
  EXPECT_EQ(Resolve("robot.png"), file);
  EXPECT_EQ(ResolveMediaPath("robot.png"), file);
}

TEST_F(MediaPath, WindowsSeparatorsAndCaseAreAccepted) {
  std::string file = root.write("media/Sprites/Robot.PNG", "png");
  EXPECT_EQ(Resolve("sprites\\robot.png"), file);
  EXPECT_EQ(Resolve("SPRITES/ROBOT.png"), file);
}

TEST_F(MediaPath, NamesNotInTheMediaFolderAreLeftAsTheyWere) {
  root.write("media/folder/inner.txt", "x");
  for (const char* name : {"missing.png", "folder", "", "..\\media\\missing"}) {
    EXPECT_EQ(Resolve(name), name) << name;  // a missing file and a folder do not count
  }
}

TEST_F(MediaPath, UnreadableFileDoesNotCount) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser can read any file";
  std::string file = root.write("media/secret.bin", "x");
  ::chmod(file.c_str(), 0);
  EXPECT_EQ(Resolve("secret.bin"), "secret.bin");
}

TEST_F(MediaPath, CandidateLongerThanTheBufferLeavesTheNameUnchanged) {
  // A name of 250 characters fits the buffer, but the root and "/media/" make the
  // candidate longer than 259 characters: the service must neither overrun nor cut it.
  std::string name(250, 'n');
  root.write("media/" + name, "x");
  EXPECT_EQ(Resolve(name), name);
  EXPECT_EQ(ResolveMediaPath(name), root / ("media/" + name));  // the string form has no limit
}

TEST_F(MediaPath, NullNameDoesNothing) { ResolveMediaPathService(nullptr); }

TEST_F(MediaPath, PrepareAndFinishLeaveFilesByteForByteUnchanged) {
  std::string bytes("\x00\x01\xFEscrambled?\xFF", 14);
  std::string file = root.write("media/data.bin", bytes);
  for (int key : {0, 1234}) {
    core().scrambleKey = key;
    PrepareFile(file.c_str());
    FinishFile(file.c_str());
    EXPECT_EQ(testing::TempFolder::read(file), bytes) << "key " << key;
  }
  PrepareFile(nullptr);
  FinishFile(nullptr);
}

}  // namespace
}  // namespace zarvo
