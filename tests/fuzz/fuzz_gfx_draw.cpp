// Draw calls with arbitrary vertices, indices and states: positions and 1/w may be NaN, huge or
// negative, indices may point past the vertices; transformed draws take arbitrary matrices,
// lights, fog, stencil, clip planes, generated coordinates and point sizes. Every draw must
// stay inside its target (the sanitizers watch the memory) and fail cleanly where the input
// makes no sense.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"
#include "tests/fuzz/input_reader.h"

using namespace zarvo::platform::gfx;

namespace {

// One device with its 32×24 memory target, two textures and a 16×8 render target. The static in
// LLVMFuzzerTestOneInput builds it once for the whole run, so every input draws through the same
// objects.
struct World {
  World() : target(32, 24) {
    graphics = Graphics::create(HeadlessAdapterConfig());
    PresentParams params;
    params.backBufferFormat = Format::X8R8G8B8;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params, &device);
    device->createTexture(8, 8, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    device->createCubeTexture(4, 1, 0, Format::A8R8G8B8, Pool::Managed, &cube);
    // A second render target of another size and format. Setup bit 1 picks it in place of the back
    // buffer.
    device->createRenderTarget(16, 8, Format::R5G6B5, 0, 0, true, &small);
  }
  MemoryTarget target;
  Graphics* graphics = nullptr;
  Device* device = nullptr;
  Texture *texture = nullptr, *cube = nullptr;
  Surface* small = nullptr;
};

// Vertex formats of transformed vertices: the engine's meshes, particles and level faces.
constexpr std::uint32_t kFormats[] = {0x112, 0x152, 0x1D2, 0x252, 0x042, 0x062, 0x312 | (1u << 16)};

// These states are fed by bits 8 to 28 of setup and bits 0 to 25 of states. That stays clear of
// setup bits 0 to 6, which choose targets and textures, and bits 29 to 31, which choose the
// format. The fields are wider than the states need (SrcBlend takes any of 0 to 15, for example),
// so out-of-range values reach the device.
void PreTransformedStates(Device& d, std::uint32_t setup, std::uint32_t states) {
  d.setRenderState(rs::AlphaBlendEnable, states & 1);
  d.setRenderState(rs::SrcBlend, (states >> 1) & 15);
  d.setRenderState(rs::DestBlend, (states >> 5) & 15);
  d.setRenderState(rs::ZEnable, (states >> 9) & 1);
  d.setRenderState(rs::AlphaTestEnable, (states >> 10) & 1);
  d.setRenderState(rs::AlphaFunc, (states >> 11) & 15);
  d.setRenderState(rs::CullMode, (states >> 15) & 3);
  d.setRenderState(rs::FillMode, (states >> 17) & 3);
  d.setRenderState(rs::ShadeMode, (states >> 19) & 3);
  d.setTextureStageState(0, tss::ColorOp, (states >> 21) & 31);
  d.setTextureStageState(1, tss::ColorOp, (setup >> 8) & 31);
  d.setTextureStageState(0, tss::ColorArg1, (setup >> 13) & 0x3F);
  d.setSamplerState(0, ss::AddressU, (setup >> 19) & 7);
  d.setSamplerState(0, ss::AddressV, (setup >> 22) & 7);
  d.setSamplerState(0, ss::MinFilter, (setup >> 25) & 3);
  d.setSamplerState(0, ss::MipFilter, (setup >> 27) & 3);
}

// Transforms, lights, fog, stencil, clip planes and coordinate generation from the input.
void TransformedStates(Device& d, zarvo::fuzz::InputReader& in) {
  // a supplies the lighting, fog and stencil flags, and b the stencil reference, clip and
  // coordinate fields. Every other value, including the 16 matrix entries, is read from the input
  // in this fixed order.
  const std::uint32_t a = in.next(), b = in.next();
  zarvo::platform::gfxutil::Mat4 m;
  for (auto& row : m.m) {
    for (float& v : row) v = in.real();
  }
  d.setTransform(TransformType::World, m);
  zarvo::platform::gfxutil::Mat4 projection{};
  // The projection keeps a fixed shape, with a scale of 1 to 4 taken from a's low two bits. Only
  // m[3][2] takes an arbitrary float from the input.
  projection.m[0][0] = projection.m[1][1] = 1 + (a & 3);
  projection.m[2][2] = 1.01f;
  projection.m[2][3] = 1;
  projection.m[3][2] = -in.real();
  d.setTransform(TransformType::Projection, projection);
  // The same arbitrary world matrix also becomes texture transform 0 or 1, chosen by bit 2 of a.
  d.setTransform(TextureTransform(a >> 2 & 1), m);
  d.setRenderState(rs::Lighting, a >> 3 & 1);
  d.setRenderState(rs::SpecularEnable, a >> 4 & 1);
  d.setRenderState(rs::NormalizeNormals, a >> 5 & 1);
  d.setRenderState(rs::LocalViewer, a >> 6 & 1);
  d.setRenderState(rs::FogEnable, a >> 7 & 1);
  d.setRenderState(rs::FogVertexMode, a >> 8 & 3);
  d.setRenderState(rs::FogTableMode, a >> 10 & 3);
  d.setRenderState(rs::FogStart, in.next());
  d.setRenderState(rs::FogEnd, in.next());
  d.setRenderState(rs::FogDensity, in.next());
  d.setRenderState(rs::RangeFogEnable, a >> 12 & 1);
  d.setRenderState(rs::StencilEnable, a >> 13 & 1);
  d.setRenderState(rs::TwoSidedStencilMode, a >> 14 & 1);
  d.setRenderState(rs::StencilFunc, a >> 15 & 15);
  d.setRenderState(rs::StencilPass, a >> 19 & 15);
  d.setRenderState(rs::CcwStencilPass, a >> 23 & 15);
  d.setRenderState(rs::StencilRef, b);
  d.setRenderState(rs::ClipPlaneEnable, b >> 8 & 0x7F);
  // The plane index is bits 15 to 17 of b modulo 6, so 6 and 7 wrap to planes 0 and 1.
  d.setClipPlane(static_cast<int>(b >> 15 & 7) % 6, {in.real(), in.real(), in.real(), in.real()});
  d.setRenderState(rs::PointSpriteEnable, b >> 18 & 1);
  d.setRenderState(rs::PointScaleEnable, b >> 19 & 1);
  d.setRenderState(rs::PointScaleC, in.next());
  d.setRenderState(rs::DepthBias, in.next());
  d.setRenderState(rs::SlopeScaleDepthBias, in.next());
  // Each TexCoordIndex value puts one field of b at bit 16 and up and a coordinate set in the low
  // bits. Stage 1 always uses set 1.
  d.setTextureStageState(0, tss::TexCoordIndex, (b >> 20 & 7) << 16 | (b >> 23 & 3));
  d.setTextureStageState(0, tss::TextureTransformFlags, (b >> 25 & 7) | (b >> 28 & 1) << 8);
  d.setTextureStageState(1, tss::TexCoordIndex, (b >> 29 & 3) << 16 | 1);
  Light light;
  // The type is (a >> 27) % 3 + 1, so a >> 27 = 5 gives type 3. Bits 29 to 31 overlap this field
  // and also pick the light index, 0 to 7.
  light.type = static_cast<LightType>(1 + (a >> 27) % 3);
  light.position = {in.real(), in.real(), in.real()};
  light.direction = {in.real(), in.real(), in.real()};
  light.range = in.real();
  light.attenuation1 = in.real();
  light.theta = in.real();
  light.phi = in.real();
  light.falloff = in.real();
  d.setLight(a >> 29, light);
  d.lightEnable(a >> 29, true);
  d.setMaterial({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {}, in.real()});
}

}  // namespace

