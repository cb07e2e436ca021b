// Draw calls with arbitrary vertices, indices and states: positions and 1/w may be NaN, huge or
// negative, indices may point past the vertices. Every draw must stay inside its target (the
// sanitizers watch the memory) and fail cleanly where the input makes no sense.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"
#include "tests/fuzz/input_reader.h"

using namespace zarvo::platform::gfx;

namespace {

struct World {
  World() : target(32, 24) {
    graphics = Graphics::create(HeadlessAdapterConfig());
    PresentParams params;
    params.backBufferFormat = Format::X8R8G8B8;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params, &device);
    device->createTexture(8, 8, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    device->createRenderTarget(16, 8, Format::R5G6B5, 0, 0, true, &small);
  }
  MemoryTarget target;
  Graphics* graphics = nullptr;
  Device* device = nullptr;
  Texture* texture = nullptr;
  Surface* small = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  Device& d = *world.device;
  zarvo::fuzz::InputReader in{data, size};
  const std::uint32_t setup = in.next(), states = in.next();
  d.forceGeneralPath(setup & 1);
  Surface* back = nullptr;
  d.getBackBuffer(0, &back);
  d.setRenderTarget(0, (setup & 2) ? world.small : back);
  back->release();
  d.setTexture(0, (setup & 4) ? world.texture : nullptr);
  d.setTexture(1, (setup & 8) ? world.texture : nullptr);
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
  d.setRenderState(rs::PointSize, in.next());
  d.setFvf(0x144);
  const auto type = static_cast<PrimitiveType>(in.next() % 8);
  const std::uint32_t count = in.next() % 64;
  std::vector<std::uint8_t> vertices(in.data, in.data + in.size);
  vertices.resize(28 * 16);
  if (setup & 0x10) {
    std::vector<std::uint16_t> indices(3 * 64);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(vertices[i % vertices.size()] % 20);
    d.drawIndexedPrimitiveUp(type, 0, 16, count, indices.data(), Format::Index16, vertices.data(), 28);
  } else {
    // User memory must hold the vertices the count needs: keep to the 16 there are.
    const std::uint32_t perPrimitive[8] = {1, 1, 2, 1, 3, 1, 1, 1}, extra[8] = {0, 0, 0, 1, 0, 2, 2, 0};
    const std::uint32_t t = static_cast<std::uint32_t>(type);
    if (count * perPrimitive[t] + extra[t] <= 16) d.drawPrimitiveUp(type, count, vertices.data(), 28);
  }
  return 0;
}
