// File slots against the C library's stdio (the same values through fwrite and fread with the
// default FILE buffer, lines through getline), and memblock conversions against the plain
// memory copies they amount to. Every file lives in one temporary folder for the run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_engine.h"
#include "zarvo.h"

namespace {

// Both sizes put the same bytes through each pair: 100,000,000 single bytes, or kLongs 4-byte
// values (25,000,000 × 4 is the same total).
constexpr std::int64_t kFileBytes = 100'000'000;
constexpr std::int64_t kLongs = kFileBytes / 4;  // 25 million
// Shared by PreparedLines and both string benchmarks, so each of them reads the whole file exactly
// once per iteration.
constexpr int kLines = 1'000'000;

// The run's folder, removed when the run ends (and so never destroyed before that).
const std::string& Folder() {
  // The string is made with new and never deleted, so static destruction never touches it and the
  // atexit handler below can still read it. The lambda runs once, on the first call.
  static const std::string& folder = *new std::string([] {
    // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's writable
    // buffer. It aborts on failure because every path in the run is built on this folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-bench-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // The handler is registered during that first call, after the folder exists; remove_all
    // deletes the folder with every file still in it.
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return pattern;
  }());
  return folder;
}

std::string PathOf(const char* name) { return Folder() + "/" + name; }

// A file of `bytes` bytes (kept for the run) that the read benchmarks read.
const std::string& Prepared(const char* name, std::int64_t bytes) {
  // Paths already written this run, searched one by one. A second request for a name returns the
  // stored path without writing again, so only the first read benchmark creates "in.bin". The size
  // is not compared, so a name keeps the size it was first made with.
  static std::vector<std::string>* made = new std::vector<std::string>;
  const std::string path = PathOf(name);
  for (const std::string& p : *made) {
    if (p == path) return p;
  }
  // The file is written in 1 MiB blocks of 'x', with the last write clipped to what is left:
  // 100,000,000 bytes is 95 full blocks plus 385,280 bytes, so 96 writes.
  std::vector<char> block(1 << 20, 'x');
  std::FILE* file = std::fopen(path.c_str(), "wb");
  for (std::int64_t left = bytes; left > 0; left -= static_cast<std::int64_t>(block.size())) {
    std::fwrite(block.data(), 1, static_cast<std::size_t>(std::min<std::int64_t>(left, block.size())), file);
  }
  std::fclose(file);
  made->push_back(path);
  return made->back();
}

// A file of kLines lines of 40 characters and a CR LF.
const std::string& PreparedLines() {
  // The lambda runs on the first call only, giving 1,000,000 lines × 42 bytes = 42,000,000 bytes.
  static const std::string path = [] {
    const std::string p = PathOf("lines.txt");
    std::FILE* file = std::fopen(p.c_str(), "wb");
    const std::string line = std::string(40, 'L') + "\r\n";
    for (int i = 0; i < kLines; ++i) std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
    return p;
  }();
  return path;
}

// ---- Writing ----------------------------------------------------------------------------------------

template <class Write>
void SlotWrite(benchmark::State& state, std::int64_t count, std::int64_t width, Write write) {
  const std::string path = PathOf("slot_out.bin");
  for (auto _ : state) {
    ::unlink(path.c_str());
    // The previous output is unlinked first, so each iteration writes a new file. CloseFile sits
    // inside the loop, which puts the final flush in the timed work, as fclose does for
    // StdioWrite.
    zarvo::OpenToWrite(1, path.c_str());
    // The index is passed as int; kFileBytes still fits in an int.
    for (std::int64_t i = 0; i < count; ++i) write(static_cast<int>(i));
    zarvo::CloseFile(1);
  }
  // The bytes come from the count and the width: 25,000,000 longs × 4 = 100,000,000 bytes per
  // iteration.
  state.SetBytesProcessed(state.iterations() * count * width);
}

template <class T>
void StdioWrite(benchmark::State& state, std::int64_t count) {
  const std::string path = PathOf("stdio_out.bin");
  for (auto _ : state) {
    // "wb" truncates an existing file, so this side needs no unlink.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    for (std::int64_t i = 0; i < count; ++i) {
      const T value = static_cast<T>(i);
      // There is one fwrite per value, matching the one call per value on the slot side, and the
      // default FILE buffer batches the writes.
      std::fwrite(&value, sizeof value, 1, file);
    }
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(sizeof(T)));
}

