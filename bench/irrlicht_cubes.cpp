// The peer's 3D cases, run in the same zarvo-bench as ours:
//   BM_ObjectCubes_Irrlicht/M and BM_ObjectCubes1024x768_Irrlicht/M: the lit cubes scene of
//     BM_LitCubes (same positions, turns and sizes, the same texture and mip levels, a
//     directional and a point light, linear vertex fog, depth buffer, trilinear filtering, the
//     same view, field of view and aspect) made of scene-manager cube nodes; a frame is
//     beginScene + drawAll + endScene.
//   BM_ManyObjects_Irrlicht/N: N small textured cubes, each moved and turned every frame.
// What the peer's cube nodes cannot match: their mesh shares its corner vertices between faces
// (12 vertices, normals averaged over the corner), so faces are lit smoothly rather than flat
// and the texture runs differently over some faces.
#include <irrlicht.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/irrlicht_peer.h"

namespace zarvo::bench {
namespace {

using irr::core::vector3df;
namespace video = irr::video;
namespace scene = irr::scene;

constexpr float kRadiansToDegrees = 57.29577951308232f;

// Opens the peer, or marks the case skipped (no display) and returns null. A busy virtual
// display sometimes refuses a window: a few more tries before giving up.
irr::IrrlichtDevice* OpenOrSkip(benchmark::State& state, int width, int height) {
  std::string why;
  irr::IrrlichtDevice* device = nullptr;
  for (int attempt = 0; attempt < 4 && device == nullptr; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    device = OpenIrrlichtBurning(width, height, &why);
    if (device == nullptr && std::getenv("DISPLAY") == nullptr) break;  // no display: retrying cannot help
  }
  if (device == nullptr) state.SkipWithError(why.c_str());
  return device;
}

// The Euler angles (degrees, the peer's convention) of the turn that BM_LitCubes gives a cube:
// roll 0, then pitch about x, then yaw about y, for row vectors.
vector3df YawPitchDegrees(float yaw, float pitch) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  irr::core::matrix4 m;  // row vectors: Rx(pitch) * Ry(yaw)
  m[0] = cy, m[1] = 0, m[2] = -sy;
  m[4] = sp * sy, m[5] = cp, m[6] = sp * cy;
  m[8] = cp * sy, m[9] = -sp, m[10] = cp * cy;
  return m.getRotationDegrees();
}

// BM_LitCubes' texture: 128 x 128, each mip level a checker pattern of its own tint.
video::ITexture* LitCubesTexture(video::IVideoDriver* driver) {
  auto pattern = [](int level, int size, int x, int y) {
    const bool check = ((x * 8 / size) ^ (y * 8 / size)) & 1;
    return check ? 0xFFE0C080u : 0xFF604830u + static_cast<irr::u32>(level * 0x000808);
  };
  video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(128, 128));
  auto* top = static_cast<irr::u32*>(image->lock());
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) top[y * 128 + x] = pattern(0, 128, x, y);
  }
  image->unlock();
  std::vector<irr::u32> smaller;  // levels 1 .. 1 x 1, one after the other
  for (int level = 1, size = 64; size >= 1; ++level, size /= 2) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) smaller.push_back(pattern(level, size, x, y));
    }
  }
  driver->setTextureCreationFlag(video::ETCF_ALWAYS_32_BIT, true);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  video::ITexture* texture = driver->addTexture("lit-cubes", image, smaller.data());
  image->drop();
  return texture;
}

void LitCubesMaterial(scene::ISceneNode* node, video::ITexture* texture) {
  node->setMaterialTexture(0, texture);
  node->setMaterialFlag(video::EMF_LIGHTING, true);
  node->setMaterialFlag(video::EMF_FOG_ENABLE, true);
  node->setMaterialFlag(video::EMF_BILINEAR_FILTER, false);
  node->setMaterialFlag(video::EMF_TRILINEAR_FILTER, true);
  video::SMaterial& m = node->getMaterial(0);
  m.ColorMaterial = video::ECM_NONE;  // the material's colours, as ours
  m.DiffuseColor = video::SColor(255, 255, 255, 255);
  m.AmbientColor = video::SColor(255, 255, 255, 255);
  m.SpecularColor = video::SColor(255, 128, 128, 128);
  m.EmissiveColor = video::SColor(0, 0, 0, 0);
  m.Shininess = 10;
}

// BM_LitCubes' lights, camera and fog for a grid `side` cubes wide at spacing 3.
void LitCubesWorld(scene::ISceneManager* smgr, video::IVideoDriver* driver, int width, int height, float side) {
  smgr->setAmbientLight(video::SColorf(63 / 255.0f, 63 / 255.0f, 63 / 255.0f));
  scene::ILightSceneNode* sun = smgr->addLightSceneNode();
  sun->setLightType(video::ELT_DIRECTIONAL);
  sun->setRotation(vector3df(0.1f, -0.7f, 0.2f).getHorizontalAngle());  // the light shines along +z turned
  video::SLight& s = sun->getLightData();
  s.DiffuseColor = video::SColorf(0.8f, 0.8f, 0.7f);
  s.SpecularColor = video::SColorf(0.5f, 0.5f, 0.5f);
  s.AmbientColor = video::SColorf(0, 0, 0);
  scene::ILightSceneNode* lamp = smgr->addLightSceneNode(nullptr, vector3df(0, 4, 0), video::SColorf(1, 0.6f, 0.3f));
  lamp->setRadius(side);
  video::SLight& l = lamp->getLightData();
  l.Attenuation = vector3df(1, 0, 1 / ((side / 3) * (side / 3)));  // after setRadius, which sets its own
  l.SpecularColor = video::SColorf(0, 0, 0);
  l.AmbientColor = video::SColorf(0, 0, 0);
  scene::ICameraSceneNode* camera =
      smgr->addCameraSceneNode(nullptr, vector3df(0, side * 0.45f, -side * 0.75f), vector3df(0, 0, side * 0.1f));
  camera->setFOV(1.0f);
  camera->setAspectRatio(static_cast<float>(width) / static_cast<float>(height));
  camera->setNearValue(1);
  camera->setFarValue(side * 3);
  driver->setFog(video::SColor(255, 0x40, 0x50, 0x60), video::EFT_FOG_LINEAR, side * 0.5f, side * 1.6f, 0.01f,
                 false, false);
}

