// The peer's terrain and particle cases, run in the same zarvo-bench as ours:
//   BM_TerrainGrid_IrrlichtBurning/T: the hills of BM_TerrainGrid as a terrain scene node made
//     from a (T+1) x (T+1) height map with one level of detail (so it draws the same triangles),
//     the same texture once per tile with bilinear filtering and mip maps, one directional
//     light, the same camera, field of view and aspect. Its driver does not draw a 257 x 257
//     terrain node (32-bit indices), so T = 256 is built as meshes of 65 x 65 vertices.
//   BM_Particles_IrrlichtBurning/N: N billboards kept alive by box emitters in particle-system
//     nodes of 10,000 each (its nodes index in 16 bits), the same texture and flake size, alpha
//     blending without depth writes, its timer stepped by the same 5 ms a frame; a counting
//     affector reports how many live.
// The timed part is beginScene through drawAll; its present to the X server stays outside.
#include <irrlicht.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/irrlicht_peer.h"
#include "bench/terrain_scene.h"

namespace zarvo::bench {
namespace {

using irr::core::vector3df;
namespace video = irr::video;
namespace scene = irr::scene;
namespace t = terrain;

irr::IrrlichtDevice* OpenOrSkip(benchmark::State& state) {
  std::string why;
  irr::IrrlichtDevice* device = nullptr;
  for (int attempt = 0; attempt < 4 && device == nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    device = OpenIrrlichtBurning(t::kWidth, t::kHeight, &why);
    if (device == nullptr && std::getenv("DISPLAY") == nullptr) break;
  }
  if (device == nullptr) state.SkipWithError(why.c_str());
  return device;
}

video::ITexture* MakeTexture(video::IVideoDriver* driver, const char* name, int size, irr::u32 (*pixel)(int, int)) {
  video::IImage* image =
      driver->createImage(video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(static_cast<irr::u32>(size), static_cast<irr::u32>(size)));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) image->setPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y), video::SColor(pixel(x, y)));
  }
  driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  video::ITexture* texture = driver->addTexture(name, image);
  image->drop();
  return texture;
}

irr::u32 TerrainPixel(int x, int y) { return t::TexturePixel(x, y); }
irr::u32 FlakePixel(int, int) { return 0xFFFFFFFFu; }

void CameraAt(scene::ISceneManager* smgr, vector3df eye, vector3df at, float nearZ, float farZ) {
  scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, eye, at);
  camera->setFOV(t::kFieldOfView * 0.017453292f);
  camera->setAspectRatio(static_cast<float>(t::kWidth) / static_cast<float>(t::kHeight));
  camera->setNearValue(nearZ);
  camera->setFarValue(farZ);
}

// The height map as a grey file; the terrain node reads its columns mirrored, so they are
// written mirrored.
std::string WriteHeightMap(video::IVideoDriver* driver, int tiles) {
  const irr::u32 size = static_cast<irr::u32>(tiles + 1);
  video::IImage* image = driver->createImage(video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(size, size));
  for (int z = 0; z <= tiles; ++z) {
    for (int x = 0; x <= tiles; ++x) {
      const irr::u32 level = static_cast<irr::u32>(t::HillLevel(x, z, tiles));
      image->setPixel(size - 1 - static_cast<irr::u32>(x), static_cast<irr::u32>(z), video::SColor(255, level, level, level));
    }
  }
  const std::string file = (std::filesystem::temp_directory_path() / "zarvo_irrlicht_heights.bmp").string();
  driver->writeImageToFile(image, file.c_str());
  image->drop();
  return file;
}

