// Texturing of transformed and screen vertices: cube-map faces, generated coordinates, texture
// transforms and projected coordinates, coordinate sets per stage, and the stage operations of
// all eight stages. Points of one pixel sample one place, so each case reads one texel.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Sets a coordinate set's size: 3 floats is 1, 4 is 2, 1 is 3 in its two bits.
constexpr std::uint32_t TexSize3(int set) { return 1u << (16 + 2 * set); }

class Texturing : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // 2 x 2 quadrants: red, green on top; blue, white below.
    quadrants_ = makeTexture(2, 2, Format::A8R8G8B8, [](int x, int y) {
      static const std::uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
      return texels[y][x];
    });
    for (std::uint32_t a : {ss::AddressU, ss::AddressV}) {
      device->setSamplerState(0, a, static_cast<std::uint32_t>(TexAddress::Clamp));
    }
    selectTexture(0);
  }
  void TearDown() override { quadrants_->release(); }
  void selectTexture(int stage) {
    device->setTextureStageState(stage, tss::ColorOp, static_cast<std::uint32_t>(TexOp::SelectArg1));
    device->setTextureStageState(stage, tss::ColorArg1, ta::Texture);
    device->setTexture(stage, quadrants_);
  }
  // One point with the vertex format and the vertex given; its pixel.
  template <class V>
  std::uint32_t point(std::uint32_t code, const V& v, int x, int y) {
    clear();
    EXPECT_EQ(draw(PrimitiveType::PointList, code, std::vector<V>{v}, 1), Result::Ok);
    return pixel(x, y) & 0xFFFFFF;
  }
  std::uint32_t normalPoint(float nx, float ny, float nz) {
    return point(kNormalFvf, NormalVertex{0, 0, 5, nx, ny, nz}, 32, 32);
  }
  Texture* quadrants_ = nullptr;
};

// A cube map is sampled by direction: the largest component picks the face (+x, -x, +y, -y,
// +z, -z), the other two place the texel on it.
TEST_F(Texturing, CubeMapFaceSelection) {
  Texture* cube = nullptr;
  ASSERT_EQ(device->createCubeTexture(4, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube), Result::Ok);
  const std::uint32_t faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF};
  for (int f = 0; f < 6; ++f) {
    Surface* s = nullptr;
    ASSERT_EQ(cube->getCubeMapSurface(static_cast<CubeFace>(f), 0, &s), Result::Ok);
    LockedRect lr;
    ASSERT_EQ(s->lock(lr, nullptr, 0), Result::Ok);
    for (int y = 0; y < 4; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch);
      // Face 0's top half is dark, so its orientation shows.
      for (int x = 0; x < 4; ++x) row[x] = f == 0 && y < 2 ? 0xFF400000 : faces[f];
    }
    s->unlock();
    s->release();
  }
  device->setTexture(0, cube);
  struct V {
    float x, y, z, rhw, s, t, r;
  };
  const std::uint32_t code = fvf::XyzRhw | (1u << fvf::TexCountShift) | TexSize3(0);
  auto sample = [&](float s, float t, float r) { return point(code, V{5, 5, 0.5f, 1, s, t, r}, 5, 5); };
  EXPECT_EQ(sample(1, -0.5f, 0.1f), 0xFF0000u);
  EXPECT_EQ(sample(-1, 0.2f, 0.1f), 0x00FF00u);
  EXPECT_EQ(sample(0.3f, 1, -0.2f), 0x0000FFu);
  EXPECT_EQ(sample(0.3f, -1, -0.2f), 0xFFFF00u);
  EXPECT_EQ(sample(0.3f, 0.2f, 1), 0xFF00FFu);
  EXPECT_EQ(sample(0.3f, 0.2f, -1), 0x00FFFFu);
  EXPECT_EQ(sample(1, 0.9f, 0), 0x400000u);  // +y on the +x face is its top
  // Transformed vertices reflect the view off their normal: straight back at the eye is -z.
  device->setTransform(TextureTransform(0), gfxutil::MatrixIdentity());
  device->setTextureStageState(0, tss::TexCoordIndex, tci::CameraSpaceReflectionVector);
  device->setTextureStageState(0, tss::TextureTransformFlags, 3);
  EXPECT_EQ(normalPoint(0, 0, -1), 0x00FFFFu);
  EXPECT_EQ(normalPoint(-1, 0, 0), 0xFF00FFu);  // grazing: the view goes on along +z
  cube->release();
}

