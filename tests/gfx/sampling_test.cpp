// Texture addressing, filtering, mip levels, render targets that are textures, 16-bit targets.
#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

// Each test starts from point sampling without blending (spriteStates(false, false)) on a target
// cleared to opaque black.
class Sampling : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    spriteStates(false, false);
    device->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0);
  }
  // Both axes get the same mode. The quads span v from 0 to 1 as well as u, so V needs setting
  // too.
  void address(TexAddress a) {
    device->setSamplerState(0, ss::AddressU, static_cast<std::uint32_t>(a));
    device->setSamplerState(0, ss::AddressV, static_cast<std::uint32_t>(a));
  }
};

// Four texels 10, 20, 30, 40 (blue) drawn over 12 pixels with u from -1 to 2.
TEST_F(Sampling, AddressModesWrapMirrorClampAndBorder) {
  // Texel x has blue 10 * (x + 1), so the blue value read back tells which texel was sampled.
  Texture* t = makeTexture(4, 1, Format::A8R8G8B8, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(10 * (x + 1)); });
  device->setTexture(0, t);
  // The border's blue channel is 255, which is what the Border row expects outside u 0..1.
  device->setSamplerState(0, ss::BorderColor, 0xFF0000FF);
  struct Case {
    TexAddress mode;
    std::uint32_t want[12];
  };
  // Tracing pixel 0: its centre is at u = -0.875, texel coordinate -3.5, texel -4. Wrap gives
  // texel 0 (10), mirror gives texel 3 (40), clamp gives texel 0 (10), and border gives 255.
  for (const Case& c : {Case{TexAddress::Wrap, {10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40}},
                        Case{TexAddress::Mirror, {40, 30, 20, 10, 10, 20, 30, 40, 40, 30, 20, 10}},
                        Case{TexAddress::Clamp, {10, 10, 10, 10, 10, 20, 30, 40, 40, 40, 40, 40}},
                        Case{TexAddress::Border, {255, 255, 255, 255, 10, 20, 30, 40, 255, 255, 255, 255}}}) {
    for (bool general : {false, true}) {
      device->forceGeneralPath(general);
      address(c.mode);
      // x from -0.5 to 11.5 covers pixels 0 to 11 in row 0 only, and u advances one texel per
      // pixel.
      quad(-0.5f, -0.5f, 11.5f, 0.5f, 0xFFFFFFFF, -1, 0, 2, 1);
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(pixel(x, 0) & 0xFF, c.want[x]) << "mode " << static_cast<int>(c.mode) << " x " << x << " general " << general;
      }
    }
  }
  t->release();
}

TEST_F(Sampling, LinearFilteringWeighsTheTwoNearestTexels) {
  Texture* t = makeTexture(2, 1, Format::A8R8G8B8, [](int x, int) { return x ? 0xFF0000C8u : 0xFF000000u; });
  device->setTexture(0, t);
  spriteStates(false, true);
  address(TexAddress::Clamp);
  // Eight pixels over two texels: pixel centres at texel positions -0.25, 0, ... 1.5 (0.25 apart).
  quad(-0.5f, -0.5f, 7.5f, 0.5f);
  // Pixel 3's centre at 3.5 lands at texel coordinate 3.5 / 4 - 0.5 = 0.375 between the two texel
  // centres, giving 0.375 * 200 = 75. The ends are clamped to 0 and 200.
  const std::uint32_t want[8] = {0, 0, 25, 75, 125, 175, 200, 200};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 0) & 0xFF, want[x]) << x;
  t->release();
}

// A texture shown at a quarter of its size uses level 2 with mip filtering, level 0 without.
TEST_F(Sampling, MipLevelsFollowTheTexelFootprint) {
  Texture* t = nullptr;
  // A level count of 0 asks for the full chain: 8, 4, 2 and 1, which is four levels.
  ASSERT_EQ(device->createTexture(8, 8, 0, 0, Format::R5G6B5, Pool::Managed, &t), Result::Ok);
  ASSERT_EQ(t->levelCount(), 4);
  const std::uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white
  for (int level = 0; level < 4; ++level) {
    LockedRect lr;
    ASSERT_EQ(t->lockRect(level, lr, nullptr, 0), Result::Ok);
    const int edge = 8 >> level;
    for (int y = 0; y < edge; ++y) {
      // Rows are addressed through the locked pitch, since a row may be longer than edge * 2
      // bytes.
      for (int x = 0; x < edge; ++x) reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch)[x] = colours[level];
    }
    t->unlockRect(level);
  }
  device->setTexture(0, t);
  quad(-0.5f, -0.5f, 1.5f, 1.5f);  // 8 texels over 2 pixels: 4 texels per pixel, level 2
  // With no mip filter set by this test, level 0 is used, and its 0xF800 expands to full red.
  EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
  // Point mip filtering picks level 2, the blue one, for four texels per pixel.
  device->setSamplerState(0, ss::MipFilter, static_cast<std::uint32_t>(TexFilter::Point));
  quad(-0.5f, -0.5f, 1.5f, 1.5f);
  EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
  // With this limit, level 3, the 1 x 1 white level, is used instead of level 2.
  device->setSamplerState(0, ss::MaxMipLevel, 3);  // the largest level allowed is 3
  quad(-0.5f, -0.5f, 1.5f, 1.5f);
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
  t->release();
}

