/*
 * Reads the display back as grids of 0xRRGGBB pixels and prepares tests that draw on the headless
 * window. A Picture is built either from the headless window's last frame or by locking a render
 * surface and converting it row by row. at() answers kOutside beyond the edges, so counts and row
 * comparisons may run over any range without bounds checks. DisplayTest forces headless video
 * before the engine comes up and hooks every window poll to advance the manual clock by 1 ms. Open
 * sets the adapter description before OpenDisplay, and TearDown clears it only after the engine is
 * torn down.
 */
#include "tests/support/display_fixture.h"

#include <cstdlib>

#include "core/timing.h"
#include "display/device_internal.h"
#include "display/display_internal.h"

namespace zarvo::testing {

namespace gfx = platform::gfx;
namespace pw = platform::window;

// ---- Picture ------------------------------------------------------------------------------------

Picture::Picture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
  // Alpha is dropped so that compared colours need no alpha byte, e.g. 0xFFFF0000 is stored as
  // 0xFF0000.
  for (std::uint32_t& p : pixels_) p &= 0xFFFFFF;
}

Picture::Picture(gfx::Surface* surface) {
  gfx::LockedRect locked;
  // With no surface or a failed lock the picture stays 0 x 0, so at() gives kOutside everywhere.
  if (surface == nullptr || surface->lock(locked, nullptr, gfx::lock::ReadOnly) != gfx::Result::Ok) return;
  width_ = surface->width();
  height_ = surface->height();
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    // Each row starts at y times the pitch, which can be more than the width in bytes, and is
    // converted from the surface's format into ARGB.
    gfx::RowToArgb(surface->format(), static_cast<std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                   &pixels_[static_cast<std::size_t>(y) * width_], width_);
  }
  // Unlocked only after every row has been copied, since locked.bits is read until then.
  surface->unlock();
  for (std::uint32_t& p : pixels_) p &= 0xFFFFFF;
}

std::uint32_t Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kOutside;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

int Picture::countNot(std::uint32_t background, int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    // The background is masked the same way as the stored pixels, so passing kRed (0xFFFF0000)
    // matches a stored 0xFF0000.
    for (int x = x0; x < x1; ++x) n += at(x, y) != (background & 0xFFFFFF) ? 1 : 0;
  }
  return n;
}

bool Picture::sameRows(const Picture& other, int top, int bottom) const {
  // Only widths must agree: rows beyond either height read kOutside, which differs from any masked
  // pixel.
  if (width_ != other.width_) return false;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (at(x, y) != other.at(x, y)) return false;
    }
  }
  return true;
}

// ---- DisplayTest --------------------------------------------------------------------------------

void DisplayTest::SetUp() {
  // The environment is set before EngineTest::SetUp, so the engine sees headless video and no
  // input or capture override.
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
  // The adapter description must be in place before OpenDisplay reads it; nullopt leaves the
  // default adapter.
  display::UseAdapterConfig(std::move(config));
  pw::SetHeadlessPollHook([this] { clock.advance(1); });
  return OpenDisplay(mode, width, height, depth, nullptr, "");
}

gfx::Device* DisplayTest::device() { return display::CurrentDevice(); }
gfx::Graphics* DisplayTest::graphics() { return display::CurrentGraphics(); }

Picture DisplayTest::snapshot() { return Picture(display::AsSurface(core().renderSurface)); }

void DisplayTest::present() { Refresh(); }

Picture DisplayTest::presented() { return Picture(frame().width, frame().height, frame().pixels); }

gfx::AdapterConfig AdapterWithModes(std::initializer_list<std::pair<int, int>> sizes) {
  gfx::AdapterConfig config;
  // The desktop takes its size from the first pair in the list.
  config.desktop = {sizes.begin()->first, sizes.begin()->second, 60, gfx::Format::X8R8G8B8};
  for (gfx::Format f : {gfx::Format::X8R8G8B8, gfx::Format::R5G6B5}) {
    for (auto [w, h] : sizes) config.modes.push_back({w, h, 60, f});
  }
  return config;
}

}  // namespace zarvo::testing
