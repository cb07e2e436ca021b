// Emitters and grids in the real frame step: every camera draws them, and emitters move once
// a frame however many cameras there are.
#include "camera/camera.h"
#include "core/timing.h"
#include "tests/matrix/terrain_fixture.h"

namespace zarvo::testing {
namespace {

class CameraPassesTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    ASSERT_EQ(Open(), 0);
  }
};

TEST_F(CameraPassesTest, EmittersAdvanceOnceAFrameWithTwoCameras) {
  MakeParticles(1, 0, 10, 1);
  MakeSnowParticles(2, 0, 50, 0, 0, 0, 4, 4, 4);
  const particles::Emitter& fountain = *particles::State().emitters.find(1);
  for (int frame = 0; frame < 3; ++frame) Refresh();
  const float oneCamera = fountain.time;
  EXPECT_NEAR(oneCamera, 3 * 0.00503f, 1e-6);
  MakeCamera(1);
  SetCameraView(1, 0, 0, 320, 240);
  for (int frame = 0; frame < 3; ++frame) Refresh();
  EXPECT_NEAR(fountain.time, 6 * 0.00503f, 1e-6);
}

TEST_F(CameraPassesTest, TheFrameStepDrawsGridsForTheCamera) {
  std::vector<std::uint32_t> white(16 * 16, 0xFFFFFFFFu);
  image::SetImageData(1, 16, 16, 32, reinterpret_cast<const std::uint8_t*>(white.data()), white.size() * 4);
  MakeMatrix(1, 10, 10, 4, 4);
  PrepareMatrixTexture(1, 1, 1, 1);
  SetMatrix(1, 0, 0, 1, 2, 0, 0, 1);  // unlit: white
  PositionCamera(5, 5, -5);
  PointCamera(5, 0, 5);
  Refresh();
  const Picture picture = snapshot();
  EXPECT_EQ(picture.at(320, 300), 0xFFFFFFu);  // below the centre: the grid's middle
}

}  // namespace
}  // namespace zarvo::testing
