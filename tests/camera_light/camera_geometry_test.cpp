// Where cameras look: projection, PointCamera, automatic placement, the free rotation and its
// angles, the arrow keys and FollowCamera.
#include <cstdlib>

#include "platform/window/window.h"
#include "tests/camera_light/camera_light_fixture.h"

namespace zarvo::testing {
namespace {

using CameraGeometry = CameraLightTest;

constexpr float kDeg = 0.017453292f;

gu::Vec3 Look(int id) { return {CameraLookX(id), CameraLookY(id), CameraLookZ(id)}; }

// Where a world point lands on the screen through camera `id` and its viewport.
gu::Vec3 OnScreen(int id, gu::Vec3 point, gfx::Viewport viewport) {
  gu::Viewport v{viewport.x, viewport.y, viewport.width, viewport.height, viewport.minZ, viewport.maxZ};
  return gu::Project(point, v, camera::GetCameraProjectionMatrix(id), camera::GetCameraViewMatrix(id),
                     gu::MatrixIdentity());
}

void ExpectNearMatrix(const gu::Mat4& a, const gu::Mat4& b, float tolerance, const char* what) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
  }
}

TEST_F(CameraGeometry, APointStraightAheadLandsAtTheViewportCentre) {
  MakeCamera(1);
  SetCameraView(1, 100, 100, 200, 200);
  PositionCamera(1, 3, 4, 5);
  RotateCamera(1, 0, 90, 0);  // looking along +x
  Frame();
  ASSERT_EQ(passes.size(), 2u);
  const gfx::Viewport v = passes[1].viewport;
  EXPECT_EQ(v.x, 100u);
  EXPECT_EQ(v.y, 100u);
  EXPECT_EQ(v.width, 100u);
  EXPECT_EQ(v.height, 100u);
  const gu::Vec3 centre = OnScreen(1, {13, 4, 5}, v);
  EXPECT_NEAR(centre.x, 150.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 150.0f, 1e-3f);
  EXPECT_GT(centre.z, 0.0f);
  EXPECT_LT(centre.z, 1.0f);
  // The device's transforms in the pass are the camera's.
  EXPECT_EQ(passes[1].view, camera::GetCameraViewMatrix(1));
  EXPECT_EQ(passes[1].projection, camera::GetCameraProjectionMatrix(1));
}

TEST_F(CameraGeometry, PointCameraFindsTheAnglesThatFaceThePoint) {
  PointCamera(0, 0, 10);
  EXPECT_EQ(CameraAngleX(), 0.0f);
  EXPECT_EQ(CameraAngleY(), 0.0f);
  EXPECT_EQ(CameraAngleZ(), 0.0f);
  PointCamera(10, 0, 0);
  EXPECT_NEAR(CameraAngleY(), 90.0f, 1e-4f);
  EXPECT_NEAR(CameraLookX(), 1.0f, 1e-6f);
  PointCamera(0, 10, 10);  // up at 45 degrees: angle x wraps to 315
  EXPECT_NEAR(CameraAngleX(), 315.0f, 1e-3f);
  EXPECT_NEAR(CameraLookY(), std::sqrt(0.5f), 1e-6f);
  PointCamera(-10, 0, -10);  // behind and to the left
  EXPECT_NEAR(CameraAngleY(), 225.0f, 1e-3f);
}

TEST_F(CameraGeometry, ANewObjectPlacesTheCurrentCameraToShowIt) {
  const auto place = core::Cameras().placeCameraForNewObject;
  place(0, 0, 0, 10);
  EXPECT_EQ(CameraPositionY(), 5.0f);
  EXPECT_EQ(CameraPositionZ(), -30.0f);
  const gu::Vec3 look = Look(0);
  EXPECT_NEAR(look.y, -5.0f / std::sqrt(925.0f), 1e-5f);
  EXPECT_NEAR(look.z, 30.0f / std::sqrt(925.0f), 1e-5f);
  place(0, 0, 0, 0.1f);
  EXPECT_EQ(CameraPositionZ(), -2.0f);
  // The first object turned camera 0's backdrop on.
  Cls(Rgb(255, 255, 255));
  Frame();
  EXPECT_EQ(snapshot().at(5, 5), 0x000080u);
  DisableAutoCamera();
  place(100, 0, 0, 10);
  EXPECT_EQ(CameraPositionX(), 0.0f);
}

TEST_F(CameraGeometry, TurnLeftTurnsTheLookAndReportsTheAngleTheViewHas) {
  TurnCameraLeft(0, 10);
  EXPECT_NEAR(CameraLookX(), -std::sin(10 * kDeg), 1e-6f);
  EXPECT_NEAR(CameraLookZ(), std::cos(10 * kDeg), 1e-6f);
  EXPECT_NEAR(CameraAngleY(), -10.0f, 1e-4f);

  // The sign fault: a turn of 0 after YRotateCamera(30) keeps the view and the angle.
  YRotateCamera(0, 30);
  const gu::Mat4 before = camera::GetCameraViewMatrix(0);
  TurnCameraLeft(0, 0);
  EXPECT_NEAR(CameraAngleY(), 30.0f, 1e-4f);
  ExpectNearMatrix(camera::GetCameraViewMatrix(0), before, 1e-6f, "turn 0");
  XRotateCamera(0, 0);  // the next Euler command keeps the heading
  ExpectNearMatrix(camera::GetCameraViewMatrix(0), before, 1e-6f, "after XRotateCamera");
}

