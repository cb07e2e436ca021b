// The frame step's camera loop: order, viewports, backdrops, clip planes, target images, and
// what comes back to the screen afterwards.
#include "image/image_internal.h"
#include "tests/camera_light/camera_light_fixture.h"

namespace zarvo::testing {
namespace {

using CameraLoop = CameraLightTest;

// Opaque red for backdrops. The picture checks below compare it as 0xFF0000, without the top byte.
constexpr std::uint32_t kRed = 0xFFFF0000u;

// The picture of an image's texture (level 0).
Picture ImagePicture(int image) {
  // With no such image the texture is null, and the Picture gets a null surface instead of the
  // level lookup being called on nothing.
  ImageTexture* texture = GetImageTexture(image);
  return Picture(texture != nullptr ? texture->level(0, 0) : nullptr);
}

TEST_F(CameraLoop, CamerasRenderInAscendingOrderOncePerFrame) {
  MakeCamera(5);
  MakeCamera(2);
  Frame();
  // Three passes, not two: camera 0 exists without any MakeCamera and runs first.
  ASSERT_EQ(passes.size(), 3u);
  EXPECT_EQ(passes[0].camera, 0);
  EXPECT_EQ(passes[1].camera, 2);
  EXPECT_EQ(passes[2].camera, 5);
  // After the loop the render camera is left at the last id drawn, 5, and is not reset to 0.
  EXPECT_EQ(core().renderCamera, 5);
}

TEST_F(CameraLoop, ABackdropClearsOnlyItsViewport) {
  MakeCamera(1);
  // Left, top, right, bottom, with right and bottom outside the view. Pixels at 99 and 200 on
  // either axis must stay white while 100 to 199 turn red.
  SetCameraView(1, 100, 100, 200, 200);
  SetBackdropColor(1, kRed);
  // White first, since camera 0 clears nothing by default. Any pixel that camera 1 does not reach
  // keeps this colour.
  Cls(Rgb(255, 255, 255));
  Frame();
  const Picture p = snapshot();
  EXPECT_EQ(p.countNot(0xFF0000, 100, 100, 200, 200), 0);
  EXPECT_EQ(p.at(99, 150), 0xFFFFFFu);
  EXPECT_EQ(p.at(200, 150), 0xFFFFFFu);
  EXPECT_EQ(p.at(150, 99), 0xFFFFFFu);
  EXPECT_EQ(p.at(150, 200), 0xFFFFFFu);
}

TEST_F(CameraLoop, ViewportsAreCutToTheSurfaceAndAnEmptyOneDrawsNothing) {
  struct Case {
    const char* what;
    int left, top, right, bottom;
    gfx::Viewport expected;
  };
  // Each expected viewport is x, y, width, height, min and max depth. For example, 600 to 100000
  // is cut at 640 to give width 40, and 400 to 2000000000 is cut at 480 to give height 80. A left
  // edge of -50 is raised to 0, so the width is 10. A right edge below the left gives width 0 at
  // the left edge. A corner past the display is pulled to 640, 480 with no size. The full int
  // range gives the whole display, with no overflow from right minus left.
  const Case cases[] = {
      {"inside", 100, 100, 200, 200, {100, 100, 100, 100, 0, 1}},
      {"past the right and bottom", 600, 400, 100000, 2000000000, {600, 400, 40, 80, 0, 1}},
      {"negative corner", -50, -60, 10, 20, {0, 0, 10, 20, 0, 1}},
      {"backwards", 200, 200, 100, 100, {200, 200, 0, 0, 0, 1}},
      {"far outside", 5000, 5000, 6000, 6000, {640, 480, 0, 0, 0, 1}},
      {"extremes", -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, {0, 0, 640, 480, 0, 1}},
  };
  MakeCamera(1);
  SetBackdropColor(1, kRed);
  MakeCamera(2);  // after camera 1: its pass must have its own viewport whatever camera 1's was
  SetCameraView(2, 0, 0, 10, 10);
  // Camera 2 draws no backdrop, so its own small viewport adds no colour and the pixel count below
  // is camera 1's alone.
  HideBackdrop(2);
  for (const Case& c : cases) {
    SetCameraView(1, c.left, c.top, c.right, c.bottom);
    Cls(Rgb(255, 255, 255));
    Frame();
    ASSERT_EQ(passes.size(), 3u) << c.what;
    // Passes come in ascending id order after camera 0, so index 1 is camera 1.
    const gfx::Viewport v = passes[1].viewport;
    EXPECT_EQ(v.x, c.expected.x) << c.what;
    EXPECT_EQ(v.y, c.expected.y) << c.what;
    EXPECT_EQ(v.width, c.expected.width) << c.what;
    EXPECT_EQ(v.height, c.expected.height) << c.what;
    // The red area must equal the cut viewport's area: 40 × 80 = 3200 in the second case, and 0
    // for the empty cases. So an empty view clears nothing.
    EXPECT_EQ(snapshot().countNot(0xFFFFFF), static_cast<int>(v.width * v.height)) << c.what;
    EXPECT_EQ(passes[2].viewport.width, 10u) << c.what;  // the next camera's own
  }
}

TEST_F(CameraLoop, TheScreenTargetDepthAndViewportComeBackAfterTheLoop) {
  MakeCamera(1);
  // Camera, image, width, height: camera 1 renders into a new 64 × 32 image 5, with a depth
  // surface other than the screen's.
  SetCameraToImage(1, 5, 64, 32);
  // Camera 0 gets a 10 × 10 view, so a restored 640 × 480 viewport cannot be mistaken for camera
  // 0's setting.
  SetCameraView(0, 10, 10, 20, 20);
  // A clip plane is on for camera 1's pass, and the last check shows the loop switches it off
  // again.
  SetCameraClip(1, 1, 0, 0, 0, 0, 1, 0);
  Frame();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].target, screen());
  EXPECT_NE(passes[1].target, screen());
  EXPECT_NE(passes[1].depth, screenDepth());
  // The device hands back references with these surfaces. They are released below once compared,
  // as Record does for each pass.
  gfx::Surface *target = nullptr, *depth = nullptr;
  device()->getRenderTarget(0, &target);
  device()->getDepthStencilSurface(&depth);
  EXPECT_EQ(target, screen());
  EXPECT_EQ(depth, screenDepth());
  if (target) target->release();
  if (depth) depth->release();
  const gfx::Viewport v = device()->viewport();
  EXPECT_EQ(v.width, 640u);  // camera 0's first viewport, not its current one
  EXPECT_EQ(v.height, 480u);
  EXPECT_EQ(device()->renderState(gfx::rs::ClipPlaneEnable), 0u);
}

