// The registry commands on a store in the test's own XDG_CONFIG_HOME: values of both types
// read back (and across types), the name and text limits, names that look like paths, a write
// cut short, two programs writing at once, and damaged or newer stores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "input/input.h"
#include "platform/os/registry.h"
#include "tests/support/temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  // The earlier value is kept in an optional, so a variable that was set, even to an empty string,
  // is restored, and one that was absent is unset again.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is held, not the characters, so the name passed in must outlive the object.
  const char* name_;
  std::optional<std::string> old_;
};

// Members are built in declaration order, so the temporary folder exists before xdg reads its
// path, and each test's store lives in a fresh folder that the destructor hands back.
class RegistryTest : public ::testing::Test {
 protected:
  // A null result becomes "(no string)", which no expected text in these tests equals, so a
  // missing string fails the comparison instead of crashing it.
  std::string Text(const char* folder, const char* key) {
    char* text = ReadRegistryString(nullptr, folder, key);
    std::string copy = text != nullptr ? text : "(no string)";
    FreeResultString(text);
    return copy;
  }
  std::string StoreFile() const { return config.path() + "/zarvo/registry"; }
  // Every file and folder below `root`, relative to it.
  static std::set<std::string> Entries(const std::string& root) {
    std::set<std::string> names;
    // Paths are made relative to root, so the sets can be compared against names such as
    // "zarvo/registry" whatever the temporary folder is called.
    for (const auto& entry : fs::recursive_directory_iterator(root)) names.insert(fs::relative(entry.path(), root));
    return names;
  }
  // Runs `work` in a child process and waits for it; its exit status.
  static int InChild(const std::function<void()>& work) {
    // The child leaves through _exit, so it never returns into the test runner or runs its exit
    // handlers. A child killed by a signal gives -1; otherwise its exit code comes back, so a hook
    // calling _exit(7) reads as 7.
    pid_t child = fork();
    if (child == 0) {
      work();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testing::TempFolder config;
  ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path()};
};

TEST_F(RegistryTest, ValuesReadBackAsTheyWereStored) {
  struct IntegerCase {
    const char* key;
    int value;
  } integers[] = {{"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"minus one", -1}};
  for (const auto& c : integers) {
    WriteRegistry("Software\\Mekora", c.key, c.value);
    EXPECT_EQ(ReadRegistry("Software\\Mekora", c.key), c.value) << c.key;
  }
  // The 253-character text is the longest one read back in this set. The others carry bytes above
  // 0x7F, quotes, brackets, backslashes, line breaks, edge spaces and nothing at all, each of
  // which the store must escape or keep exactly.
  const std::string texts[] = {
      std::string(253, 'x'), "caf\xE9 \x80\xFF", "\"quoted\" 'and' =[brackets]\\",
      "two\nlines\r\n", " leading and trailing ", "",
  };
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    const std::string key = "text " + std::to_string(i);
    WriteRegistryString("Software\\Mekora", key.c_str(), texts[i].c_str());
    EXPECT_EQ(Text("Software\\Mekora", key.c_str()), texts[i]) << key;
  }
  // The file is plain ASCII whatever it holds.
  for (unsigned char c : testing::TempFolder::read(StoreFile())) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
  }
}

// Texts of 254 characters or more are still saved in full, as FindRegistryValue shows, yet
// ReadRegistryString hands back an empty string for them.
TEST_F(RegistryTest, LongTextsAreKeptWholeButReadBackEmpty) {
  const std::string long254(254, 'y'), long64k(65536, 'z');
  WriteRegistryString("f", "254", long254.c_str());
  WriteRegistryString("f", "64k", long64k.c_str());
  EXPECT_EQ(Text("f", "254"), "");
  EXPECT_EQ(Text("f", "64k"), "");
  const os::RegistryValue* kept = os::FindRegistryValue("f", "64k");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->text, long64k);
}