// Drawing into a texture's level and then sampling it shows what was drawn, also when the
// level's format needs converting for sampling.
TEST_F(Sampling, RenderTargetTexturesShowWhatWasDrawnIntoThem) {
  Texture* rt = nullptr;
  ASSERT_EQ(device->createTexture(16, 16, 1, usage::RenderTarget, Format::R5G6B5, Pool::Default, &rt), Result::Ok);
  Surface* level = nullptr;
  ASSERT_EQ(rt->getSurfaceLevel(0, &level), Result::Ok);
  Surface* screen = backBuffer();
  ASSERT_EQ(device->setRenderTarget(0, level), Result::Ok);
  // Binding the texture's level shrinks the viewport to that surface.
  EXPECT_EQ(device->viewport().width, 16u);
  device->setTexture(0, nullptr);
  // Pure green and pure red survive the round trip through R5G6B5 exactly (0x07E0 and 0xF800), so
  // the later checks need no tolerance.
  ASSERT_EQ(device->clear(0, nullptr, clear::Target, 0xFF00FF00, 1, 0), Result::Ok);
  quad(-0.5f, -0.5f, 7.5f, 15.5f, 0xFFFF0000);  // the left half red
  ASSERT_EQ(device->setRenderTarget(0, screen), Result::Ok);
  device->setTexture(0, rt);
  quad(-0.5f, -0.5f, 15.5f, 15.5f);
  EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(pixel(12, 3), 0xFF00FF00u);
  // Target 0 cannot be left without a surface.
  EXPECT_EQ(device->setRenderTarget(0, nullptr), Result::InvalidCall);
  level->release();
  rt->release();
}

TEST_F(Sampling, SixteenBitTargetsTakeTheGeneralLoopsAndPack565) {
  // makeDevice replaces the device, so the states set in SetUp are set again below.
  makeDevice(Format::R5G6B5, false);
  spriteStates(true, false);
  device->setTexture(0, nullptr);
  device->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0);
  quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x80FFFFFF);  // half-transparent white over black
  LockedRect lr;
  ASSERT_EQ(backBuffer()->lock(lr, nullptr, lock::ReadOnly), Result::Ok);
  const std::uint16_t v = *static_cast<std::uint16_t*>(lr.bits);
  backBuffer()->unlock();
  // Blending 0x80 white over black gives 128 per channel. Packed that is 16 << 11 | 32 << 5 | 16,
  // or 0x8410.
  EXPECT_EQ(v, ((128 >> 3) << 11) | ((128 >> 2) << 5) | (128 >> 3));  // 128 in each channel, packed
}

TEST_F(Sampling, CubeTexturesHaveSixFacesOfLevels) {
  Texture* cube = nullptr;
  // Edge 16 with a level count of 0 gives levels 16, 8, 4, 2 and 1, which makes five.
  ASSERT_EQ(device->createCubeTexture(16, 0, 0, Format::A8R8G8B8, Pool::Managed, &cube), Result::Ok);
  EXPECT_TRUE(cube->isCube());
  EXPECT_EQ(cube->levelCount(), 5);
  Surface* face = nullptr;
  ASSERT_EQ(cube->getCubeMapSurface(CubeFace::NegativeZ, 4, &face), Result::Ok);
  EXPECT_EQ(face->width(), 1);
  EXPECT_NE(face, cube->level(0, 4));
  face->release();
  // Face index 6 lies past the six faces and is refused.
  EXPECT_EQ(cube->getCubeMapSurface(static_cast<CubeFace>(6), 0, &face), Result::InvalidCall);
  Texture* odd = nullptr;
  // An edge of 12 is refused, and the out pointer is left as nullptr.
  EXPECT_EQ(device->createCubeTexture(12, 1, 0, Format::A8R8G8B8, Pool::Managed, &odd), Result::InvalidCall);
  EXPECT_EQ(odd, nullptr);
  cube->release();
}

TEST_F(Sampling, WireframeDrawsTheEdgesOnly) {
  device->setTexture(0, nullptr);
  device->setRenderState(rs::FillMode, static_cast<std::uint32_t>(Fill::Wireframe));
  // Integer corners put the edges on pixel rows and columns 2 and 12; (9, 4) is strictly inside
  // and away from the diagonal.
  quad(2, 2, 12, 12);
  EXPECT_EQ(pixel(7, 2), 0xFFFFFFFFu);   // top edge
  EXPECT_EQ(pixel(7, 7), 0xFFFFFFFFu);   // the shared diagonal from (12, 2) to (2, 12)
  EXPECT_EQ(pixel(9, 4), 0xFF000000u);   // inside
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
