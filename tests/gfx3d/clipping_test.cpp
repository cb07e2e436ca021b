// Clipping: the near plane (with attributes interpolated along clipped edges), geometry
// behind the eye, user clip planes in world space, and input that must draw nothing (or
// nothing outside the target) without failing.
#include <limits>

#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class Clipping : public SceneTest {};

// A floor at y = -1 from z = 0.1 (red) to z = 10 (blue), seen through the 90-degree camera
// whose near plane is at 1: the part before the near plane is cut off, and every row shows the
// colour of its depth z = 32 / (row - 32), as if the floor had never been clipped.
TEST_F(Clipping, NearPlaneCutsATriangleAndInterpolatesItsAttributes) {
  perspective();
  const std::vector<LitVertex> floor = {{-20, -1, 0.1f, 0, 1, 0, 0xFFFF0000, 0, 0},
                                        {20, -1, 0.1f, 0, 1, 0, 0xFFFF0000, 0, 0},
                                        {-20, -1, 10, 0, 1, 0, 0xFF0000FF, 0, 0},
                                        {20, -1, 10, 0, 1, 0, 0xFF0000FF, 0, 0}};
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, floor, 2), Result::Ok);
  for (int row : {63, 48, 40}) {
    const double z = 32.0 / (row - 32), t = (z - 0.1) / 9.9;
    const auto red = static_cast<std::uint32_t>((1 - t) * 255 + 0.5), blue = static_cast<std::uint32_t>(t * 255 + 0.5);
    EXPECT_TRUE(Near(pixel(32, row) & 0xFFFFFF, red << 16 | blue, 2)) << "row " << row;
  }
  EXPECT_EQ(pixel(32, 34) & 0xFFFFFF, 0u);  // beyond the floor's far end (z = 16)
  EXPECT_EQ(pixel(32, 20) & 0xFFFFFF, 0u);  // above the horizon
}

// Geometry reaching behind the eye is cut where it crosses the near plane, never turned
// inside out; geometry wholly behind draws nothing.
TEST_F(Clipping, GeometryBehindTheEye) {
  perspective();
  const std::vector<LitVertex> crossing = {{-20, -1, -5, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                           {20, -1, -5, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                           {-20, -1, 8, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                           {20, -1, 8, 0, 1, 0, 0xFFFFFFFF, 0, 0}};
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, crossing, 2), Result::Ok);
  // Rows 36 (depth 8) to 63 (depth about 1) are floor; nothing above.
  for (int y = 0; y < 64; ++y) EXPECT_EQ((pixel(32, y) & 0xFFFFFF) != 0, y >= 36) << "row " << y;
  clear();
  std::vector<LitVertex> behind = crossing;
  for (LitVertex& v : behind) v.z -= 20;
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, behind, 2), Result::Ok);
  EXPECT_EQ(countNot(0), 0);
}

// Clip planes are given in world space and keep the side where a x + b y + c z + d >= 0;
// clipped edges keep their interpolated colours (to the rounding of the new vertices' colours).
TEST_F(Clipping, UserClipPlanesInWorldSpace) {
  const std::vector<LitVertex> gradient = {{-10, 10, 5, 0, 0, -1, 0xFFFF0000, 0, 0},
                                           {10, 10, 5, 0, 0, -1, 0xFF00FF00, 0, 0},
                                           {-10, -10, 5, 0, 0, -1, 0xFFFF0000, 0, 0},
                                           {10, -10, 5, 0, 0, -1, 0xFF00FF00, 0, 0}};
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, gradient, 2), Result::Ok);
  const std::uint32_t unclipped = at(3, 0);
  clear();
  ASSERT_EQ(device->setClipPlane(2, {1, 0, 0, 0}), Result::Ok);
  device->setRenderState(rs::ClipPlaneEnable, 1u << 2);
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, gradient, 2), Result::Ok);
  EXPECT_EQ(at(-3, 0), 0u);
  EXPECT_TRUE(Near(at(3, 0), unclipped));
  // Moving the object leaves the plane where it is.
  clear();
  device->setTransform(TransformType::World, gfxutil::MatrixTranslation(5, 0, 0));
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, gradient, 2), Result::Ok);
  EXPECT_EQ(at(-1, 0), 0u);
  EXPECT_NE(at(1, 0), 0u);
  // A second plane (y <= 2) cuts too; disabled planes do not.
  ASSERT_EQ(device->setClipPlane(5, {0, -1, 0, 2}), Result::Ok);
  device->setRenderState(rs::ClipPlaneEnable, 1u << 2 | 1u << 5);
  clear();
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, gradient, 2), Result::Ok);
  EXPECT_NE(at(1, 1), 0u);
  EXPECT_EQ(at(1, 4), 0u);
  device->setRenderState(rs::ClipPlaneEnable, 0);
  clear();
  ASSERT_EQ(draw(PrimitiveType::TriangleStrip, kLitFvf, gradient, 2), Result::Ok);
  EXPECT_NE(at(-1, 4), 0u);
  gfxutil::Plane kept;
  ASSERT_EQ(device->getClipPlane(5, kept), Result::Ok);
  EXPECT_EQ(kept.d, 2);
  EXPECT_EQ(device->setClipPlane(6, {}), Result::InvalidCall);
}