void BM_FileWriteLong(benchmark::State& state) {
  // The lambda adapts the loop's int to a write through slot 1.
  SlotWrite(state, kLongs, 4, [](int v) { zarvo::WriteLong(1, v); });
}
void BM_StdioWriteLong(benchmark::State& state) { StdioWrite<std::int32_t>(state, kLongs); }
void BM_FileWriteByte(benchmark::State& state) {
  SlotWrite(state, kFileBytes, 1, [](int v) { zarvo::WriteByte(1, v); });
}
void BM_StdioWriteByte(benchmark::State& state) { StdioWrite<std::uint8_t>(state, kFileBytes); }

// ---- Reading ----------------------------------------------------------------------------------------

template <class Read>
void SlotRead(benchmark::State& state, const std::string& path, std::int64_t count, std::int64_t width, Read read) {
  for (auto _ : state) {
    // Prepared runs in the caller before this loop, so creating the file is never timed.
    zarvo::OpenToRead(1, path.c_str());
    std::int64_t sum = 0;
    // The values are summed and the sum goes to DoNotOptimize, so the reads cannot be discarded as
    // unused.
    for (std::int64_t i = 0; i < count; ++i) sum += read();
    zarvo::CloseFile(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * count * width);
}

template <class T>
void StdioRead(benchmark::State& state, const std::string& path, std::int64_t count) {
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < count; ++i) {
      T value{};
      // A short read leaves the value out of the sum instead of adding junk.
      if (std::fread(&value, sizeof value, 1, file) == 1) sum += value;
    }
    std::fclose(file);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * count * static_cast<std::int64_t>(sizeof(T)));
}

void BM_FileReadLong(benchmark::State& state) {
  // All four read benchmarks pass "in.bin" with the same size, so they share one file of 'x'
  // bytes.
  SlotRead(state, Prepared("in.bin", kFileBytes), kLongs, 4, [] { return zarvo::ReadLong(1); });
}
void BM_StdioReadLong(benchmark::State& state) {
  StdioRead<std::int32_t>(state, Prepared("in.bin", kFileBytes), kLongs);
}
void BM_FileReadByte(benchmark::State& state) {
  SlotRead(state, Prepared("in.bin", kFileBytes), kFileBytes, 1, [] { return zarvo::ReadByte(1); });
}
void BM_StdioReadByte(benchmark::State& state) {
  StdioRead<std::uint8_t>(state, Prepared("in.bin", kFileBytes), kFileBytes);
}