// A 254-character folder and key both work. A 255-character folder or key makes the write store
// nothing, for integers and texts alike.
TEST_F(RegistryTest, NamesOfUpTo254Characters) {
  const std::string name254(254, 'n'), name255(255, 'n');
  WriteRegistry(name254.c_str(), name254.c_str(), 254);
  EXPECT_EQ(ReadRegistry(name254.c_str(), name254.c_str()), 254);
  WriteRegistry(name255.c_str(), "k", 255);
  WriteRegistry("f", name255.c_str(), 255);
  WriteRegistryString(name255.c_str(), "k", "text");
  EXPECT_EQ(os::FindRegistryValue(name255, "k"), nullptr);
  EXPECT_EQ(os::FindRegistryValue("f", name255), nullptr);
  // A reader with a name too long finds nothing, whatever is stored under its first 254.
  EXPECT_EQ(ReadRegistry(name254.c_str(), (name254 + "n").c_str()), 0);
  EXPECT_EQ(Text(name255.c_str(), "k"), "");
}

TEST_F(RegistryTest, NamesCompareWithoutRegardToCase) {
  WriteRegistry("Software\\Game", "Volume", 7);
  EXPECT_EQ(ReadRegistry("SOFTWARE\\game", "volume"), 7);
  WriteRegistry("software\\GAME", "VOLUME", 8);
  EXPECT_EQ(ReadRegistry("Software\\Game", "Volume"), 8);
  // The folder and key are read back with their letters in the other case, so case folding covers
  // these single bytes as well as ASCII.
  WriteRegistryString("\xC9t\xE9", "\x8A", "accented");  // Windows-1252 capitals and small letters
  EXPECT_EQ(Text("\xE9T\xC9", "\x9A"), "accented");
  const std::string file = testing::TempFolder::read(StoreFile());
  // The second write in a different case updates the value under the names first stored; it does
  // not rename them.
  EXPECT_EQ(file.find("GAME"), std::string::npos) << file;  // the first spelling stays
}

// An integer read as text gives its bytes low byte first up to the first zero: 0x00434241 is 41 42
// 43 00, read as "ABC", and 0x41424344 is 44 43 42 41, read as "DCBA". Text read as an integer
// takes at most four bytes in the same order: "AB" is 0x4241, "ABCDEF" is 0x44434241, and "" is 0.
TEST_F(RegistryTest, ReadsAcrossTypesGiveTheStoredBytes) {
  WriteRegistry("f", "abc", 0x00434241);
  WriteRegistry("f", "dcba", 0x41424344);
  WriteRegistry("f", "zero", 0);
  WriteRegistryString("f", "ab", "AB");
  WriteRegistryString("f", "long", "ABCDEF");
  WriteRegistryString("f", "empty", "");
  EXPECT_EQ(Text("f", "abc"), "ABC");
  EXPECT_EQ(Text("f", "dcba"), "DCBA");
  EXPECT_EQ(Text("f", "zero"), "");
  EXPECT_EQ(ReadRegistry("f", "ab"), 0x4241);
  EXPECT_EQ(ReadRegistry("f", "long"), 0x44434241);
  EXPECT_EQ(ReadRegistry("f", "empty"), 0);
}

TEST_F(RegistryTest, AbsentValuesAndBadArguments) {
  EXPECT_EQ(ReadRegistry("nowhere", "nothing"), 0);
  EXPECT_EQ(Text("nowhere", "nothing"), "");
  EXPECT_FALSE(fs::exists(StoreFile()));  // reading makes nothing
  // Null folder and key names act as a name that can be written and read back. A null text stores
  // a value that reads as "" and as 0.
  WriteRegistry(nullptr, nullptr, 5);
  EXPECT_EQ(ReadRegistry(nullptr, nullptr), 5);
  WriteRegistryString("f", "null", nullptr);
  EXPECT_EQ(Text("f", "null"), "");
  EXPECT_EQ(ReadRegistry("f", "null"), 0);
}

TEST_F(RegistryTest, FoldersThatLookLikePathsStayInsideTheStore) {
  const std::string parent = fs::path(config.path()).parent_path();
  testing::TempFolder sibling;  // a folder beside ours that a path would reach
  const auto before = Entries(sibling.path());
  // Each path-like folder, including an absolute path to the sibling folder, is only a name inside
  // the one store file; the checks below show nothing was created outside it.
  for (const char* folder : {"..\\..\\x", "../../x", "/etc/zarvo-x", sibling.path().c_str()}) {
    WriteRegistry(folder, "k", 1);
    EXPECT_EQ(ReadRegistry(folder, "k"), 1) << folder;
  }
  EXPECT_EQ(Entries(config.path()), (std::set<std::string>{"zarvo", "zarvo/registry", "zarvo/registry.lock"}));
  EXPECT_EQ(Entries(sibling.path()), before);
  EXPECT_FALSE(fs::exists(parent + "/x"));
  EXPECT_FALSE(fs::exists("/etc/zarvo-x"));
}