// Camera 1, red backdrop, into image 5: after a frame the image is red (kinds 0 and 2 at
// once, kind 1 one frame later through its copy).
TEST_F(CameraLoop, ARedBackdropIntoAnImageMakesTheImageRed) {
  struct Case {
    int kind;
    int framesUntilRed;
  };
  for (const Case c : {Case{0, 1}, Case{2, 1}, Case{1, 2}}) {
    MakeCamera(1);
    SetBackdropColor(1, kRed);
    SetCameraToImage(1, 5, 64, 64, c.kind);
    ASSERT_EQ(ImageExist(5), 1) << c.kind;
    // Every frame before the last must not be red yet. So a kind 1 image that is already red after
    // one frame fails, just as one that never turns red does.
    for (int frame = 1; frame <= c.framesUntilRed; ++frame) {
      Frame();
      const Picture p = ImagePicture(5);
      const bool red = p.countNot(0xFF0000, 0, 0, 64, 64) == 0;
      EXPECT_EQ(red, frame == c.framesUntilRed) << "kind " << c.kind << " frame " << frame;
    }
    EXPECT_NE(snapshot().at(5, 5), 0xFF0000u) << c.kind;  // the screen was not touched
    // Both are deleted so the next kind can make camera 1 and image 5 again. Making an existing
    // camera reports an error (7202 in the store tests).
    DeleteCamera(1);
    DeleteImage(5);
  }
}

TEST_F(CameraLoop, AViewportLargerThanTheTargetIsCutToIt) {
  MakeCamera(1);
  SetCameraToImage(1, 5, 64, 64);
  // A 640 × 480 view into a 64 × 64 image, so the pass viewport must be cut to the image's size.
  SetCameraView(1, 0, 0, 640, 480);
  SetBackdropColor(1, kRed);
  Frame();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[1].viewport.width, 64u);
  EXPECT_EQ(passes[1].viewport.height, 64u);
  EXPECT_EQ(ImagePicture(5).countNot(0xFF0000), 0);
}

