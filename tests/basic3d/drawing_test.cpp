// Drawing: texture order, culling at the 1.25-radius margin (with scale and rotation), the
// transparent order, locked objects, camera masks, the render-state table, the state cache,
// lighting, face culling, and a frame through the frame step.
#include <functional>

#include "basic3d/draw_internal.h"
#include "basic3d/state_internal.h"
#include "core/modules.h"
#include "core/timing.h"
#include "image/image.h"
#include "tests/basic3d/objects_fixture.h"

namespace zarvo::testing {
namespace {

using Order = std::vector<int>;
constexpr std::uint32_t kBlue = 0xFF0000FF;

class DrawingTest : public ObjectsTest {
 protected:
  static Order Drawn() { return basic3d::LastDrawOrder(); }
  static basic3d::MeshRecord& MutableMesh(int id) { return *basic3d::FindObject(id)->meshes[0]; }
  std::uint32_t Centre() { return snapshot().at(320, 240); }
};

TEST_F(DrawingTest, ObjectsSharingATextureAreDrawnTogether) {
  Solid(1, 8, 8, 0xFFFF0000);
  Solid(2, 8, 8, 0xFF00FF00);
  const int textures[] = {1, 2, 1, 2, 0};
  for (int id = 1; id <= 5; ++id) {
    MakeObjectCube(id, 1);
    PositionObject(id, static_cast<float>(id * 2 - 6), 0, 5);
    TextureObject(id, textures[id - 1]);
  }
  const std::uint64_t before = basic3d::Cache().textureBinds();
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{5, 1, 3, 2, 4}));
  EXPECT_EQ(basic3d::Cache().textureBinds() - before, 3u);  // none, image 1, image 2
}

TEST_F(DrawingTest, CullingKeepsSpheresWithinAQuarterRadiusOutside) {
  // Identity view and projection: the left plane is x = -1, so a sphere of radius 1 at
  // x = -2.25 lies exactly 1.25 radii outside it.
  device()->setTransform(gfx::TransformType::View, gu::MatrixIdentity());
  device()->setTransform(gfx::TransformType::Projection, gu::MatrixIdentity());
  MakeObjectSphere(1, 2, 2, 4);
  MakeObjectSphere(2, 2, 2, 4);
  MakeObjectSphere(3, 2, 2, 4);
  PositionObject(1, -2.25f, 0, 0.5f);
  PositionObject(2, -2.3f, 0, 0.5f);
  PositionObject(3, 2.25f, 0, 0.5f);
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{1, 3}));
  // Scaled twice, object 2's sphere reaches back in.
  ScaleObject(2, 200, 200, 200);
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{1, 2, 3}));

  // The bounds' centre turns with the object: a triangle whose centre is at x = 5 in its own
  // space, placed at x = -8, is in view; turned half round about z its centre is at x = -13.
  DeleteObjects(1, 3);
  MakeObjectTriangle(4, 4, 0, 0.5f, 6, 0, 0.5f, 4, 1, 0.5f);
  PositionObject(4, -8, 0, 0);
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{4}));
  ZRotateObject(4, 180);
  DrawFrame();
  EXPECT_EQ(Drawn(), Order{});
}

TEST_F(DrawingTest, TransparentObjectsBlendFarthestFirst) {
  View({0, 0, 0}, {0, 0, 1});
  const float depths[] = {10, 30, 20};
  for (int id = 1; id <= 3; ++id) {
    MakeObjectCube(id, 1);
    PositionObject(id, 0, 0, depths[id - 1]);
    GhostObjectOn(id);
  }
  MakeObjectCube(4, 1);
  PositionObject(4, 0, 0, 40);
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{4, 2, 3, 1}));
  // Water (mode 5) at y 0: the nearest object, moved below it, is drawn before everything.
  SetObject(2, 1, 5, 1);
  PositionObject(1, 0, -2, 10);
  DrawFrame();
  EXPECT_EQ(Drawn(), (Order{4, 1, 2, 3}));
}