TEST_F(RegistryTest, TheStoreIsPrivateToTheUser) {
  WriteRegistry("f", "k", 1);
  // The mask of 0777 drops the file-type bits from st_mode, so only the permission bits are
  // compared: 0700 for the folder and 0600 for the file.
  struct stat st {};
  ASSERT_EQ(stat((config.path() + "/zarvo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, and nothing is created relative
// to the working folder.
TEST_F(RegistryTest, ARelativeConfigFolderGivesWayToTheHomeFolder) {
  testing::TempFolder home;
  ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");
  ScopedEnvironment homeVariable("HOME", home.path());
  WriteRegistry("f", "k", 3);
  EXPECT_EQ(os::RegistryFilePath(), home.path() + "/.config/zarvo/registry");
  EXPECT_TRUE(fs::exists(home.path() + "/.config/zarvo/registry"));
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(RegistryTest, AWriteCutShortLeavesTheOldStore) {
  WriteRegistry("f", "old", 1);
  const std::string before = testing::TempFolder::read(StoreFile());
  // The hook ends the child after the temporary file is written but before it replaces the store,
  // so the store must still hold the bytes it had before.
  const int status = InChild([] {
    os::SetRegistryWriteHook([] { _exit(7); });  // the process ends with its temporary file written
    WriteRegistry("f", "new", 2);
  });
  ASSERT_EQ(status, 7);
  EXPECT_EQ(testing::TempFolder::read(StoreFile()), before);
  EXPECT_EQ(ReadRegistry("f", "old"), 1);
  EXPECT_EQ(ReadRegistry("f", "new"), 0);
  // Succeeding here shows the lock file left behind by the killed child does not stop a later
  // writer.
  WriteRegistry("f", "new", 3);  // the next write goes through, lock and all
  EXPECT_EQ(ReadRegistry("f", "new"), 3);
  EXPECT_EQ(ReadRegistry("f", "old"), 1);
}

// Two forked writers each add 500 distinct keys to one folder. All 1000 values read back as
// w*1000+i, and the file parses with exactly 1000 entries, so neither writer replaced the file
// with a copy that lacked the other's keys.
TEST_F(RegistryTest, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int kEach = 500;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    if (writers[w] == 0) {
      for (int i = 0; i < kEach; ++i) {
        const std::string key = std::to_string(w) + "-" + std::to_string(i);
        WriteRegistry("shared", key.c_str(), w * 1000 + i);
      }
      _exit(0);
    }
  }
  for (pid_t writer : writers) {
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kEach; ++i) {
      const std::string key = std::to_string(w) + "-" + std::to_string(i);
      ASSERT_EQ(ReadRegistry("shared", key.c_str()), w * 1000 + i) << key;
    }
  }
  const os::RegistryParse parse = os::ParseRegistryStore(testing::TempFolder::read(StoreFile()));
  ASSERT_EQ(parse.status, os::RegistryParse::Status::Ok);
  EXPECT_EQ(parse.store.at("shared").size(), 2u * kEach);
}

TEST_F(RegistryTest, AValueAnotherProgramChangedIsReadAgain) {
  WriteRegistry("f", "k", 1);
  EXPECT_EQ(ReadRegistry("f", "k"), 1);
  // The child's write happens after the parent has already read 1, so reading 2 shows each read
  // looks at the file again instead of keeping its first answer.
  ASSERT_EQ(InChild([] { WriteRegistry("f", "k", 2); }), 0);
  EXPECT_EQ(ReadRegistry("f", "k"), 2);
}

// Each damaged text must read as 0 and "" and name the store file on stderr. Where line is above
// 0, the message must also say "at line N ", and 0 skips that check. The next write then moves the
// damaged bytes, unchanged, to registry.damaged and starts a store holding only the new value.
TEST_F(RegistryTest, ADamagedStoreReadsEmptyAndIsSetAsideByTheNextWrite) {
  const std::string valid = "zarvo-registry 1\n[f]\nk=int:5\n";
  struct Case {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"bad line", valid + "what is this\n", 4},
      {"value before any folder", "zarvo-registry 1\nk=int:5\n", 2},
      {"bad escape", valid + "e=text:\\q\n", 4},
      {"short escape", valid + "e=text:\\x4\n", 4},
      {"raw byte above ASCII", valid + "e=text:caf\xE9\n", 4},
      {"escaped zero", valid + "e=text:\\x00\n", 4},
      {"bad type", valid + "e=real:1.5\n", 4},
      {"number out of range", valid + "e=int:2147483648\n", 4},
      {"folder twice", valid + "[F]\n", 4},
      {"name twice", valid + "K=int:6\n", 4},
      {"zero byte", valid + std::string("z=int:1\0\n", 9), 4},
      {"no version", "[f]\nk=int:5\n", 1},
      {"empty file", "", 1},
      {"carriage returns", "zarvo-registry 1\r\n[f]\r\n", 1},
      {"over 16 MiB", valid + "big=text:" + std::string(os::kMaxRegistryBytes, 'b') + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config.write("zarvo/registry", c.text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadRegistry("f", "k"), 0);
    EXPECT_EQ(Text("f", "k"), "");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(StoreFile()), std::string::npos) << said;
    if (c.line > 0) {
      EXPECT_NE(said.find("at line " + std::to_string(c.line) + " "), std::string::npos) << said;
    }

    WriteRegistry("f", "new", 9);
    EXPECT_EQ(testing::TempFolder::read(config.path() + "/zarvo/registry.damaged"), c.text);
    EXPECT_EQ(ReadRegistry("f", "new"), 9);
    EXPECT_EQ(ReadRegistry("f", "k"), 0);  // the new store starts empty
    // Removing the set-aside copy means the next case's comparison reads only the file it damaged
    // itself.
    fs::remove(config.path() + "/zarvo/registry.damaged");
  }
}

// A store whose version line is 2 reads as empty, and a write leaves it byte for byte as it was,
// without setting it aside as damaged.
TEST_F(RegistryTest, ANewerStoreIsNeverRewritten) {
  const std::string newer = "zarvo-registry 2\n[f]\nk=int:5\nsomething=new:1\n";
  config.write("zarvo/registry", newer);
  EXPECT_EQ(ReadRegistry("f", "k"), 0);
  WriteRegistry("f", "k", 6);
  EXPECT_EQ(testing::TempFolder::read(StoreFile()), newer);
  EXPECT_FALSE(fs::exists(config.path() + "/zarvo/registry.damaged"));
}

TEST(RegistryFormat, StoresRoundTripThroughTheirText) {
  os::RegistryStore store;
  store["Software\\Mekora"]["Runs"] = {os::RegistryValue::Type::Integer, -42, {}};
  store["Software\\Mekora"]["Pad name"] = {os::RegistryValue::Type::Text, 0, "Zarvo [Virtual] =\\ \x01\xFF"};
  store[""][""] = {os::RegistryValue::Type::Text, 0, ""};
  const std::string text = os::FormatRegistryStore(store);
  // Folders and keys come out sorted, the empty folder first and "Pad name" before "Runs".
  // Backslash, brackets, equals signs, control bytes and bytes above 0x7F become \xHH escapes,
  // while spaces stay raw.
  EXPECT_EQ(text,
            "zarvo-registry 1\n[]\n=text:\n[Software\\x5CMekora]\nPad name=text:Zarvo \\x5BVirtual\\x5D \\x3D\\x5C "
            "\\x01\\xFF\nRuns=int:-42\n");
  const os::RegistryParse parse = os::ParseRegistryStore(text);
  ASSERT_EQ(parse.status, os::RegistryParse::Status::Ok);
  EXPECT_EQ(parse.store, store);
  // Blank lines are skipped and leading zeros are accepted, so "007" parses as 7.
  EXPECT_EQ(os::ParseRegistryStore("zarvo-registry 1\n\n[a]\n\nk=int:007\n").store.at("a").at("k").integer, 7);
}

}  // namespace
}  // namespace zarvo