// Generated coordinates through a texture transform, as the engine's sphere mapping sets
// them: camera-space normal, scaled by (0.5, -0.5) and moved by 0.5 in the matrix's fourth row.
TEST_F(Texturing, CameraSpaceNormalAndPositionCoordinates) {
  Mat4 sphere = gfxutil::MatrixScaling(0.5f, -0.5f, 1);
  sphere.m[3][0] = sphere.m[3][1] = 0.5f;
  device->setTransform(TextureTransform(0), sphere);
  device->setTextureStageState(0, tss::TexCoordIndex, tci::CameraSpaceNormal);
  device->setTextureStageState(0, tss::TextureTransformFlags, 2);
  EXPECT_EQ(normalPoint(-0.6f, 0.6f, -0.5f), kRed);
  EXPECT_EQ(normalPoint(0.6f, 0.6f, -0.5f), kGreen);
  EXPECT_EQ(normalPoint(-0.6f, -0.6f, -0.5f), kBlue);
  EXPECT_EQ(normalPoint(0.6f, -0.6f, -0.5f), kWhite);
  // Position in camera space: u = x / 32 + 0.5, v = -y / 32 + 0.5 over the target.
  Mat4 screen = gfxutil::MatrixScaling(1 / 32.0f, -1 / 32.0f, 1);
  screen.m[3][0] = screen.m[3][1] = 0.5f;
  device->setTransform(TextureTransform(0), screen);
  device->setTextureStageState(0, tss::TexCoordIndex, tci::CameraSpacePosition);
  EXPECT_EQ(point(kNormalFvf, NormalVertex{-10, 10, 5, 0, 0, -1}, 22, 22), kRed);
  EXPECT_EQ(point(kNormalFvf, NormalVertex{10, -10, 5, 0, 0, -1}, 42, 42), kWhite);
}

// A transform of two-component coordinates moves them by its third row; projected
// coordinates are divided by their last component.
TEST_F(Texturing, TextureTransformsAndProjection) {
  const LitVertex v{0, 0, 5, 0, 0, -1, 0xFFFFFFFF, 0.25f, 0.25f};
  EXPECT_EQ(point(kLitFvf, v, 32, 32), kRed);
  Mat4 shift = gfxutil::MatrixIdentity();
  shift.m[2][0] = 0.5f;
  device->setTransform(TextureTransform(0), shift);
  device->setTextureStageState(0, tss::TextureTransformFlags, 2);
  EXPECT_EQ(point(kLitFvf, v, 32, 32), kGreen);
  device->setTextureStageState(0, tss::TextureTransformFlags, 0);
  EXPECT_EQ(point(kLitFvf, v, 32, 32), kRed);
  struct P {
    float x, y, z, s, t, q;
  };
  const std::uint32_t code = fvf::Xyz | (1u << fvf::TexCountShift) | TexSize3(0);
  device->setTransform(TextureTransform(0), gfxutil::MatrixIdentity());
  device->setTextureStageState(0, tss::TextureTransformFlags, 3 | ttf::Projected);
  EXPECT_EQ(point(code, P{0, 0, 5, 0.3f, 0.3f, 0.5f}, 32, 32), kWhite);
  device->setTextureStageState(0, tss::TextureTransformFlags, 3);
  EXPECT_EQ(point(code, P{0, 0, 5, 0.3f, 0.3f, 0.5f}, 32, 32), kRed);
}

