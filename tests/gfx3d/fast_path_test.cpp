// The fused 3D loops give the same bytes as the general ones over a table of states: a lit,
// textured, fogged scene of overlapping cubes (one crossing the near plane) drawn both ways.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

struct States {
  TexFilter filter, mip;
  TexAddress address;
  TexOp colourOp, alphaOp;
  std::uint32_t arg1, arg2;
  bool blend, specular, fog, lighting;
  Cmp depth;
  bool depthWrite;
  Format target;
};

struct Frame {
  int width = 96, height = 80, repeats = 1;
  bool twoCores = false;
  bool strips = false;  // a curved sheet of strips and a cone fan instead of cube lists
  Cull cull = Cull::Ccw;
  bool depthOn = true;
};

// A sheet of 8 x 8 vertices bent about y, as seven strips of fourteen triangles.
std::vector<std::vector<LitVertex>> Sheet() {
  std::vector<std::vector<LitVertex>> strips;
  auto at = [](int i, int j) {
    const float a = (static_cast<float>(i) - 3.5f) * 0.35f, y = (static_cast<float>(j) - 3.5f) * 0.6f;
    const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(i * 30) << 16 | static_cast<std::uint32_t>(j * 30);
    return LitVertex{std::sin(a) * 2.5f, y, -std::cos(a) * 2.5f, -std::sin(a), 0, std::cos(a), colour,
                     static_cast<float>(i) / 3, static_cast<float>(j) / 3};
  };
  for (int j = 0; j < 7; ++j) {
    std::vector<LitVertex> strip;
    for (int i = 0; i < 8; ++i) strip.push_back(at(i, j)), strip.push_back(at(i, j + 1));
    strips.push_back(strip);
  }
  return strips;
}

// A cone of ten sides around y as a fan from its tip.
std::vector<LitVertex> Cone() {
  std::vector<LitVertex> fan{{0, 1.5f, 0, 0, 1, 0, 0xFFFFFFFF, 0.5f, 0}};
  for (int i = 0; i <= 10; ++i) {
    const float a = static_cast<float>(i) * 2 * kPi / 10;
    fan.push_back({std::cos(a), -1, std::sin(a), std::cos(a), 0.5f, std::sin(a), 0xFF80C0FF, static_cast<float>(i) / 10, 1});
  }
  return fan;
}