// Lines are clipped like triangles (the far end, on row 36, is not drawn: lines leave out
// their last pixel).
TEST_F(Clipping, LinesCrossingTheNearPlane) {
  perspective();
  const std::vector<ColourPoint> line = {{0, -1, -3, 0xFFFFFFFF}, {0, -1, 8, 0xFFFFFFFF}};
  ASSERT_EQ(draw(PrimitiveType::LineList, kColourPointFvf, line, 1), Result::Ok);
  for (int y = 0; y < 64; ++y) EXPECT_EQ((pixel(32, y) & 0xFFFFFF) != 0, y > 36) << "row " << y;
}

// Degenerate triangles, positions that are not numbers or infinite, and indices past the
// vertices: nothing drawn, no failure where the call itself is sound; huge triangles stay
// inside the target.
TEST_F(Clipping, BadInputDrawsNothingAndHugeTrianglesStayInside) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<ColourPoint> bad = {
      {0, 0, 5, 0xFFFFFFFF}, {10, 10, 5, 0xFFFFFFFF}, {20, 20, 5, 0xFFFFFFFF},   // a line: degenerate
      {nan, 0, 5, 0xFFFFFFFF}, {10, 0, 5, 0xFFFFFFFF}, {0, 10, 5, 0xFFFFFFFF},  // not a number
      {inf, 0, 5, 0xFFFFFFFF}, {10, 0, 5, 0xFFFFFFFF}, {0, 10, 5, 0xFFFFFFFF},  // infinite
      {0, 0, nan, 0xFFFFFFFF}, {10, 0, 5, 0xFFFFFFFF}, {0, 10, 5, 0xFFFFFFFF},
  };
  ASSERT_EQ(draw(PrimitiveType::TriangleList, kColourPointFvf, bad, 4), Result::Ok);
  ASSERT_EQ(draw(PrimitiveType::PointList, kColourPointFvf, std::vector<ColourPoint>{bad[3], bad[6]}, 2), Result::Ok);
  EXPECT_EQ(countNot(0), 0);
  const std::uint16_t past[3] = {0, 1, 40};
  device->setFvf(kColourPointFvf);
  EXPECT_EQ(device->drawIndexedPrimitiveUp(PrimitiveType::TriangleList, 0, 12, 1, past, Format::Index16, bad.data(),
                                          sizeof(ColourPoint)),
            Result::InvalidCall);
  // A triangle larger than any screen covers it all.
  const std::vector<ColourPoint> huge = {{-1e30f, -1e30f, 5, 0xFFFFFFFF}, {1e30f, -1e30f, 5, 0xFFFFFFFF},
                                         {0, 1e30f, 5, 0xFFFFFFFF}, {-4e6f, -4e6f, 5, 0xFFFFFFFF},
                                         {4e6f, -4e6f, 5, 0xFFFFFFFF}, {0, 4e6f, 5, 0xFFFFFFFF}};
  ASSERT_EQ(draw(PrimitiveType::TriangleList, kColourPointFvf, huge, 2), Result::Ok);
  EXPECT_EQ(countNot(0), 64 * 64);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
