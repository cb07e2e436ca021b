// Rasterising transformed primitives: culling by winding, flat and Gouraud shading, wireframe
// and point fill (clipped edges are not outlined), point sprites with point scale and size
// limits.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class Primitives : public SceneTest {};

// quad() runs clockwise on screen; a mirroring world transform turns it counter-clockwise.
TEST_F(Primitives, CullingByWindingOnScreen) {
  struct Case {
    Cull cull;
    bool mirrored, drawn;
  };
  for (Case c : {Case{Cull::None, false, true}, Case{Cull::Ccw, false, true}, Case{Cull::Cw, false, false},
                 Case{Cull::Ccw, true, false}, Case{Cull::Cw, true, true}}) {
    device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(c.cull));
    device->setTransform(TransformType::World, c.mirrored ? gfxutil::MatrixScaling(-1, 1, 1) : gfxutil::MatrixIdentity());
    clear();
    ASSERT_EQ(drawQuad(-5, -5, 5, 5, 10), Result::Ok);
    EXPECT_EQ(at(0, 0) != 0, c.drawn) << "cull " << static_cast<int>(c.cull) << " mirrored " << c.mirrored;
  }
}

TEST_F(Primitives, FlatShadingTakesTheFirstVertexColour) {
  const std::vector<LitVertex> tri = {{-20, 20, 10, 0, 0, -1, 0xFFFF0000, 0, 0},
                                      {20, 20, 10, 0, 0, -1, 0xFF00FF00, 0, 0},
                                      {0, -20, 10, 0, 0, -1, 0xFF0000FF, 0, 0}};
  ASSERT_EQ(draw(PrimitiveType::TriangleList, kLitFvf, tri, 1), Result::Ok);
  const std::uint32_t centre = at(0, 7);
  EXPECT_TRUE(Near(centre, 0x555555, 3));  // a third of each at the centroid
  device->setRenderState(rs::ShadeMode, static_cast<std::uint32_t>(Shade::Flat));
  clear();
  ASSERT_EQ(draw(PrimitiveType::TriangleList, kLitFvf, tri, 1), Result::Ok);
  EXPECT_EQ(at(0, 7), 0xFF0000u);
  EXPECT_EQ(at(10, 15), 0xFF0000u);
  // A clipped flat triangle keeps the first vertex's colour on the new vertices too.
  device->setClipPlane(0, {0, -1, 0, 10});
  device->setRenderState(rs::ClipPlaneEnable, 1);
  clear();
  ASSERT_EQ(draw(PrimitiveType::TriangleList, kLitFvf, std::vector<LitVertex>{tri[2], tri[0], tri[1]}, 1), Result::Ok);
  EXPECT_EQ(at(0, 5), 0x0000FFu);
  EXPECT_EQ(at(0, 15), 0u);
}

// Wireframe draws a triangle's edges; where a clip plane cuts it, the cut is not outlined.
// Point fill draws its vertices.
TEST_F(Primitives, WireframeAndPointFill) {
  device->setRenderState(rs::FillMode, static_cast<std::uint32_t>(Fill::Wireframe));
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 10), Result::Ok);
  EXPECT_NE(at(-10, 0), 0u);  // left edge
  EXPECT_NE(at(0, 10), 0u);   // top edge
  EXPECT_EQ(at(-5, 3), 0u);   // inside, off the diagonal
  device->setClipPlane(0, {1, 0, 0, 0});  // keep x >= 0
  device->setRenderState(rs::ClipPlaneEnable, 1);
  clear();
  ASSERT_EQ(drawQuad(-10, -10, 10, 10, 10), Result::Ok);
  EXPECT_EQ(at(-10, 0), 0u);
  EXPECT_EQ(at(0, 4), 0u);     // along the cut
  EXPECT_NE(at(0, 10), 0u);    // the top edge from the cut on
  EXPECT_NE(at(9, -10), 0u);   // the bottom edge
  device->setRenderState(rs::ClipPlaneEnable, 0);
  device->setRenderState(rs::FillMode, static_cast<std::uint32_t>(Fill::Point));
  clear();
  ASSERT_EQ(drawQuad(-10, -10, 9, 9, 10), Result::Ok);
  EXPECT_EQ(countNot(0), 4);
  EXPECT_NE(at(-10, 9), 0u);
  EXPECT_NE(at(9, -10), 0u);
}

// Point sprites: texture coordinates run 0..1 across the point in every stage. Scaled points
// are viewport height x size x sqrt(1 / (A + B d + C d^2)) pixels at eye distance d, kept
// between the minimum and maximum sizes.
TEST_F(Primitives, PointSpritesScaleAndLimits) {
  Texture* quadrants = makeTexture(2, 2, Format::A8R8G8B8, [](int x, int y) {
    static const std::uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    return texels[y][x];
  });
  device->setTexture(0, quadrants);
  device->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(TexOp::SelectArg1));
  device->setRenderState(rs::PointSpriteEnable, 1);
  device->setRenderState(rs::PointSize, FloatBits(8));
  const std::vector<ColourPoint> one = {{0, 0, 4, 0xFFFFFFFF}};
  ASSERT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, one, 1), Result::Ok);
  EXPECT_EQ(countNot(0), 64);
  EXPECT_EQ(at(-4, 4), 0xFF0000u);   // top left of the sprite
  EXPECT_EQ(at(3, -3), 0xFFFFFFu);   // bottom right
  device->setRenderState(rs::PointScaleEnable, 1);
  device->setRenderState(rs::PointScaleA, 0);
  device->setRenderState(rs::PointScaleC, FloatBits(1));
  device->setRenderState(rs::PointSize, FloatBits(0.25f));  // 64 x 0.25 / 4 = 4 pixels
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, one, 1), Result::Ok);
  EXPECT_EQ(countNot(0), 16);
  device->setRenderState(rs::PointSizeMax, FloatBits(2));
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, one, 1), Result::Ok);
  EXPECT_EQ(countNot(0), 4);
  device->setRenderState(rs::PointSizeMax, FloatBits(64));
  device->setRenderState(rs::PointSizeMin, FloatBits(6));
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, one, 1), Result::Ok);
  EXPECT_EQ(countNot(0), 36);
  // A size in the vertex takes the place of the state's.
  struct Sized {
    float x, y, z, size;
    std::uint32_t colour;
  };
  device->setRenderState(rs::PointSizeMin, FloatBits(1));
  clear();
  ASSERT_EQ(draw(PrimitiveType::PointList, fvf::Xyz | fvf::PSize | fvf::Diffuse,
                 std::vector<Sized>{{0, 0, 4, 0.125f, 0xFFFFFFFF}}, 1),
            Result::Ok);
  EXPECT_EQ(countNot(0), 4);
  quadrants->release();
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
