// 3D objects drawn by the frame step. BM_ObjectCubes/M and BM_ObjectCubes1024x768/M: M cubes
// made with MakeObjectCube and TextureObject in BM_LitCubes's scene (gfx3d_bench.cpp: the same
// grid, turns, texture, lights, fog and view, set with the camera and light commands), one
// Refresh a frame. BM_ManyObjects/N: N small textured cubes on a grid, every one moved with
// PositionObject and turned with YRotateObject every frame, lit by one light; the frame time
// holds 60 fps while it stays under 16.7 ms.
// The engine runs on a manual clock, so presenting never waits for a retrace: the time is work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless_engine.h"
#include "core/core.h"
#include "platform/gfxutil/maths_types.h"
#include "platform/os/clock.h"
#include "zarvo.h"

namespace {

namespace gu = zarvo::platform::gfxutil;

// Image 1 from a checker pattern, loaded back from a file so that it gets its mip levels.
void MakeCheckerImage(int size, std::uint32_t light, std::uint32_t dark) {
  zarvo::MakeImage(2, size, size);
  zarvo::LockImage(2);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t c = ((x * 8 / size) ^ (y * 8 / size)) & 1 ? light : dark;
      zarvo::WriteImagePixel(2, y, x, 255, static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255),
                             static_cast<int>(c & 255));
    }
  }
  zarvo::UnlockImage(2);
  const std::string file = (std::filesystem::temp_directory_path() / "zarvo_objects_bench.bmp").string();
  zarvo::SaveImage(file.c_str(), 2);
  zarvo::LoadImage(file.c_str(), 1);
  std::remove(file.c_str());
  zarvo::DeleteImage(2);
}

// Camera 0 at `eye` looking at `at`, with a vertical field of view (degrees), depth 1 to `farZ`,
// and its backdrop cleared to `backdrop` every frame.
void LookFrom(gu::Vec3 eye, gu::Vec3 at, float fieldOfView, float farZ, zarvo::Colour backdrop) {
  zarvo::PositionCamera(0, eye.x, eye.y, eye.z);
  zarvo::PointCamera(0, at.x, at.y, at.z);
  zarvo::SetCameraFOV(0, fieldOfView);
  zarvo::SetCameraRange(0, 1, farZ);
  zarvo::SetBackdropColor(0, backdrop);
  zarvo::ShowBackdrop(0);
}

// The lit-cubes scene: the grid, lights, fog and view of BM_LitCubes, made of objects.
void MakeLitCubes(int cubes) {
  constexpr float kSpacing = 3;
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  const float side = static_cast<float>(columns) * kSpacing;
  MakeCheckerImage(128, 0xE0C080, 0x604830);
  for (int i = 0; i < cubes; ++i) {
    const int id = i + 1;
    zarvo::MakeObjectCube(id, 2);
    zarvo::TextureObject(id, 1);
    const float x = (static_cast<float>(i % columns) - static_cast<float>(columns - 1) / 2.0f) * kSpacing;
    const float z = (static_cast<float>(i / columns) - static_cast<float>(columns - 1) / 2.0f) * kSpacing;
    zarvo::PositionObject(id, x, 0, z);
    zarvo::RotateObject(id, static_cast<float>(i) * 0.23f * 57.29578f, static_cast<float>(i) * 0.37f * 57.29578f, 0);
  }
  // BM_LitCubes's view: from (0, 0.45, -0.75) x side towards (0, 0, 0.1) x side, a field of view
  // of one radian, depth 1 to 3 x side, cleared to the fog colour.
  LookFrom({0, side * 0.45f, -side * 0.75f}, {0, 0, side * 0.1f}, 57.29578f, side * 3, zarvo::Rgb(0x40, 0x50, 0x60));
  // Light 0 (along (0.1, -0.7, 0.2) from the start) in a warm white with a grey highlight, an
  // orange lamp 4 above the centre, and the light module's starting ambient light (0x3F3F3F).
  // Light colours are whole 0..255 steps, so 0.7 and 0.3 become 179 and 77 (0.702, 0.302).
  zarvo::ColorLight(0, 204, 204, 179);
  zarvo::SetLightSpecular(0, 0, 0.5f, 0.5f, 0.5f);
  zarvo::ApplyLight(0);
  zarvo::MakeLight(1);
  zarvo::SetLightRange(1, side);  // attenuation 1 / (side / 3)^2
  zarvo::PositionLight(1, 0, 4, 0);
  zarvo::ColorLight(1, 255, 153, 77);
  zarvo::SetLightSpecular(1, 0, 0, 0, 0);
  zarvo::ApplyLight(1);
  // Linear fog from half to 1.6 x side, in whole units as the fog command takes them.
  zarvo::FogColor(0x405060);
  zarvo::FogDistance(static_cast<int>(std::lround(side * 0.5f)), static_cast<int>(std::lround(side * 1.6f)));
  zarvo::FogOn();
}

