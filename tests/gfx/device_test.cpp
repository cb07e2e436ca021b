// The device's objects and calls: adapter queries, resources and their references, locks,
// clears, copies, state blocks, presentation and the lost device.
#include <limits>

#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

using Device9 = DeviceTest;

TEST(Adapter, ModesCapsAndFormatChecksComeFromTheConfiguration) {
  // HeadlessAdapterConfig supplies the base; the test then overrides the mode list and one cap,
  // and every query below reads back from this configuration.
  AdapterConfig config = HeadlessAdapterConfig();
  config.modes = {{640, 480, 60, Format::X8R8G8B8}, {640, 480, 75, Format::X8R8G8B8}, {800, 600, 60, Format::R5G6B5}};
  config.caps.maxTextureWidth = 1024;
  Graphics* g = Graphics::create(config);
  EXPECT_EQ(g->adapterCount(), 1);
  // Counts are per format: two of the three modes are X8R8G8B8 (60 and 75 Hz), and none use
  // A2R10G10B10.
  EXPECT_EQ(g->adapterModeCount(0, Format::X8R8G8B8), 2);
  EXPECT_EQ(g->adapterModeCount(0, Format::A2R10G10B10), 0);
  DisplayMode m;
  ASSERT_EQ(g->enumAdapterModes(0, Format::R5G6B5, 0, m), Result::Ok);
  EXPECT_EQ(m.width, 800);
  // Only one R5G6B5 mode exists, so index 1 is past the end and the call fails.
  EXPECT_EQ(g->enumAdapterModes(0, Format::R5G6B5, 1, m), Result::InvalidCall);
  Caps caps;
  ASSERT_EQ(g->deviceCaps(0, DeviceType::Hardware, caps), Result::Ok);
  EXPECT_EQ(caps.maxTextureWidth, 1024);
  EXPECT_NE(caps.deviceType, DeviceType::Hardware);  // a software device says so
  EXPECT_TRUE(caps.textureCaps & texcaps::Pow2);
  // The depth-stencil search: depth formats pass, colour and bump formats never do.
  const Format adapter = Format::X8R8G8B8;
  // Each depth format must pass both the format check as a depth-stencil surface and the match
  // against an X8R8G8B8 adapter and render target.
  for (Format f : {Format::D24S8, Format::D16, Format::D32, Format::D15S1, Format::D24X8}) {
    EXPECT_EQ(g->checkDeviceFormat(0, DeviceType::Hardware, adapter, usage::DepthStencil, ResourceType::Surface, f), Result::Ok);
    EXPECT_EQ(g->checkDepthStencilMatch(0, DeviceType::Hardware, adapter, adapter, f), Result::Ok);
  }
  // Colour, bump and palette formats are all refused as depth-stencil surfaces.
  for (Format f : {Format::R8G8B8, Format::A8R8G8B8, Format::R5G6B5, Format::V8U8, Format::P8}) {
    EXPECT_EQ(g->checkDeviceFormat(0, DeviceType::Hardware, adapter, usage::DepthStencil, ResourceType::Surface, f),
              Result::NotAvailable);
  }
  // Plain textures take these colour, luminance and compressed formats with no usage flags; P8 is
  // refused, which is why createTexture with P8 fails in a later test.
  for (Format f : {Format::A4R4G4B4, Format::A8R8G8B8, Format::L8, Format::Dxt5}) {
    EXPECT_EQ(g->checkDeviceFormat(0, DeviceType::Hardware, adapter, 0, ResourceType::Texture, f), Result::Ok);
  }
  EXPECT_EQ(g->checkDeviceFormat(0, DeviceType::Hardware, adapter, 0, ResourceType::Texture, Format::P8), Result::NotAvailable);
  g->release();
}