// Turn, pitch and roll sequences whose reported angles rebuild the same view through RotateCamera.
TEST_F(CameraGeometry, FreeRotationAnglesRoundTripThroughRotateCamera) {
  struct Step {
    void (*command)(int, float);
    float angle;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"turn left", {{TurnCameraLeft, 25}}},
      {"turn right", {{TurnCameraRight, 140}}},
      {"pitch up", {{PitchCameraUp, 30}}},
      {"roll left", {{RollCameraLeft, 15}}},
      {"straight up", {{PitchCameraUp, 90}}},
      {"straight down", {{PitchCameraDown, 90}}},
      {"up, then turn", {{PitchCameraUp, 90}, {TurnCameraLeft, 35}}},
      {"quarter turn (the pole of the decomposition)", {{TurnCameraLeft, 90}}},
      {"quarter turn, then pitch and roll", {{TurnCameraRight, 90}, {PitchCameraUp, 20}, {RollCameraRight, 40}}},
      {"mixed", {{TurnCameraLeft, 33}, {PitchCameraDown, 71}, {RollCameraLeft, 12}, {TurnCameraRight, 200}}},
  };
  for (bool zyx : {false, true}) {
    for (const Case& c : cases) {
      RotateCamera(0, 10, 20, 5);
      if (zyx) {
        SetCameraRotationZYX(0);
      } else {
        SetCameraRotationXYZ(0);
      }
      for (const Step& s : c.steps) s.command(0, s.angle);
      const gu::Mat4 view = camera::GetCameraViewMatrix(0);
      RotateCamera(0, CameraAngleX(), CameraAngleY(), CameraAngleZ());
      ExpectNearMatrix(camera::GetCameraViewMatrix(0), view, 2e-5f, c.what);
    }
  }
}

TEST_F(CameraGeometry, ArrowKeysFromAScriptWalkAndTurnTheCamera) {
  // Up arrow held from 10 to 200 ms, right arrow from 300 to 400 ms.
  ASSERT_TRUE(platform::window::SetInputScript("10:down=up,200:up=up,300:down=right,400:up=right"));
  platform::window::ArmInputScript();
  Wait(100);
  ControlCameraWithArrowKeys(0, 2, 10);
  EXPECT_EQ(CameraPositionZ(), 2.0f);
  EXPECT_EQ(CameraAngleY(), 0.0f);
  Wait(250);
  ControlCameraWithArrowKeys(0, 2, 10);
  EXPECT_EQ(CameraPositionZ(), 2.0f);
  EXPECT_EQ(CameraAngleY(), 10.0f);
  EXPECT_NEAR(CameraLookX(), std::sin(10 * kDeg), 1e-6f);

  // From a free rotation the keys go on from the heading the view has, level.
  TurnCameraLeft(0, 30);
  PitchCameraUp(0, 20);
  Wait(150);
  ControlCameraWithArrowKeys(0, 2, 10);
  EXPECT_NEAR(CameraAngleY(), -20.0f, 1e-3f);
  EXPECT_EQ(CameraAngleX(), 0.0f);
  EXPECT_NEAR(CameraLookX(), -std::sin(20 * kDeg), 1e-5f);
}

TEST_F(CameraGeometry, FollowCameraSettlesBehindItsTarget) {
  for (float smoothing : {0.0f, 0.3f, 1.0f, 4.0f}) {
    PositionCamera(0, 0, 0, 0);
    RotateCamera(0, 0, 0, 0);
    for (int i = 0; i < 200; ++i) FollowCamera(0, 50, 0, 50, 90, 20, 5, smoothing);
    // Behind (50, 0, 50) as seen heading along +x: at (30, 5, 50), turned to face +x.
    EXPECT_NEAR(CameraPositionX(), 30.0f, 1e-3f) << smoothing;
    EXPECT_NEAR(CameraPositionY(), 5.0f, 1e-3f) << smoothing;
    EXPECT_NEAR(CameraPositionZ(), 50.0f, 1e-3f) << smoothing;
    EXPECT_NEAR(CameraAngleY(), 90.0f, 1e-2f) << smoothing;
    EXPECT_TRUE(std::isfinite(CameraPositionX())) << smoothing;
  }
  // Smoothing 0 counts as 1: one step reaches the place.
  PositionCamera(0, 0, 0, 0);
  FollowCamera(0, 0, 0, 100, 0, 10, 0, 0);
  EXPECT_NEAR(CameraPositionZ(), 90.0f, 1e-3f);
}

}  // namespace
}  // namespace zarvo::testing
