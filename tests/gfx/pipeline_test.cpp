// Per-pixel arithmetic: texture stages, alpha test, blending, depth; and the fast loops against
// the general ones over a table of states.
#include "platform/gfx/pipeline.h"
#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

// Each test draws one pixel over a known background on an A8R8G8B8 target with a depth buffer, so
// destination alpha is stored and read back.
class Pipeline : public DeviceTest {
 protected:
  void SetUp() override {
    makeDevice(Format::A8R8G8B8, true);
    // Every test starts from the sprite states with blending and linear filtering off.
    spriteStates(false, false);
  }
  // One pixel-sized quad at (1, 1) drawn over `dst` with the current states; the result.
  std::uint32_t drawOver(std::uint32_t dst, std::uint32_t colour, Texture* texture = nullptr) {
    // Clearing to dst first makes the result depend only on this draw.
    device->clear(0, nullptr, clear::Target, dst, 1.0f, 0);
    device->setTexture(0, texture);
    // 0.5 to 1.5 encloses only the centre of pixel (1, 1), the same mapping that makes -0.5 to 7.5
    // cover pixels 0 to 7.
    EXPECT_EQ(quad(0.5f, 0.5f, 1.5f, 1.5f, colour), Result::Ok);
    return pixel(1, 1);
  }
  void blend(Blend src, Blend dst, BlendOp op = BlendOp::Add) {
    // Turns blending on; the factors and operator below act only with it.
    device->setRenderState(rs::AlphaBlendEnable, 1);
    device->setRenderState(rs::SrcBlend, static_cast<std::uint32_t>(src));
    device->setRenderState(rs::DestBlend, static_cast<std::uint32_t>(dst));
    device->setRenderState(rs::BlendOp, static_cast<std::uint32_t>(op));
  }
};

// Each channel: (src x srcFactor + dst x dstFactor) / 255, rounded, at most 255.
TEST_F(Pipeline, BlendFactorsAndOperations) {
  struct Case {
    Blend src, dst;
    BlendOp op;
    std::uint32_t source, dest, want;
  };
  // s has alpha 0x80 and RGB FF 40 00; d has alpha 0xC0 and RGB 00 80 FF.
  const std::uint32_t s = 0x80FF4000, d = 0xC00080FF;
  for (Case c : {
           // For SrcAlpha over InvSrcAlpha: red (255 x 128 + 0 x 127) / 255 = 128; green (64 x 128
           // + 128 x 127) / 255 = 95.9, rounded to 0x60; alpha (128 x 128 + 192 x 127) / 255 =
           // 159.9, rounded to 0xA0. Subtract clamps negatives to zero, so 0x80 - 0xC0 and 0x40 -
           // 0x80 become 0.
           Case{Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, s, d, 0xA080607F},   // 128/255 of src
           Case{Blend::One, Blend::Zero, BlendOp::Add, s, d, s},
           Case{Blend::Zero, Blend::One, BlendOp::Add, s, d, d},
           Case{Blend::One, Blend::One, BlendOp::Add, s, d, 0xFFFFC0FF},                // saturates
           Case{Blend::SrcColor, Blend::Zero, BlendOp::Add, s, d, 0x40FF1000},          // src squared
           Case{Blend::InvSrcColor, Blend::Zero, BlendOp::Add, s, d, 0x40003000},
           Case{Blend::DestColor, Blend::Zero, BlendOp::Add, s, d, 0x60002000},
           Case{Blend::InvDestColor, Blend::Zero, BlendOp::Add, s, d, 0x20FF2000},
           Case{Blend::DestAlpha, Blend::Zero, BlendOp::Add, s, d, 0x60C03000},
           Case{Blend::InvDestAlpha, Blend::Zero, BlendOp::Add, s, d, 0x203F1000},
           Case{Blend::SrcAlphaSat, Blend::Zero, BlendOp::Add, s, d, 0x803F1000},       // min(0x80, 0x3F); alpha 1
           Case{Blend::BothSrcAlpha, Blend::Zero, BlendOp::Add, s, d, 0xA080607F},     // destination factor ignored
           Case{Blend::One, Blend::One, BlendOp::Subtract, s, d, 0x00FF0000},
           Case{Blend::One, Blend::One, BlendOp::RevSubtract, s, d, 0x400040FF},
           Case{Blend::One, Blend::One, BlendOp::Min, s, d, 0x80004000},
           Case{Blend::One, Blend::One, BlendOp::Max, s, d, 0xC0FF80FF},
       }) {
    // Blending stays on between cases and drawOver clears first, so no case sees another's output.
    blend(c.src, c.dst, c.op);
    EXPECT_EQ(drawOver(c.dest, c.source), c.want)
        << std::hex << "src " << static_cast<int>(c.src) << " dst " << static_cast<int>(c.dst) << " op "
        << static_cast<int>(c.op);
  }
}