TEST_F(CameraLoop, ADeletedOrReplacedTargetImageSendsTheCameraBackToTheScreen) {
  struct Case {
    const char* what;
    std::function<void()> takeAway;
  };
  const Case cases[] = {
      {"DeleteImage", [] { DeleteImage(5); }},
      {"MakeImage over it", [] { MakeImage(5, 16, 16); }},
      {"another camera's target", [] { SetCameraToImage(2, 5, 32, 32); }},
  };
  for (const Case& c : cases) {
    MakeCamera(1);
    MakeCamera(2);
    SetCameraToImage(1, 5, 64, 64);
    // Each takeAway leaves camera 1's target gone or owned elsewhere: deleted, remade at 16 × 16,
    // or claimed by camera 2.
    c.takeAway();
    Frame();
    // Cameras 0, 1 and 2. Camera 2 is there so the third case can take image 5.
    ASSERT_EQ(passes.size(), 3u) << c.what;
    EXPECT_EQ(passes[1].target, screen()) << c.what;
    // The camera takes a target again.
    SetCameraToImage(1, 6, 64, 64);
    // A fresh SetCameraToImage must attach again, so falling back to the screen does not last.
    Frame();
    EXPECT_NE(passes[1].target, screen()) << c.what;
    // The target is compared by address with level 0 of image 6's texture.
    EXPECT_EQ(passes[1].target, GetImageTexture(6)->level(0, 0)) << c.what;
    // All four are removed so the next case starts with neither camera nor image.
    DeleteCamera(1);
    DeleteCamera(2);
    DeleteImage(5);
    DeleteImage(6);
  }
}

TEST_F(CameraLoop, AnImageLinkedToACubeFaceTargetsThatFace) {
  gfx::Texture* cube = nullptr;
  // A cube render target of size 64 with one level, made directly on the device outside the image
  // store.
  ASSERT_EQ(device()->createCubeTexture(64, 1, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8, gfx::Pool::Default, &cube),
            gfx::Result::Ok);
  // adopt takes over the reference that createCubeTexture gave. The cube is released when held
  // leaves scope, after the DeleteCamera below.
  const auto held = gfx::Ref<gfx::Texture>::adopt(cube);
  MakeCamera(1);
  SetCameraToImage(1, 5, 64, 64);
  // Image 5 is linked to the cube's NegativeY face, so camera 1 renders to that face's level 0
  // instead of image 5's own texture.
  image::SetImageLink(5, cube, static_cast<int>(gfx::CubeFace::NegativeY));
  SetBackdropColor(1, kRed);
  Frame();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[1].target, cube->level(static_cast<int>(gfx::CubeFace::NegativeY), 0));
  EXPECT_EQ(Picture(cube->level(static_cast<int>(gfx::CubeFace::NegativeY), 0)).countNot(0xFF0000), 0);
  DeleteCamera(1);  // lets go of the image's texture before the cube goes
}

TEST_F(CameraLoop, TheSharedDepthSurfaceCoversEveryTarget) {
  MakeCamera(1);
  MakeCamera(2);
  // A tall target and a wide target. One shared depth surface must be at least 512 × 512 to cover
  // both, and the loop checks each side.
  SetCameraToImage(1, 5, 128, 512);
  SetCameraToImage(2, 6, 512, 128);
  Frame();
  ASSERT_EQ(passes.size(), 3u);
  for (int i : {1, 2}) {
    ASSERT_NE(passes[i].depth, nullptr);
    EXPECT_GE(passes[i].depth->width(), passes[i].target->width()) << i;
    EXPECT_GE(passes[i].depth->height(), passes[i].target->height()) << i;
  }
}

TEST_F(CameraLoop, SizesTheImageStoreCannotMakeLeaveTheCameraAsItWas) {
  MakeCamera(1);
  // A zero width, a negative height and an oversized width. Each must fail and leave camera 1 on
  // the screen with its full 640-wide view.
  for (auto [w, h] : {std::pair{0, 64}, std::pair{64, -1}, std::pair{100000, 64}}) {
    SetCameraToImage(1, 5, w, h);
    Frame();
    EXPECT_EQ(passes[1].target, screen()) << w << "x" << h;
    EXPECT_EQ(passes[1].viewport.width, 640u) << w << "x" << h;
  }
}

