// The fixture of the file tests: a fresh engine with the file and memblock modules constructed
// as start-up does, working in a temporary folder that is the current folder for the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/modules.h"
#include "files/files.h"
#include "files/memblock.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace zarvo::testing {

class FilesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    core::ConstructSecondGroup();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    EngineTest::TearDown();
  }

  // The text result of a command, freed at once.
  static std::string Text(char* result) {
    std::string text = result != nullptr ? result : "";
    FreeResultString(result);
    return text;
  }

  // Bytes as a string, for files and expectations alike.
  static std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
  }

  std::string read(const std::string& name) const { return TempFolder::read(folder / name); }

  TempFolder folder;

 private:
  std::filesystem::path previous_;
};

// Runs `work` in a forked child and returns its exit code (-1 when it did not exit normally).
// The child ends with _exit, so nothing of this process's exit handling runs in it.
inline int RunInChild(const std::function<int()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(work());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zarvo::testing