// Each stage reads the coordinate set its index names.
TEST_F(Texturing, StagesReadTheirOwnCoordinateSets) {
  struct V {
    float x, y, z;
    float u0, v0, u1, v1;
  };
  const std::uint32_t code = fvf::Xyz | (2u << fvf::TexCountShift);
  const V v{0, 0, 5, 0.25f, 0.25f, 0.75f, 0.75f};
  EXPECT_EQ(point(code, v, 32, 32), kRed);
  device->setTextureStageState(0, tss::TexCoordIndex, 1);
  EXPECT_EQ(point(code, v, 32, 32), kWhite);
  // Stage 1 adds the texel at set 1's place, green at (0.75, 0.25), to stage 0's red.
  device->setTextureStageState(0, tss::TexCoordIndex, 0);
  selectTexture(1);
  device->setTextureStageState(1, tss::ColorOp, static_cast<std::uint32_t>(TexOp::Add));
  device->setTextureStageState(1, tss::ColorArg2, ta::Current);
  device->setTextureStageState(1, tss::TexCoordIndex, 1);
  for (std::uint32_t a : {ss::AddressU, ss::AddressV}) device->setSamplerState(1, a, static_cast<std::uint32_t>(TexAddress::Clamp));
  const V mixed{0, 0, 5, 0.25f, 0.25f, 0.75f, 0.25f};
  EXPECT_EQ(point(code, mixed, 32, 32), kRed | kGreen);
}

// Stage operations with the arguments beyond diffuse and texture, over all eight stages.
TEST_F(Texturing, StageOperationsAcrossEightStages) {
  device->setTexture(0, nullptr);
  struct V {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
  };
  const std::uint32_t code = fvf::XyzRhw | fvf::Diffuse | fvf::Specular;
  auto shade = [&] { return point(code, V{7, 7, 0.5f, 1, 0x40102030, 0x00405060}, 7, 7); };
  auto stage = [&](int k, TexOp op, std::uint32_t a1, std::uint32_t a2, std::uint32_t a0 = ta::Current) {
    device->setTextureStageState(k, tss::ColorOp, static_cast<std::uint32_t>(op));
    device->setTextureStageState(k, tss::ColorArg1, a1);
    device->setTextureStageState(k, tss::ColorArg2, a2);
    device->setTextureStageState(k, tss::ColorArg0, a0);
  };
  device->setRenderState(rs::TextureFactor, 0x80080808);
  // Eight stages: the diffuse colour, then seven additions of the factor.
  stage(0, TexOp::SelectArg1, ta::Diffuse, ta::Current);
  for (int k = 1; k < 8; ++k) stage(k, TexOp::Add, ta::Current, ta::TFactor);
  EXPECT_EQ(shade(), 0x102030u + 7 * 0x080808u);
  stage(4, TexOp::Disable, ta::Current, ta::Current);  // stages from the first disabled one on are off
  EXPECT_EQ(shade(), 0x102030u + 3 * 0x080808u);
  stage(1, TexOp::Disable, ta::Current, ta::Current);
  stage(0, TexOp::SelectArg1, ta::Specular, ta::Current);
  EXPECT_EQ(shade(), 0x405060u);
  // Multiply-add: arg0 + arg1 x arg2 (0x102030 x 0x080808 / 255 rounds to 0x010102).
  stage(0, TexOp::MultiplyAdd, ta::Diffuse, ta::TFactor, ta::Specular);
  EXPECT_EQ(shade(), 0x415162u);
  // Blend by the current colour's alpha (the diffuse alpha 0x40 here): factor x 64/255 plus
  // specular x 191/255.
  stage(0, TexOp::SelectArg1, ta::Diffuse, ta::Current);
  device->setTextureStageState(0, tss::AlphaArg1, ta::Diffuse);
  stage(1, TexOp::BlendCurrentAlpha, ta::TFactor, ta::Specular);
  stage(2, TexOp::Disable, ta::Current, ta::Current);
  EXPECT_TRUE(Near(shade(), 0x323E4Au));
  // Dot product of the colours as signed vectors, four times, in every channel: here above 1.
  stage(0, TexOp::DotProduct3, ta::Specular, ta::TFactor);
  stage(1, TexOp::Disable, ta::Current, ta::Current);
  EXPECT_EQ(shade(), kWhite);
  // A stage may write the temporary register, which a later stage reads.
  device->setTextureStageState(0, tss::ResultArg, ta::Temp);
  stage(0, TexOp::SelectArg1, ta::Specular, ta::Current);
  stage(1, TexOp::Add, ta::Diffuse, ta::Temp);
  stage(2, TexOp::Disable, ta::Current, ta::Current);
  EXPECT_EQ(shade(), 0x102030u + 0x405060u);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