TEST(Adapter, CreationFailuresAreReturnedInTurnThenCreationWorks) {
  AdapterConfig config = HeadlessAdapterConfig();
  // The queue holds one failure, so only the first createDevice call returns it and the next one
  // proceeds.
  config.creationFailures = {Result::NotAvailable};
  Graphics* g = Graphics::create(config);
  MemoryTarget target(32, 32);
  PresentParams params;
  Device* d = nullptr;
  EXPECT_EQ(g->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing | create::Multithreaded,
                            params, &d),
            Result::NotAvailable);
  // A failed creation leaves the out pointer null, so the caller has nothing to release.
  EXPECT_EQ(d, nullptr);
  ASSERT_EQ(g->createDevice(0, DeviceType::Hardware, &target, create::SoftwareVertexProcessing, params, &d), Result::Ok);
  EXPECT_EQ(d->presentParams().backBufferWidth, 32);  // windowed: the client size and the desktop format
  EXPECT_EQ(d->presentParams().backBufferFormat, Format::X8R8G8B8);
  d->release();
  g->release();
}

TEST_F(Device9, TexturesAreRoundedToPowersOfTwoByTheHelperAndRefusedOtherwise) {
  int w = 100, h = 60;
  // Each side is raised to the next power of two: 100 becomes 128 and 60 becomes 64.
  RoundTextureSize(device->caps(), w, h);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  // The ratios are the part of the rounded texture the original image covers: 100 / 128 = 0.78125
  // and 60 / 64 = 0.9375.
  EXPECT_FLOAT_EQ(100.0f / w, 0.78125f);
  EXPECT_FLOAT_EQ(60.0f / h, 0.9375f);
  Texture* t = nullptr;
  // The device itself does not round: a 100 x 60 request fails instead of being enlarged.
  EXPECT_EQ(device->createTexture(100, 60, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), Result::InvalidCall);
  // A level count of 0 asks for the full chain.
  ASSERT_EQ(device->createTexture(128, 64, 0, 0, Format::A8R8G8B8, Pool::Managed, &t), Result::Ok);
  EXPECT_EQ(t->levelCount(), 8);  // 128 x 64 down to 1 x 1
  SurfaceDesc desc;
  // Level 7 is the last: widths halve 128, 64, ..., 1, and the height reaches 1 at level 6 and
  // stays there.
  ASSERT_EQ(t->getLevelDesc(7, desc), Result::Ok);
  EXPECT_EQ(desc.width, 1);
  EXPECT_EQ(desc.height, 1);
  t->release();
}

TEST_F(Device9, AbsurdSizesAndMissingArgumentsFailCleanly) {
  Texture* t = nullptr;
  Surface* s = nullptr;
  Buffer* b = nullptr;
  // A zero width is refused.
  EXPECT_EQ(device->createTexture(0, 64, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), Result::InvalidCall);
  // A side of 1 << 20 is refused as an invalid call, unlike the oversized surface below, which
  // reports OutOfMemory.
  EXPECT_EQ(device->createTexture(1 << 20, 1 << 20, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), Result::InvalidCall);
  EXPECT_EQ(device->createTexture(64, 64, 1, 0, Format::P8, Pool::Managed, &t), Result::InvalidCall);
  EXPECT_EQ(device->createRenderTarget(-5, 10, Format::X8R8G8B8, 0, 0, true, &s), Result::InvalidCall);
  // A16B16G16R16 takes 8 bytes per pixel: 16384 x 16384 x 8 = 2^31 bytes.
  EXPECT_EQ(device->createOffscreenPlainSurface(16384, 16384, Format::A16B16G16R16, Pool::SystemMem, &s),
            Result::OutOfMemory);  // 2 GiB
  // X8R8G8B8 is a colour format, so it cannot back a depth-stencil surface.
  EXPECT_EQ(device->createDepthStencilSurface(64, 64, Format::X8R8G8B8, 0, 0, false, &s), Result::InvalidCall);
  EXPECT_EQ(device->createVertexBuffer(0, 0, kTexVertexFvf, Pool::Default, &b), Result::InvalidCall);
  // A length of 0xFFFFFFFF bytes is a valid argument but too large to allocate.
  EXPECT_EQ(device->createVertexBuffer(0xFFFFFFFFu, 0, kTexVertexFvf, Pool::Default, &b), Result::OutOfMemory);
  // Every failed creation above left its out pointer at null.
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(b, nullptr);
  // A null out pointer fails even when the sizes are valid.
  EXPECT_EQ(device->createTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed, nullptr), Result::InvalidCall);
}

