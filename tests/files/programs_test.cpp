// Other programs: the Windows command-line rule, started programs' arguments and folders (a
// real child program records them), waiting, stopping only our own children, the desktop opener
// for documents, and closing a real window on X11.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/files.h"
#include "platform/os/process.h"
#include "platform/window/window.h"
#include "tests/files/files_fixture.h"
#include "tests/support/display_fixture.h"
#include "tests/support/xvfb_server.h"

// The test's own environment, passed on to posix_spawnp so the sleep program is started with it.
extern char** environ;

namespace zarvo {
namespace {

namespace fs = std::filesystem;
namespace os = platform::os;
using Clock = std::chrono::steady_clock;

template <class Condition>
bool WaitUntil(Condition condition, int milliseconds = 10000) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Environment variables set for the test and put back afterwards.
class Environment {
 public:
  // Each call saves the earlier value, or that there was none; the destructor puts values back
  // newest first, so a variable set twice ends with its first saved value, the one from before the
  // test.
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What the child program recorded after its process id, once it wrote "ready".
std::vector<std::string> RecordLines(const std::string& record) {
  std::vector<std::string> out;
  // The wait's result is not checked: on timeout the lines are read as they are, and the
  // comparison that follows fails.
  WaitUntil([&] { return testing::TempFolder::read(record).find("ready\n") != std::string::npos; });
  std::istringstream in(testing::TempFolder::read(record));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("pid=", 0) != 0) out.push_back(line);
  }
  return out;
}

int RecordedPid(const std::string& record) {
  WaitUntil([&] { return testing::TempFolder::read(record).find("ready\n") != std::string::npos; });
  const std::string text = testing::TempFolder::read(record);
  // Returns 0 when the record does not begin with "pid=".
  return text.rfind("pid=", 0) == 0 ? std::atoi(text.c_str() + 4) : 0;
}

// ---- The command-line rule ------------------------------------------------------------------------

TEST(CommandLine, SplitsByTheWindowsRuleWithNothingExpanded) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {"  a \t  b  ", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"a\\b c\\\\d", {"a\\b", "c\\\\d"}},         // backslashes are text unless a quote follows
      {"a\\\"b", {"a\"b"}},                        // an odd count escapes the quote
      {"a\\\\\"b c\"", {"a\\b c"}},                // an even count halves and the quote groups
      {"a\\\\\\\"b", {"a\\\"b"}},                  // three: one backslash and a literal quote
      {"$HOME ; * | > x", {"$HOME", ";", "*", "|", ">", "x"}},
      {"\"\" x", {"", "x"}},
      {"\"open", {"open"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(os::SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(CommandLine, QuotedArgumentsSplitBackUnchanged) {
  // Includes an empty argument, a tab, a trailing backslash that sits right before the closing
  // quote, and a UNC-style name, so the quoting must handle each of them for the split to give
  // them back unchanged.
  const std::vector<std::string> arguments{"plain", "", "two words", "quote\"inside", "trailing\\",
                                           "both \\\" and \\\\", "\t", "\\\\server\\share"};
  std::string line;
  for (const std::string& a : arguments) line += os::QuoteArgument(a) + " ";
  EXPECT_EQ(os::SplitCommandLine(line), arguments) << line;
}

// ---- Started programs -----------------------------------------------------------------------------

class ProgramsTest : public testing::FilesTest {
 protected:
  void SetUp() override {
    // Points the child program at this test's record and has it end at once unless a test sets a
    // longer sleep.
    FilesTest::SetUp();
    environment.set("ZARVO_CHILD_RECORD", record);
    environment.set("ZARVO_CHILD_SLEEP_MS", "0");
  }

  // The record's lines after the process id, once the child wrote "ready".
  std::vector<std::string> lines() { return RecordLines(record); }
  // Copies the child program into the test folder under `name` (folders made as needed).
  std::string install(const std::string& name) {
    const fs::path to = folder / name;
    fs::create_directories(to.parent_path());
    // Overwrites, so a test may install the same name again.
    fs::copy_file(ZARVO_TEST_CHILD_PATH, to, fs::copy_options::overwrite_existing);
    return to.string();
  }

  const std::string record = folder / "record.txt";
  Environment environment;
};

TEST_F(ProgramsTest, ArgumentsArriveAsTheRuleSplitsThem) {
  fs::create_directory("sub");
  // The third argument, "sub", becomes the child's current folder, and arg0 is the program path as
  // given.
  const int pid = ExecuteExecutable(ZARVO_TEST_CHILD_PATH, "one \"two words\" $HOME ; * a\\\"b", "sub");
  ASSERT_GT(pid, 0);
  const std::vector<std::string> expected{"cwd=" + fs::canonical("sub").string(),
                                          std::string("arg0=") + ZARVO_TEST_CHILD_PATH,
                                          "arg1=one", "arg2=two words", "arg3=$HOME", "arg4=;", "arg5=*",
                                          "arg6=a\"b", "ready"};
  EXPECT_EQ(lines(), expected);
  // With no wait requested the call returns while the child runs; it must then be seen to end.
  EXPECT_TRUE(WaitUntil([&] { return ExecutableRunning(pid) == 0; }));
}

TEST_F(ProgramsTest, FoldersAreRelativeUnlessTheyStartAtARoot) {
  fs::create_directories("with space/inner");
  const std::string absolute = fs::canonical("with space/inner").string();
  struct Case {
    std::string folder;
    std::string cwd;
  };
  // An empty folder means the current one, a backslash name is relative, a drive prefix such as
  // "C:" is dropped from an absolute path, and "c:\" is the root.
  const Case cases[] = {
      {"", fs::canonical(".").string()},
      {"with space\\inner", absolute},
      {absolute, absolute},
      {"C:" + absolute, absolute},
      {"c:\\", "/"},
  };
  for (const Case& c : cases) {
    // The record is removed before each start, so lines() waits for this run's "ready" and not an
    // earlier one.
    fs::remove(record);
    ASSERT_GT(ExecuteExecutable(ZARVO_TEST_CHILD_PATH, "", c.folder.c_str()), 0) << c.folder;
    EXPECT_EQ(lines().front(), "cwd=" + c.cwd) << c.folder;
  }
  // A folder that does not exist means nothing is started, and the result is 0.
  EXPECT_EQ(ExecuteExecutable(ZARVO_TEST_CHILD_PATH, "", "missing folder"), 0);
}

TEST_F(ProgramsTest, ProgramNamesWithSpacesAndBareNames) {
  install("my programs/child prog");
  // The name is found ignoring case and with a backslash; arg0 is the name as it is spelled on
  // disk.
  ASSERT_GT(ExecuteExecutable("My Programs\\child prog", "x", ""), 0);
  EXPECT_EQ(lines()[1], "arg0=my programs/child prog");  // the program's name as found

  // A bare name: the current folder first, then PATH.
  install("bin/zchild");
  // With zchild only in bin, the bare name is found through PATH and arg0 is its full path.
  environment.set("PATH", (folder / "bin") + ":" + std::getenv("PATH"));
  fs::remove(record);
  ASSERT_GT(ExecuteExecutable("zchild", "", ""), 0);
  EXPECT_EQ(lines()[1], "arg0=" + (folder / "bin/zchild"));
  install("zchild");
  fs::remove(record);
  ASSERT_GT(ExecuteExecutable("zchild", "", ""), 0);
  // Once a copy is also in the current folder, that copy is used instead, started as "./zchild".
  EXPECT_EQ(lines()[1], "arg0=./zchild");

  EXPECT_EQ(ExecuteExecutable("no-such-program-anywhere", "", ""), 0);
  EXPECT_EQ(ExecuteExecutable(nullptr, nullptr, nullptr), 0);
}

TEST_F(ProgramsTest, RunningUntilItEndsOrIsStopped) {
  environment.set("ZARVO_CHILD_SLEEP_MS", "300");
  // The fourth argument is 1 here; with a 300 ms sleep the program is still running straight after
  // the call returns.
  const int pid = ExecuteExecutable(ZARVO_TEST_CHILD_PATH, "", "", 1);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(ExecutableRunning(pid), 1);
  EXPECT_TRUE(WaitUntil([&] { return ExecutableRunning(pid) == 0; }));

  environment.set("ZARVO_CHILD_SLEEP_MS", "20000");
  fs::remove(record);
  const int sleeper = ExecuteExecutable(ZARVO_TEST_CHILD_PATH, "", "");
  // Waiting for "ready" makes sure the child has set up its SIGTERM handler, which comes before
  // that line, so the stop is recorded as "terminated".
  lines();
  StopExecutable(sleeper);
  EXPECT_TRUE(WaitUntil([&] { return ExecutableRunning(sleeper) == 0; }));
  EXPECT_EQ(lines().back(), "terminated");
}

TEST_F(ProgramsTest, AStrangersProcessIsLeftAlone) {
  pid_t stranger = 0;
  char sleepName[] = "sleep";
  char seconds[] = "20";
  char* argv[] = {sleepName, seconds, nullptr};
  // Started directly rather than through ExecuteExecutable, so the engine did not start it.
  ASSERT_EQ(::posix_spawnp(&stranger, "sleep", nullptr, nullptr, argv, environ), 0);
  EXPECT_EQ(ExecutableRunning(stranger), 0);
  StopExecutable(stranger);
  // 0 and -1, which kill treats as whole process groups or every process, must do nothing either.
  StopExecutable(0);
  StopExecutable(-1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  // WNOHANG returning 0 means the process has not ended; it is then killed and reaped so it does
  // not outlive the test.
  EXPECT_EQ(::waitpid(stranger, &status, WNOHANG), 0);  // still running
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, &status, 0);
}

TEST_F(ProgramsTest, ExecuteFileWaitsForTheProgram) {
  environment.set("ZARVO_CHILD_SLEEP_MS", "300");
  const auto start = Clock::now();
  ExecuteFile(ZARVO_TEST_CHILD_PATH, "a b", "", 1);
  // 250 ms rather than 300 leaves some room for timer rounding.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  // Done: the whole record is there at once.
  EXPECT_NE(testing::TempFolder::read(record).find("arg2=b\nready\n"), std::string::npos);
}

TEST_F(ProgramsTest, DocumentsGoToTheDesktopOpener) {
  // The fake opener writes its arguments over the record, so the record holds only what it was
  // given.
  const std::string opener = folder.write("bin/xdg-open", "#!/bin/sh\necho \"opened=$*\" > \"$ZARVO_CHILD_RECORD\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  environment.set("PATH", (folder / "bin") + ":" + std::getenv("PATH"));
  folder.write("notes/Read Me.txt", "text");
  // The name is matched ignoring case; "ignored" is not passed to the opener, which receives only
  // the document's full path.
  ExecuteFile("notes\\read me.txt", "ignored", "", 1);
  EXPECT_EQ(testing::TempFolder::read(record), "opened=" + fs::canonical("notes/Read Me.txt").string() + "\n");
}

// ---- Waiting inside a running program -------------------------------------------------------------

class WaitingProgramTest : public testing::DisplayTest {};

TEST_F(WaitingProgramTest, AWaitEndsAtOnceWhenTheProgramIsClosing) {
  testing::TempFolder scratch;
  const std::string record = scratch / "record.txt";
  Environment environment;
  environment.set("ZARVO_CHILD_RECORD", record);
  environment.set("ZARVO_CHILD_SLEEP_MS", "20000");
  // Scripted input that closes the program while ExecuteFile is waiting on a child that would
  // sleep 20 s.
  setenv("ZARVO_INPUT", "30:close", 1);
  ASSERT_EQ(Open(), 0);
  const auto start = Clock::now();
  ExecuteFile(ZARVO_TEST_CHILD_PATH, "", "", 1);
  // The wait must end well before the child's 20 s sleep.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  unsetenv("ZARVO_INPUT");
  // The program still runs, and is still ours to stop.
  const int pid = RecordedPid(record);
  EXPECT_EQ(ExecutableRunning(pid), 1);
  StopExecutable(pid);
  EXPECT_TRUE(WaitUntil([&] { return ExecutableRunning(pid) == 0; }));
}

// ---- Closing a real window ------------------------------------------------------------------------

class X11StopTest : public testing::XvfbTest {};

TEST_F(X11StopTest, StopExecutableClosesTheChildsWindows) {
  // Returns without checking anything when no X server is available.
  if (IsSkipped()) return;
  ASSERT_EQ(Open(), 0);
  testing::TempFolder scratch;
  Environment environment;
  environment.set("ZARVO_INPUT", "");
  // The started program may report leaks from system libraries; the suppression file keeps those
  // reports quiet.
  environment.set("LSAN_OPTIONS", "suppressions=" + scratch.write("leaks.txt", testing::kSystemLibraryLeaks) +
                                      ":print_suppressions=0");
  // Each round starts the demo program again: first its windows are closed directly, then it is
  // ended through StopExecutable; either way it must end.
  for (bool throughStop : {false, true}) {
    const int pid = ExecuteExecutable(ZARVO_DEMO_PATH, "", "");
    ASSERT_GT(pid, 0);
    // Waits for the program's window to appear before asking it to close.
    ASSERT_TRUE(WaitUntil([] { return platform::window::WindowWithTitleExists("Mekora"); }));
    if (throughStop) {
      StopExecutable(pid);
    } else {
      EXPECT_TRUE(platform::window::CloseWindowsOfProcess(pid));
    }
    EXPECT_TRUE(WaitUntil([&] { return ExecutableRunning(pid) == 0; })) << throughStop;
  }
}

}  // namespace
}  // namespace zarvo