TEST_F(DrawingTest, LockedObjectsIgnoreTheView) {
  Light({0, 0, 1}, 0xFF808080);
  MakeObjectCube(1, 2);
  PositionObject(1, 0, 0, 6);
  LockObjectOn(1);
  DrawFrame(kBlue);
  const std::uint32_t seen = Centre();
  EXPECT_NE(seen, kBlue & 0xFFFFFF);
  View({100, 0, 0}, {200, 50, 0});
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), seen);
  // The camera's view comes back after the overlay pass.
  gu::Mat4 view;
  device()->getTransform(gfx::TransformType::View, view);
  EXPECT_EQ(view, gu::MatrixLookAtLH({100, 0, 0}, {200, 50, 0}, {0, 1, 0}));
  LockObjectOff(1);
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), kBlue & 0xFFFFFF);
}

int g_camera = 0;

TEST_F(DrawingTest, CameraMaskSeparatesCameras) {
  core::Modules().cameras.getRenderCameraId = [] { return g_camera; };
  MakeObjectCube(1, 1);
  MakeObjectCube(2, 1);
  SetObjectMask(1, 0x1);
  SetObjectMask(2, 0x2);
  for (g_camera = 0; g_camera < 3; ++g_camera) {
    DrawFrame();
    EXPECT_EQ(Drawn(), g_camera == 0 ? Order{1} : g_camera == 1 ? Order{2} : Order{}) << "camera " << g_camera;
  }
  core::Modules().cameras.getRenderCameraId = nullptr;
}

struct StateCase {
  const char* name;
  std::function<void(basic3d::MeshRecord&)> set;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> expect;  // render state, value
};