TEST_F(Device9, EveryHolderKeepsAReference) {
  Texture* t = makeTexture(8, 8, Format::A8R8G8B8, [](int, int) { return 0xFFFF0000u; });
  // makeTexture hands the test one reference; addRef and release return the new count.
  EXPECT_EQ(t->addRef(), 2u);
  EXPECT_EQ(t->release(), 1u);
  // Binding to stage 0 adds the device's own reference, making the count 2.
  device->setTexture(0, t);
  Surface* level = nullptr;
  ASSERT_EQ(t->getSurfaceLevel(0, &level), Result::Ok);  // a level counts on its texture
  EXPECT_EQ(t->release(), 2u);                           // the creator lets go: device and level remain
  EXPECT_EQ(level->release(), 1u);                       // only the device's reference is left
  // The texture still draws: nothing dangles.
  spriteStates(false, false);
  device->clear(0, nullptr, clear::Target, 0, 1, 0);
  // quad(-0.5, -0.5, 7.5, 7.5) maps the 8 x 8 texture one texel to one pixel, so pixel (3, 3)
  // samples the red texture held only by the device.
  quad(-0.5f, -0.5f, 7.5f, 7.5f);
  EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
  device->setTexture(0, nullptr);  // the last reference: the texture goes
}

// Locks hand out rows `pitch` bytes apart; the pitch is larger than width x bytes per pixel.
TEST_F(Device9, LocksFollowThePitchAndRectangles) {
  Surface* s = nullptr;
  // R5G6B5 takes 2 bytes per pixel, so a 10-pixel row holds 20 bytes; the pitch is checked to
  // exceed that.
  ASSERT_EQ(device->createOffscreenPlainSurface(10, 6, Format::R5G6B5, Pool::SystemMem, &s), Result::Ok);
  LockedRect whole;
  ASSERT_EQ(s->lock(whole, nullptr, 0), Result::Ok);
  EXPECT_GT(whole.pitch, 10 * 2);
  EXPECT_EQ(s->lock(whole, nullptr, 0), Result::InvalidCall);  // already locked
  s->unlock();
  // Right and bottom are exclusive, so this is the 2 x 2 block at x 4 and 5, y 2 and 3.
  const Rect part{4, 2, 6, 4};
  LockedRect lr;
  ASSERT_EQ(s->lock(lr, &part, 0), Result::Ok);
  for (int y = 0; y < 2; ++y) {
    // lr.bits points at the rectangle's top-left pixel, so column 0 is x 4; rows must step by
    // pitch, not by the rectangle's 4-byte width.
    auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch);
    row[0] = row[1] = 0xF800;  // red
  }
  s->unlock();
  // 0xF800 sets all five red bits and reads back as full red with opaque alpha.
  EXPECT_EQ(Pixel(s, 4, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(s, 5, 3), 0xFFFF0000u);
  // Pixels just right of and below the rectangle stayed at the surface's initial black, so the
  // lock wrote nowhere else.
  EXPECT_EQ(Pixel(s, 6, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(s, 4, 4), 0xFF000000u);
  const Rect outside{8, 4, 12, 6};
  // This rectangle reaches x 12 and y 6, past the 10 x 6 surface.
  EXPECT_EQ(s->lock(lr, &outside, 0), Result::InvalidCall);
  s->release();
}

TEST_F(Device9, CompressedTexturesAreStoredAsBlocksAndSampledDecoded) {
  Texture* t = nullptr;
  // An 8 x 4 DXT1 texture is two 4 x 4 blocks side by side.
  ASSERT_EQ(device->createTexture(8, 4, 1, 0, Format::Dxt1, Pool::Managed, &t), Result::Ok);
  LockedRect lr;
  ASSERT_EQ(t->lockRect(0, lr, nullptr, 0), Result::Ok);
  EXPECT_EQ(lr.pitch, 16);  // two 8-byte blocks per block row
  // Block 0: every texel colour 0 (pure red); block 1: every texel colour 1 (pure blue).
  const std::uint8_t blocks[16] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0, 0, 0, 0};
  // The block bytes go in raw; unlocking stores them as given.
  std::memcpy(lr.bits, blocks, 16);
  t->unlockRect(0);
  spriteStates(false, false);
  device->setTexture(0, t);
  // The quad maps texels one to one, so pixel (1, 1) lies in block 0 and (6, 2) in block 1, each
  // sampling its own block's decoded colour.
  quad(-0.5f, -0.5f, 7.5f, 3.5f);
  EXPECT_EQ(pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(pixel(6, 2), 0xFF0000FFu);
  t->release();
}

TEST_F(Device9, ClearsHonourRectanglesAndTheViewport) {
  // Starts from opaque black so countNot sees every later write.
  ASSERT_EQ(device->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0), Result::Ok);
  const Rect box{10, 10, 20, 20};
  // The box covers x 10 to 19 and y 10 to 19: 10 x 10 = 100 pixels.
  ASSERT_EQ(device->clear(1, &box, clear::Target, 0xFFFFFFFF, 1, 0), Result::Ok);
  EXPECT_EQ(countNot(0xFF000000), 100);  // right and bottom are exclusive
  // The viewport spans x 30 to 39 and y 30 to 34, 10 x 5 = 50 pixels.
  Viewport vp{30, 30, 10, 5, 0, 1};
  ASSERT_EQ(device->setViewport(vp), Result::Ok);
  ASSERT_EQ(device->clear(0, nullptr, clear::Target, 0xFF00FF00, 1, 0), Result::Ok);  // the viewport only
  const Rect wide{0, 0, 64, 64};
  ASSERT_EQ(device->clear(1, &wide, clear::Target, 0xFF00FF00, 1, 0), Result::Ok);    // clipped to it
  EXPECT_EQ(pixel(30, 30), 0xFF00FF00u);
  // The viewport's last pixel is (39, 34); one step past its right or left edge stays black.
  EXPECT_EQ(pixel(39, 34), 0xFF00FF00u);
  EXPECT_EQ(pixel(40, 34), 0xFF000000u);
  EXPECT_EQ(pixel(29, 30), 0xFF000000u);
  // The viewport's 50 green pixels add to the earlier 100, and the wide rectangle wrote nothing
  // outside the viewport.
  EXPECT_EQ(countNot(0xFF000000), 100 + 50);
  EXPECT_EQ(device->setViewport({60, 60, 10, 10, 0, 1}), Result::InvalidCall);  // beyond the target
  // A rectangle count of 1 with no rectangles is refused.
  EXPECT_EQ(device->clear(1, nullptr, clear::Target, 0, 1, 0), Result::InvalidCall);
  // A clear with no flags is refused.
  EXPECT_EQ(device->clear(0, nullptr, 0, 0, 1, 0), Result::InvalidCall);
}