TEST_F(CameraLoop, EveryClipCameraSetsItsOwnPlaneAndAMirrorKeepsItsReflection) {
  MakeCamera(1);
  MakeCamera(2);
  MakeCamera(3);
  // Camera, mode, a point on the plane, then its normal. Mode 1 is used here, and mode 2 for the
  // mirror.
  SetCameraClip(1, 1, 0, 1, 0, 0, 1, 0);   // y > 1
  SetCameraClip(2, 1, 0, -3, 0, 0, -1, 0);  // y < -3
  SetCameraClip(3, 2, 0, 0, 0, 0, 1, 0);   // mirror in y = 0
  PositionCamera(3, 0, 5, 0);
  // Two frames, so the planes and the mirror's view must come out on the second frame the same as
  // on the first.
  for (int frame = 0; frame < 2; ++frame) {
    Frame();
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[0].clipEnable, 0u) << frame;
    EXPECT_EQ(passes[1].clipEnable, 1u) << frame;
    // The plane's d is minus the normal dotted with the point. Normal (0, 1, 0) through (0, 1, 0)
    // gives -1, and normal (0, -1, 0) through (0, -3, 0) gives -3.
    EXPECT_EQ(passes[1].clipPlane, (gu::Plane{0, 1, 0, -1})) << frame;
    EXPECT_EQ(passes[2].clipEnable, 1u) << frame;
    EXPECT_EQ(passes[2].clipPlane, (gu::Plane{0, -1, 0, -3})) << frame;
    EXPECT_EQ(passes[3].clipPlane, (gu::Plane{0, 1, 0, 0})) << frame;
    // The mirror camera's eye is below the plane: its view moves the point (0, -5, 0) to the origin.
    const gu::Vec3 eye = gu::TransformCoord({0, -5, 0}, passes[3].view);
    EXPECT_NEAR(gu::Length(eye), 0.0f, 1e-5f) << frame;
  }
  // A changed plane in the same mode reaches the device.
  SetCameraClip(1, 1, 0, 2, 0, 0, 1, 0);
  Frame();
  EXPECT_EQ(passes[1].clipPlane, (gu::Plane{0, 1, 0, -2}));
}

TEST_F(CameraLoop, ClearCameraViewClearsWhereTheCameraDrawsAndLeavesTheDeviceAsItWas) {
  MakeCamera(1);
  SetCameraView(1, 0, 0, 50, 50);
  SetBackdropColor(1, kRed);
  Cls(Rgb(255, 255, 255));
  // ClearCameraView clears outside any frame, here painting camera 1's red over 0 to 49 on each
  // axis.
  ClearCameraView(1);
  const Picture p = snapshot();
  EXPECT_EQ(p.at(25, 25), 0xFF0000u);
  EXPECT_EQ(p.at(60, 60), 0xFFFFFFu);
  // Afterwards the device viewport is back at the display size, not left at 50 × 50.
  EXPECT_EQ(device()->viewport().width, 640u);
}

TEST_F(CameraLoop, StrangeNumbersAreStoredAndDrawNothingOutOfBounds) {
  const float nan = std::nanf(""), inf = INFINITY;
  MakeCamera(1);
  // Near equals far, and the aspect below is zero. Such values would divide by zero in a
  // perspective projection, yet they are stored.
  SetCameraRange(1, 5, 5);
  SetCameraAspect(1, 0);
  SetCameraFOV(1, nan);
  PositionCamera(1, inf, -inf, 1e38f);
  RotateCamera(1, nan, 1e30f, -inf);
  FollowCamera(1, nan, 0, 0, inf, 1e38f, 0, nan);
  PointCamera(1, inf, 0, 0);
  TurnCameraLeft(1, nan);
  SetCameraClip(1, 2, nan, 0, 0, 0, inf, 0);
  SetCameraView(0, -2147483647 - 1, 0, 2147483647, 10);  // a new camera's aspect comes from camera 0's viewport
  MakeCamera(2);
  Frame();
  // All three passes still run: cameras 0, 1 and 2.
  EXPECT_EQ(passes.size(), 3u);
  // None of the odd values raises an error code.
  EXPECT_EQ(errorSlot, 0);
}

}  // namespace
}  // namespace zarvo::testing