TEST_F(DrawingTest, RenderStatesFollowTheMeshFlags) {
  namespace rs = gfx::rs;
  device()->setRenderState(rs::Ambient, 0xFF202020);
  device()->setRenderState(rs::FogColor, 0x123456);
  device()->setRenderState(rs::FogEnable, 1);  // fog on, as FogOn sets it
  core().fogEnabled = 1;
  Solid(1, 4, 4, 0xFFFFFFFF);
  const StateCase cases[] = {
      {"defaults", [](basic3d::MeshRecord&) {},
       {{rs::FillMode, 3}, {rs::Lighting, 1}, {rs::CullMode, 3}, {rs::ZEnable, 1}, {rs::ZWriteEnable, 1},
        {rs::AlphaBlendEnable, 0}, {rs::AlphaTestEnable, 0}, {rs::AlphaFunc, 8}, {rs::ColorVertex, 1},
        {rs::DiffuseMaterialSource, 1}}},
      {"wireframe", [](basic3d::MeshRecord& m) { m.flags.wireframe = true; }, {{rs::FillMode, 2}}},
      {"unlit", [](basic3d::MeshRecord& m) { m.flags.lighting = false; }, {{rs::Lighting, 0}}},
      {"no culling", [](basic3d::MeshRecord& m) { m.flags.culling = false; }, {{rs::CullMode, 1}}},
      {"clockwise", [](basic3d::MeshRecord& m) { m.flags.cullDirection = 3; }, {{rs::CullMode, 2}}},
      {"transparent", [](basic3d::MeshRecord& m) { m.flags.transparency = true; },
       {{rs::AlphaBlendEnable, 1}, {rs::SrcBlend, 5}, {rs::DestBlend, 6}, {rs::AlphaTestEnable, 1},
        {rs::AlphaFunc, 5}, {rs::AlphaRef, 0}}},
      {"alpha test 207", [](basic3d::MeshRecord& m) { m.flags.transparency = true; m.flags.alphaTest = 207; },
       {{rs::AlphaFunc, 7}, {rs::AlphaRef, 207}}},
      {"ghost 0", [](basic3d::MeshRecord& m) { m.flags.ghost = true; m.flags.ghostMode = 0; },
       {{rs::AlphaBlendEnable, 1}, {rs::SrcBlend, 2}, {rs::DestBlend, 4}}},
      {"ghost 5", [](basic3d::MeshRecord& m) { m.flags.ghost = true; m.flags.ghostMode = 5; },
       {{rs::SrcBlend, 9}, {rs::DestBlend, 3}}},
      {"no depth write", [](basic3d::MeshRecord& m) { m.flags.depthWrite = false; }, {{rs::ZWriteEnable, 0}}},
      {"no depth test", [](basic3d::MeshRecord& m) { m.flags.depthTest = false; }, {{rs::ZEnable, 0}}},
      {"depth bias", [](basic3d::MeshRecord& m) { m.flags.depthBias = true; m.flags.bias = 0.5f; m.flags.slopeBias = 2; },
       {{rs::DepthBias, gfx::FloatBits(0.5f)}, {rs::SlopeScaleDepthBias, gfx::FloatBits(2)}}},
      {"own material", [](basic3d::MeshRecord& m) { m.useMaterial = true; },
       {{rs::ColorVertex, 0}, {rs::DiffuseMaterialSource, 0}}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeObjectCube(1, 2);
    PositionObject(1, 0, 0, 5);
    c.set(MutableMesh(1));
    DrawFrame();
    for (const auto& [state, value] : c.expect) EXPECT_EQ(device()->renderState(state), value) << "state " << state;
    DeleteObject(1);
  }
  // After the pass the device holds the global ambient light and fog again.
  EXPECT_EQ(device()->renderState(rs::Ambient), 0xFF202020u);
  EXPECT_EQ(device()->renderState(rs::FogColor), 0x123456u);
  EXPECT_EQ(device()->renderState(rs::FogEnable), 1u);
}

// With fog on and everything beyond the fog's end, a mesh is the fog colour unless its fog flag
// is off; after the pass the program's fog is still on for whatever draws next.
TEST_F(DrawingTest, TheFogFlagDecidesWhetherAMeshIsFogged) {
  namespace rs = gfx::rs;
  device()->setRenderState(rs::FogEnable, 1);
  device()->setRenderState(rs::FogVertexMode, 3);  // linear
  device()->setRenderState(rs::FogStart, gfx::FloatBits(0.0f));
  device()->setRenderState(rs::FogEnd, gfx::FloatBits(1.0f));
  device()->setRenderState(rs::FogColor, 0x123456);
  core().fogEnabled = 1;
  MakeObjectCube(1, 2);
  PositionObject(1, 0, 0, 5);
  DrawFrame();
  EXPECT_EQ(Centre(), 0x123456u);
  MutableMesh(1).flags.fog = false;
  DrawFrame();
  EXPECT_NE(Centre(), 0x123456u);
  EXPECT_EQ(device()->renderState(rs::FogEnable), 1u);
}

// Without lights a face shows its ambient light: the global one, or with ambient off white
// for a textured mesh and black for an untextured one.
TEST_F(DrawingTest, AmbientOffLightsTexturedMeshesWhite) {
  device()->setRenderState(gfx::rs::Ambient, 0xFF202020);
  Solid(1, 4, 4, 0xFFFFFFFF);
  MakeObjectCube(1, 4);
  PositionObject(1, 0, 0, 5);
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), 0x202020u);
  SetObject(1, 1, 0, 1);
  MutableMesh(1).flags.ambient = false;
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), 0x000000u);
  TextureObject(1, 1);
  MutableMesh(1).flags.ambient = false;
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), 0xFFFFFFu);
}

TEST_F(DrawingTest, IdenticalCubesSetEachStateOncePerFrame) {
  auto callsPerFrame = [this](int cubes) {
    DeleteObjects(1, 100000);
    for (int id = 1; id <= cubes; ++id) {
      MakeObjectCube(id, 0.1f);
      PositionObject(id, static_cast<float>(id % 40) * 0.2f - 4, static_cast<float>(id / 40) * 0.2f - 2.5f, 5);
    }
    DrawFrame();  // the first frame places the meshes in the pools
    const std::uint64_t before = basic3d::Cache().calls();
    DrawFrame();
    EXPECT_EQ(Drawn().size(), static_cast<std::size_t>(cubes));
    return basic3d::Cache().calls() - before;
  };
  EXPECT_EQ(callsPerFrame(1000), callsPerFrame(1));  // buffer switches are counted apart
}