// World is static and nothing here resets the device between inputs. States that one input sets
// stay until a later input sets them again, including transformed-path states during untransformed
// draws.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Device& d = *world.device;
  zarvo::fuzz::InputReader in{data, size};
  const std::uint32_t setup = in.next(), states = in.next();
  // Setup bit 0 sets forceGeneralPath, so the inputs cover the device both with and without it.
  d.forceGeneralPath(setup & 1);
  Surface* back = nullptr;
  d.getBackBuffer(0, &back);
  d.setRenderTarget(0, (setup & 2) ? world.small : back);
  // The reference obtained from getBackBuffer is released right after the target is bound.
  back->release();
  d.setTexture(0, (setup & 4) ? world.texture : nullptr);
  // Stage 1 gets the cube texture when bit 6 is also set, and the 2D texture otherwise.
  d.setTexture(1, (setup & 8) ? (setup & 0x40 ? world.cube : world.texture) : nullptr);
  PreTransformedStates(d, setup, states);
  d.setRenderState(rs::PointSize, in.next());
  const bool transformed = (setup & 0x20) != 0;
  std::uint32_t stride = 28;
  if (transformed) {
    TransformedStates(d, in);
    // (setup >> 29) is 0 to 7 over seven formats. The value 7 wraps to index 0, so the first
    // format is picked twice as often as the others.
    const std::uint32_t code = kFormats[(setup >> 29) % (sizeof kFormats / sizeof kFormats[0])];
    d.setFvf(code);
    // The stride comes from the format's own description, so vertex reads match the chosen layout.
    // The untransformed path keeps the fixed 28 that goes with its single format.
    stride = static_cast<std::uint32_t>(DescribeFvf(code).extent[0]);
  } else {
    d.setFvf(0x144);
  }
  const auto type = static_cast<PrimitiveType>(in.next() % 8);
  const std::uint32_t count = in.next() % 64;
  std::vector<std::uint8_t> vertices(in.data, in.data + in.size);
  // The input is truncated or zero-padded to exactly 16 vertices whatever its length, for example
  // 448 bytes at stride 28.
  vertices.resize(static_cast<std::size_t>(stride) * 16);
  if (setup & 0x10) {
    std::vector<std::uint16_t> indices(3 * 64);
    // Indices are taken from vertex bytes modulo 20, while the draw declares only 16 vertices.
    // Values 16 to 19 therefore point past them.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(vertices[i % vertices.size()] % 20);
    d.drawIndexedPrimitiveUp(type, 0, 16, count, indices.data(), Format::Index16, vertices.data(), stride);
  } else {
    // User memory must hold the vertices the count needs: keep to the 16 there are.
    const std::uint32_t perPrimitive[8] = {1, 1, 2, 1, 3, 1, 1, 1}, extra[8] = {0, 0, 0, 1, 0, 2, 2, 0};
    const std::uint32_t t = static_cast<std::uint32_t>(type);
    // A draw runs only if count primitives need at most 16 vertices, computed as count ×
    // perPrimitive[t] + extra[t]. For t = 4, count 5 needs 15 and draws, while count 6 needs 18
    // and is skipped. For t = 5, count 14 needs exactly 16 and draws.
    if (count * perPrimitive[t] + extra[t] <= 16) d.drawPrimitiveUp(type, count, vertices.data(), stride);
    // This runs for count 0, 5, 10 and so on, whether or not drawPrimitiveUp ran above.
    if (count % 5 == 0) d.drawQuads(vertices.data(), 4, stride);  // the 16 vertices as quads too
  }
  d.flushDraws();
  return 0;
}