// The same hills as meshes of 64 x 64 tiles (65 x 65 shared vertices, 16-bit indices), for
// sizes whose terrain node Burning's Video does not draw (257 x 257 vertices need 32-bit
// indices). Normals as BM_TerrainGrid gives them; texture coordinates repeat once per tile.
scene::ISceneNode* HillMeshes(scene::ISceneManager* smgr, int tiles) {
  constexpr int kChunk = 64;
  auto height = [tiles](int x, int z) {
    return t::Hill(x < 0 ? 0 : x > tiles ? tiles : x, z < 0 ? 0 : z > tiles ? tiles : z, tiles);
  };
  auto* mesh = new scene::SMesh;
  for (int cz = 0; cz < tiles; cz += kChunk) {
    for (int cx = 0; cx < tiles; cx += kChunk) {
      auto* buffer = new scene::SMeshBuffer;
      for (int z = cz; z <= cz + kChunk; ++z) {
        for (int x = cx; x <= cx + kChunk; ++x) {
          vector3df normal(height(x - 1, z) - height(x + 1, z), 2 * t::kTile, height(x, z - 1) - height(x, z + 1));
          normal.normalize();
          buffer->Vertices.push_back(video::S3DVertex(static_cast<float>(x) * t::kTile, height(x, z),
                                                      static_cast<float>(z) * t::kTile, normal.X, normal.Y, normal.Z,
                                                      video::SColor(255, 255, 255, 255), static_cast<float>(x),
                                                      static_cast<float>(z)));
        }
      }
      for (int z = 0; z < kChunk; ++z) {
        for (int x = 0; x < kChunk; ++x) {
          const irr::u16 a = static_cast<irr::u16>(z * (kChunk + 1) + x), b = static_cast<irr::u16>(a + kChunk + 1);
          const irr::u16 tile[6] = {a, b, static_cast<irr::u16>(b + 1), a, static_cast<irr::u16>(b + 1),
                                    static_cast<irr::u16>(a + 1)};
          for (irr::u16 i : tile) buffer->Indices.push_back(i);
        }
      }
      buffer->recalculateBoundingBox();
      mesh->addMeshBuffer(buffer);
      buffer->drop();
    }
  }
  mesh->recalculateBoundingBox();
  scene::ISceneNode* node = smgr->addMeshSceneNode(mesh);
  mesh->drop();
  return node;
}

void BM_TerrainGrid_IrrlichtBurning(benchmark::State& state) {
  irr::IrrlichtDevice* device = OpenOrSkip(state);
  if (device == nullptr) return;
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* smgr = device->getSceneManager();
  const int tiles = static_cast<int>(state.range(0));
  video::ITexture* texture = MakeTexture(driver, "terrain", t::kTextureSize, TerrainPixel);
  scene::ISceneNode* ground = nullptr;
  const bool meshes = tiles > 128;
  if (meshes) {
    ground = HillMeshes(smgr, tiles);
  } else {
    const std::string heights = WriteHeightMap(driver, tiles);
    scene::ITerrainSceneNode* node =
        smgr->addTerrainSceneNode(heights.c_str(), nullptr, -1, vector3df(0, 0, 0), vector3df(0, 0, 0),
                                  vector3df(t::kTile, t::kHeightStep, t::kTile), video::SColor(255, 255, 255, 255), 1,
                                  scene::ETPS_17, 0);
    std::remove(heights.c_str());
    if (node != nullptr) node->scaleTexture(static_cast<float>(tiles));  // once per tile
    ground = node;
  }
  if (ground == nullptr) {
    device->drop();
    return state.SkipWithError("the terrain could not be made");
  }
  ground->setMaterialTexture(0, texture);
  ground->setMaterialFlag(video::EMF_LIGHTING, true);
  ground->setMaterialFlag(video::EMF_BILINEAR_FILTER, true);
  ground->setMaterialFlag(video::EMF_BACK_FACE_CULLING, true);
  smgr->setAmbientLight(video::SColorf(63 / 255.0f, 63 / 255.0f, 63 / 255.0f));
  scene::ILightSceneNode* sun = smgr->addLightSceneNode();
  sun->setLightType(video::ELT_DIRECTIONAL);
  sun->setRotation(vector3df(0.1f, -0.7f, 0.2f).getHorizontalAngle());
  const t::Look look = t::TerrainLook(tiles);
  CameraAt(smgr, vector3df(look.eye[0], look.eye[1], look.eye[2]), vector3df(look.at[0], look.at[1], look.at[2]),
           look.nearZ, look.farZ);
  const video::SColor background(255, 0, 128, 0);
  irr::u32 drawn = 0;
  for (auto _ : state) {
    driver->beginScene(true, true, background);
    smgr->drawAll();
    drawn = driver->getPrimitiveCountDrawn();
    state.PauseTiming();
    driver->endScene();
    state.ResumeTiming();
  }
  state.counters["drawn"] = drawn;
  state.counters["meshes"] = meshes ? 1 : 0;
  state.SetItemsProcessed(state.iterations() * tiles * tiles * 2);  // triangles of the whole grid
  device->drop();
}

