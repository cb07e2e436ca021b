// Directory blocks read from arbitrary bytes into a fresh sandbox whose target folder holds a
// link to a folder outside it and a link to a file outside it. Whatever the block says, nothing
// may appear, change or vanish outside the target.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "files/files.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Every path below `root` except those below `skip`, with its contents or link target.
std::map<std::string, std::string> Outside(const fs::path& root, const fs::path& skip) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == skip) {
      it.disable_recursion_pending();
      continue;
    }
    std::string what = "dir";
    if (it->is_symlink()) {
      what = "link:" + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      what.assign(std::istreambuf_iterator<char>(in), {});
    }
    tree[it->path().string()] = what;
  }
  return tree;
}

void Write(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char pattern[] = "/tmp/zarvo-fuzz-dir-XXXXXX";
  Check(::mkdtemp(pattern) != nullptr);
  const fs::path sandbox = pattern;
  fs::create_directories(sandbox / "outside");
  fs::create_directories(sandbox / "target");
  Write(sandbox / "outside/secret.txt", "secret", 6);
  fs::create_directory_symlink(sandbox / "outside", sandbox / "target/sub");
  fs::create_symlink(sandbox / "outside/secret.txt", sandbox / "target/f");
  Write(sandbox / "block.bin", data, size);
  const auto before = Outside(sandbox, sandbox / "target");

  zarvo::OpenToRead(1, (sandbox / "block.bin").c_str());
  Check(zarvo::FileOpen(1) == 1);
  zarvo::ReadDirBlock(1, (sandbox / "target").c_str());
  zarvo::CloseFile(1);

  Check(Outside(sandbox, sandbox / "target") == before);
  fs::remove_all(sandbox);
  return 0;
}
