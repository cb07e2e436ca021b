// Where cameras and 3D objects meet: a camera copying an object's orientation and an object
// copying the current camera's, camera masks and screen-locked objects with two cameras in the
// frame step's real camera loop, and a mirror camera drawing objects above its plane.
#include <cmath>

#include "camera/camera_internal.h"
#include "tests/scene/scene_fixture.h"

namespace zarvo::testing {
namespace {

constexpr float kRadians = 0.017453292f;
constexpr std::uint32_t kRed = 0xC02010, kGreen = 0x10C020, kGrey = 0x505050;

// The view's rotation (world to camera) is the transpose of the orientation (camera to world).
::testing::AssertionResult ViewTurnsLike(const gu::Mat4& view, const gu::Mat4& orientation) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (std::fabs(view.m[r][c] - orientation.m[c][r]) > 1e-5f) {
        return ::testing::AssertionFailure() << "element " << r << ", " << c << ": " << view.m[r][c] << " against "
                                             << orientation.m[c][r];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

gu::Mat4 Rx(float degrees) { return gu::MatrixRotationX(degrees * kRadians); }
gu::Mat4 Ry(float degrees) { return gu::MatrixRotationY(degrees * kRadians); }
gu::Mat4 Rz(float degrees) { return gu::MatrixRotationZ(degrees * kRadians); }

class CamerasAndObjects : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    DisableAutoCamera();  // cameras stay where the tests put them when objects are made
  }

  // Light 0 straight along +z: a face turned to a camera looking along +z shows its texel.
  static void LightHeadOn() { SetDirectionalLight(0, 0, 0, 1); }
  // A cube of `size` at (x, y, z) showing one colour.
  static void ColouredCube(int id, float size, gu::Vec3 at, std::uint32_t colour) {
    SolidImage(id, colour);
    MakeObjectCube(id, size);
    TextureObject(id, id);
    PositionObject(id, at.x, at.y, at.z);
  }
};

// ---- A camera copies an object's orientation ------------------------------------------------------

TEST_F(CamerasAndObjects, ACameraCopiesAnObjectsEulerAnglesInTheObjectsOrder) {
  struct Case {
    const char* name;
    bool zyx;
    gu::Vec3 angles;
    gu::Mat4 orientation;  // object to world, the left matrix applied first
  };
  const Case cases[] = {
      {"X, Y, Z", false, {20, 30, 0}, Rx(20) * Ry(30)},
      {"X, Y, Z, all three", false, {-15, 130, 40}, Rx(-15) * Ry(130) * Rz(40)},
      {"Z, Y, X", true, {20, 30, 40}, Rz(40) * Ry(30) * Rx(20)},
  };
  MakeObjectCube(1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.zyx) {
      SetObjectRotationZYX(1);
    } else {
      SetObjectRotationXYZ(1);
    }
    RotateObject(1, c.angles.x, c.angles.y, c.angles.z);
    SetCameraToObjectOrientation(0, 1);
    EXPECT_EQ(errorSlot, 0);
    EXPECT_TRUE(ViewTurnsLike(camera::GetCameraViewMatrix(0), c.orientation));
    EXPECT_NEAR(CameraAngleX(0), c.angles.x, 1e-3f);
    EXPECT_NEAR(CameraAngleY(0), c.angles.y, 1e-3f);
    EXPECT_NEAR(CameraAngleZ(0), c.angles.z, 1e-3f);
  }
}

