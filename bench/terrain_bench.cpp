// Our terrain and particle cases (the peer's are in irrlicht_terrain.cpp, same run):
//   BM_TerrainGrid/T: a T x T tile grid of hills, one 256 x 256 texture on every tile, bilinear
//     with mip maps, one directional light, depth test and back-face culling, seen across from
//     one edge; one Refresh a frame (present into memory included).
//   BM_TerrainUpdate/T: UpdateMatrix of that grid.
//   BM_Particles/N: one snow box kept at N flakes by its emission rate, updated and drawn.
//   BM_MakeSnowParticles/N: making (and warming up) a snow box of N flakes.
//   BM_Fountains/E: E fountains at their 2,048-particle limit, updated and drawn.
// The engine runs on a manual clock, so presenting never waits for a retrace: the time is work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/headless_engine.h"
#include "bench/terrain_scene.h"
#include "particles/particles_internal.h"
#include "platform/os/clock.h"

namespace {

namespace t = zarvo::bench::terrain;

// Image `id` from a picture function, loaded back from a file so that it gets its mip levels.
template <class Pixel>
void MakeMippedImage(int id, int size, Pixel pixel) {
  zarvo::MakeImage(id + 1, size, size);
  zarvo::LockImage(id + 1);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const unsigned c = pixel(x, y);
      zarvo::WriteImagePixel(id + 1, y, x, static_cast<int>(c >> 24), static_cast<int>((c >> 16) & 255),
                             static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255));
    }
  }
  zarvo::UnlockImage(id + 1);
  const std::string file = (std::filesystem::temp_directory_path() / "zarvo_terrain_bench.bmp").string();
  zarvo::SaveImage(file.c_str(), id + 1);
  zarvo::LoadImage(file.c_str(), id);
  std::remove(file.c_str());
  zarvo::DeleteImage(id + 1);
}

// Grid 1: the hills, their normals from the neighbouring heights, the texture on every tile.
void MakeHills(int tiles) {
  MakeMippedImage(1, t::kTextureSize, t::TexturePixel);
  zarvo::MakeMatrix(1, static_cast<float>(tiles) * t::kTile, static_cast<float>(tiles) * t::kTile, tiles, tiles);
  zarvo::PrepareMatrixTexture(1, 1, 1, 1);
  auto height = [tiles](int x, int z) {
    return t::Hill(x < 0 ? 0 : x > tiles ? tiles : x, z < 0 ? 0 : z > tiles ? tiles : z, tiles);
  };
  for (int z = 0; z <= tiles; ++z) {
    for (int x = 0; x <= tiles; ++x) {
      zarvo::SetMatrixHeight(1, x, z, height(x, z));
      const float nx = height(x - 1, z) - height(x + 1, z), nz = height(x, z - 1) - height(x, z + 1);
      const float ny = 2 * t::kTile, length = std::sqrt(nx * nx + ny * ny + nz * nz);
      zarvo::SetMatrixNormal(1, x, z, nx / length, ny / length, nz / length);
    }
  }
  zarvo::SetMatrix(1, 0, 0, 1, 2, 1, 0, 1);  // filled, opaque, culled, linear, lit, no fog, ambient
  zarvo::SetMatrixTexture(1, 0, 1);           // wrap; the nearest mip level
  zarvo::UpdateMatrix(1);
  const t::Look look = t::TerrainLook(tiles);
  zarvo::PositionCamera(look.eye[0], look.eye[1], look.eye[2]);
  zarvo::PointCamera(look.at[0], look.at[1], look.at[2]);
  zarvo::SetCameraFOV(t::kFieldOfView);
  zarvo::SetCameraRange(look.nearZ, look.farZ);
}

struct Engine {
  zarvo::platform::os::ManualClock clock;
  bool open = false;
  Engine() {
    zarvo::platform::os::SetClock(&clock);
    open = zarvo::bench::OpenHeadless(t::kWidth, t::kHeight);
    if (open) zarvo::AutoRefreshOff();
  }
  ~Engine() { zarvo::platform::os::SetClock(nullptr); }
};

void BM_TerrainGrid(benchmark::State& state) {
  Engine engine;
  if (!engine.open) return state.SkipWithError("no display");
  const int tiles = static_cast<int>(state.range(0));
  MakeHills(tiles);
  zarvo::Refresh();
  for (auto _ : state) zarvo::Refresh();
  state.SetItemsProcessed(state.iterations() * tiles * tiles * 2);  // triangles
}

void BM_TerrainUpdate(benchmark::State& state) {
  Engine engine;
  if (!engine.open) return state.SkipWithError("no display");
  const int tiles = static_cast<int>(state.range(0));
  MakeHills(tiles);
  for (auto _ : state) zarvo::UpdateMatrix(1);
  state.SetItemsProcessed(state.iterations() * tiles * tiles);  // tiles
}

void SnowScene(int flakes) {
  MakeMippedImage(1, 8, [](int, int) { return 0xFFFFFFFFu; });
  zarvo::MakeSnowParticles(1, 1, flakes, 0, 0, t::kBoxZ, t::kBoxWidth, t::kBoxHeight, t::kBoxDepth);
  zarvo::PositionCamera(0, 0, 0);
  zarvo::PointCamera(0, 0, t::kBoxZ);
  zarvo::SetCameraFOV(t::kFieldOfView);
}

void BM_Particles(benchmark::State& state) {
  Engine engine;
  if (!engine.open) return state.SkipWithError("no display");
  const int flakes = static_cast<int>(state.range(0));
  SnowScene(flakes);
  zarvo::SetParticleEmissions(1, flakes * 400);  // refills the box every frame
  zarvo::Refresh();
  for (auto _ : state) zarvo::Refresh();
  const auto& weather = *zarvo::particles::State().emitters.find(1)->weather;
  state.counters["live"] = static_cast<double>(weather.flakes.size());
  state.SetItemsProcessed(state.iterations() * flakes);
}

void BM_MakeSnowParticles(benchmark::State& state) {
  Engine engine;
  if (!engine.open) return state.SkipWithError("no display");
  const int flakes = static_cast<int>(state.range(0));
  for (auto _ : state) {
    zarvo::MakeSnowParticles(1, 0, flakes, 0, 0, t::kBoxZ, t::kBoxWidth, t::kBoxHeight, t::kBoxDepth);
    state.PauseTiming();
    zarvo::DeleteParticles(1);
    state.ResumeTiming();
  }
}

void BM_Fountains(benchmark::State& state) {
  Engine engine;
  if (!engine.open) return state.SkipWithError("no display");
  const int fountains = static_cast<int>(state.range(0));
  for (int id = 1; id <= fountains; ++id) {
    zarvo::MakeParticles(id, 0, 256, 1);
    zarvo::PositionParticles(id, static_cast<float>(id * 4 - fountains * 2), 0, 40);
    zarvo::SetParticleEmissions(id, 64);
    zarvo::SetParticleFloor(id, 0);
  }
  zarvo::PositionCamera(0, 5, 0);
  zarvo::PointCamera(0, 5, 40);
  for (int frame = 0; frame < 200; ++frame) zarvo::Refresh();  // up to the limit
  for (auto _ : state) zarvo::Refresh();
  state.counters["live"] = static_cast<double>(zarvo::particles::State().emitters.find(1)->count);
  state.SetItemsProcessed(state.iterations() * fountains * 2048);
}

}  // namespace

BENCHMARK(BM_TerrainGrid)->Arg(64)->Arg(128)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TerrainUpdate)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Particles)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeSnowParticles)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fountains)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