TEST_F(Device9, DepthAndStencilClearsNeedSuchABuffer) {
  // The fixture's default device has a depth-stencil buffer, so all three flags are accepted.
  EXPECT_EQ(device->clear(0, nullptr, clear::Target | clear::ZBuffer | clear::Stencil, 0, 1, 0), Result::Ok);
  // Rebuilds the device without a depth-stencil buffer.
  makeDevice(Format::X8R8G8B8, false);
  EXPECT_EQ(device->clear(0, nullptr, clear::ZBuffer, 0, 1, 0), Result::InvalidCall);
  // The Stencil flag alone makes the call fail, even alongside Target.
  EXPECT_EQ(device->clear(0, nullptr, clear::Target | clear::Stencil, 0, 1, 0), Result::InvalidCall);
}

TEST_F(Device9, StretchCopyOfOverlappingAreasReadsTheSourceBeforeWriting) {
  Surface* rt = nullptr;
  ASSERT_EQ(device->createRenderTarget(16, 4, Format::X8R8G8B8, 0, 0, true, &rt), Result::Ok);
  LockedRect lr;
  ASSERT_EQ(rt->lock(lr, nullptr, 0), Result::Ok);
  for (int y = 0; y < 4; ++y) {
    // Each pixel encodes its own position, green holding y and blue holding x, so a copied pixel
    // shows where it came from.
    for (int x = 0; x < 16; ++x) reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch)[x] = 0xFF000000u | (y << 8) | x;
  }
  rt->unlock();
  const Rect from{0, 0, 10, 3}, to{3, 1, 13, 4};  // overlaps itself, down and to the right
  // Destination (x, y) must receive source (x - 3, y - 1); if rows were written before the later
  // source rows were read, the lower rows would hold already-moved values and the checks below
  // would fail.
  ASSERT_EQ(device->stretchRect(rt, &from, rt, &to, StretchFilter::None), Result::Ok);
  for (int y = 1; y < 4; ++y) {
    for (int x = 3; x < 13; ++x) EXPECT_EQ(Pixel(rt, x, y), 0xFF000000u | ((y - 1) << 8) | (x - 3)) << x << "," << y;
  }
  // Scaling up by two with point filtering repeats each pixel.
  const Rect small{0, 0, 2, 1}, large{0, 0, 4, 2};
  // small is 2 x 1 and large 4 x 2, a factor of two each way; row 0 of rt lay outside the earlier
  // copy, so it still holds x 0 and 1.
  ASSERT_EQ(device->stretchRect(rt, &small, backBuffer(), &large, StretchFilter::Point), Result::Ok);
  // Pixel (1, 1) maps back to source (0, 0), black with x and y both 0; (2, 0) maps to source (1,
  // 0).
  EXPECT_EQ(pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(pixel(2, 0), 0xFF000001u);
  const Rect bad{10, 0, 20, 4};
  // The source rectangle runs to x 20 on a 16-wide surface.
  EXPECT_EQ(device->stretchRect(rt, &bad, rt, nullptr, StretchFilter::None), Result::InvalidCall);
  rt->release();
}