TEST_F(CamerasAndObjects, ACameraCopiesAnObjectInFreeFlight) {
  MakeObjectCube(1, 2);
  TurnObjectLeft(1, 30);   // each turn goes on the left of the object's free-flight matrix
  PitchObjectUp(1, 20);
  RollObjectRight(1, 10);
  const gu::Mat4 orientation = Rz(-10) * Rx(-20) * Ry(-30);
  SetCameraToObjectOrientation(0, 1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_TRUE(ViewTurnsLike(camera::GetCameraViewMatrix(0), orientation));
  const gu::Vec3 look = gu::TransformNormal({0, 0, 1}, orientation);
  EXPECT_NEAR(CameraLookX(0), look.x, 1e-5f);
  EXPECT_NEAR(CameraLookY(0), look.y, 1e-5f);
  EXPECT_NEAR(CameraLookZ(0), look.z, 1e-5f);
}

TEST_F(CamerasAndObjects, ACameraTurnedLikeAnObjectSeesWhatTheObjectFaces) {
  // Object 1 at the origin faces cube 2; camera 0, there too, takes its orientation and sees
  // cube 2's front face (lit head-on) in the middle of the screen.
  LightHeadOn();
  ColouredCube(2, 4, {30, 10, 40}, kRed);
  MakeObjectCube(1, 1);
  HideObject(1);
  PointObject(1, 30, 10, 40);
  PositionCamera(0, 0, 0, 0);
  SetBackdropColor(0, Rgb(0, 0, 0x80));
  ShowBackdrop(0);
  SetCameraToObjectOrientation(0, 1);
  const Picture p = Frame();
  EXPECT_TRUE(ColourNear(p.at(320, 240), kRed));
  EXPECT_EQ(p.at(5, 5), 0x000080u);
}

TEST_F(CamerasAndObjects, CopyingAMissingObjectReportsAndChangesNothing) {
  MakeObjectCube(1, 2);
  RotateObject(1, 10, 20, 30);
  RotateCamera(0, 5, 6, 7);
  const gu::Mat4 before = camera::GetCameraViewMatrix(0);
  struct Case {
    int camera, object, code;
  };
  const Case cases[] = {
      {0, 0, 7006}, {0, -1, 7006}, {0, 22000001, 7006}, {0, 99, 7008}, {5, 1, 7203}, {22000001, 1, 7201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "camera " << c.camera << ", object " << c.object);
    errorSlot = 0;
    SetCameraToObjectOrientation(c.camera, c.object);
    EXPECT_EQ(errorSlot, c.code);
    EXPECT_EQ(camera::GetCameraViewMatrix(0), before);
    EXPECT_NEAR(CameraAngleY(0), 6, 1e-4f);
  }
}

// ---- An object copies the current camera's orientation ----------------------------------------------

TEST_F(CamerasAndObjects, AnObjectCopiesTheCurrentCameraNotCameraZero) {
  MakeObjectCube(1, 2);
  MakeCamera(1);
  RotateCamera(1, 10, 40, 0);
  RotateCamera(0, 0, -25, 0);
  SetCurrentCamera(1);
  SetObjectToCameraOrientation(1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_NEAR(ObjectAngleX(1), 10, 1e-3f);
  EXPECT_NEAR(ObjectAngleY(1), 40, 1e-3f);
  EXPECT_NEAR(ObjectAngleZ(1), 0, 1e-3f);
  SetCurrentCamera(0);
  SetObjectToCameraOrientation(1);
  EXPECT_NEAR(ObjectAngleX(1), 0, 1e-3f);
  EXPECT_NEAR(ObjectAngleY(1), -25, 1e-3f);
  // A frame in between does not change which camera is current.
  SetCurrentCamera(1);
  Refresh();
  SetObjectToCameraOrientation(1);
  EXPECT_NEAR(ObjectAngleY(1), 40, 1e-3f);
}

// ---- Two cameras in the frame step's loop ---------------------------------------------------------

// Camera 0 fills the screen, camera 1 a 160 x 120 corner at the top right; both look along +z
// from (0, 0, -10), so an object at the origin lands in the middle of each.
class TwoCameras : public CamerasAndObjects {
 protected:
  static constexpr int kCornerX = 560, kCornerY = 60;  // camera 1's viewport centre

  void SetUp() override {
    CamerasAndObjects::SetUp();
    LightHeadOn();
    PositionCamera(0, 0, 0, -10);
    SetBackdropColor(0, Rgb(0, 0, 0x80));
    ShowBackdrop(0);
    MakeCamera(1);
    PositionCamera(1, 0, 0, -10);
    SetCameraView(1, 480, 0, 640, 120);
    SetBackdropColor(1, Rgb(0x50, 0x50, 0x50));
  }
};

TEST_F(TwoCameras, CameraMasksPickTheCamerasThatDrawAnObject) {
  ColouredCube(1, 4, {0, 0, 0}, kRed);
  ColouredCube(2, 4, {0, 0, 0}, kGreen);
  SetObjectMask(1, 0b01);
  SetObjectMask(2, 0b10);
  Picture p = Frame();
  EXPECT_TRUE(ColourNear(p.at(320, 240), kRed));
  EXPECT_TRUE(ColourNear(p.at(kCornerX, kCornerY), kGreen));
  EXPECT_EQ(p.at(kCornerX - 70, kCornerY - 50), kGrey);  // camera 1's backdrop, only in its viewport
  SetObjectMask(2, 0);  // drawn by no camera
  SetObjectMask(1, 0b11);
  p = Frame();
  EXPECT_TRUE(ColourNear(p.at(320, 240), kRed));
  EXPECT_TRUE(ColourNear(p.at(kCornerX, kCornerY), kRed));
}

TEST_F(TwoCameras, ScreenLockedObjectsLeaveTheCurrentCamerasFieldOfViewAlone) {
  // Camera 1 sees the world with a wider lens; the locked cube ignores both cameras' views and
  // covers the middle of each viewport. Cube 2's front face is 30 from camera 0.
  SetCameraFOV(1, 90);
  ColouredCube(1, 2, {0, 0, 10}, kGreen);
  LockObjectOn(1);
  ColouredCube(2, 20, {0, 0, 30}, kRed);
  const gu::Mat4 projection0 = camera::GetCameraProjectionMatrix(0);
  const gu::Vec3 nearEdge = ScreenPoint({8, 0, 20}, {0, 0, -10}, {0, 0, 0});
  ASSERT_GT(nearEdge.x, 320 + 60);  // clear of the locked cube
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const Picture p = Frame();
    EXPECT_EQ(camera::GetCameraProjectionMatrix(0), projection0);
    EXPECT_TRUE(ColourNear(p.at(320, 240), kGreen));
    EXPECT_TRUE(ColourNear(p.at(kCornerX, kCornerY), kGreen));
    EXPECT_TRUE(ColourNear(At(p, nearEdge), kRed));  // at camera 0's own field of view
  }
}

// ---- A mirror camera ----------------------------------------------------------------------------

TEST_F(CamerasAndObjects, AMirrorCameraDrawsTheObjectsAboveItsPlane) {
  // Camera 0 looks down at a mirror floor (y = 0) from (0, 2, -10). Cube 1 hangs far above its
  // view at (0, 20, 20); in the mirror its front face, turned to the camera and lit head-on,
  // lies at (0, -20, 18).
  LightHeadOn();
  ColouredCube(1, 4, {0, 20, 20}, kRed);
  const gu::Vec3 eye{0, 2, -10};
  PositionCamera(0, eye.x, eye.y, eye.z);
  RotateCamera(0, 30, 0, 0);
  SetBackdropColor(0, Rgb(0, 0, 0x80));
  ShowBackdrop(0);
  const gu::Vec3 at = eye + gu::Vec3{0, -std::sin(30 * kRadians), std::cos(30 * kRadians)};
  const gu::Vec3 reflection = ScreenPoint({0, -20, 18}, eye, at);
  ASSERT_GT(reflection.y, 240);
  ASSERT_LT(reflection.y, 480);
  EXPECT_EQ(At(Frame(), reflection), 0x000080u);  // no mirror: nothing there
  SetCameraClip(0, 2, 0, 0, 0, 0, 1, 0);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(ColourNear(At(Frame(), reflection), kRed));
  }
}

}  // namespace
}  // namespace zarvo::testing
