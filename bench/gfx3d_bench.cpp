// The software device drawing 3D: M textured cubes (12 triangles each) lit by a directional
// and a point light, with linear fog, specular light, trilinear filtering and a depth buffer,
// reported as real time per frame and triangles per second (the peer engines were measured on
// the same scene). Cases: BM_LitCubes/M at 640 x 480, BM_LitCubes1024x768/M, and the same
// scene forced through the general span loops.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"
#include "platform/gfxutil/maths.h"

namespace {

using namespace zarvo::platform::gfx;
namespace gu = zarvo::platform::gfxutil;

// The field order follows the format set in setStates: position, normal, then one pair of texture
// coordinates, 32 bytes per vertex.
struct CubeVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// The constructor creates the device over target_ first, because the mesh, texture, states and
// grid are all made through it. frame() then only clears and draws, and the destructor releases
// the buffers and texture before the device, and the device before the graphics object.
class CubeScene {
 public:
  CubeScene(int width, int height, int cubes) : target_(width, height), cubes_(cubes) {
    graphics_ = Graphics::create(HeadlessAdapterConfig());
    PresentParams params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = Format::X8R8G8B8;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    params.flags = presentflag::LockableBackBuffer;
    // The back buffer lives in target_; the D24S8 depth buffer is what the clear in frame() resets
    // to 1.0.
    graphics_->createDevice(0, DeviceType::Hardware, &target_, create::HardwareVertexProcessing, params, &device_);
    makeMesh();
    makeTexture();
    setStates(width, height);
    placeCubes();
  }
  ~CubeScene() {
    vertices_->release();
    indices_->release();
    texture_->release();
    device_->release();
    graphics_->release();
  }
  Device& device() { return *device_; }

