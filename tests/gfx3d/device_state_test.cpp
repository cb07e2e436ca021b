// The device's 3D state: the state cache and batching, state blocks of transforms, lights,
// material and clip planes, and the capabilities the engine reads.
#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class DeviceState3d : public SceneTest {};

// Setting a state to the value it has does nothing; vertex-processing states and transforms
// keep collecting draws into one batch; a changed pixel state runs the batch first.
TEST_F(DeviceState3d, StateCacheAndBatches) {
  ASSERT_EQ(drawQuad(-5, -5, 5, 5, 10), Result::Ok);
  const Device::Statistics start = device->statistics();
  device->setRenderState(rs::ZFunc, device->renderState(rs::ZFunc));
  device->setTextureStageState(0, tss::ColorOp, device->textureStageState(0, tss::ColorOp));
  device->setSamplerState(0, ss::MagFilter, device->samplerState(0, ss::MagFilter));
  device->setTexture(0, device->texture(0));
  device->setTransform(TransformType::World, gfxutil::MatrixTranslation(1, 0, 0));
  device->setRenderState(rs::Lighting, 1);
  device->setRenderState(rs::FogStart, FloatBits(3));
  device->setMaterial({Grey(1), Grey(1), {}, {}, 0});
  ASSERT_EQ(drawQuad(-5, -5, 5, 5, 10), Result::Ok);
  EXPECT_EQ(device->statistics().validations, start.validations);
  EXPECT_EQ(device->statistics().batches, start.batches);
  device->setRenderState(rs::ZFunc, static_cast<std::uint32_t>(Cmp::Less));
  EXPECT_EQ(device->statistics().batches, start.batches + 1);
  ASSERT_EQ(drawQuad(-5, -5, 5, 5, 10), Result::Ok);
  EXPECT_EQ(device->statistics().validations, start.validations + 1);
  // Reading the pixels runs what was collected.
  pixel(0, 0);
  EXPECT_EQ(device->statistics().batches, start.batches + 2);
}

// State blocks record and restore transforms, lights, material and clip planes.
TEST_F(DeviceState3d, StateBlocksKeepTransformsLightsMaterialAndClipPlanes) {
  Light red;
  red.diffuse = {1, 0, 0, 0};
  const Material shiny{Grey(0.5f), Grey(0.25f), Grey(1), {}, 20};
  ASSERT_EQ(device->beginStateBlock(), Result::Ok);
  device->setTransform(TransformType::View, gfxutil::MatrixTranslation(0, 0, 7));
  device->setLight(4, red);
  device->lightEnable(4, true);
  device->setMaterial(shiny);
  device->setClipPlane(1, {0, 1, 0, 3});
  StateBlock* block = nullptr;
  ASSERT_EQ(device->endStateBlock(&block), Result::Ok);
  // Recording changed nothing.
  Mat4 view;
  device->getTransform(TransformType::View, view);
  EXPECT_TRUE(gfxutil::IsIdentity(view));
  Light light;
  EXPECT_EQ(device->getLight(4, light), Result::InvalidCall);
  ASSERT_EQ(block->apply(), Result::Ok);
  device->getTransform(TransformType::View, view);
  EXPECT_EQ(view.m[3][2], 7);
  ASSERT_EQ(device->getLight(4, light), Result::Ok);
  EXPECT_EQ(light.diffuse.r, 1);
  bool on = false;
  ASSERT_EQ(device->getLightEnable(4, on), Result::Ok);
  EXPECT_TRUE(on);
  EXPECT_EQ(device->material(), shiny);
  gfxutil::Plane plane;
  device->getClipPlane(1, plane);
  EXPECT_EQ(plane.d, 3);
  // Capture takes the device's current values into the block.
  device->setTransform(TransformType::View, gfxutil::MatrixIdentity());
  device->lightEnable(4, false);
  ASSERT_EQ(block->capture(), Result::Ok);
  device->setTransform(TransformType::View, gfxutil::MatrixTranslation(0, 0, 9));
  device->lightEnable(4, true);
  ASSERT_EQ(block->apply(), Result::Ok);
  device->getTransform(TransformType::View, view);
  EXPECT_TRUE(gfxutil::IsIdentity(view));
  device->getLightEnable(4, on);
  EXPECT_FALSE(on);
  block->release();
  EXPECT_EQ(device->setTransform(static_cast<TransformType>(300), view), Result::InvalidCall);
}

TEST_F(DeviceState3d, CapabilitiesOfThe3DPipeline) {
  Caps caps;
  ASSERT_EQ(graphics->deviceCaps(0, DeviceType::Hardware, caps), Result::Ok);
  EXPECT_EQ(caps.maxUserClipPlanes, 6);
  EXPECT_EQ(caps.stencilCaps & 0x1FF, 0x1FFu);  // every operation, two-sided
  EXPECT_EQ(caps.maxActiveLights, 8);
  EXPECT_EQ(caps.maxTextureBlendStages, 8);
  EXPECT_EQ(caps.maxSimultaneousTextures, 8);
  EXPECT_GE(caps.maxPointSize, 64.0f);
  EXPECT_EQ(caps.maxStreams, 8);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