void BM_FileReadString(benchmark::State& state) {
  const std::string& path = PreparedLines();
  for (auto _ : state) {
    zarvo::OpenToRead(1, path.c_str());
    char* line = nullptr;
    std::size_t total = 0;
    for (int i = 0; i < kLines; ++i) {
      // Each call is given the previous line pointer, and its result replaces it. Only the last
      // result is released, with FreeResultString rather than free.
      line = zarvo::ReadString(line, 1);
      total += std::strlen(line);
    }
    zarvo::FreeResultString(line);
    zarvo::CloseFile(1);
    benchmark::DoNotOptimize(total);
  }
  // The work is counted in lines, not bytes.
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_GetlineReadString(benchmark::State& state) {
  const std::string& path = PreparedLines();
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    char* line = nullptr;
    std::size_t capacity = 0, total = 0;
    for (int i = 0; i < kLines; ++i) {
      // getline reuses and grows one buffer through line and capacity, freed once after the loop.
      // It keeps the "\r\n", so for a 42-byte result line[40] is the CR, and cutting there leaves
      // 40 characters.
      const ssize_t length = ::getline(&line, &capacity, file);
      if (length >= 2 && line[length - 2] == '\r') line[length - 2] = 0;  // the same text as ReadString's
      total += std::strlen(line);
    }
    std::free(line);
    std::fclose(file);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// These benchmarks take no arguments, so the size is written into each name.
BENCHMARK(BM_FileWriteLong)->Name("BM_FileWriteLong/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteLong)->Name("BM_StdioWriteLong/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadLong)->Name("BM_FileReadLong/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadLong)->Name("BM_StdioReadLong/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileWriteByte)->Name("BM_FileWriteByte/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioWriteByte)->Name("BM_StdioWriteByte/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadByte)->Name("BM_FileReadByte/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdioReadByte)->Name("BM_StdioReadByte/100MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadString)->Name("BM_FileReadString/1M_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetlineReadString)->Name("BM_GetlineReadString/1M_lines")->Unit(benchmark::kMillisecond);

// ---- Memblocks --------------------------------------------------------------------------------------

constexpr int kEdge = 2048;
// 2048 × 2048 × 4 = 16,777,216 bytes.
constexpr std::size_t kPictureBytes = std::size_t{kEdge} * kEdge * 4;  // 16 MiB

// Image 1: a 2048 x 2048 32-bit picture, made once per benchmark on a fresh engine.
bool MakePicture() {
  if (!zarvo::bench::OpenHeadless()) return false;
  // The memblock is a 12-byte header of three dwords (width, height and depth at offsets 0, 4 and
  // 8) followed by the pixels.
  zarvo::MakeMemblock(1, 12 + static_cast<std::int64_t>(kPictureBytes));
  zarvo::WriteMemblockDword(1, 0, kEdge);
  zarvo::WriteMemblockDword(1, 4, kEdge);
  zarvo::WriteMemblockDword(1, 8, 32);
  zarvo::MakeImageFromMemblock(1, 1);
  // The existence check decides whether the caller skips the benchmark.
  return zarvo::ImageExist(1) == 1;
}

void BM_MemblockFromImage(benchmark::State& state) {
  if (!MakePicture()) return state.SkipWithError("no headless engine");
  for (auto _ : state) {
    // Memblock 2 is made again from image 1 on every iteration.
    zarvo::MakeMemblockFromImage(2, 1);  // replaces the last one
    benchmark::DoNotOptimize(zarvo::GetMemblockPtr(2));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPictureBytes));
}

// This is the plain counterpart of MemblockFromImage. It allocates header plus pixels and copies
// past the 12-byte header, then frees the previous block only after the new one is filled, so two
// blocks exist during each copy; the last is freed after the loop.
void BM_MallocMemcpy(benchmark::State& state) {
  std::vector<std::uint8_t> source(kPictureBytes, 7);
  void* previous = nullptr;
  for (auto _ : state) {
    void* block = std::malloc(kPictureBytes + 12);
    std::memcpy(static_cast<std::uint8_t*>(block) + 12, source.data(), kPictureBytes);
    std::free(previous);
    previous = block;
    benchmark::DoNotOptimize(block);
  }
  std::free(previous);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPictureBytes));
}

void BM_ImageFromMemblock(benchmark::State& state) {
  if (!MakePicture()) return state.SkipWithError("no headless engine");
  for (auto _ : state) {
    // The same memblock goes into the same image each time.
    zarvo::MakeImageFromMemblock(1, 1);  // refills the image of the same size
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPictureBytes));
}

// This is the plain counterpart of ImageFromMemblock: one 16 MiB copy into memory that is already
// allocated.
void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> source(kPictureBytes, 7), target(kPictureBytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), kPictureBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPictureBytes));
}

BENCHMARK(BM_MemblockFromImage)->Name("BM_MemblockFromImage/2048")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MallocMemcpy)->Name("BM_MallocMemcpy/16MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageFromMemblock)->Name("BM_ImageFromMemblock/2048")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Name("BM_Memcpy/16MiB")->Unit(benchmark::kMillisecond);

}  // namespace
