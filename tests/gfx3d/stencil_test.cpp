// Stencil: every operation on the pass, fail and depth-fail paths, reference and masks,
// two-sided operation by winding, and stencil buffers of other widths. Stored values are read
// back by drawing with "equal to the expected value".
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class Stencil : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    device->setRenderState(rs::StencilEnable, 1);
  }
  void ops(Cmp func, StencilOp fail, StencilOp depthFail, StencilOp pass) {
    device->setRenderState(rs::StencilFunc, static_cast<std::uint32_t>(func));
    device->setRenderState(rs::StencilFail, static_cast<std::uint32_t>(fail));
    device->setRenderState(rs::StencilZFail, static_cast<std::uint32_t>(depthFail));
    device->setRenderState(rs::StencilPass, static_cast<std::uint32_t>(pass));
  }
  // Draws a quad at depth z changing only the stencil.
  void mark(float x0, float x1, float z = 10) {
    device->setRenderState(rs::ColorWriteEnable, 0);
    ASSERT_EQ(drawQuad(x0, -10, x1, 10, z), Result::Ok);
    device->setRenderState(rs::ColorWriteEnable, 0xF);
  }
  // Whether the stored stencil value at world (x, 0) is `value`.
  bool holds(float x, std::uint32_t value) {
    const std::uint32_t saved[] = {device->renderState(rs::StencilFunc), device->renderState(rs::StencilPass),
                                   device->renderState(rs::StencilRef), device->renderState(rs::ZEnable),
                                   device->renderState(rs::TwoSidedStencilMode), device->renderState(rs::StencilMask)};
    device->clear(0, nullptr, clear::Target, 0, 1, 0);
    ops(Cmp::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep);
    device->setRenderState(rs::StencilRef, value);
    device->setRenderState(rs::StencilMask, 0xFF);
    device->setRenderState(rs::ZEnable, 0);
    device->setRenderState(rs::TwoSidedStencilMode, 0);
    EXPECT_EQ(drawQuad(-30, -30, 30, 30, 1, 0xFF00FF00), Result::Ok);
    const bool equal = at(x, 0) == 0x00FF00u;
    const std::uint32_t codes[] = {rs::StencilFunc, rs::StencilPass, rs::StencilRef, rs::ZEnable,
                                   rs::TwoSidedStencilMode, rs::StencilMask};
    for (int i = 0; i < 6; ++i) device->setRenderState(codes[i], saved[i]);
    return equal;
  }
  void clearStencil(std::uint32_t value) {
    ASSERT_EQ(device->clear(0, nullptr, clear::Target | clear::ZBuffer | clear::Stencil, 0, 1, value), Result::Ok);
  }
};

// Two-sided stencil: clockwise primitives take the ordinary operations, counter-clockwise ones
// the CCW ones: incrementing on one side and decrementing (wrapping) on the other leaves 1, 0
// and 255 where they cover one, both or only the other.
TEST_F(Stencil, TwoSidedIncrementAndDecrement) {
  device->setRenderState(rs::TwoSidedStencilMode, 1);
  ops(Cmp::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Incr);
  device->setRenderState(rs::CcwStencilFunc, static_cast<std::uint32_t>(Cmp::Always));
  device->setRenderState(rs::CcwStencilPass, static_cast<std::uint32_t>(StencilOp::Decr));
  mark(-20, 4);   // clockwise on screen
  mark(20, -4);   // the same quad mirrored: counter-clockwise
  EXPECT_TRUE(holds(-12, 1));
  EXPECT_TRUE(holds(0, 0));
  EXPECT_TRUE(holds(12, 255));
  // Without two-sided mode both windings take the ordinary operations.
  clearStencil(0);
  device->setRenderState(rs::TwoSidedStencilMode, 0);
  mark(-20, 4);
  mark(20, -4);
  EXPECT_TRUE(holds(0, 2));
  EXPECT_TRUE(holds(12, 1));
}

TEST_F(Stencil, EveryOperationFromAStoredValue) {
  struct Case {
    StencilOp op;
    std::uint32_t stored, want;
  };
  device->setRenderState(rs::StencilRef, 9);
  for (Case c : {Case{StencilOp::Keep, 5, 5}, Case{StencilOp::Zero, 5, 0}, Case{StencilOp::Replace, 5, 9},
                 Case{StencilOp::IncrSat, 5, 6}, Case{StencilOp::IncrSat, 255, 255}, Case{StencilOp::DecrSat, 5, 4},
                 Case{StencilOp::DecrSat, 0, 0}, Case{StencilOp::Invert, 5, 250}, Case{StencilOp::Incr, 255, 0},
                 Case{StencilOp::Decr, 0, 255}, Case{StencilOp::Incr, 5, 6}, Case{StencilOp::Decr, 5, 4}}) {
    // The same operation on each of the three paths.
    for (int path = 0; path < 3; ++path) {
      clearStencil(c.stored);
      ops(Cmp::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep);
      if (path == 2) {
        ASSERT_EQ(drawQuad(-30, -30, 30, 30, 5), Result::Ok);  // nearer depth: the next quad fails it
      }
      ops(path == 1 ? Cmp::Never : Cmp::Always, path == 1 ? c.op : StencilOp::Keep,
          path == 2 ? c.op : StencilOp::Keep, path == 0 ? c.op : StencilOp::Keep);
      mark(-10, 10, 10);
      EXPECT_TRUE(holds(0, c.want)) << "op " << static_cast<int>(c.op) << " from " << c.stored << " path " << path;
    }
  }
}

// The reference and stored values are compared through the read mask; only the write mask's
// bits change; a negative reference is its low byte.
TEST_F(Stencil, ReferenceAndMasks) {
  clearStencil(0x25);
  device->setRenderState(rs::StencilMask, 0x0F);
  device->setRenderState(rs::StencilRef, 0x15);
  ops(Cmp::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Zero);
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 0));  // 5 == 5 under the mask
  clearStencil(0x50);
  device->setRenderState(rs::StencilMask, 0xFF);
  device->setRenderState(rs::StencilWriteMask, 0x0F);
  device->setRenderState(rs::StencilRef, 0xFFFFFFF9);
  ops(Cmp::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Replace);
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 0x59));
  clearStencil(3);
  device->setRenderState(rs::StencilWriteMask, 0xFF);
  device->setRenderState(rs::StencilRef, 4);
  ops(Cmp::Less, StencilOp::Zero, StencilOp::Keep, StencilOp::Incr);  // 4 < 3 fails
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 0));
}

// Stencil works with the depth test off, and a 4-bit stencil wraps at 15.
TEST_F(Stencil, WithoutDepthTestAndNarrowStencil) {
  device->setRenderState(rs::ZEnable, 0);
  ops(Cmp::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::IncrSat);
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 1));
  Surface* narrow = nullptr;
  ASSERT_EQ(device->createDepthStencilSurface(64, 64, Format::D24X4S4, 0, 0, false, &narrow), Result::Ok);
  ASSERT_EQ(device->setDepthStencilSurface(narrow), Result::Ok);
  clearStencil(14);
  mark(-10, 10);
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 15));
  ops(Cmp::Always, StencilOp::Keep, StencilOp::Keep, StencilOp::Incr);
  mark(-10, 10);
  EXPECT_TRUE(holds(0, 0));
  narrow->release();
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
