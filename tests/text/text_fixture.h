// A running text module on a 640 x 480 software device, started as OpenDisplay starts it (the
// early module group, then "Fixedsys" in character set 0), with helpers to read the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/modules.h"
#include "display/device_internal.h"
#include "platform/window/message_box.h"
#include "tests/gfx/device_fixture.h"
#include "tests/support/engine_fixture.h"
#include "text/text.h"
#include "text/text_internal.h"

namespace zarvo::testing {

namespace gfx = platform::gfx;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The fixed font's cell, and the quad each glyph is drawn as: the cell and one texel more.
constexpr int kFixedAdvance = 8;
constexpr int kFixedHeight = 15;
constexpr int kQuadWidth = kFixedAdvance + 1;
constexpr int kQuadHeight = kFixedHeight + 1;

// The back buffer's pixels as 0xRRGGBB.
class Picture {
 public:
  Picture(int width, int height, std::vector<std::uint32_t> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}
  std::uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool operator==(const Picture&) const = default;

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

class TextTest : public EngineTest {
 protected:
  void SetUp() override { StartOn(gfx::HeadlessAdapterConfig(), gfx::Format::X8R8G8B8); }

  void TearDown() override {
    EngineTest::TearDown();  // the modules let go of their device resources first
    display::SetCurrentDevice(nullptr, nullptr);
    rig.destroy();
  }

  // Brings the engine up on a device of this configuration and back-buffer format.
  void StartOn(gfx::AdapterConfig config, gfx::Format backBuffer) {
    EngineTest::SetUp();
    graphicsConfig = std::move(config);
    rig.destroy();
    rig.graphics = gfx::Graphics::create(graphicsConfig);
    rig.target.resize(kScreenWidth, kScreenHeight);
    gfx::PresentParams params;
    params.backBufferFormat = backBuffer;
    params.flags = gfx::presentflag::LockableBackBuffer;
    ASSERT_EQ(rig.graphics->createDevice(0, gfx::DeviceType::Hardware, &rig.target, gfx::create::HardwareVertexProcessing,
                                         params, &rig.device),
              gfx::Result::Ok);
    rig.device->useSecondCore(false);
    display::SetCurrentDevice(rig.graphics, rig.device);
    core().renderSurface = rig.backBuffer();
    core().displayWidth = kScreenWidth;
    core().displayHeight = kScreenHeight;
    core::ConstructEarlyGroup();
    SetTextFontWithCharacterSet("Fixedsys", 0);
  }

  void Clear(std::uint32_t colour) { rig.device->clear(0, nullptr, gfx::clear::Target, 0xFF000000 | colour, 0, 0); }

  Picture Snapshot() {
    gfx::Surface* surface = rig.backBuffer();
    gfx::LockedRect locked;
    EXPECT_EQ(surface->lock(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->width()) * surface->height());
    for (int y = 0; y < surface->height(); ++y) {
      gfx::RowToArgb(surface->format(), static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch,
                     &pixels[static_cast<std::size_t>(y) * surface->width()], surface->width());
    }
    surface->unlock();
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    return Picture(surface->width(), surface->height(), std::move(pixels));
  }

  // The picture a drawing makes on a cleared screen.
  template <class Draw>
  Picture Drawn(std::uint32_t background, Draw draw) {
    Clear(background);
    draw();
    return Snapshot();
  }

  std::uint64_t DrawCalls() const { return rig.device->drawCallCount(); }

  static std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& box : platform::window::RecordedMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  gfx::AdapterConfig graphicsConfig;
  gfx::testing::DeviceRig rig;
};

}  // namespace zarvo::testing