void RunLitCubes(benchmark::State& state, int width, int height) {
  irr::IrrlichtDevice* device = OpenOrSkip(state, width, height);
  if (device == nullptr) return;
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* smgr = device->getSceneManager();
  const int cubes = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cubes))));
  constexpr float kSpacing = 3;
  video::ITexture* texture = LitCubesTexture(driver);
  for (int i = 0; i < cubes; ++i) {
    const float x = (static_cast<float>(i % columns) - (columns - 1) / 2.0f) * kSpacing;
    const float z = (static_cast<float>(i / columns) - (columns - 1) / 2.0f) * kSpacing;
    scene::IMeshSceneNode* node =
        smgr->addCubeSceneNode(2, nullptr, -1, vector3df(x, 0, z), YawPitchDegrees(i * 0.37f, i * 0.23f));
    LitCubesMaterial(node, texture);
  }
  LitCubesWorld(smgr, driver, width, height, static_cast<float>(columns) * kSpacing);
  const video::SColor background(255, 0x40, 0x50, 0x60);
  for (auto _ : state) {
    driver->beginScene(true, true, background);
    smgr->drawAll();
    driver->endScene();
  }
  state.SetItemsProcessed(state.iterations() * cubes * 12);  // triangles
  device->drop();
}

void BM_ObjectCubes_Irrlicht(benchmark::State& state) { RunLitCubes(state, 640, 480); }
void BM_ObjectCubes1024x768_Irrlicht(benchmark::State& state) { RunLitCubes(state, 1024, 768); }
BENCHMARK(BM_ObjectCubes_Irrlicht)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectCubes1024x768_Irrlicht)->Arg(100)->Arg(1000)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The many-objects layout: N cubes of size 1 with one 64 x 64 image, on a grid of ceil(sqrt(N))
// columns at spacing 2 in the XZ plane around the origin, seen from (0, 0.6, -0.9) x the grid's
// width with a 60 degree field of view, lit by one directional light, no fog. Each frame every
// cube bobs and turns about y.
void BM_ManyObjects_Irrlicht(benchmark::State& state) {
  irr::IrrlichtDevice* device = OpenOrSkip(state, 640, 480);
  if (device == nullptr) return;
  video::IVideoDriver* driver = device->getVideoDriver();
  scene::ISceneManager* smgr = device->getSceneManager();
  const int count = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const float side = static_cast<float>(columns) * 2;
  video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(64, 64));
  for (irr::u32 y = 0; y < 64; ++y) {
    for (irr::u32 x = 0; x < 64; ++x) image->setPixel(x, y, video::SColor(255, x * 4, y * 4, ((x ^ y) & 8) ? 255 : 64));
  }
  video::ITexture* texture = driver->addTexture("many-objects", image);
  image->drop();
  std::vector<scene::IMeshSceneNode*> nodes;
  std::vector<vector3df> grid;
  for (int i = 0; i < count; ++i) {
    grid.emplace_back((static_cast<float>(i % columns) - (columns - 1) / 2.0f) * 2, 0,
                      (static_cast<float>(i / columns) - (columns - 1) / 2.0f) * 2);
    scene::IMeshSceneNode* node = smgr->addCubeSceneNode(1, nullptr, -1, grid.back());
    node->setMaterialTexture(0, texture);
    node->setMaterialFlag(video::EMF_LIGHTING, true);
    nodes.push_back(node);
  }
  scene::ILightSceneNode* sun = smgr->addLightSceneNode();
  sun->setLightType(video::ELT_DIRECTIONAL);
  sun->setRotation(vector3df(0.3f, -1, 0.5f).getHorizontalAngle());
  scene::ICameraSceneNode* camera = smgr->addCameraSceneNode(nullptr, vector3df(0, 0.6f * side, -0.9f * side));
  camera->setTarget(vector3df(0, 0, 0));
  camera->setFOV(60 / kRadiansToDegrees);
  camera->setAspectRatio(640.0f / 480.0f);
  camera->setFarValue(4 * side);
  const video::SColor background(255, 0, 0, 0);
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      const float bob = std::sin(static_cast<float>(frame + i) * 0.05f) * 0.5f;
      nodes[static_cast<std::size_t>(i)]->setPosition(grid[static_cast<std::size_t>(i)] + vector3df(0, bob, 0));
      nodes[static_cast<std::size_t>(i)]->setRotation(vector3df(0, static_cast<float>((frame * 2 + i) % 360), 0));
    }
    driver->beginScene(true, true, background);
    smgr->drawAll();
    driver->endScene();
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * count);  // objects
  device->drop();
}
BENCHMARK(BM_ManyObjects_Irrlicht)->Arg(5000)->Arg(20000)->Arg(50000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvo::bench