TEST_F(Device9, RenderTargetDataGoesToSystemMemoryAndBack) {
  Surface* sys = nullptr;
  ASSERT_EQ(device->createOffscreenPlainSurface(64, 64, Format::X8R8G8B8, Pool::SystemMem, &sys), Result::Ok);
  device->clear(0, nullptr, clear::Target, 0xFF123456, 1, 0);
  // Copies the whole render target into system memory; the back buffer is then cleared so that
  // only updateSurface can bring the colour back.
  ASSERT_EQ(device->getRenderTargetData(backBuffer(), sys), Result::Ok);
  device->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0);
  const Rect part{0, 0, 8, 8};
  const int at[2] = {4, 4};
  // `at` is the destination's top-left, so the 8 x 8 source lands on x and y 4 to 11 and (12, 12)
  // stays black.
  ASSERT_EQ(device->updateSurface(sys, &part, backBuffer(), at), Result::Ok);
  EXPECT_EQ(pixel(4, 4), 0xFF123456u);
  EXPECT_EQ(pixel(11, 11), 0xFF123456u);
  EXPECT_EQ(pixel(12, 12), 0xFF000000u);
  // The same rectangle filled on the render target covers (0, 0).
  EXPECT_EQ(device->colorFill(backBuffer(), &part, 0xFFABCDEF), Result::Ok);
  EXPECT_EQ(pixel(0, 0), 0xFFABCDEFu);
  EXPECT_EQ(device->colorFill(sys, &part, 0), Result::InvalidCall);  // system memory cannot be filled
  sys->release();
}

