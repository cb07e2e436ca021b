// Extension libraries: numbers and their codes, where names are looked for (and where not),
// calls of 0 to 32 arguments in order, what counts as a library's own function, libraries
// that cannot load, calls back into the engine, and a library deleted by its own function.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/system/system_fixture.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

const std::string kLibrary = ZARVO_TEST_DLL_PATH;
const std::string kLibraryName = fs::path(kLibrary).filename();

// The test library's fold: digit by digit, as f3(1, 2, 3) = 123.
int Fold(const std::vector<std::int32_t>& arguments) {
  std::uint32_t folded = 0;
  for (std::int32_t a : arguments) folded = folded * 10u + static_cast<std::uint32_t>(a);
  return static_cast<int>(folded);
}

class LibraryTest : public testing::SystemTest {
 protected:
  // Loads a name into a number; what LoadDLL said on stderr.
  static std::string Load(const std::string& name, int library) {
    ::testing::internal::CaptureStderr();
    LoadDLL(name.c_str(), library);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(LibraryTest, NumbersAndTheirCodes) {
  struct Case {
    std::function<int()> command;
    int result;
    int code;
  } cases[] = {
      {[] { LoadDLL(kLibrary.c_str(), 0); return DLLExist(0); }, 0, 9705},
      {[] { LoadDLL(kLibrary.c_str(), 256); return 0; }, 0, 9705},
      {[] { return DLLExist(-1); }, 0, 9705},
      {[] { return DLLCallExist(INT_MAX, "f0"); }, 0, 9705},
      {[] { return CallDLL(INT_MIN, "f0"); }, 0, 9705},
      {[] { DeleteDLL(256); return 0; }, 0, 9705},
      {[] { DeleteDLL(5); return 0; }, 0, 9702},
      {[] { return CallDLL(5, "f0"); }, 0, 9702},
      {[] { return DLLCallExist(5, "f0"); }, 0, 0},
      {[] { LoadDLL(kLibrary.c_str(), 255); return DLLExist(255); }, 1, 0},
      {[] { LoadDLL(kLibrary.c_str(), 255); return DLLExist(255); }, 1, 9703},  // in use
      {[] { DeleteDLL(255); return DLLExist(255); }, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    system::ClearReportedCode();
    EXPECT_EQ(cases[i].command(), cases[i].result) << "case " << i;
    EXPECT_EQ(Code(), cases[i].code) << "case " << i;
  }
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(LibraryTest, AMissingFileLeavesTheNumberEmptyWithoutACode) {
  const std::string said = Load("/no/such/folder/libmissing.so", 3);
  EXPECT_EQ(DLLExist(3), 0);
  EXPECT_EQ(Code(), 0);
  EXPECT_NE(said.find("LoadDLL"), std::string::npos) << said;
  for (const char* name : {"", "libzarvo-no-such-library.so"}) {
    Load(name, 3);
    EXPECT_EQ(DLLExist(3), 0) << name;
  }
  LoadDLL(nullptr, 3);
  EXPECT_EQ(DLLExist(3), 0);
}

TEST_F(LibraryTest, ArgumentsArriveInOrder) {
  Load(kLibrary, 1);
  ASSERT_EQ(DLLExist(1), 1);
  EXPECT_EQ(CallDLL(1, "f0"), 7);
  EXPECT_EQ(CallDLL(1, "f1", 1), 1);
  EXPECT_EQ(CallDLL(1, "f2", 1, 2), 12);
  EXPECT_EQ(CallDLL(1, "f3", 1, 2, 3), 123);
  EXPECT_EQ(CallDLL(1, "f4", 1, 2, 3, 4), 1234);
  EXPECT_EQ(CallDLL(1, "f5", 1, 2, 3, 4, 5), 12345);
  EXPECT_EQ(CallDLL(1, "f6", 1, 2, 3, 4, 5, 6), 123456);
  EXPECT_EQ(CallDLL(1, "f7", 1, 2, 3, 4, 5, 6, 7), 1234567);
  EXPECT_EQ(CallDLL(1, "f8", 1, 2, 3, 4, 5, 6, 7, 8), 12345678);
  EXPECT_EQ(CallDLL(1, "f9", 1, 2, 3, 4, 5, 6, 7, 8, 9), 123456789);
  EXPECT_EQ(CallDLL(1, "f10", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0), 1234567890);
  EXPECT_EQ(CallDLL(1, "f1", INT_MIN), INT_MIN);
  EXPECT_EQ(CallDLL(1, "f1", INT_MAX), INT_MAX);

  // The array form, for every count the test library has a function for.
  std::vector<std::int32_t> arguments(32);
  std::iota(arguments.begin(), arguments.end(), 3);
  for (int count : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 32}) {
    const std::string name = "f" + std::to_string(count);
    const std::vector<std::int32_t> used(arguments.begin(), arguments.begin() + count);
    EXPECT_EQ(CallDLLArray(1, name.c_str(), arguments.data(), count), count == 0 ? 7 : Fold(used)) << name;
  }
  EXPECT_EQ(Code(), 0);
}

TEST_F(LibraryTest, CountsOutsideZeroToThirtyTwoCallNothing) {
  Load(kLibrary, 1);
  const std::int32_t arguments[33] = {};
  for (int count : {-1, 33, INT_MIN, INT_MAX}) {
    system::ClearReportedCode();
    EXPECT_EQ(CallDLLArray(1, "f0", arguments, count), 0) << count;
    EXPECT_EQ(Code(), 9706) << count;
  }
  system::ClearReportedCode();
  EXPECT_EQ(CallDLLArray(1, "f0", nullptr, 0), 0);
  EXPECT_EQ(Code(), 9706);
}

TEST_F(LibraryTest, OnlyTheLibrarysOwnFunctionsCanBeCalled) {
  Load(kLibrary, 1);
  EXPECT_EQ(DLLCallExist(1, "f3"), 1);
  const std::string longName(65536, 'f');
  // Unknown names, data, and functions of the libraries it uses (found through it by name).
  for (const char* name : {"nope", "zarvo_test_data", "getpid", "system", "", longName.c_str(), "ChecklistQuantity"}) {
    system::ClearReportedCode();
    EXPECT_EQ(DLLCallExist(1, name), 0) << name;
    EXPECT_EQ(CallDLL(1, name), 0) << name;
    EXPECT_EQ(Code(), 9704) << name;
  }
  EXPECT_EQ(CallDLL(1, nullptr), 0);
  EXPECT_EQ(DLLCallExist(1, nullptr), 0);
}

TEST_F(LibraryTest, NamesAreLookedForInTheApplicationsFolderNeverTheCurrentOne) {
  const std::string windowsName = kLibraryName.substr(0, kLibraryName.size() - 3) + ".dll";
  const std::string windowsPath = kLibrary.substr(0, kLibrary.size() - 3) + ".DLL";
  testing::TempFolder elsewhere;
  fs::copy_file(kLibrary, elsewhere / "libzarvo-current-folder-only.so");
  const std::string previous = fs::current_path();
  fs::current_path(elsewhere.path());
  struct Case {
    std::string name;
    int loaded;
  } cases[] = {
      {kLibraryName, 1},                             // a bare name in the application's folder
      {windowsName, 1},                              // ".dll" found nowhere is tried as ".so"
      {windowsPath, 1},                              // the same for a path, whatever the case
      // relative to the application's folder
      {"..\\" + fs::path(kLibrary).parent_path().filename().string() + "\\" + kLibraryName, 1},
      {"libzarvo-current-folder-only.so", 0},        // the current folder is never searched
      {"./libzarvo-current-folder-only.so", 0},
      {elsewhere / "libzarvo-current-folder-only.so", 1},  // but an absolute path is taken as it is
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const int number = static_cast<int>(10 + i);
    Load(cases[i].name, number);
    EXPECT_EQ(DLLExist(number), cases[i].loaded) << cases[i].name;
    if (cases[i].loaded) {
      EXPECT_EQ(CallDLL(number, "f3", 4, 5, 6), 456) << cases[i].name;
    }
  }
  fs::current_path(previous);
}

TEST_F(LibraryTest, FilesThatAreNotLoadableLibrariesSayWhy) {
  testing::TempFolder folder;
  std::vector<std::string> files = {folder.write("notes.so", "just some text\n"), folder.path(),
                                    ZARVO_TEST_UNRESOLVED_PATH};
#ifdef ZARVO_TEST_32BIT_PATH
  files.push_back(ZARVO_TEST_32BIT_PATH);
#endif
  for (const std::string& file : files) {
    const std::string said = Load(file, 20);
    EXPECT_EQ(DLLExist(20), 0) << file;
    EXPECT_NE(said.find("LoadDLL"), std::string::npos) << file;
    EXPECT_GT(said.size(), std::string("LoadDLL").size() + file.size()) << said;  // with the loader's reason
  }
  EXPECT_EQ(Code(), 0);
}

TEST_F(LibraryTest, FunctionsCanCallBackIntoTheEngine) {
  Load(kLibrary, 1);
  EXPECT_EQ(CallDLL(1, "call_back", 1), 42);
}

TEST_F(LibraryTest, OneFileInTwoNumbers) {
  Load(kLibrary, 1);
  Load(kLibrary, 2);
  DeleteDLL(1);
  EXPECT_EQ(DLLExist(1), 0);
  EXPECT_EQ(CallDLL(2, "f2", 8, 9), 89);
}

TEST_F(LibraryTest, ALibraryDeletedByItsOwnFunctionGoesOnceItReturns) {
  Load(kLibrary, 7);
  EXPECT_EQ(CallDLL(7, "delete_self", 7), 5);  // it saw its number empty while it still ran
  EXPECT_EQ(DLLExist(7), 0);
  void* still = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(still, nullptr) << "the library stayed loaded";
  if (still != nullptr) dlclose(still);
}

}  // namespace
}  // namespace zarvo
