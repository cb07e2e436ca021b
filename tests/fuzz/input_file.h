// The file a fuzz target writes each input to, for loaders that open files by name: in memory
// when the system has a memory file system, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zarvo::fuzz {

class InputFile {
 public:
  // Runs `bringUp` once, then makes the file; `name` tells targets' files apart.
  InputFile(const char* name, void (*bringUp)()) {
    bringUp();
    path_ = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/zarvo-fuzz-" + name + "-XXXXXX";
    const int fd = mkstemp(path_.data());
    if (fd < 0) std::abort();
    close(fd);
    static std::string* removed = &path_;  // one input file per target
    std::atexit([] { std::remove(removed->c_str()); });
  }

  const std::string& path() const { return path_; }

  void write(const std::uint8_t* data, std::size_t size) const {
    FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }

 private:
  std::string path_;
};

}  // namespace zarvo::fuzz
