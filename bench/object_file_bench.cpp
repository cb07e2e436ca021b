// Native object files at size: the large object has 16 meshes of 32,768 vertices (format 274,
// 32-byte vertices) and 65,536 indexed triangles each, about a million triangles in some 23 MB.
// No Debian library reads this format, so the yardstick is the memory bandwidth on the same
// bytes in the same run: BM_ObjectImageParse (the image in memory to a finished object, no
// textures) against BM_ObjectImageMemcpy (a copy of the image), and BM_LoadObjectLarge (the file
// in the page cache) against BM_ReadFileLarge (a plain read of that file). BM_SaveObjectLarge
// and BM_CloneObjectLarge complete the set. Each reports bytes per second of the image.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "basic3d/object_file_internal.h"
#include "basic3d/state_internal.h"
#include "bench/headless_engine.h"
#include "zarvo.h"

namespace {

namespace b3 = zarvo::basic3d;

constexpr int kMeshes = 16, kVertices = 32768, kTriangles = 65536;
constexpr std::uint32_t kFormat = 274;  // position, normal, one texture pair
constexpr int kLarge = 1, kOther = 2;

// Each mesh a sheet of 256 x 128 vertices, its triangles running along the vertex order.
std::unique_ptr<b3::MeshRecord> LargeMesh(int m) {
  auto mesh = std::make_unique<b3::MeshRecord>();
  b3::SetupMesh(*mesh, kFormat, kVertices, 3LL * kTriangles);
  for (int v = 0; v < kVertices; ++v) {
    const float x = static_cast<float>(v % 256), y = static_cast<float>(v / 256);
    b3::WriteVertex(*mesh, v, {x, y, static_cast<float>(m)}, {0, 0, -1}, 0xFFFFFFFF, x / 256, y / 128);
  }
  for (int t = 0; t < kTriangles; ++t) {
    const int first = t % (kVertices - 2);
    for (int c = 0; c < 3; ++c) mesh->indices[static_cast<std::size_t>(3 * t + c)] = static_cast<std::uint16_t>(first + c);
  }
  mesh->drawVertices = kVertices;
  mesh->drawPrimitives = kTriangles;
  return mesh;
}

// The large object under `id`: its meshes on the root frame and its siblings.
void MakeLargeObject(int id) {
  auto object = std::make_unique<b3::ObjectRecord>();
  std::unique_ptr<b3::FrameRecord>* link = &object->root;
  for (int m = 0; m < kMeshes; ++m) {
    *link = std::make_unique<b3::FrameRecord>();
    (*link)->name = "part" + std::to_string(m);
    (*link)->mesh = LargeMesh(m);
    link = &(*link)->sibling;
  }
  b3::Finish(*b3::AdoptObject(id, std::move(object)), -1);
}

// An engine holding the large object, its image and its file, for as long as a benchmark runs.
class LargeObject {
 public:
  LargeObject() {
    up_ = zarvo::bench::OpenHeadless();
    if (!up_) return;
    MakeLargeObject(kLarge);
    b3::ImageBytes bytes;
    b3::BuildObjectImage(*b3::FindObject(kLarge), bytes);
    image_.assign(bytes.data(), bytes.data() + bytes.size());
    folder_ = std::filesystem::temp_directory_path() / ("zarvo-object-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    file_ = (folder_ / "large.kvo").string();
    b3::WriteNewFile(file_, image_.data(), image_.size());
  }
  ~LargeObject() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    zarvo::core::DestructModules();
  }
  bool up() const { return up_; }
  const std::vector<std::uint8_t>& image() const { return image_; }
  const std::string& file() const { return file_; }
  std::string freshName() { return (folder_ / ("saved" + std::to_string(saves_++) + ".kvo")).string(); }

 private:
  bool up_ = false;
  std::vector<std::uint8_t> image_;
  std::filesystem::path folder_;
  std::string file_;
  int saves_ = 0;
};

void Report(benchmark::State& state, const LargeObject& large) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(large.image().size()));
  state.counters["MB"] = static_cast<double>(large.image().size()) / 1e6;
}

void BM_ObjectImageMemcpy(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  std::vector<std::uint8_t> copy(large.image().size());
  for (auto _ : state) {
    std::memcpy(copy.data(), large.image().data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  Report(state, large);
}
BENCHMARK(BM_ObjectImageMemcpy)->Unit(benchmark::kMillisecond);

// The same copy into memory mapped afresh for each copy, as a loaded object's arrays are: the
// share of the gap to the copy above that page faults take.
void BM_ObjectImageMemcpyFresh(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  for (auto _ : state) {
    b3::ImageBytes copy;
    if (!copy.allocate(large.image().size())) return state.SkipWithError("no memory");
    std::memcpy(copy.data(), large.image().data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  Report(state, large);
}
BENCHMARK(BM_ObjectImageMemcpyFresh)->Unit(benchmark::kMillisecond);

void BM_ObjectImageParse(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  for (auto _ : state) {
    auto record = b3::ParseObjectImage(large.image().data(), large.image().size());
    if (!record) return state.SkipWithError("the image did not parse");
    b3::Finish(*b3::AdoptObject(kOther, std::move(record)), -1);
    state.PauseTiming();
    zarvo::DeleteObject(kOther);
    state.ResumeTiming();
  }
  Report(state, large);
}
BENCHMARK(BM_ObjectImageParse)->Unit(benchmark::kMillisecond);

void BM_ReadFileLarge(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  std::vector<std::uint8_t> bytes(large.image().size());
  for (auto _ : state) {
    const int fd = ::open(large.file().c_str(), O_RDONLY);
    std::size_t done = 0;
    for (ssize_t n = 1; n > 0 && done < bytes.size(); done += static_cast<std::size_t>(n)) {
      n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
    }
    ::close(fd);
    if (done != bytes.size()) return state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.data());
  }
  Report(state, large);
}
BENCHMARK(BM_ReadFileLarge)->Unit(benchmark::kMillisecond);

void BM_LoadObjectLarge(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  for (auto _ : state) {
    zarvo::LoadObject(large.file().c_str(), kOther, 1);
    state.PauseTiming();
    if (zarvo::ObjectExist(kOther) == 0) return state.SkipWithError("the file did not load");
    zarvo::DeleteObject(kOther);
    state.ResumeTiming();
  }
  Report(state, large);
}
BENCHMARK(BM_LoadObjectLarge)->Unit(benchmark::kMillisecond);

void BM_SaveObjectLarge(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = large.freshName();
    state.ResumeTiming();
    zarvo::SaveObject(name.c_str(), kLarge);
    state.PauseTiming();
    std::filesystem::remove(name);  // the page cache, not the disk, is what a save meets first
    state.ResumeTiming();
  }
  Report(state, large);
}
BENCHMARK(BM_SaveObjectLarge)->Unit(benchmark::kMillisecond);

void BM_CloneObjectLarge(benchmark::State& state) {
  LargeObject large;
  if (!large.up()) return state.SkipWithError("no display");
  for (auto _ : state) {
    zarvo::CloneObject(kOther, kLarge);
    state.PauseTiming();
    zarvo::DeleteObject(kOther);
    state.ResumeTiming();
  }
  Report(state, large);
}
BENCHMARK(BM_CloneObjectLarge)->Unit(benchmark::kMillisecond);

}  // namespace
