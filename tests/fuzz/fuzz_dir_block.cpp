// Directory blocks read from arbitrary bytes into a target folder holding a link to a folder
// outside it and a link to a file outside it. Whatever the block says, nothing may appear,
// change or vanish beside the target: the sandbox around it keeps exactly its block file, the
// outside folder and its one file, unchanged.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "files/files.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  Check(dir != nullptr);
  while (const dirent* entry = ::readdir(dir)) names.insert(entry->d_name);
  ::closedir(dir);
  return names;
}

void Write(const std::string& path, const void* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Check(fd >= 0 && ::write(fd, data, size) == static_cast<ssize_t>(size));
  ::close(fd);
}

std::string Read(const std::string& path) {
  char buffer[64];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd >= 0 ? ::read(fd, buffer, sizeof buffer) : -1;
  if (fd >= 0) ::close(fd);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

// The sandbox, made once: the block file, the outside folder and a target made anew per input.
// Kept alive to the end (never destroyed), since the exit handler removes it.
const std::string& Sandbox() {
  static const std::string& sandbox = *new std::string([] {
    std::string pattern = (fs::temp_directory_path() / "zarvo-fuzz-dir-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr);
    fs::create_directory(pattern + "/outside");
    Write(pattern + "/outside/secret.txt", "secret", 6);
    std::atexit([] { fs::remove_all(Sandbox()); });
    return pattern;
  }());
  return sandbox;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& sandbox = Sandbox();
  const std::string target = sandbox + "/target";
  fs::remove_all(target);
  Check(::mkdir(target.c_str(), 0755) == 0);
  Check(::symlink((sandbox + "/outside").c_str(), (target + "/sub").c_str()) == 0);
  Check(::symlink((sandbox + "/outside/secret.txt").c_str(), (target + "/f").c_str()) == 0);
  Write(sandbox + "/block.bin", data, size);

  zarvo::OpenToRead(1, (sandbox + "/block.bin").c_str());
  Check(zarvo::FileOpen(1) == 1);
  zarvo::ReadDirBlock(1, target.c_str());
  zarvo::CloseFile(1);

  Check(Names(sandbox) == std::set<std::string>{".", "..", "block.bin", "outside", "target"});
  Check(Names(sandbox + "/outside") == std::set<std::string>{".", "..", "secret.txt"});
  Check(Read(sandbox + "/outside/secret.txt") == "secret");
  return 0;
}