  void frame() {
    // Colour and depth are cleared each frame, so every frame does the same work.
    device_->clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF405060, 1.0f, 0);
    for (const gu::Mat4& world : worlds_) {
      device_->setTransform(TransformType::World, world);
      // Each cube is drawn as 24 vertices and 12 triangles from index 0, with only the world
      // matrix changing between draws.
      device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 24, 0, 12);
    }
    // flushDraws is called inside the timed frame, so queued drawing counts toward the frame time.
    device_->flushDraws();
  }

 private:
  // A cube of edge 2: four vertices per face with the face's normal, texture corners per face.
  void makeMesh() {
    std::vector<CubeVertex> v;
    std::vector<std::uint16_t> idx;
    const gu::Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const gu::Vec3& n : normals) {
      // Two axes across the face, so that (a x b) = n: corners wind clockwise seen from outside.
      const gu::Vec3 a = std::fabs(n.y) > 0 ? gu::Vec3{1, 0, 0} : gu::Vec3{0, 1, 0};
      // For n = (0,0,1), a = (0,1,0) and b = (−1,0,0). Corner (−1,1) then gives p = (1,1,1) with u
      // = 0, v = 0.
      const gu::Vec3 b = gu::Cross(n, a);
      // Six faces × 4 vertices = 24 vertices and 36 indices, well within 16 bits.
      const auto base = static_cast<std::uint16_t>(v.size());
      const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
      for (const auto& c : corners) {
        const gu::Vec3 p = n + b * c[0] + a * c[1];
        v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, (c[0] + 1) / 2, (1 - c[1]) / 2});
      }
      // Each face is two triangles over its four corners: 0,1,2 and 0,2,3.
      for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<std::uint16_t>(base + i));
    }
    // The buffers hold 24 × 32 = 768 bytes of vertices and 36 × 2 = 72 bytes of indices.
    device_->createVertexBuffer(static_cast<std::uint32_t>(v.size() * sizeof(CubeVertex)), usage::WriteOnly,
                                fvf::Xyz | fvf::Normal | (1u << fvf::TexCountShift), Pool::Default, &vertices_);
    device_->createIndexBuffer(static_cast<std::uint32_t>(idx.size() * 2), usage::WriteOnly, Format::Index16,
                               Pool::Default, &indices_);
    void* p = nullptr;
    vertices_->lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(CubeVertex));
    vertices_->unlock();
    indices_->lock(0, 0, &p, 0);
    std::memcpy(p, idx.data(), idx.size() * 2);
    indices_->unlock();
  }

  // 128 x 128 with a full chain of mip levels, each level a pattern of its own.
  void makeTexture() {
    device_->createTexture(128, 128, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture_);
    // The loop follows whatever level count the texture reports; for 128 × 128 a full chain has 8
    // levels.
    for (int level = 0; level < texture_->levelCount(); ++level) {
      SurfaceDesc desc;
      texture_->getLevelDesc(level, desc);
      LockedRect lr;
      texture_->lockRect(level, lr, nullptr, 0);
      for (int y = 0; y < desc.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch);
        for (int x = 0; x < desc.width; ++x) {
          // This makes an 8 × 8 checkerboard on every level. The dark squares brighten by 0x000808
          // per level: at level 3 they are 0xFF606048. The 1 × 1 level is a single dark texel.
          const bool check = ((x * 8 / desc.width) ^ (y * 8 / desc.height)) & 1;
          row[x] = check ? 0xFFE0C080u : 0xFF604830u + static_cast<std::uint32_t>(level * 0x000808);
        }
      }
      texture_->unlockRect(level);
    }
  }

  void setStates(int width, int height) {
    Device& d = *device_;
    d.setFvf(fvf::Xyz | fvf::Normal | (1u << fvf::TexCountShift));
    d.setStreamSource(0, vertices_, 0, sizeof(CubeVertex));
    d.setIndices(indices_);
    d.setTexture(0, texture_);
    // Linear magnification, minification and mip filtering together give trilinear filtering.
    for (std::uint32_t f : {ss::MagFilter, ss::MinFilter, ss::MipFilter}) {
      d.setSamplerState(0, f, static_cast<std::uint32_t>(TexFilter::Linear));
    }
    d.setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    d.setRenderState(rs::Lighting, 1);
    d.setRenderState(rs::SpecularEnable, 1);
    d.setRenderState(rs::Ambient, 0xFF3F3F3F);
    d.setMaterial({{1, 1, 1, 1}, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 0}, 10});
    Light sun;
    sun.type = LightType::Directional;
    sun.direction = {0.1f, -0.7f, 0.2f};
    sun.diffuse = {0.8f, 0.8f, 0.7f, 0};
    sun.specular = {0.5f, 0.5f, 0.5f, 0};
    d.setLight(0, sun);
    d.lightEnable(0, true);
    // For 1000 cubes, Side() is 32, so side = 96 units.
    const float side = Side() * kSpacing;
    Light lamp;
    lamp.type = LightType::Point;
    lamp.position = {0, 4, 0};
    lamp.diffuse = {1, 0.6f, 0.3f, 0};
    lamp.range = side;
    lamp.attenuation0 = 1;
    // The quadratic term is the reciprocal of (side / 3)²: for side 96 it is 1 / 1024.
    lamp.attenuation2 = 1 / ((side / 3) * (side / 3));
    d.setLight(1, lamp);
    d.lightEnable(1, true);
    // The camera looks over the grid from its near side; fog from half way to the far side.
    const gu::Vec3 eye{0, side * 0.45f, -side * 0.75f};
    d.setTransform(TransformType::View, gu::MatrixLookAtLH(eye, {0, 0, side * 0.1f}, {0, 1, 0}));
    d.setTransform(TransformType::Projection,
                   gu::MatrixPerspectiveFovLH(1.0f, static_cast<float>(width) / static_cast<float>(height), 1, side * 3));
    d.setRenderState(rs::FogEnable, 1);
    d.setRenderState(rs::FogColor, 0x405060);
    d.setRenderState(rs::FogVertexMode, static_cast<std::uint32_t>(FogMode::Linear));
    // FloatBits passes each fog distance as the bit pattern of a float in the integer state: 48 to
    // 153.6 for side 96.
    d.setRenderState(rs::FogStart, FloatBits(side * 0.5f));
    d.setRenderState(rs::FogEnd, FloatBits(side * 1.6f));
  }

  // This is the smallest square grid that holds every cube: 5000 cubes gives ceil(70.71) = 71 per
  // row.
  int Side() const { return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes_)))); }

  // A square grid on the ground, every cube turned its own way.
  void placeCubes() {
    const int side = Side();
    for (int i = 0; i < cubes_; ++i) {
      // The grid is centred on the origin: with 32 per row, column 0 sits at −46.5 and column 31
      // at 46.5. For 1000 cubes the last row holds only 8.
      const float x = (static_cast<float>(i % side) - (side - 1) / 2.0f) * kSpacing;
      const float z = (static_cast<float>(i / side) - (side - 1) / 2.0f) * kSpacing;
      // The yaw and pitch grow with the index, so neighbouring cubes face different ways.
      worlds_.push_back(gu::MatrixRotationYawPitchRoll(i * 0.37f, i * 0.23f, 0) * gu::MatrixTranslation(x, 0, z));
    }
  }

  // Centres are 3 units apart, which leaves a gap of 1 between cubes of edge 2.
  static constexpr float kSpacing = 3;
  MemoryTarget target_;
  int cubes_;
  Graphics* graphics_ = nullptr;
  Device* device_ = nullptr;
  Buffer *vertices_ = nullptr, *indices_ = nullptr;
  Texture* texture_ = nullptr;
  std::vector<gu::Mat4> worlds_;
};

void RunScene(benchmark::State& state, int width, int height, bool general, bool twoCores = true) {
  const int cubes = static_cast<int>(state.range(0));
  // The scene is built and the paths are chosen before the timed loop, so only frames are
  // measured.
  CubeScene scene(width, height, cubes);
  scene.device().forceGeneralPath(general);
  scene.device().useSecondCore(twoCores);
  for (auto _ : state) {
    scene.frame();
    benchmark::ClobberMemory();
  }
  // For 1000 cubes this is 12,000 triangles per frame.
  state.SetItemsProcessed(state.iterations() * cubes * 12);  // triangles
}

void BM_LitCubes(benchmark::State& state) { RunScene(state, 640, 480, false); }
void BM_LitCubes1024x768(benchmark::State& state) { RunScene(state, 1024, 768, false); }
void BM_LitCubesGeneralLoops(benchmark::State& state) { RunScene(state, 640, 480, true); }
void BM_LitCubesOneCore(benchmark::State& state) { RunScene(state, 640, 480, false, false); }

// Real time is used because the second core's work is not in the calling thread's CPU time.
BENCHMARK(BM_LitCubes)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitCubes1024x768)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitCubesGeneralLoops)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitCubesOneCore)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