TEST_F(Pipeline, ConstantBlendFactorComesFromItsRenderState) {
  // Both factors come from the BlendFactor state, the destination taking its complement.
  blend(Blend::BlendFactor, Blend::InvBlendFactor);
  // Per channel, red factor 0xFF takes all of the source, green 0 keeps all of the destination,
  // and blue 0x80 keeps 255 x 127 / 255 = 127 = 0x7F of the destination blue.
  device->setRenderState(rs::BlendFactor, 0x00FF0080);
  // red from the source, green from the destination, blue halfway
  EXPECT_EQ(drawOver(0xFF0000FF, 0xFFFF0000) & 0xFFFFFF, 0xFF007Fu);
}

TEST_F(Pipeline, AlphaTestComparesAgainstTheReferenceByte) {
  struct Case {
    Cmp func;
    std::uint32_t alpha;
    bool drawn;
  };
  device->setRenderState(rs::AlphaTestEnable, 1);
  device->setRenderState(rs::AlphaRef, 0x180);  // only the low byte counts: 128
  for (Case c : {Case{Cmp::GreaterEqual, 128, true}, Case{Cmp::GreaterEqual, 127, false}, Case{Cmp::Greater, 128, false},
                 Case{Cmp::Greater, 129, true}, Case{Cmp::Less, 127, true}, Case{Cmp::Less, 128, false},
                 Case{Cmp::Equal, 128, true}, Case{Cmp::NotEqual, 128, false}, Case{Cmp::LessEqual, 128, true},
                 Case{Cmp::Never, 128, false}, Case{Cmp::Always, 0, true}}) {
    device->setRenderState(rs::AlphaFunc, static_cast<std::uint32_t>(c.func));
    // The colour is white with the case's alpha; with blending off over black, the pixel equals it
    // only if the alpha test passed.
    const std::uint32_t colour = c.alpha << 24 | 0x00FFFFFF;
    EXPECT_EQ(drawOver(0xFF000000, colour) == colour, c.drawn)
        << "func " << static_cast<int>(c.func) << " alpha " << c.alpha;
  }
}

TEST_F(Pipeline, TextureStageOperations) {
  struct Case {
    TexOp op;
    std::uint32_t arg1, arg2, want;
  };
  // texture 0x80 40 C0 20 (argb), diffuse 0xFF 80 80 80, factor 0x40 10 20 30
  Texture* t = makeTexture(1, 1, Format::A8R8G8B8, [](int, int) { return 0x8040C020u; });
  // TFactor arguments read this value.
  device->setRenderState(rs::TextureFactor, 0x40102030);
  for (Case c : {
           // Modulate worked: red 0x40 x 0x80 / 255 = 32.1, giving 0x20, and green 0xC0 x 0x80 /
           // 255 = 96.4, giving 0x60; Modulate2x and 4x scale that and saturate at 0xFF, and
           // Subtract clamps blue 0x20 - 0x30 to 0.
           Case{TexOp::SelectArg1, ta::Texture, ta::Diffuse, 0x8040C020},
           Case{TexOp::SelectArg2, ta::Texture, ta::Diffuse, 0xFF808080},
           Case{TexOp::Modulate, ta::Texture, ta::Diffuse, 0x80206010},
           Case{TexOp::Modulate2x, ta::Texture, ta::Diffuse, 0xFF40C020},
           Case{TexOp::Modulate4x, ta::Texture, ta::Diffuse, 0xFF80FF40},
           Case{TexOp::Add, ta::Texture, ta::TFactor, 0xC050E050},
           Case{TexOp::AddSigned, ta::Texture, ta::Diffuse, 0xFF40C020},
           Case{TexOp::Subtract, ta::Texture, ta::TFactor, 0x4030A000},
           Case{TexOp::BlendTextureAlpha, ta::Texture, ta::Diffuse, 0xBF60A050},  // 128/255 of the texture
           Case{TexOp::Modulate, ta::Texture | ta::Complement, ta::Diffuse, 0x7F602070},
           Case{TexOp::SelectArg1, ta::Texture | ta::AlphaReplicate, ta::Diffuse, 0x80808080},
       }) {
    // Colour and alpha get the same operation and arguments, so want checks all four channels of
    // one formula.
    for (std::uint32_t state : {tss::ColorOp, tss::AlphaOp}) device->setTextureStageState(0, state, static_cast<std::uint32_t>(c.op));
    device->setTextureStageState(0, tss::ColorArg1, c.arg1);
    device->setTextureStageState(0, tss::AlphaArg1, c.arg1);
    device->setTextureStageState(0, tss::ColorArg2, c.arg2);
    device->setTextureStageState(0, tss::AlphaArg2, c.arg2);
    // drawOver's colour 0xFF808080 is the Diffuse argument.
    EXPECT_EQ(drawOver(0, 0xFF808080, t), c.want) << "op " << static_cast<int>(c.op) << std::hex;
  }
  t->release();
}

