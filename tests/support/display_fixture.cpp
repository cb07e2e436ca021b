#include "tests/support/display_fixture.h"

#include <cstdlib>

#include "core/timing.h"
#include "display/device_internal.h"
#include "display/display_internal.h"

namespace zarvo::testing {

namespace gfx = platform::gfx;
namespace pw = platform::window;

void DisplayTest::SetUp() {
  setenv("ZARVO_VIDEO", "headless", 1);
  unsetenv("ZARVO_INPUT");
  unsetenv("ZARVO_CAPTURE");
  EngineTest::SetUp();
  pw::SetHeadlessPollHook([this] { clock.advance(1); });
}

void DisplayTest::TearDown() {
  EngineTest::TearDown();
  display::UseAdapterConfig(std::nullopt);
}

int DisplayTest::Open(int mode, int width, int height, int depth, std::optional<gfx::AdapterConfig> config) {
  display::UseAdapterConfig(std::move(config));
  pw::SetHeadlessPollHook([this] { clock.advance(1); });
  return OpenDisplay(mode, width, height, depth, nullptr, "");
}

gfx::Device* DisplayTest::device() { return display::CurrentDevice(); }
gfx::Graphics* DisplayTest::graphics() { return display::CurrentGraphics(); }

std::uint32_t DisplayTest::surfacePixel(int x, int y) {
  gfx::Surface* s = display::AsSurface(core().renderSurface);
  gfx::LockedRect locked;
  if (s == nullptr || s->lock(locked, nullptr, gfx::lock::ReadOnly) != gfx::Result::Ok) return 0;
  const std::uint32_t v = gfx::ReadArgb(
      s->format(), static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * (gfx::FormatBits(s->format()) / 8));
  s->unlock();
  return v;
}

int DisplayTest::countNot(std::uint32_t background) {
  gfx::Surface* s = display::AsSurface(core().renderSurface);
  int n = 0;
  for (int y = 0; y < s->height(); ++y) {
    for (int x = 0; x < s->width(); ++x) n += (surfacePixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF);
  }
  return n;
}

void DisplayTest::present() { Refresh(); }

std::uint32_t DisplayTest::framePixel(int x, int y) {
  const pw::HeadlessFrame& f = frame();
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0xDEADBEEF;
  return f.pixels[static_cast<std::size_t>(y) * f.width + x] & 0xFFFFFF;
}

gfx::AdapterConfig AdapterWithModes(std::initializer_list<std::pair<int, int>> sizes) {
  gfx::AdapterConfig config;
  config.desktop = {sizes.begin()->first, sizes.begin()->second, 60, gfx::Format::X8R8G8B8};
  for (gfx::Format f : {gfx::Format::X8R8G8B8, gfx::Format::R5G6B5}) {
    for (auto [w, h] : sizes) config.modes.push_back({w, h, 60, f});
  }
  return config;
}

}  // namespace zarvo::testing
