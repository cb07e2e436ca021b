#include "tests/gfx/device_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

using Rasterise = DeviceTest;

TEST_F(Rasterise, PlaceholderQuad) {
  device->clear(0, nullptr, clear::Target, 0xFF000000, 1.0f, 0);
  spriteStates(false, false);
  EXPECT_EQ(quad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFF0000), Result::Ok);
  EXPECT_EQ(countNot(0xFF000000), 32 * 32);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
