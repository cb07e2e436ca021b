// A lit, textured, fogged scene made only with engine commands and drawn by the frame step,
// checked at points whose colours follow from the commands: a face lit head-on shows its texel
// times (light + ambient), a face in the middle of the fog is half fog, a face past the fog's end
// is the fog colour, back faces are culled, and a pixel outside every object is the backdrop.
#include <functional>

#include "tests/scene/scene_fixture.h"

namespace zarvo::testing {
namespace {

constexpr std::uint32_t kBackdrop = 0x1428A0, kFog = 0x78828C, kCrate = 0xC8A064;
constexpr int kAmbient = 63;  // the light module's start: 25 % of white
const gu::Vec3 kEye{0, 0, -10}, kAt{0, 0, 0};

// Camera 0 at (0, 0, -10) looking along +z. Light 0 shines along +z (head-on onto every face
// turned towards the camera) in (128, 64, 192); fog from 50 to 100. Cube 1 (size 4, at the
// origin) shows image 1; cube 2 (size 10) has its front face 75 ahead, half way into the fog;
// cube 3 (size 40) is far past the fog's end.
class ScenePicture : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    SolidImage(1, kCrate);
    MakeObjectCube(1, 4);
    TextureObject(1, 1);
    MakeObjectCube(2, 10);
    PositionObject(2, -40, 0, 70);
    MakeObjectCube(3, 40);
    PositionObject(3, 100, 0, 250);
    // Making objects placed the camera to show each one; it is set after them.
    PositionCamera(0, kEye.x, kEye.y, kEye.z);
    RotateCamera(0, 0, 0, 0);
    SetBackdropColor(0, Rgb(0x14, 0x28, 0xA0));
    ShowBackdrop(0);
    SetDirectionalLight(0, 0, 0, 1);
    ColorLight(0, 128, 64, 192);
    FogColor(Rgb(0x78, 0x82, 0x8C));
    FogDistance(50, 100);
    FogOn();
  }

  gu::Vec3 Centre(gu::Vec3 point) const { return ScreenPoint(point, kEye, kAt); }
};

TEST_F(ScenePicture, ColoursAtAnalyticPointsFollowFromTheCommands) {
  const Picture p = Frame();
  ASSERT_EQ(errorSlot, 0);
  // Cube 1's front face (z = -2) at the screen's centre: material (white) x light + ambient,
  // modulating the texel; 8 from the camera, before the fog starts.
  EXPECT_TRUE(ColourNear(At(p, Centre({0, 0, -2})), Modulate(kCrate, 128 + kAmbient, 64 + kAmbient, 192 + kAmbient)));
  // Cube 2 is untextured: its lit colour (191, 127, 255) mixed half and half with the fog.
  EXPECT_TRUE(ColourNear(At(p, Centre({-40, 0, 65})), (191 + 0x78) / 2 << 16 | (127 + 0x82) / 2 << 8 | (255 + 0x8C) / 2));
  // Cube 3's front face, 240 away: nothing but fog.
  EXPECT_EQ(At(p, Centre({100, 0, 230})), kFog);
  // Outside every object: the backdrop.
  EXPECT_EQ(p.at(20, 20), kBackdrop);
  EXPECT_EQ(p.at(620, 460), kBackdrop);
}

TEST_F(ScenePicture, LightAndMaterialCommandsChangeTheLitFaceAsReasoned) {
  struct Case {
    const char* name;
    std::function<void()> commands;
    int red, green, blue;  // the lit colour, 0..255
  };
  const Case cases[] = {
      {"no ambient light", [] { SetAmbientLight(0); }, 128, 64, 192},
      {"green ambient colour", [] { ColorAmbientLight(0x00FF00); }, 128, 64 + kAmbient, 192},
      {"light 0 hidden: ambient only", [] { HideLight(0); }, kAmbient, kAmbient, kAmbient},
      // A point light on the axis, a third of its range (100 of 300) from the face, gives half
      // its colour: attenuation 1 / (1 + (100 / (300 / 3))^2). Its white highlight is taken away.
      {"point light at a third of its range",
       [] {
         HideLight(0);
         MakeLight(1);
         SetLightRange(1, 300);
         PositionLight(1, 0, 0, -102);
         ColorLight(1, 200, 100, 0);
         SetLightSpecular(1, 0, 0, 0, 0);
         ApplyLight(1);
       },
       100 + kAmbient, 50 + kAmbient, kAmbient},
      // The mesh's own material at half: half the light and half the ambient light.
      {"FadeObject 50", [] { FadeObject(1, 50); }, (128 + kAmbient) / 2, (64 + kAmbient) / 2, (192 + kAmbient) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAmbientLight(25);
    ColorAmbientLight(0xFFFFFF);
    ShowLight(0);
    if (LightExist(1) != 0) DeleteLight(1);
    FadeObject(1, 100);
    c.commands();
    const Picture p = Frame();
    EXPECT_EQ(errorSlot, 0);
    EXPECT_TRUE(ColourNear(At(p, Centre({0, 0, -2})), Modulate(kCrate, c.red, c.green, c.blue)));
    EXPECT_EQ(At(p, Centre({100, 0, 230})), kFog);
  }
}

TEST_F(ScenePicture, BackFacesOfABoxRoundTheCameraAreCulled) {
  // A box round the camera shows it nothing but back faces; their far side is deep in the fog.
  MakeObjectCube(4, 2000);
  PositionObject(4, kEye.x, kEye.y, kEye.z);
  PositionCamera(0, kEye.x, kEye.y, kEye.z);
  RotateCamera(0, 0, 0, 0);
  struct Case {
    const char* name;
    std::function<void()> commands;
    std::uint32_t corner;
  };
  const Case cases[] = {
      {"hidden", [] { HideObject(4); }, kBackdrop},
      {"culled", [] { ShowObject(4); }, kBackdrop},
      {"culling off", [] { SetObject(4, 1, 0, 0); }, kFog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.commands();
    const Picture p = Frame();
    EXPECT_EQ(p.at(20, 20), c.corner);
    EXPECT_EQ(p.at(620, 460), c.corner);
    EXPECT_TRUE(ColourNear(At(p, Centre({0, 0, -2})), Modulate(kCrate, 128 + kAmbient, 64 + kAmbient, 192 + kAmbient)));
  }
}

}  // namespace
}  // namespace zarvo::testing
