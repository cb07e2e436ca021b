// A software device on an in-memory target, with helpers to draw quads and read pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/memory_target.h"

namespace zarvo::platform::gfx::testing {

// The pre-transformed textured vertex the 2D modules use (format 0x144, 28 bytes).
struct TexVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
constexpr std::uint32_t kTexVertexFvf = fvf::XyzRhw | fvf::Diffuse | (1u << fvf::TexCountShift);
// The line vertex (format 0x44, 20 bytes).
struct ColourVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
};
constexpr std::uint32_t kColourVertexFvf = fvf::XyzRhw | fvf::Diffuse;

// A device and the helpers; DeviceTest is the fixture around it.
struct DeviceRig {
  DeviceRig() = default;
  DeviceRig(const DeviceRig&) = delete;
  DeviceRig& operator=(const DeviceRig&) = delete;
  ~DeviceRig() { destroy(); }

  void destroy() {
    if (device) device->release();
    if (graphics) graphics->release();
    device = nullptr;
    graphics = nullptr;
  }

  void makeDevice(Format backBuffer, bool depth, int width = 64, int height = 64) {
    destroy();
    target.resize(width, height);
    graphics = Graphics::create(HeadlessAdapterConfig());
    PresentParams params;
    params.backBufferFormat = backBuffer;
    params.enableAutoDepthStencil = depth;
    params.autoDepthStencilFormat = Format::D24S8;
    params.flags = presentflag::LockableBackBuffer;
    ASSERT_EQ(graphics->createDevice(0, DeviceType::Hardware, &target, create::HardwareVertexProcessing, params,
                                     &device),
              Result::Ok);
    device->useSecondCore(false);
  }

  Surface* backBuffer() {
    Surface* s = nullptr;
    device->getBackBuffer(0, &s);
    s->release();  // the device keeps its own reference
    return s;
  }

  // Pixel (x, y) of a surface as ARGB.
  static std::uint32_t Pixel(Surface* s, int x, int y) {
    LockedRect lr;
    EXPECT_EQ(s->lock(lr, nullptr, lock::ReadOnly), Result::Ok);
    const std::uint32_t v =
        ReadArgb(s->format(), static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * (FormatBits(s->format()) / 8));
    s->unlock();
    return v;
  }
  std::uint32_t pixel(int x, int y) { return Pixel(backBuffer(), x, y); }

  // Pixels of the back buffer that differ from `background`.
  int countNot(std::uint32_t background) {
    int n = 0;
    Surface* s = backBuffer();
    for (int y = 0; y < s->height(); ++y) {
      for (int x = 0; x < s->width(); ++x) n += (Pixel(s, x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
    }
    return n;
  }

  // A texture whose texel (x, y) is `texel(x, y)`.
  template <class F>
  Texture* makeTexture(int w, int h, Format format, F texel, int levels = 1) {
    Texture* t = nullptr;
    EXPECT_EQ(device->createTexture(w, h, levels, 0, format, Pool::Managed, &t), Result::Ok);
    LockedRect lr;
    EXPECT_EQ(t->lockRect(0, lr, nullptr, 0), Result::Ok);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        WriteArgb(format, static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * (FormatBits(format) / 8),
                  texel(x, y));
      }
    }
    t->unlockRect(0);
    return t;
  }

  // A quad from (x0, y0) to (x1, y1) as a two-triangle strip, u/v over [u0, u1] x [v0, v1].
  Result quad(float x0, float y0, float x1, float y1, std::uint32_t colour = 0xFFFFFFFF, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
    TexVertex v[4] = {{x0, y0, 0.5f, 1, colour, u0, v0},
                      {x1, y0, 0.5f, 1, colour, u1, v0},
                      {x0, y1, 0.5f, 1, colour, u0, v1},
                      {x1, y1, 0.5f, 1, colour, u1, v1}};
    device->setFvf(kTexVertexFvf);
    return device->drawPrimitiveUp(PrimitiveType::TriangleStrip, 2, v, sizeof(TexVertex));
  }

  // The states the sprite module sets for its quads.
  void spriteStates(bool blend, bool linear) {
    device->setRenderState(rs::CullMode, static_cast<std::uint32_t>(Cull::None));
    device->setRenderState(rs::ZEnable, 0);
    device->setRenderState(rs::ZWriteEnable, 0);
    device->setRenderState(rs::AlphaBlendEnable, blend);
    device->setRenderState(rs::SrcBlend, static_cast<std::uint32_t>(Blend::SrcAlpha));
    device->setRenderState(rs::DestBlend, static_cast<std::uint32_t>(Blend::InvSrcAlpha));
    const auto filter = static_cast<std::uint32_t>(linear ? TexFilter::Linear : TexFilter::Point);
    device->setSamplerState(0, ss::MagFilter, filter);
    device->setSamplerState(0, ss::MinFilter, filter);
    device->setTextureStageState(0, tss::ColorOp, static_cast<std::uint32_t>(TexOp::Modulate));
    device->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    device->setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    device->setTextureStageState(0, tss::AlphaOp, static_cast<std::uint32_t>(TexOp::Modulate));
    device->setTextureStageState(0, tss::AlphaArg1, ta::Texture);
    device->setTextureStageState(0, tss::AlphaArg2, ta::Diffuse);
  }

  MemoryTarget target{64, 64};
  Graphics* graphics = nullptr;
  Device* device = nullptr;
};

class DeviceTest : public ::testing::Test, public DeviceRig {
 protected:
  void SetUp() override { makeDevice(Format::X8R8G8B8, true); }
};

}  // namespace zarvo::platform::gfx::testing