TEST_F(Pipeline, SecondStageWorksOnTheFirstStagesResult) {
  Texture* t0 = makeTexture(1, 1, Format::A8R8G8B8, [](int, int) { return 0xFF804020u; });
  Texture* t1 = makeTexture(1, 1, Format::A8R8G8B8, [](int, int) { return 0xFF101010u; });
  // Stage 0 keeps its other arguments, and its SelectArg1 passes texture 0's colour on as Current.
  device->setTexture(1, t1);
  device->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(TexOp::SelectArg1));
  device->setTextureStageState(1, tss::ColorOp, static_cast<std::uint32_t>(TexOp::Add));
  device->setTextureStageState(1, tss::ColorArg1, ta::Texture);
  device->setTextureStageState(1, tss::ColorArg2, ta::Current);
  // 0x804020 from stage 0 plus 0x101010 from texture 1 gives 0x905030; alpha is masked because
  // only colour operations were set.
  EXPECT_EQ(drawOver(0, 0xFFFFFFFF, t0) & 0xFFFFFF, 0x905030u);
  t0->release();
  t1->release();
}

// With no texture on the stage, the TEXTURE argument reads white: the default stage states
// draw untextured primitives in their vertex colour (as the 2D module's lines expect).
TEST_F(Pipeline, MissingTextureReadsAsWhite) {
  DeviceState defaults;
  // Copies the device's default stage values into stage 0, replacing the sprite states SetUp set.
  defaults.setDefaults(true);
  for (std::uint32_t state : {tss::ColorOp, tss::ColorArg1, tss::ColorArg2, tss::AlphaOp, tss::AlphaArg1}) {
    device->setTextureStageState(0, state, defaults.stage[0][state]);
  }
  // No texture is bound, so the result is the vertex colour alone.
  EXPECT_EQ(drawOver(0, 0xFF123456) & 0xFFFFFF, 0x123456u);
}

TEST_F(Pipeline, DepthTestKeepsTheNearerQuad) {
  device->setRenderState(rs::ZEnable, 1);
  device->setRenderState(rs::ZWriteEnable, 1);
  // Depth is cleared to 1.0, so the first quad at 0.25 passes.
  device->clear(0, nullptr, clear::Target | clear::ZBuffer, 0, 1.0f, 0);
  auto draw = [&](float z, std::uint32_t colour) {
    TexVertex v[4] = {{0, 0, z, 1, colour, 0, 0}, {8, 0, z, 1, colour, 0, 0}, {0, 8, z, 1, colour, 0, 0}, {8, 8, z, 1, colour, 0, 0}};
    device->setFvf(kTexVertexFvf);
    ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, v, sizeof(TexVertex)), Result::Ok);
  };
  draw(0.25f, 0xFFFF0000);
  draw(0.75f, 0xFF00FF00);  // behind: rejected
  EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
  draw(0.25f, 0xFF0000FF);  // equal passes LESSEQUAL
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
  device->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(Cmp::Less));
  // With Less, a quad at the stored depth 0.25 fails, so the blue stays.
  draw(0.25f, 0xFFFFFFFF);
  EXPECT_EQ(pixel(3, 3), 0xFF0000FFu);
}