std::vector<std::uint32_t> Render(const States& st, bool general, Frame frame = {}) {
  DeviceRig rig;
  rig.makeDevice(st.target, true, frame.width, frame.height);
  Device* d = rig.device;
  d->forceGeneralPath(general);
  d->useSecondCore(frame.twoCores);
  Texture* t = rig.makeTexture(
      16, 16, Format::A8R8G8B8,
      [](int x, int y) {
        return static_cast<std::uint32_t>((x * 16 + 8) << 24 | (y * 15) << 16 | (x * 9 + y * 3) << 8 | ((x ^ y) * 17));
      },
      0);
  for (int level = 1; level < t->levelCount(); ++level) {  // each smaller level its own tint
    LockedRect lr;
    t->lockRect(level, lr, nullptr, 0);
    SurfaceDesc desc;
    t->getLevelDesc(level, desc);
    for (int y = 0; y < desc.height; ++y) {
      for (int x = 0; x < desc.width; ++x) {
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch)[x] =
            0xC0000000u | static_cast<std::uint32_t>(level * 50) << 16 | static_cast<std::uint32_t>(x * 20) << 8 | 0x30;
      }
    }
    t->unlockRect(level);
  }
  d->setTexture(0, t);
  d->setSamplerState(0, ss::MagFilter, static_cast<std::uint32_t>(st.filter));
  d->setSamplerState(0, ss::MinFilter, static_cast<std::uint32_t>(st.filter));
  d->setSamplerState(0, ss::MipFilter, static_cast<std::uint32_t>(st.mip));
  for (std::uint32_t a : {ss::AddressU, ss::AddressV}) d->setSamplerState(0, a, static_cast<std::uint32_t>(st.address));
  d->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(st.colourOp));
  d->setTextureStageState(0, tss::AlphaOp, static_cast<std::uint32_t>(st.alphaOp));
  for (std::uint32_t a : {tss::ColorArg1, tss::AlphaArg1}) d->setTextureStageState(0, a, st.arg1);
  for (std::uint32_t a : {tss::ColorArg2, tss::AlphaArg2}) d->setTextureStageState(0, a, st.arg2);
  d->setRenderState(rs::TextureFactor, 0xA0C08040);
  d->setRenderState(rs::AlphaBlendEnable, st.blend);
  d->setRenderState(rs::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
  d->setRenderState(rs::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
  d->setRenderState(rs::SpecularEnable, st.specular);
  d->setRenderState(rs::Lighting, st.lighting);
  d->setRenderState(rs::Ambient, 0xFF303030);
  d->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(st.depth));
  d->setRenderState(rs::ZWriteEnable, st.depthWrite);
  d->setRenderState(rs::FogEnable, st.fog);
  d->setRenderState(rs::FogColor, 0x206080);
  d->setRenderState(rs::FogVertexMode, static_cast<std::uint32_t>(FogMode::Linear));
  d->setRenderState(rs::FogStart, FloatBits(3));
  d->setRenderState(rs::FogEnd, FloatBits(14));
  d->setMaterial({{0.9f, 0.8f, 0.7f, 0.75f}, Grey(1), {0.6f, 0.6f, 0.6f, 1}, {}, 6});
  Light sun;
  sun.direction = {0.3f, -0.6f, 0.5f};
  sun.specular = Grey(0.7f);
  d->setLight(0, sun);
  d->lightEnable(0, true);
  Light lamp;
  lamp.type = LightType::Point;
  lamp.position = {1, 2, 2};
  lamp.diffuse = {1, 0.5f, 0.2f, 0};
  lamp.range = 20;
  lamp.attenuation0 = 1;
  lamp.attenuation1 = 0.1f;
  d->setLight(1, lamp);
  d->lightEnable(1, true);
  d->setTransform(TransformType::Projection,
                  gfxutil::MatrixPerspectiveFovLH(1.1f, static_cast<float>(frame.width) / static_cast<float>(frame.height), 1, 40));
  d->setTransform(TransformType::View, gfxutil::MatrixLookAtLH({0, 1.5f, -6}, {0, 0, 2}, {0, 1, 0}));
  d->setRenderState(rs::ZEnable, frame.depthOn);
  d->setRenderState(rs::CullMode, static_cast<std::uint32_t>(frame.cull));
  const bool farFirst = st.depth == Cmp::Greater || st.depth == Cmp::GreaterEqual;
  d->clear(0, nullptr, clear::Target | clear::ZBuffer, 0x80102030, farFirst ? 0.0f : 1.0f, 0);
  d->setFvf(kLitFvf);
  const std::vector<LitVertex> cube = Cube(true);
  const float places[][4] = {{0, 0, 2, 0.3f}, {-2.5f, 0.3f, 5, 1.1f}, {2.2f, -0.4f, 8, 2.0f},
                             {0.8f, 0.2f, 1.5f, 0.7f}, {0, 0, -4.6f, 0.2f}, {-1, -1, 12, 2.7f}};
  for (int repeat = 0; repeat < frame.repeats; ++repeat) {
    // A pixel state change now and then ends a batch while the next is collected.
    if (repeat % 10 == 9) d->setRenderState(rs::FogColor, 0x206080u + static_cast<std::uint32_t>(repeat));
    for (const auto& at : places) {
      d->setTransform(TransformType::World, gfxutil::MatrixRotationYawPitchRoll(at[3] + repeat * 0.1f, at[3] * 0.7f, 0) *
                                                gfxutil::MatrixTranslation(at[0], at[1], at[2]));
      if (frame.strips) {
        for (const auto& strip : Sheet()) {
          EXPECT_EQ(d->drawPrimitiveUp(PrimitiveType::TriangleStrip, 14, strip.data(), sizeof(LitVertex)), Result::Ok);
        }
        EXPECT_EQ(d->drawPrimitiveUp(PrimitiveType::TriangleFan, 10, Cone().data(), sizeof(LitVertex)), Result::Ok);
      } else {
        EXPECT_EQ(d->drawPrimitiveUp(PrimitiveType::TriangleList, 12, cube.data(), sizeof(LitVertex)), Result::Ok);
      }
    }
  }
  std::vector<std::uint32_t> out;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) out.push_back(rig.pixel(x, y));
  }
  t->release();
  return out;
}