// A recorded block holds the states set while recording (without applying them); capture
// stores the device's current values for those states, apply sets them again.
TEST_F(Device9, StateBlocksRecordCaptureAndApply) {
  ASSERT_EQ(device->beginStateBlock(), Result::Ok);
  // While recording, these calls go into the block instead of the device.
  device->setRenderState(rs::AlphaBlendEnable, 1);
  device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::Cw));
  device->setSamplerState(0, ss::MagFilter, static_cast<std::uint32_t>(TexFilter::Linear));
  StateBlock* text = nullptr;
  // text holds alpha blending on, clockwise culling and linear magnification on sampler 0.
  ASSERT_EQ(device->endStateBlock(&text), Result::Ok);
  EXPECT_EQ(device->renderState(rs::AlphaBlendEnable), 0u);  // recording changed nothing
  // A second block records the same three states; the values do not matter because capture
  // replaces them.
  EXPECT_EQ(device->beginStateBlock(), Result::Ok);
  device->setRenderState(rs::AlphaBlendEnable, 1);
  device->setRenderState(rs::CullMode, 1);
  device->setSamplerState(0, ss::MagFilter, 1);
  StateBlock* saved = nullptr;
  ASSERT_EQ(device->endStateBlock(&saved), Result::Ok);

  device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
  device->setRenderState(rs::FogEnable, 1);  // not in the blocks
  // Capture reads only the block's three states: alpha blend 0, cull None, and magnification still
  // Point since the recorded Linear was never applied.
  ASSERT_EQ(saved->capture(), Result::Ok);   // the caller's state
  // Applying text sets its three recorded values on the device.
  ASSERT_EQ(text->apply(), Result::Ok);
  EXPECT_EQ(device->renderState(rs::AlphaBlendEnable), 1u);
  EXPECT_EQ(device->renderState(rs::CullMode), static_cast<std::uint32_t>(Cull::Cw));
  EXPECT_EQ(device->samplerState(0, ss::MagFilter), static_cast<std::uint32_t>(TexFilter::Linear));
  // Fog is reset by hand; saved->apply must leave it at 0 because fog was never recorded.
  device->setRenderState(rs::FogEnable, 0);
  // Restores the values captured before text was applied.
  ASSERT_EQ(saved->apply(), Result::Ok);
  EXPECT_EQ(device->renderState(rs::AlphaBlendEnable), 0u);
  EXPECT_EQ(device->renderState(rs::CullMode), static_cast<std::uint32_t>(Cull::None));
  EXPECT_EQ(device->samplerState(0, ss::MagFilter), static_cast<std::uint32_t>(TexFilter::Point));
  EXPECT_EQ(device->renderState(rs::FogEnable), 0u);
  text->release();
  saved->release();
}

TEST_F(Device9, DrawsRejectIndicesPastTheVerticesAndDrawNothing) {
  device->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0);
  spriteStates(false, false);
  device->setTexture(0, nullptr);
  TexVertex v[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {20, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 20, 0, 1, 0xFFFFFFFF, 0, 0}};
  // Index 3 names a fourth vertex while only three exist.
  const std::uint16_t bad[3] = {0, 1, 3};
  device->setFvf(kTexVertexFvf);
  // The user-pointer draw checks each index against the 3 vertices given, so it fails before
  // drawing anything.
  EXPECT_EQ(device->drawIndexedPrimitiveUp(PrimitiveType::TriangleList, 0, 3, 1, bad, Format::Index16, v, sizeof(TexVertex)),
            Result::InvalidCall);
  Buffer* vb = nullptr;
  Buffer* ib = nullptr;
  ASSERT_EQ(device->createVertexBuffer(sizeof(v), usage::WriteOnly, kTexVertexFvf, Pool::Default, &vb), Result::Ok);
  ASSERT_EQ(device->createIndexBuffer(sizeof(bad), usage::WriteOnly, Format::Index16, Pool::Default, &ib), Result::Ok);
  void* data = nullptr;
  // A zero offset and size lock the whole buffer.
  ASSERT_EQ(vb->lock(0, 0, &data, lock::Discard), Result::Ok);
  std::memcpy(data, v, sizeof(v));
  vb->unlock();
  ASSERT_EQ(ib->lock(0, 0, &data, 0), Result::Ok);
  std::memcpy(data, bad, sizeof(bad));
  ib->unlock();
  EXPECT_EQ(vb->lock(60, 100, &data, 0), Result::InvalidCall);  // past the end
  device->setStreamSource(0, vb, 0, sizeof(TexVertex));
  device->setIndices(ib);
  // One triangle reads the stored indices 0, 1 and 3, and index 3 is beyond the 3 vertices.
  EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1), Result::InvalidCall);
  // Two triangles need six indices; the buffer holds three.
  EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 2), Result::InvalidCall);  // past the indices
  // Starting at vertex 1, one triangle needs vertices 1 to 3 of a 3-vertex buffer.
  EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 1, 1), Result::InvalidCall);  // past the vertices
  // A primitive count of zero is refused.
  EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 0), Result::InvalidCall);
  // A null vertex pointer is refused.
  EXPECT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleList, 1, nullptr, sizeof(TexVertex)), Result::InvalidCall);
  EXPECT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleList, 1, v, 4), Result::InvalidCall);  // stride too small
  // None of the rejected calls touched a pixel.
  EXPECT_EQ(countNot(0xFF000000), 0);
  // The same buffer drawn from vertex 0 succeeds, so the failures above came from their ranges and
  // not from the setup.
  ASSERT_EQ(device->drawPrimitive(PrimitiveType::TriangleList, 0, 1), Result::Ok);
  EXPECT_GT(countNot(0xFF000000), 0);
  // Unbinds both buffers before they are released.
  device->setStreamSource(0, nullptr, 0, 0);
  device->setIndices(nullptr);
  vb->release();
  ib->release();
}