void RunObjectCubes(benchmark::State& state, int width, int height) {
  zarvo::platform::os::ManualClock clock;
  zarvo::platform::os::SetClock(&clock);
  if (!zarvo::bench::OpenHeadless(width, height)) return state.SkipWithError("no display");
  zarvo::AutoRefreshOff();
  const int cubes = static_cast<int>(state.range(0));
  MakeLitCubes(cubes);
  zarvo::Refresh();  // the first frame places the meshes in the shared buffers
  for (auto _ : state) zarvo::Refresh();
  state.SetItemsProcessed(state.iterations() * cubes * 12);  // triangles
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}

void BM_ObjectCubes(benchmark::State& state) { RunObjectCubes(state, 640, 480); }
void BM_ObjectCubes1024x768(benchmark::State& state) { RunObjectCubes(state, 1024, 768); }

// N cubes of size 1 on a square grid at spacing 2, bobbing and turning every frame.
void BM_ManyObjects(benchmark::State& state) {
  zarvo::platform::os::ManualClock clock;
  zarvo::platform::os::SetClock(&clock);
  if (!zarvo::bench::OpenHeadless()) return state.SkipWithError("no display");
  zarvo::AutoRefreshOff();
  const int n = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const float side = static_cast<float>(columns) * 2;
  MakeCheckerImage(64, 0xC0C0C0, 0x406080);
  std::vector<gu::Vec3> grid(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    zarvo::MakeObjectCube(i + 1, 1);
    zarvo::TextureObject(i + 1, 1);
    grid[static_cast<std::size_t>(i)] = {(static_cast<float>(i % columns) - static_cast<float>(columns - 1) / 2.0f) * 2,
                                         0, (static_cast<float>(i / columns) - static_cast<float>(columns - 1) / 2.0f) * 2};
  }
  LookFrom({0, 0.6f * side, -0.9f * side}, {0, 0, 0}, 60, 4 * side, zarvo::Rgb(0x20, 0x20, 0x20));
  zarvo::SetDirectionalLight(0, 0.3f, -1, 0.5f);
  zarvo::SetAmbientLight(100);
  zarvo::ColorAmbientLight(0x404040);
  int frame = 0;
  auto step = [&] {
    for (int i = 0; i < n; ++i) {
      const gu::Vec3 at = grid[static_cast<std::size_t>(i)];
      zarvo::PositionObject(i + 1, at.x, std::sin(static_cast<float>(frame + i) * 0.05f) * 0.5f, at.z);
      zarvo::YRotateObject(i + 1, static_cast<float>((frame * 2 + i) % 360));
    }
    zarvo::Refresh();
    ++frame;
  };
  step();
  for (auto _ : state) step();
  state.counters["objects_per_s"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  zarvo::core::DestructModules();
  zarvo::platform::os::SetClock(nullptr);
}

BENCHMARK(BM_ObjectCubes)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCubes1024x768)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyObjects)->Arg(5000)->Arg(20000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
