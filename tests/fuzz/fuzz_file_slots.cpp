// A file of arbitrary bytes read through a slot by a script of reads, skips, lines, file and
// directory blocks and memblock records. Every block lands in a sandbox folder; nothing may be
// written beside it, and memblocks made from records never exceed the file.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/files.h"
#include "files/memblock.h"
#include "files/memblock_internal.h"
#include "tests/fuzz/input_reader.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = [] {
    zarvo::memblock::Constructor();  // the record commands need the memblock module
    return true;
  }();
  (void)up;
  // The first word says how many of the following bytes are the script; the rest is the file.
  zarvo::fuzz::InputReader in{data, size};
  const std::size_t scriptBytes = std::min<std::size_t>(in.next() % 64, in.size);
  zarvo::fuzz::InputReader script{in.data, scriptBytes};
  const std::string file(reinterpret_cast<const char*>(in.data + scriptBytes), in.size - scriptBytes);

  static const fs::path& sandbox = *new fs::path([] {  // never destroyed: the exit handler uses it
    std::string pattern = (fs::temp_directory_path() / "zarvo-fuzz-slots-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr);
    std::atexit([] { fs::remove_all(sandbox); });
    return fs::path(pattern);
  }());
  fs::remove_all(sandbox / "out");
  fs::create_directory(sandbox / "out");
  std::ofstream(sandbox / "in.bin", std::ios::binary | std::ios::trunc) << file;
  zarvo::OpenToRead(1, (sandbox / "in.bin").c_str());
  Check(zarvo::FileOpen(1) == 1);

  char* line = nullptr;
  while (script.size > 0) {
    const std::uint32_t op = script.next();
    switch (op % 11) {
      case 0: zarvo::ReadByte(1); break;
      case 1: zarvo::ReadWord(1); break;
      case 2: zarvo::ReadLong(1); break;
      case 3: zarvo::ReadFloat(1); break;
      case 4: line = zarvo::ReadString(line, 1); break;
      case 5: zarvo::SkipBytes(1, static_cast<std::int32_t>(op) >> 4); break;
      case 6: zarvo::ReadFileBlock(1, (sandbox / "out/file.bin").c_str()); break;
      case 7: zarvo::ReadDirBlock(1, (sandbox / "out/tree").c_str()); break;
      case 8: zarvo::ReadMemblock(1, 1 + static_cast<int>(op >> 8) % 255); break;
      case 9: zarvo::MakeMemblockFromFile(1 + static_cast<int>(op >> 8) % 255, 1); break;
      default: zarvo::FileEnd(1); break;
    }
  }
  zarvo::FreeResultString(line);
  zarvo::CloseFile(1);

  for (int n = 1; n <= 255; ++n) {
    Check(zarvo::memblock::SizeOf(n) <= file.size());
    zarvo::memblock::Delete(n);
  }
  for (const auto& entry : fs::directory_iterator(sandbox)) {
    const std::string name = entry.path().filename().string();
    Check(name == "in.bin" || name == "out");
  }
  return 0;
}