TEST(FastPath3d, MatchesTheGeneralLoopsOverATableOfStates) {
  using TF = TexFilter;
  using TA = TexAddress;
  const std::vector<States> table = {
      // The engine's mesh defaults: trilinear, texture x diffuse, specular on.
      {TF::Linear, TF::Linear, TA::Wrap, TexOp::Modulate, TexOp::SelectArg1, ta::Texture, ta::Diffuse, false, true,
       true, true, Cmp::LessEqual, true, Format::X8R8G8B8},
      {TF::Point, TF::None, TA::Wrap, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Diffuse, false, false, false,
       true, Cmp::LessEqual, true, Format::A8R8G8B8},
      {TF::Linear, TF::Point, TA::Clamp, TexOp::Modulate, TexOp::Modulate, ta::Texture, ta::Current, true, true, true,
       true, Cmp::Less, true, Format::A8R8G8B8},
      {TF::Linear, TF::None, TA::Clamp, TexOp::SelectArg1, TexOp::SelectArg2, ta::Texture, ta::Diffuse, true, false,
       true, false, Cmp::Greater, false, Format::X8R8G8B8},
      {TF::Point, TF::Linear, TA::Wrap, TexOp::SelectArg2, TexOp::Modulate, ta::Texture, ta::TFactor, false, true,
       false, true, Cmp::Always, false, Format::A8R8G8B8},
      {TF::Linear, TF::Linear, TA::Wrap, TexOp::Modulate, TexOp::SelectArg1, ta::Diffuse, ta::TFactor, true, true,
       true, true, Cmp::NotEqual, true, Format::X8R8G8B8},
      {TF::Point, TF::None, TA::Clamp, TexOp::Modulate, TexOp::SelectArg1, ta::Texture, ta::Diffuse, false, true,
       true, true, Cmp::GreaterEqual, true, Format::X8R8G8B8},
      // Beyond the fused loops (mirror addressing, a complemented argument): the general loops both times.
      {TF::Linear, TF::None, TA::Mirror, TexOp::Modulate, TexOp::Modulate, ta::Texture | ta::Complement, ta::Diffuse,
       false, true, true, true, Cmp::LessEqual, true, Format::X8R8G8B8},
  };
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto fast = Render(table[i], false), general = Render(table[i], true);
    int differ = 0, drawn = 0;
    for (std::size_t p = 0; p < fast.size(); ++p) {
      differ += fast[p] != general[p];
      drawn += (general[p] & 0xFFFFFF) != 0x102030;
    }
    EXPECT_EQ(differ, 0) << "states row " << i;
    EXPECT_GT(drawn, 1000) << "states row " << i;
  }
}

// Only the vertices of triangles that can be drawn are lit on the fast path: strips and fans
// under each cull mode, partly behind the near plane and off the screen, without and with the
// depth test, draw what the general path (which lights every vertex) draws.
TEST(FastPath3d, StripsAndFansUnderEachCullModeMatchTheGeneralLoops) {
  const States lit{TexFilter::Linear, TexFilter::Linear, TexAddress::Wrap, TexOp::Modulate, TexOp::SelectArg1,
                   ta::Texture, ta::Diffuse, false, true, true, true, Cmp::LessEqual, true, Format::X8R8G8B8};
  for (Cull cull : {Cull::None, Cull::Cw, Cull::Ccw}) {
    for (bool depthOn : {true, false}) {
      Frame frame;
      frame.strips = true, frame.cull = cull, frame.depthOn = depthOn;
      const auto fast = Render(lit, false, frame), general = Render(lit, true, frame);
      int drawn = 0;
      for (std::uint32_t p : general) drawn += (p & 0xFFFFFF) != 0x102030;
      EXPECT_EQ(fast, general) << "cull " << static_cast<int>(cull) << " depth " << depthOn;
      EXPECT_GT(drawn, 500) << "cull " << static_cast<int>(cull);
    }
  }
}

// Large batches are shared with a second thread by rows, handed over while the next batch is
// collected: the picture is the one a single thread draws.
TEST(FastPath3d, TwoCoresDrawWhatOneDraws) {
  const States blended{TexFilter::Linear, TexFilter::Linear, TexAddress::Wrap, TexOp::Modulate, TexOp::Modulate,
                       ta::Texture, ta::Diffuse, true, true, true, true, Cmp::LessEqual, true, Format::X8R8G8B8};
  for (bool general : {false, true}) {
    const Frame one{320, 240, 40, false}, two{320, 240, 40, true};
    EXPECT_EQ(Render(blended, general, one), Render(blended, general, two)) << "general " << general;
  }
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
