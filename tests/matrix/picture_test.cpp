// Grid pictures checked at points whose colour follows from the scene: tile cells seen from
// above, lighting, ghost blending over a known backdrop, late grids, and a texture whose
// image went away.
#include "tests/matrix/terrain_fixture.h"

namespace zarvo::testing {
namespace {

class GridPictureTest : public TerrainTest {
 protected:
  // A flat 2 x 2 grid of 2 x 2 units under a camera 3 units above its centre, screen up = +z,
  // its tiles showing the four cells of a quadrant image.
  void FourCellGrid(int id = 1) {
    Quadrants(1, 16, {0xFFC80000, 0xFF00C800, 0xFF0000C8, 0xFFC8C800});
    MakeMatrix(id, 2, 2, 2, 2);
    PrepareMatrixTexture(id, 1, 2, 2);
    SetMatrixTile(id, 0, 0, 1);
    SetMatrixTile(id, 1, 0, 2);
    SetMatrixTile(id, 0, 1, 3);
    SetMatrixTile(id, 1, 1, 4);
    UpdateMatrix(id);
    View({1, 3, 1}, {1, 0, 1}, {0, 0, 1});
  }
  std::uint32_t PixelAt(gu::Vec3 world) {
    const gu::Vec3 s = Screen(world);
    return snapshot().at(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  void Unlit(int id) { SetMatrix(id, 0, 0, 1, 2, 0, 0, 1); }
};

TEST_F(GridPictureTest, EachTileCentreShowsItsCell) {
  FourCellGrid();
  Unlit(1);
  DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0xC80000u);
  EXPECT_EQ(PixelAt({1.5f, 0, 0.5f}), 0x00C800u);
  EXPECT_EQ(PixelAt({0.5f, 0, 1.5f}), 0x0000C8u);
  EXPECT_EQ(PixelAt({1.5f, 0, 1.5f}), 0xC8C800u);
  EXPECT_EQ(PixelAt({3, 0, 1}), 0u);  // beside the grid
}

TEST_F(GridPictureTest, WireframeUntilTexturedLeavesTileCentresEmpty) {
  MakeMatrix(1, 2, 2, 2, 2);
  Unlit(1);
  SetMatrixWireframeOn(1);
  View({1, 3, 1}, {1, 0, 1}, {0, 0, 1});
  DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.7f}), 0u);
  EXPECT_GT(snapshot().countNot(0), 0);
}

TEST_F(GridPictureTest, LightingScalesTheTexelByAmbientPlusNDotL) {
  FourCellGrid();
  gfx::Light light;
  light.type = gfx::LightType::Directional;
  light.direction = {0, -0.5f, -0.8660254f};  // n . l = 0.5 for the upward normal
  light.diffuse = {1, 1, 1, 1};
  device()->setLight(0, light);
  device()->lightEnable(0, true);
  device()->setRenderState(gfx::rs::Ambient, 0xFF404040);  // 64 / 255 = 0.251
  DrawFrame();
  const std::uint32_t red = PixelAt({0.5f, 0, 0.5f});
  EXPECT_NEAR(Channel(red, 16), 200 * (0.5 + 64.0 / 255), 2);
  EXPECT_EQ(Channel(red, 8), 0);
}

TEST_F(GridPictureTest, GhostModesBlendOverTheBackdrop) {
  struct Case {
    int mode;
    double expected;  // texel 128 over backdrop 64
  };
  const Case cases[] = {
      {0, 128 + 64 * (1 - 128 / 255.0)},
      {1, 2 * 128 * 64 / 255.0},
      {2, 128 * 128 / 255.0 + 64},
      {3, 128 + 64},
      {4, (128 * 128 + 64 * 64) / 255.0},
  };
  Solid(1, 16, 0xFF808080);
  MakeMatrix(1, 2, 2, 2, 2);
  PrepareMatrixTexture(1, 1, 1, 1);
  Unlit(1);
  View({1, 3, 1}, {1, 0, 1}, {0, 0, 1});
  for (const Case& c : cases) {
    GhostMatrixOn(1, c.mode);
    DrawFrame(0xFF404040);
    EXPECT_NEAR(Channel(PixelAt({0.5f, 0, 0.5f}), 8), c.expected, 2) << "mode " << c.mode;
  }
  GhostMatrixOff(1);
  DrawFrame(0xFF404040);
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0x808080u);
}

TEST_F(GridPictureTest, LateGridsAreDrawnAfterOrdinaryOnes) {
  Solid(1, 16, 0xFFFF0000);
  Solid(2, 16, 0xFF00FF00);
  for (int id : {1, 2}) {
    MakeMatrix(id, 2, 2, 2, 2);
    PrepareMatrixTexture(id, id, 1, 1);
    Unlit(id);
  }
  SetMatrixPriority(1, 1);  // made first, drawn last
  View({1, 3, 1}, {1, 0, 1}, {0, 0, 1});
  DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0xFF0000u);
  SetMatrixPriority(1, 0);
  DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0x00FF00u);
}

TEST_F(GridPictureTest, GridKeepsItsPictureWhenTheImageGoesAway) {
  FourCellGrid();
  Unlit(1);
  DeleteImage(1);
  for (int frame = 0; frame < 3; ++frame) DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0xC80000u);
  Solid(1, 16, 0xFFFFFFFF);  // a new image under the old number: the grid keeps the old one
  DrawFrame();
  EXPECT_EQ(PixelAt({0.5f, 0, 0.5f}), 0xC80000u);
}

TEST_F(GridPictureTest, HeightsRaiseTheSurfaceAfterUpdate) {
  // From 3 units above the centre, (0.1, 1, 0.5) lies on the ray to the ground point
  // (-0.35, 0, 0.25), beside the flat grid; raised by 1 the grid covers it.
  FourCellGrid();
  Unlit(1);
  FillMatrix(1, 1, 1);
  DrawFrame();
  EXPECT_EQ(PixelAt({0.1f, 1, 0.5f}), 0u);
  UpdateMatrix(1);
  DrawFrame();
  EXPECT_EQ(PixelAt({0.1f, 1, 0.5f}), 0xC80000u);
}

}  // namespace
}  // namespace zarvo::testing