// The fused loops give the same bytes as the general ones for every state they take.
TEST(FastPath, MatchesTheGeneralLoopsOverATableOfStates) {
  // One row of blend, filter, addressing, stage and target settings for the comparison.
  struct States {
    bool blend, linear;
    TexAddress address;
    TexOp colourOp, alphaOp;
    std::uint32_t arg1, arg2;
    Format target;
  };
  const std::vector<States> table = {
      {false, false, TexAddress::Clamp, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Diffuse, Format::A8R8G8B8},
      {true, false, TexAddress::Clamp, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Diffuse, Format::A8R8G8B8},
      {true, true, TexAddress::Clamp, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Diffuse, Format::X8R8G8B8},
      {true, true, TexAddress::Wrap, TexOp::Modulate, TexOp::SelectArg1, ta::Texture, ta::Diffuse, Format::A8R8G8B8},
      {false, true, TexAddress::Wrap, TexOp::SelectArg1, TexOp::SelectArg1, ta::Texture, ta::Diffuse, Format::X8R8G8B8},
      {true, false, TexAddress::Wrap, TexOp::SelectArg2, TexOp::Modulate, ta::Texture, ta::TFactor, Format::A8R8G8B8},
      {true, false, TexAddress::Clamp, TexOp::SelectArg1, TexOp::SelectArg1, ta::Diffuse, ta::Texture, Format::X8R8G8B8},
      {false, true, TexAddress::Mirror, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Diffuse, Format::A8R8G8B8},
  };
  // Each call builds a new DeviceRig, so the two renderings of a row share no state except the
  // SIMD limit.
  auto render = [](const States& st, bool general) {
    DeviceRig t;
    t.makeDevice(st.target, false, 96, 96);
    Device* d = t.device;
    // true selects the general loops; false leaves the device free to use the fused ones.
    d->forceGeneralPath(general);
    // The background has alpha 0x80, so blending on A8R8G8B8 targets reads a destination alpha
    // that is neither 0 nor 0xFF.
    d->clear(0, nullptr, clear::Target, 0x80305070, 1, 0);
    Texture* tex = t.makeTexture(16, 16, Format::A8R8G8B8, [](int x, int y) {
      // Every channel changes with x or y, so a wrong texel, filter weight or address mode changes
      // some pixel.
      return static_cast<std::uint32_t>((x * 16) << 24 | (y * 15) << 16 | (x * 9 + y * 3) << 8 | ((x ^ y) * 17));
    });
    t.spriteStates(st.blend, st.linear);
    for (std::uint32_t a : {ss::AddressU, ss::AddressV}) d->setSamplerState(0, a, static_cast<std::uint32_t>(st.address));
    d->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(st.colourOp));
    d->setTextureStageState(0, tss::AlphaOp, static_cast<std::uint32_t>(st.alphaOp));
    for (std::uint32_t a : {tss::ColorArg1, tss::AlphaArg1}) d->setTextureStageState(0, a, st.arg1);
    for (std::uint32_t a : {tss::ColorArg2, tss::AlphaArg2}) d->setTextureStageState(0, a, st.arg2);
    d->setRenderState(rs::TextureFactor, 0x9060C0F0);
    d->setTexture(0, tex);
    // one to one, scaled, shifted by a fraction, tinted, rotated and beyond the texture
    t.quad(-0.5f, -0.5f, 15.5f, 15.5f);
    t.quad(20.25f, 3.5f, 61.75f, 30.5f, 0xC0FF8040);
    t.quad(2.3f, 40.6f, 18.3f, 56.6f, 0x80FFFFFF, 0.1f, 0.2f, 1.1f, 1.2f);
    // Texture coordinates from -1.5 to 3.0 run beyond the texture and exercise the row's
    // addressing mode.
    t.quad(30, 40, 90, 90, 0xFFFFFFFF, -1.5f, -1.0f, 2.5f, 3.0f);
    TexVertex rotated[4] = {{70, 2, 0, 1, 0xFFFFFFFF, 0, 0}, {92, 14, 0, 1, 0xFFFFFFFF, 1, 0},
                            {58, 24, 0, 1, 0xFFFFFFFF, 0, 1}, {80, 36, 0, 1, 0xFFFFFFFF, 1, 1}};
    d->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, rotated, sizeof(TexVertex));
    d->setTexture(0, nullptr);
    // An untextured quad after unbinding covers the missing-texture case.
    t.quad(4, 60, 24, 90, 0x80FF0000);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 96; ++y) {
      for (int x = 0; x < 96; ++x) out.push_back(t.pixel(x, y));
    }
    tex->release();
    return out;
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The general result is rendered once per row and compared against each vector width.
    const auto general = render(table[i], true);
    for (int bits : {512, 256, 128}) {  // each vector width the processor has (and narrower ones)
      // Lower limits make the fast path use its narrower loops.
      LimitFastSimd(bits);
      const auto fast = render(table[i], false);
      int differ = 0;
      // Counts the mismatched pixels over all 96 x 96.
      for (std::size_t p = 0; p < fast.size(); ++p) differ += fast[p] != general[p];
      EXPECT_EQ(differ, 0) << "states row " << i << ", vectors of " << bits << " bits";
    }
    // Restores the widest limit so the next row and later tests start unrestricted.
    LimitFastSimd(512);
  }
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