TEST_F(Device9, PresentShowsTheBackBufferScaledThroughTheGammaRamp) {
  // Grey everywhere, then red in the top-left 32 x 32 quarter of the 64 x 64 back buffer.
  device->clear(0, nullptr, clear::Target, 0xFF808080, 1, 0);
  const Rect corner{0, 0, 32, 32};
  device->clear(1, &corner, clear::Target, 0xFFFF0000, 1, 0);
  ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
  EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);  // the back buffer keeps its pixels
  target.resize(128, 128);               // the client area is twice the back buffer
  GammaRamp ramp = GammaRamp::identity();
  // Each entry's high byte becomes the output: i * 128 turns 0x80 into 0x4000, high byte 0x40,
  // half the input.
  for (int i = 0; i < 256; ++i) ramp.green[i] = static_cast<std::uint16_t>(i * 128);  // green halved
  device->setGammaRamp(ramp);
  ASSERT_EQ(device->present(nullptr, nullptr), Result::Ok);
  EXPECT_EQ(target.pixel(63, 63) & 0xFFFFFF, 0xFF0000u);
  // At twice the size, target pixel (64, 64) comes from back-buffer pixel (32, 32), the grey, with
  // green 0x80 halved to 0x40; (63, 63) still comes from the red (31, 31).
  EXPECT_EQ(target.pixel(64, 64) & 0xFFFFFF, 0x804080u);
  EXPECT_EQ(pixel(40, 40), 0xFF808080u);  // gamma only on the way out
  const Rect source{0, 0, 16, 16};        // a part of the back buffer over the whole client area
  // The 16 x 16 source lies inside the red quarter and stretches over the whole 128 x 128 client
  // area, down to its last pixel.
  ASSERT_EQ(device->present(&source, nullptr), Result::Ok);
  EXPECT_EQ(target.pixel(127, 127) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Device9, ALostDeviceReportsItUntilItIsCreatedAgain) {
  EXPECT_EQ(device->testCooperativeLevel(), Result::Ok);
  // Marks this Graphics object's devices as lost.
  graphics->loseDevices();
  EXPECT_EQ(device->present(nullptr, nullptr), Result::DeviceLost);
  EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceLost);
  // Other calls keep returning Ok while lost; present and testCooperativeLevel report the loss.
  EXPECT_EQ(quad(0, 0, 10, 10), Result::Ok);  // calls still succeed while lost
  PresentParams params;
  Device* fresh = nullptr;
  // While the loss lasts, even a new device cannot be created.
  EXPECT_EQ(graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params, &fresh),
            Result::DeviceLost);
  graphics->endLoss();
  // After the loss ends, the old device reports that it needs a reset instead of Ok.
  EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);
  // This test recovers by releasing and recreating the device rather than resetting it; setting
  // device to null keeps the fixture from holding a pointer to the released object.
  device->release();
  device = nullptr;
  ASSERT_EQ(graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params, &fresh),
            Result::Ok);
  // The new device takes over the fixture's pointer.
  device = fresh;
  EXPECT_EQ(device->testCooperativeLevel(), Result::Ok);
  EXPECT_EQ(device->present(nullptr, nullptr), Result::Ok);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
