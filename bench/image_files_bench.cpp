// Image files and the surface work behind image loading: decoding a screen-sized PNG and
// JPEG, compressing a texture to DXT1, and the default filter stretching a picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfx/dxt.h"
#include "platform/gfxutil/image_io.h"

namespace {

using namespace zarvo::platform::gfxutil;

// A picture with smooth areas, edges and some noise, like a photo or game art.
std::vector<std::uint32_t> Picture(int width, int height) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(width) * height);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const std::uint32_t n = noise >> 29;
      const std::uint32_t r = (x * 255 / width + n) & 0xFF, g = (y * 255 / height + n) & 0xFF;
      const std::uint32_t b = ((x / 32 + y / 32) % 2 ? 200 : 40) + n;
      p[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return p;
}

std::vector<std::uint8_t> Encoded(FileType type, int width, int height) {
  auto pixels = Picture(width, height);
  const ConstSurfaceView view(Format::X8R8G8B8, reinterpret_cast<const std::uint8_t*>(pixels.data()), width * 4, width,
                              height);
  std::vector<std::uint8_t> bytes;
  SaveSurfaceToMemory(type, view, nullptr, bytes);
  return bytes;
}

void Decode(benchmark::State& state, FileType type) {
  const auto file = Encoded(type, 640, 480);
  for (auto _ : state) {
    Image image;
    DecodeImage(file.data(), file.size(), DecodeOptions{}, image);
    benchmark::DoNotOptimize(image.view().bits);
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_DecodePng640x480(benchmark::State& state) { Decode(state, FileType::Png); }
BENCHMARK(BM_DecodePng640x480)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg640x480(benchmark::State& state) { Decode(state, FileType::Jpeg); }
BENCHMARK(BM_DecodeJpeg640x480)->Unit(benchmark::kMillisecond);

void BM_EncodeDxt1_256x256(benchmark::State& state) {
  const auto pixels = Picture(256, 256);
  std::vector<std::uint8_t> blocks(64 * 64 * 8);
  for (auto _ : state) {
    zarvo::platform::gfx::EncodeDxt(Format::Dxt1, pixels.data(), 256, 256, 256, blocks.data(), 64 * 8);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_EncodeDxt1_256x256)->Unit(benchmark::kMillisecond);

// A 640x480 picture into a 1024x512 texture with the default (triangle) filter, as a
// colour-keyed image load does.
void BM_LoadSurfaceDefaultFilter640x480To1024x512(benchmark::State& state) {
  auto src = Picture(640, 480);
  std::vector<std::uint32_t> dst(1024 * 512);
  const ConstSurfaceView from(Format::A8R8G8B8, reinterpret_cast<const std::uint8_t*>(src.data()), 640 * 4, 640, 480);
  const SurfaceView to{Format::A8R8G8B8, reinterpret_cast<std::uint8_t*>(dst.data()), 1024 * 4, 1024, 512};
  for (auto _ : state) {
    LoadSurfaceFromSurface(to, nullptr, from, nullptr, kDefaultFilter, 0xFF000000u);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 512);
}
BENCHMARK(BM_LoadSurfaceDefaultFilter640x480To1024x512)->Unit(benchmark::kMillisecond);

}  // namespace
