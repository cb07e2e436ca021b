// The software graphics device against the machine's memory bandwidth and against SDL2's own
// software renderer: clears, an opaque full-screen textured quad, alpha-blended 32 x 32 sprite
// quads, and presentation into a memory target.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"

namespace {

using namespace zarvo::platform::gfx;

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Bytes per second of a plain memset or memcpy of one 640 x 480 32-bit frame, measured once in
// thread CPU time like the benchmarks themselves: the median of nine batches, since the machine
// is shared.
double ReferenceBandwidth(bool copy) {
  static double rates[2] = {0, 0};
  double& rate = rates[copy];
  if (rate > 0) return rate;
  std::vector<std::uint8_t> a(kFrameBytes), b(kFrameBytes, 1);
  std::vector<double> batches;
  for (int batch = 0; batch < 9; ++batch) {
    const int rounds = 60;
    const double start = ThreadSeconds();
    for (int i = 0; i < rounds; ++i) {
      if (copy) {
        std::memcpy(a.data(), b.data(), kFrameBytes);
      } else {
        std::memset(a.data(), i, kFrameBytes);
      }
      benchmark::ClobberMemory();
    }
    batches.push_back(rounds * static_cast<double>(kFrameBytes) / (ThreadSeconds() - start));
  }
  std::sort(batches.begin(), batches.end());
  rate = batches[batches.size() / 2];
  return rate;
}

void ReportPixels(benchmark::State& state, double pixelsPerIteration, bool copy) {
  const double pixels = pixelsPerIteration * static_cast<double>(state.iterations());
  state.counters["pixels_per_s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
  // Bytes the work must touch at least (written; plus read for copies), over the reference rate.
  state.counters["of_" + std::string(copy ? "memcpy" : "memset")] =
      benchmark::Counter(pixels * 4 / ReferenceBandwidth(copy), benchmark::Counter::kIsRate);
}

struct Rig {
  explicit Rig(bool secondCore = true) : target(kWidth, kHeight) {
    graphics = Graphics::create(HeadlessAdapterConfig());
    PresentParams params;
    params.backBufferFormat = Format::X8R8G8B8;
    params.flags = presentflag::LockableBackBuffer;
    graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params, &device);
    device->useSecondCore(secondCore);
  }
  ~Rig() {
    device->release();
    graphics->release();
  }
  Texture* texture(int w, int h, std::uint32_t alphaMask) {
    Texture* t = nullptr;
    device->createTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, &t);
    LockedRect lr;
    t->lockRect(0, lr, nullptr, 0);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch);
      for (int x = 0; x < w; ++x) row[x] = (static_cast<std::uint32_t>((x * 8) ^ (y * 8)) << 24 | 0x00406080u | x) & alphaMask;
    }
    t->unlockRect(0);
    return t;
  }
  void quadStates(bool blend) {
    device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
    device->setRenderState(rs::ZEnable, 0);
    device->setRenderState(rs::AlphaBlendEnable, blend);
    device->setRenderState(rs::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
    device->setRenderState(rs::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
    device->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(TexOp::Modulate));
    device->setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    device->setTextureStageState(0, tss::AlphaOp, static_cast<std::uint32_t>(TexOp::Modulate));
    device->setTextureStageState(0, tss::AlphaArg2, ta::Diffuse);
    device->setFvf(fvf::XyzRhw | fvf::Diffuse | (1u << fvf::TexCountShift));
  }
  // A quad; `corner` tints the last vertex (a gouraud-shaded quad when not white).
  void quad(float x0, float y0, float x1, float y1, float u1, float v1, std::uint32_t corner = 0xFFFFFFFF) {
    struct V {
      float x, y, z, rhw;
      std::uint32_t c;
      float u, v;
    } v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0}, {x1, y0, 0.5f, 1, 0xFFFFFFFF, u1, 0},
              {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, v1}, {x1, y1, 0.5f, 1, corner, u1, v1}};
    device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, v, sizeof(V));
  }

  MemoryTarget target;
  Graphics* graphics = nullptr;
  Device* device = nullptr;
};

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<std::uint8_t> frame(kFrameBytes);
  int i = 0;
  for (auto _ : state) {
    std::memset(frame.data(), ++i, kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemsetFrame);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<std::uint8_t> a(kFrameBytes), b(kFrameBytes, 7);
  for (auto _ : state) {
    std::memcpy(a.data(), b.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void BM_ClearFullScreen(benchmark::State& state) {
  Rig rig;
  std::uint32_t colour = 0xFF000000;
  for (auto _ : state) {
    rig.device->clear(0, nullptr, clear::Target, ++colour, 1.0f, 0);
    benchmark::ClobberMemory();
  }
  ReportPixels(state, kWidth * kHeight, false);
}
BENCHMARK(BM_ClearFullScreen);

// One opaque textured quad over the whole screen: texels mapped one to one (the fused loop), or
// a 256 x 256 texture stretched with bilinear filtering and a gouraud tint (the general loops),
// on one core or on two (timed by the clock, since the second thread's time is not the caller's).
void BM_OpaqueTexturedQuad640x480(benchmark::State& state) {
  const bool stretched = state.range(0) != 0;
  Rig rig(state.range(1) != 0);
  Texture* t = stretched ? rig.texture(256, 256, 0xFFFFFFFF) : rig.texture(1024, 512, 0xFFFFFFFF);
  rig.quadStates(false);
  const auto filter = static_cast<std::uint32_t>(stretched ? TexFilter::Linear : TexFilter::Point);
  rig.device->setSamplerState(0, ss::MagFilter, filter);
  rig.device->setSamplerState(0, ss::MinFilter, filter);
  rig.device->setTexture(0, t);
  for (auto _ : state) {
    if (stretched) {
      rig.quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 1, 1, 0xFFFF8040);
    } else {
      rig.quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, kWidth / 1024.0f, kHeight / 512.0f);
    }
    benchmark::ClobberMemory();
  }
  ReportPixels(state, kWidth * kHeight, true);
  t->release();
}
BENCHMARK(BM_OpaqueTexturedQuad640x480)
    ->ArgNames({"stretched", "two_cores"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime();

constexpr int kSprites = 1000;

// Sprite positions: whole pixels spread over the screen, as the sprite module places them.
void SpritePosition(int i, int& x, int& y) {
  x = (i * 97) % (kWidth - 32);
  y = (i * 61) % (kHeight - 32);
}

void BM_Sprite32Quads(benchmark::State& state) {
  Rig rig;
  Texture* t = rig.texture(32, 32, 0xFFFFFFFF);
  rig.quadStates(true);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      int x, y;
      SpritePosition(i, x, y);
      rig.device->setTexture(0, t);  // the sprite module binds each sprite's texture
      rig.quad(x - 0.5f, y - 0.5f, x + 31.5f, y + 31.5f, 1, 1);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  ReportPixels(state, kSprites * 32.0 * 32.0, true);
  t->release();
}
BENCHMARK(BM_Sprite32Quads);

// The same quads through SDL2's software renderer into a 640 x 480 surface.
void BM_Sprite32Quads_SDL2Software(benchmark::State& state) {
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(image->pixels) + y * image->pitch);
    for (int x = 0; x < 32; ++x) row[x] = static_cast<std::uint32_t>((x * 8) ^ (y * 8)) << 24 | 0x00406080u | x;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      SDL_Rect dst;
      SpritePosition(i, dst.x, dst.y);
      dst.w = dst.h = 32;
      SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    SDL_RenderFlush(renderer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  ReportPixels(state, kSprites * 32.0 * 32.0, true);
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(image);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_Sprite32Quads_SDL2Software);

// Present of a 640 x 480 frame into a memory target (which copies it, as a window surface does);
// with a non-identity gamma ramp the device converts the frame first.
void BM_Present(benchmark::State& state) {
  Rig rig;
  if (state.range(0)) {
    GammaRamp ramp = GammaRamp::identity();
    for (int i = 0; i < 256; ++i) ramp.red[i] = static_cast<std::uint16_t>(i * 200);
    rig.device->setGammaRamp(ramp);
  }
  for (auto _ : state) {
    rig.device->present(nullptr, nullptr);
    benchmark::ClobberMemory();
  }
  ReportPixels(state, kWidth * kHeight, true);
}
BENCHMARK(BM_Present)->ArgName("gamma")->Arg(0)->Arg(1);

}  // namespace