TEST_F(DrawingTest, AFaceLitHeadOnShowsMaterialTimesLightPlusAmbient) {
  gfx::Light light;
  light.type = gfx::LightType::Directional;
  light.direction = {0, 0, 1};  // straight into the cube's front face
  light.diffuse = {0.5f, 0.25f, 0.75f, 1};
  device()->setLight(0, light);
  device()->lightEnable(0, true);
  device()->setRenderState(gfx::rs::Ambient, 0xFF202020);
  MakeObjectCube(1, 4);
  PositionObject(1, 0, 0, 5);
  DrawFrame(kBlue);
  const std::uint32_t p = Centre();
  EXPECT_NEAR(Red(p), 0.5 * 255 + 32, 2);
  EXPECT_NEAR(Green(p), 0.25 * 255 + 32, 2);
  EXPECT_NEAR(Blue(p), 0.75 * 255 + 32, 2);
}

TEST_F(DrawingTest, BoxBackFacesAreCulledWhilePlanesShowBothSides) {
  Light({0, 0, 1}, 0xFF808080);
  MakeObjectCube(1, 4);  // the camera inside: every face turns its back
  View({0, 0, 0}, {0, 0, 1});
  DrawFrame(kBlue);
  EXPECT_EQ(snapshot().countNot(kBlue & 0xFFFFFF), 0);
  DeleteObject(1);
  MakeObjectPlane(1, 4, 4);
  PositionObject(1, 0, 0, 5);
  DrawFrame(kBlue);
  EXPECT_NE(Centre(), kBlue & 0xFFFFFF);
  View({0, 0, 10}, {0, 0, 0});  // from behind
  DrawFrame(kBlue);
  EXPECT_NE(Centre(), kBlue & 0xFFFFFF);
}

TEST_F(DrawingTest, MaterialRangesDrawTheirOwnIndicesWithTheirMaterial) {
  Light({0, 0, 1}, 0);
  MakeObjectCube(1, 4);
  PositionObject(1, 0, 0, 5);
  basic3d::MeshRecord& m = MutableMesh(1);
  m.useRanges = true;
  basic3d::MaterialRange front;
  front.material = {{0, 1, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
  front.firstIndex = 0;  // the face towards the camera
  front.primitiveCount = 2;
  basic3d::MaterialRange outside = front;
  outside.firstIndex = 36;  // past the mesh's indices: drawn by nothing
  m.ranges = {outside, front};
  m.useMaterial = true;
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), 0x00FF00u);  // green material, lit head-on
  m.ranges = {outside};
  DrawFrame(kBlue);
  EXPECT_EQ(Centre(), kBlue & 0xFFFFFF);
}

TEST_F(DrawingTest, ShadowStencilDarkensMarkedPixelsOverTheWholeTarget) {
  basic3d::SetStencilMode(1);
  MakeObjectCube(1, 2);
  PositionObject(1, 0, 0, 5);
  DrawFrame(0xFFFFFFFF);
  EXPECT_EQ(snapshot().at(0, 0), 0xFFFFFFu);  // no shadow volume marked the stencil
  // Pixels marked as a shadow volume would mark them: darkened by the shade strength 64 of 255.
  device()->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFFFFFFFF, 1.0f, 0);
  basic3d::StencilStart();
  const gfx::Rect marked[] = {{0, 0, 10, 10}, {630, 470, 640, 480}};
  device()->clear(2, marked, gfx::clear::Stencil, 0, 1.0f, 1);
  basic3d::StencilEnd();
  device()->flushDraws();
  const Picture p = snapshot();
  const int shaded = 255 - (255 * 64 + 127) / 255;
  for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}}) EXPECT_NEAR(Red(p.at(x, y)), shaded, 1) << x << "," << y;
  EXPECT_EQ(p.at(320, 0), 0xFFFFFFu);
  basic3d::SetStencilMode(0);
}

}  // namespace
}  // namespace zarvo::testing