// Counts the particles its node moves each frame.
class CountingAffector : public scene::IParticleAffector {
 public:
  void affect(irr::u32, scene::SParticle*, irr::u32 count) override { live = count; }
  scene::E_PARTICLE_AFFECTOR_TYPE getType() const override { return scene::EPAT_NONE; }
  irr::u32 live = 0;
};

void BM_Particles_IrrlichtBurning(benchmark::State& state) {
  irr::IrrlichtDevice* device = OpenOrSkip(state);
  if (device == nullptr) return;
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* smgr = device->getSceneManager();
  const int total = static_cast<int>(state.range(0));
  constexpr int kPerNode = 10000;
  // Flakes fall at 3 units a second through the box: each lives box height / 3 seconds.
  constexpr float kSpeed = 3;
  const irr::u32 lifeMs = static_cast<irr::u32>(t::kBoxHeight / kSpeed * 1000);
  const irr::u32 perSecond = static_cast<irr::u32>(kPerNode * 1000.0 / lifeMs);
  video::ITexture* flake = MakeTexture(driver, "flake", 8, FlakePixel);
  std::vector<CountingAffector*> counters;
  for (int made = 0; made < total; made += kPerNode) {
    scene::IParticleSystemSceneNode* node = smgr->addParticleSystemSceneNode(false);
    const irr::core::aabbox3df box(-t::kBoxWidth / 2, t::kBoxHeight / 2, t::kBoxZ - t::kBoxDepth / 2, t::kBoxWidth / 2,
                                   t::kBoxHeight / 2, t::kBoxZ + t::kBoxDepth / 2);
    scene::IParticleEmitter* emitter = node->createBoxEmitter(
        box, vector3df(0, -kSpeed / 1000, 0), perSecond, perSecond, video::SColor(255, 255, 255, 255),
        video::SColor(255, 255, 255, 255), lifeMs, lifeMs, 0, irr::core::dimension2df(t::kFlakeSize, t::kFlakeSize),
        irr::core::dimension2df(t::kFlakeSize, t::kFlakeSize));
    emitter->setMaxParticlesPerSecond(perSecond);
    node->setEmitter(emitter);
    emitter->drop();
    auto* counter = new CountingAffector;
    node->addAffector(counter);
    counters.push_back(counter);
    counter->drop();
    node->setMaterialTexture(0, flake);
    node->setMaterialFlag(video::EMF_LIGHTING, false);
    node->setMaterialFlag(video::EMF_ZWRITE_ENABLE, false);
    node->setMaterialType(video::EMT_TRANSPARENT_ALPHA_CHANNEL);
  }
  CameraAt(smgr, vector3df(0, 0, 0), vector3df(0, 0, t::kBoxZ), 0.1f, 1000);
  irr::ITimer* timer = device->getTimer();
  timer->stop();
  irr::u32 now = 1000;
  timer->setTime(now);
  const video::SColor background(255, 0, 0, 0);
  auto frame = [&](irr::u32 step) {
    now += step;
    timer->setTime(now);
    driver->beginScene(true, true, background);
    smgr->drawAll();
  };
  for (irr::u32 warm = 0; warm < lifeMs + 1000; warm += 50) {  // until the boxes are full
    frame(50);
    driver->endScene();
  }
  for (auto _ : state) {
    frame(static_cast<irr::u32>(t::kFrameSeconds * 1000));
    state.PauseTiming();
    driver->endScene();
    state.ResumeTiming();
  }
  irr::u32 live = 0;
  for (const CountingAffector* c : counters) live += c->live;
  state.counters["live"] = live;
  state.SetItemsProcessed(state.iterations() * total);
  device->drop();
}

}  // namespace

BENCHMARK(BM_TerrainGrid_IrrlichtBurning)->Arg(64)->Arg(128)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Particles_IrrlichtBurning)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace zarvo::bench
