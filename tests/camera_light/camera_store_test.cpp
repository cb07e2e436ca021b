// The camera store: defaults, codes, the id-less forms, the services and the vector commands.
#include <bit>

#include "camera/camera_internal.h"
#include "core/services.h"
#include "tests/camera_light/camera_light_fixture.h"
#include "vectors/vectors_internal.h"

namespace zarvo::testing {
namespace {

using CameraStore = CameraLightTest;

TEST_F(CameraStore, CameraOneAndCameraZeroStartWithTheirDefaults) {
  MakeCamera(1);
  EXPECT_EQ(errorSlot, 0);
  core::CameraView one, zero;
  ASSERT_TRUE(camera::GetCameraData(1, &one));
  ASSERT_TRUE(camera::GetCameraData(0, &zero));
  for (const core::CameraView* v : {&one, &zero}) {
    // The field of view is checked bit for bit, so a value that differs only in its last bit
    // fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v->fieldOfView), 0x4277D93Au);
    EXPECT_EQ(v->nearZ, 1.0f);
    EXPECT_EQ(v->farZ, 3000.0f);
    EXPECT_FLOAT_EQ(v->aspect, 640.0f / 480.0f);
    EXPECT_EQ(v->position, (gu::Vec3{0, 0, 0}));
    EXPECT_EQ(v->look, (gu::Vec3{0, 0, 1}));
    EXPECT_EQ(v->view, gu::MatrixIdentity());
    // The projection uses the field of view in degrees times the degrees-to-radians factor, with
    // the display's aspect and the 1 to 3000 range.
    EXPECT_EQ(v->projection, gu::MatrixPerspectiveFovLH(v->fieldOfView * 0.017453292f, 640.0f / 480.0f, 1, 3000));
  }
  // Backdrops show in a frame: camera 1's green over the whole display, camera 0 clears nothing.
  Cls(Rgb(255, 255, 255));
  Frame();
  // Camera 1's default backdrop is green and its default view is the whole display. So the centre
  // turns 0x008000 even though camera 0 drew first.
  EXPECT_EQ(snapshot().at(320, 240), 0x008000u);
  DeleteCamera(1);
  Cls(Rgb(255, 255, 255));
  Frame();
  // With camera 1 gone only camera 0 draws, and its backdrop is off by default, so the white
  // stays.
  EXPECT_EQ(snapshot().at(320, 240), 0xFFFFFFu);
  ShowBackdrop(0);
  Frame();
  // Once shown, camera 0's backdrop clears with its own default colour.
  EXPECT_EQ(snapshot().at(320, 240), 0x000080u);
}

TEST_F(CameraStore, CommandsReportTheirCodesAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> command;
    int code;
  };
  const Case cases[] = {
      {"make 0", [] { MakeCamera(0); }, 7205},
      {"delete 0", [] { DeleteCamera(0); }, 7205},
      {"make above range", [] { MakeCamera(22000001); }, 7201},
      {"make negative", [] { MakeCamera(-1); }, 7201},
      {"make existing", [] { MakeCamera(1); }, 7202},
      {"delete missing", [] { DeleteCamera(2); }, 7203},
      {"position missing", [] { PositionCamera(2, 1, 2, 3); }, 7203},
      {"position above range", [] { PositionCamera(22000001, 1, 2, 3); }, 7201},
      {"position negative", [] { PositionCamera(-5, 1, 2, 3); }, 7201},
      {"query missing", [] { (void)CameraPositionX(2); }, 7203},
      {"current missing", [] { SetCurrentCamera(2); }, 7203},
      {"target image 0", [] { SetCameraToImage(1, 0, 64, 64); }, 501},
      {"target image above range", [] { SetCameraToImage(1, 22000001, 64, 64); }, 501},
      {"vector missing", [] { PositionCameraToVector(1, 9); }, 7801},
      {"vector write missing", [] { SetVectorToCameraPosition(9, 1); }, 7801},
      {"reserved 1", [] { CameraReserved1(); }, 116},
      {"reserved 2", [] { CameraReserved2(); }, 116},
      {"object out of range", [] { SetCameraToObjectOrientation(1, 0); }, 7006},
      {"object missing", [] { SetCameraToObjectOrientation(1, 7); }, 7008},
  };
  // Camera 1 at x = 4 is the baseline. Every case must leave it there, leave camera 2 missing and
  // leave camera 0 present.
  MakeCamera(1);
  PositionCamera(1, 4, 5, 6);
  for (const Case& c : cases) {
    // Reset before each command so a code left by an earlier case cannot match.
    errorSlot = 0;
    c.command();
    EXPECT_EQ(errorSlot, c.code) << c.what;
    EXPECT_EQ(CameraPositionX(1), 4.0f) << c.what;
    EXPECT_EQ(CameraExist(2), 0) << c.what;
    EXPECT_EQ(CameraExist(0), 1) << c.what;
  }
  errorSlot = 0;
  SetCurrentCamera(0);  // always works
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(CameraStore, IdLessSettersActOnTheCurrentCameraAndIdLessQueriesReadCameraZero) {
  MakeCamera(3);
  SetCurrentCamera(3);
  // cameraValue holds the current camera's id.
  EXPECT_EQ(core().cameraValue, 3);
  // With no id this goes to the current camera, 3.
  PositionCamera(1, 2, 3);
  SetCameraRotationZYX();  // camera 0's order
  EXPECT_EQ(CameraPositionX(3), 1.0f);
  // The id-less query reads camera 0, still at the origin, not the current camera.
  EXPECT_EQ(CameraPositionX(), 0.0f);
  PositionCamera(0, 7, 0, 0);
  EXPECT_EQ(CameraPositionX(), 7.0f);
  SetBackdropColor(0xFF112233u);  // the current camera: camera 3
  ColorBackdrop(0xFF445566u);     // camera 0, and the core's backdrop colour
  EXPECT_EQ(core().backdropColour, 0xFF445566u);
  Cls(0);
  Frame();
  // Camera 3 renders after camera 0 with a full-display view, so its backdrop colour is what the
  // pixel shows.
  EXPECT_EQ(snapshot().at(10, 10), 0x112233u);

  // A deleted current camera leaves the id-less setters failing until another is chosen.
  DeleteCamera(3);
  errorSlot = 0;
  MoveCamera(5);
  // MoveCamera with no id fails with the missing-camera code, because the current camera still
  // names the deleted 3.
  EXPECT_EQ(errorSlot, 7203);
}

TEST_F(CameraStore, CamerasKeepAscendingOrderWhateverOrderTheyAreMadeIn) {
  for (int id : {5, 2, 9, 1}) MakeCamera(id);
  Frame();
  std::vector<int> order;
  for (const Pass& p : passes) order.push_back(p.camera);
  // Ids made as 5, 2, 9, 1 still pass in ascending order after camera 0.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 5, 9}));
}

TEST_F(CameraStore, ServicesAreFilledWhileTheModuleIsUpAndReadTheSelectedCamera) {
  const core::CameraServices& s = core::Cameras();
  ASSERT_NE(s.getCameraData, nullptr);
  ASSERT_NE(s.updateCameraView, nullptr);
  ASSERT_NE(s.setCameraFov, nullptr);
  ASSERT_NE(s.placeCameraForNewObject, nullptr);

  MakeCamera(2);
  PositionCamera(2, 0, 0, -10);
  core::CameraView view;
  // Camera 4 was never made, so the lookup reports false.
  EXPECT_FALSE(s.getCameraData(4, &view));
  ASSERT_TRUE(s.getCameraData(2, &view));
  EXPECT_EQ(view.position, (gu::Vec3{0, 0, -10}));
  PositionCamera(0, 1, 1, 1);  // the device now holds camera 0's view
  s.updateCameraView();       // camera 2's again
  gu::Mat4 deviceView;
  device()->getTransform(gfx::TransformType::View, deviceView);
  // The view moves the world opposite to the eye. Camera 2 at z = -10 puts +10 in the translation
  // row, element [3][2].
  EXPECT_EQ(deviceView.m[3][2], 10.0f);

  // Deleting the selected camera: the update does nothing (and reads no freed record).
  DeleteCamera(2);
  MakeCamera(3);
  // Camera 0 at the origin puts an identity view on the device. The update, with its selected
  // camera gone, must leave that identity in place.
  PositionCamera(0, 0, 0, 0);
  s.updateCameraView();
  device()->getTransform(gfx::TransformType::View, deviceView);
  EXPECT_EQ(deviceView, gu::MatrixIdentity());

  s.setCameraFov(90.0f);  // the current camera, 0
  ASSERT_TRUE(s.getCameraData(0, &view));
  EXPECT_EQ(view.fieldOfView, 90.0f);
  // Changing the field of view also rebuilt camera 0's projection.
  EXPECT_EQ(camera::GetCameraProjectionMatrix(0), view.projection);
  // An id with no camera gives an identity view matrix.
  EXPECT_EQ(camera::GetCameraViewMatrix(77), gu::MatrixIdentity());

  core::DestructModules();
  // Once the modules are torn down, the service table is emptied.
  EXPECT_EQ(core::Cameras().getCameraData, nullptr);
}

TEST_F(CameraStore, ObjectOrientationComesThroughTheObjectsService) {
  // An object in free flight turned a quarter turn about y (object to world): it looks along +x.
  core::Objects().getObjectOrientation = [](int id, core::ObjectOrientation* out) {
    // Only object 4 exists for this hook. Any other id returns 7008, which the command reports as
    // its own error.
    if (id != 4) return 7008;
    out->freeFlight = true;
    out->freeFlightMatrix = gu::MatrixRotationY(1.5707964f);
    return 0;
  };
  MakeCamera(1);
  SetCameraToObjectOrientation(1, 4);
  EXPECT_EQ(errorSlot, 0);
  // Local +z turned 90 degrees about y becomes +x, and the y angle reads back as 90 degrees.
  EXPECT_NEAR(CameraLookX(1), 1.0f, 1e-6f);
  EXPECT_NEAR(CameraAngleY(1), 90.0f, 1e-3f);
  SetCameraToObjectOrientation(1, 5);
  EXPECT_EQ(errorSlot, 7008);
  // The failed call left the camera still facing +x.
  EXPECT_NEAR(CameraLookX(1), 1.0f, 1e-6f);
  // The fixture's TearDown resets only the terrain hooks, so this hook is cleared here.
  core::Objects().getObjectOrientation = nullptr;
}

TEST_F(CameraStore, VectorCommandsReadAndWriteThreeComponentVectors) {
  MakeCamera(1);
  CreateVector3(10);
  SetVector3(10, 1, 2, 3);
  // The position is taken from the vector (1, 2, 3), so z becomes 3.
  PositionCameraToVector(1, 10);
  SetVector3(10, 10, 20, 30);
  // The same vector, now (10, 20, 30), is read as angles, so the y angle becomes 20.
  RotateCameraToVector(1, 10);
  EXPECT_EQ(CameraPositionZ(1), 3.0f);
  EXPECT_EQ(CameraAngleY(1), 20.0f);
  CreateVector3(11);
  SetVectorToCameraPosition(11, 1);
  EXPECT_EQ(GetZVector3(11), 3.0f);
  SetVectorToCameraRotation(11, 1);
  // The rotation is written back as angles, so z holds 30.
  EXPECT_EQ(GetZVector3(11), 30.0f);
  SetVectorToCameraPosition(11);  // camera 0
  EXPECT_EQ(GetZVector3(11), 0.0f);

  // The vector store reads camera 0 through its hook.
  PositionCamera(0, 0, 0, -5);
  CreateMatrix(12);
  GetViewMatrix(12);
  gu::Mat4 view;
  ASSERT_TRUE(vectors::GetMatrix(&view, 12));
  // Camera 0 at z = -5 reads back through the vector store as a translation of +5.
  EXPECT_EQ(view.m[3][2], 5.0f);
}

TEST_F(CameraStore, ADeviceLossLeavesCameraZeroAtItsDefaultsAndNoTargets) {
  MakeCamera(1);
  SetCameraToImage(1, 5, 64, 64);
  PositionCamera(0, 1, 2, 3);
  SetCurrentCamera(1);
  graphics()->loseDevices();
  graphics()->endLoss();
  present();  // rebuilds the device
  // The loss removed camera 1, put camera 0 back at the origin, returned the current camera to 0
  // and removed image 5.
  EXPECT_EQ(CameraExist(1), 0);
  EXPECT_EQ(CameraPositionX(), 0.0f);
  EXPECT_EQ(core().cameraValue, 0);
  EXPECT_EQ(ImageExist(5), 0);
  MakeCamera(1);
  SetCameraToImage(1, 5, 64, 64);  // works again on the new device
  EXPECT_EQ(ImageExist(5), 1);
  Frame();
  ASSERT_EQ(passes.size(), 2u);
  // The new image really becomes the pass target.
  EXPECT_NE(passes[1].target, screen());
}

}  // namespace
}  // namespace zarvo::testing
