// Lights, ambient light and fog: the records and codes, the device's lights and render states,
// and pictures drawn through the device in a camera pass.
#include <bit>

#include "tests/camera_light/camera_light_fixture.h"

namespace zarvo::testing {
namespace {

using Lights = CameraLightTest;

// Reads one device light and flags a failed read with its id. The light returned is then whatever
// default construction left.
gfx::Light DeviceLight(gfx::Device* device, int id) {
  gfx::Light light;
  EXPECT_EQ(device->getLight(static_cast<std::uint32_t>(id), light), gfx::Result::Ok) << id;
  return light;
}

// Starts false, so a read that the device does not fill reports the light as off.
bool DeviceEnabled(gfx::Device* device, int id) {
  bool on = false;
  device->getLightEnable(static_cast<std::uint32_t>(id), on);
  return on;
}

TEST_F(Lights, LightZeroAndANewLightStartAsTheyShould) {
  const gfx::Light zero = DeviceLight(device(), 0);
  EXPECT_EQ(zero.type, gfx::LightType::Directional);
  EXPECT_EQ(zero.direction, (gu::Vec3{0.1f, -0.7f, 0.2f}));
  EXPECT_EQ(zero.range, 5000.0f);
  // The store's type codes: 1 for directional here, 2 for point and 3 for spot below.
  EXPECT_EQ(LightType(0), 1);

  MakeLight(1);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(LightType(1), 2);
  EXPECT_EQ(LightRange(1), 1000.0f);
  EXPECT_EQ(LightVisible(1), 1);
  const gfx::Light one = DeviceLight(device(), 1);
  EXPECT_EQ(one.type, gfx::LightType::Point);
  EXPECT_EQ(one.position, (gu::Vec3{0, 0, 0}));
  // The diffuse colour is white with a zero fourth component, unlike the specular.
  EXPECT_EQ(one.diffuse, (gfx::ColourValue{1, 1, 1, 0}));
  EXPECT_EQ(one.specular, (gfx::ColourValue{1, 1, 1, 1}));
  EXPECT_EQ(one.attenuation0, 1.0f);
  // Quadratic attenuation is 1 over (range / 3) squared. Range 1000 gives 1 / 333.33², and range
  // 300 below gives 1 / 100² = 1 / 10000.
  EXPECT_NEAR(one.attenuation2, 1.0f / (333.33333f * 333.33333f), 1e-12f);
  EXPECT_TRUE(DeviceEnabled(device(), 1));

  // Cone angles in degrees: 30 and 60 reach the device as 0.5236 and 1.0472 radians.
  SetSpotLight(1, 30, 60);
  const gfx::Light spot = DeviceLight(device(), 1);
  EXPECT_EQ(LightType(1), 3);
  EXPECT_EQ(spot.type, gfx::LightType::Spot);
  EXPECT_NEAR(spot.theta, 0.5236f, 1e-4f);
  EXPECT_NEAR(spot.phi, 1.0472f, 1e-4f);
  // A new spot light points straight down until it is turned.
  EXPECT_EQ(spot.direction, (gu::Vec3{0, -1, 0}));
  EXPECT_EQ(spot.falloff, 1.0f);
  EXPECT_EQ(LightDirectionY(1), -1.0f);

  SetLightRange(1, 300);
  EXPECT_EQ(LightRange(1), 300.0f);
  EXPECT_NEAR(DeviceLight(device(), 1).attenuation2, 1.0f / 10000.0f, 1e-9f);
}

TEST_F(Lights, CommandsReportTheirCodesAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> command;
    int code;
  };
  // The store-only setters report an out-of-range id with the missing-light code 7303, not the
  // range code 7301 that the other commands use.
  const Case cases[] = {
      {"make 0", [] { MakeLight(0); }, 7305},
      {"delete 0", [] { DeleteLight(0); }, 7305},
      {"make above range", [] { MakeLight(22000001); }, 7301},
      {"make negative", [] { MakeLight(-3); }, 7301},
      {"make existing", [] { MakeLight(1); }, 7302},
      {"delete missing", [] { DeleteLight(2); }, 7303},
      {"position above range", [] { PositionLight(22000001, 1, 2, 3); }, 7301},
      {"position missing", [] { PositionLight(2, 1, 2, 3); }, 7303},
      {"store-only above range", [] { SetLightFalloff(22000001, 2); }, 7303},
      {"store-only negative", [] { SetLightAttenuation1(-1, 2); }, 7303},
      {"exist above range", [] { (void)LightExist(22000001); }, 7301},
      {"vector missing", [] { PositionLightToVector(1, 9); }, 7801},
      {"vector write missing", [] { SetVectorToLightDirection(9, 1); }, 7801},
  };
  // Light 1 at x = 4 is the baseline that every case must leave unchanged, with light 2 still
  // missing.
  MakeLight(1);
  PositionLight(1, 4, 5, 6);
  for (const Case& c : cases) {
    errorSlot = 0;
    c.command();
    EXPECT_EQ(errorSlot, c.code) << c.what;
    EXPECT_EQ(LightPositionX(1), 4.0f) << c.what;
    EXPECT_EQ(LightExist(2), 0) << c.what;
  }
  errorSlot = 0;
  // A type query on a missing light returns -1 and sets the missing-light code.
  EXPECT_EQ(LightType(2), -1);
  EXPECT_EQ(errorSlot, 7303);
  errorSlot = 0;
  // LightExist answers 0 for a missing id without any error, while an id above range raises 7301.
  EXPECT_EQ(LightExist(2), 0);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(Lights, StoreOnlySettersWaitForApplyLight) {
  MakeLight(1);
  const gfx::Light before = DeviceLight(device(), 1);
  SetLightFalloff(1, 3);
  SetLightAttenuation0(1, 0.5f);
  SetLightAttenuation1(1, 0.25f);
  SetLightAttenuation2(1, 0.125f);
  SetLightSpecular(1, 1, 0.5f, 0.25f, 0);
  SetLightAmbient(1, 1, 0, 0.5f, 0);
  // None of these setters touches the device light until ApplyLight.
  EXPECT_EQ(DeviceLight(device(), 1), before);
  ApplyLight(1);
  const gfx::Light after = DeviceLight(device(), 1);
  EXPECT_EQ(after.falloff, 3.0f);
  EXPECT_EQ(after.attenuation0, 0.5f);
  EXPECT_EQ(after.attenuation1, 0.25f);
  EXPECT_EQ(after.attenuation2, 0.125f);
  // The first colour value after the id lands in the fourth component, and the next three fill the
  // first three. So (1, 0.5, 0.25, 0) becomes {0.5, 0.25, 0, 1}.
  EXPECT_EQ(after.specular, (gfx::ColourValue{0.5f, 0.25f, 0, 1}));
  EXPECT_EQ(after.ambient, (gfx::ColourValue{0, 0.5f, 0, 1}));
}

TEST_F(Lights, PlaceDirectionColourAndShowingReachTheDevice) {
  MakeLight(1);
  PositionLight(1, 0, 0, -10);
  // From (0, 0, -10) toward (0, 10, 0) the direction is (0, 10, 10) normalised, so y and z are
  // both √0.5.
  PointLight(1, 0, 10, 0);
  EXPECT_NEAR(LightDirectionY(1), std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(DeviceLight(device(), 1).direction.z, std::sqrt(0.5f), 1e-6f);
  // A y turn of 90 degrees points the light along +x.
  RotateLight(1, 0, 90, 0);
  EXPECT_NEAR(LightDirectionX(1), 1.0f, 1e-6f);
  ColorLight(1, 0x336699u);
  // Each byte is divided by 255, with a zero fourth component. 0x33 is 51, which is why 51 below
  // gives 0.2.
  EXPECT_EQ(DeviceLight(device(), 1).diffuse, (gfx::ColourValue{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0}));
  ColorLight(1, 255, 0, 51);
  EXPECT_EQ(DeviceLight(device(), 1).diffuse, (gfx::ColourValue{1, 0, 0.2f, 0}));
  HideLight(1);
  EXPECT_EQ(LightVisible(1), 0);
  EXPECT_FALSE(DeviceEnabled(device(), 1));
  ShowLight(1);
  EXPECT_TRUE(DeviceEnabled(device(), 1));
  DeleteLight(1);
  // Deleting light 1 also disables its device slot.
  EXPECT_FALSE(DeviceEnabled(device(), 1));

  CreateVector3(4);
  SetVector3(4, 1, 2, 3);
  // Light 0 is set from vectors as well: position (1, 2, 3), then angles (0, 90, 0), which point
  // it along +x.
  PositionLightToVector(0, 4);
  SetVector3(4, 0, 90, 0);
  RotateLightToVector(0, 4);
  CreateVector3(5);
  SetVectorToLightPosition(5, 0);
  EXPECT_EQ(GetZVector3(5), 3.0f);
  SetVectorToLightDirection(5, 0);
  EXPECT_NEAR(GetXVector3(5), 1.0f, 1e-6f);
}

TEST_F(Lights, AmbientLightIsAPercentageOfItsColour) {
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFF3F3F3Fu);
  ColorAmbientLight(0xFF0000u);
  // At the default 25 %, each colour channel is scaled: 255 × 25 / 100 = 63.75 arrives as 0x3F
  // with the fraction dropped, and alpha stays 0xFF.
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFF3F0000u);
  SetAmbientLight(100);
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFFFF0000u);
  SetAmbientLight(2147483647);  // kept to full
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFFFF0000u);
  SetAmbientLight(-50);
  // A negative percentage is held at zero, giving black.
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFF000000u);
}

TEST_F(Lights, FogStatesFollowTheCommandsAndKeepTheirColour) {
  gfx::Device* d = device();
  EXPECT_EQ(core().fogEnabled, 0);
  EXPECT_EQ(d->renderState(gfx::rs::FogEnable), 0u);
  FogDistance(10, 500);
  FogOn();
  EXPECT_EQ(core().fogEnabled, 1);
  EXPECT_EQ(d->renderState(gfx::rs::FogEnable), 1u);
  EXPECT_EQ(d->renderState(gfx::rs::FogVertexMode), static_cast<std::uint32_t>(gfx::FogMode::Linear));
  // The fog colour is 0 until FogColor is called.
  EXPECT_EQ(d->renderState(gfx::rs::FogColor), 0u);
  // Start and end are floats, stored bit for bit in the 32-bit render states.
  EXPECT_EQ(std::bit_cast<float>(d->renderState(gfx::rs::FogStart)), 10.0f);
  EXPECT_EQ(std::bit_cast<float>(d->renderState(gfx::rs::FogEnd)), 500.0f);
  // With one argument only the end changes, and the start stays 10.
  FogDistance(800);
  EXPECT_EQ(std::bit_cast<float>(d->renderState(gfx::rs::FogStart)), 10.0f);
  EXPECT_EQ(std::bit_cast<float>(d->renderState(gfx::rs::FogEnd)), 800.0f);

  // A red fog comes back after off and on, whichever form set it.
  FogColor(255, 0, 0);
  FogOff();
  EXPECT_EQ(core().fogEnabled, 0);
  EXPECT_EQ(d->renderState(gfx::rs::FogEnable), 0u);
  FogOn();
  EXPECT_EQ(d->renderState(gfx::rs::FogColor), 0xFF0000u);
  FogColor(0x00FF00u);
  FogOff();
  FogOn();
  EXPECT_EQ(d->renderState(gfx::rs::FogColor), 0x00FF00u);

  EnableSpecularLighting();
  EXPECT_EQ(d->renderState(gfx::rs::SpecularEnable), 1u);
  DisableSpecularLighting();
  EXPECT_EQ(d->renderState(gfx::rs::SpecularEnable), 0u);
  EnableNormalization();
  EXPECT_EQ(d->renderState(gfx::rs::NormalizeNormals), 1u);
  DisableNormalization();
  EXPECT_EQ(d->renderState(gfx::rs::NormalizeNormals), 0u);
}

TEST_F(Lights, ADeviceLossLeavesLightZeroOnly) {
  MakeLight(1);
  MakeLight(7);
  FogOn();
  graphics()->loseDevices();
  graphics()->endLoss();
  present();
  EXPECT_EQ(LightExist(0), 1);
  EXPECT_EQ(LightExist(1), 0);
  EXPECT_EQ(LightExist(7), 0);
  // The loss also switches fog off in the core.
  EXPECT_EQ(core().fogEnabled, 0);
  EXPECT_EQ(DeviceLight(device(), 0).type, gfx::LightType::Directional);
  EXPECT_TRUE(DeviceEnabled(device(), 0));
  // Ambient is back at 25 % white.
  EXPECT_EQ(device()->renderState(gfx::rs::Ambient), 0xFF3F3F3Fu);
}

// ---- Pictures -------------------------------------------------------------------------------------

struct LitVertex {
  // Position then normal, matching the Xyz | Normal layout set before drawing.
  float x, y, z;
  float nx, ny, nz;
};

// Position then a packed colour, matching the Xyz | Diffuse layout.
struct ColourVertex {
  float x, y, z;
  std::uint32_t colour;
};

// A square of half-size `half` at distance `z` straight ahead of camera 0, facing it.
void DrawFacingSquare(gfx::Device* d, float z, float half = 0.5f) {
  // Corners in strip order (top-left, top-right, bottom-left, bottom-right) make two triangles.
  // Every normal is -z, pointing back toward camera 0 at the origin, which looks along +z.
  const LitVertex quad[4] = {{-half, half, z, 0, 0, -1},
                             {half, half, z, 0, 0, -1},
                             {-half, -half, z, 0, 0, -1},
                             {half, -half, z, 0, 0, -1}};
  d->setTransform(gfx::TransformType::World, gu::MatrixIdentity());
  // No culling, so the triangles' winding cannot hide the square.
  d->setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
  d->setRenderState(gfx::rs::Lighting, 1);
  // No texture, so the colour comes from the material and lights alone.
  d->setTexture(0, nullptr);
  d->setFvf(gfx::fvf::Xyz | gfx::fvf::Normal);
  d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(LitVertex));
}

// The material's other fields are left as constructed.
void SetMaterial(gfx::Device* d, gfx::ColourValue diffuse, gfx::ColourValue ambient) {
  gfx::Material m;
  m.diffuse = diffuse;
  m.ambient = ambient;
  d->setMaterial(m);
}

class LightPictures : public CameraLightTest {
 protected:
  // The red channel of the screen's centre after a frame.
  int CentreRedAfterFrame() {
    Frame();
    // Bits 16 to 23 of the pixel hold red.
    return static_cast<int>((snapshot().at(320, 240) >> 16) & 0xFF);
  }
};

TEST_F(LightPictures, AFaceTowardAWhiteDirectionalLightShowsDiffuseTimesLightPlusAmbient) {
  // Light 0 is made directional along +z, straight against the face's -z normal, so the diffuse
  // term is full.
  SetDirectionalLight(0, 0, 0, 1);
  DrawInEachPass([this] {
    SetMaterial(device(), {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1});
    DrawFacingSquare(device(), 10);
  });
  // 0.5 x 255 + 63 (25 % ambient light).
  EXPECT_NEAR(CentreRedAfterFrame(), 127.5 + 63, 2);
  SetAmbientLight(0);
  // Without ambient, only the 0.5 × 255 of diffuse light is left.
  EXPECT_NEAR(CentreRedAfterFrame(), 127.5, 2);
  ColorLight(0, 0x00FFFF);  // no red in the light
  // The light has no red and ambient is 0, so the red channel drops to 0.
  EXPECT_NEAR(CentreRedAfterFrame(), 0, 1);
}

TEST_F(LightPictures, APointLightAtAThirdOfItsRangeGivesHalfItsLight) {
  HideLight(0);
  SetAmbientLight(0);
  MakeLight(1);
  SetLightRange(1, 30);  // the face is 10 away: attenuation 1 / (1 + 10² / 10²)
  DrawInEachPass([this] {
    SetMaterial(device(), {1, 1, 1, 1}, {});
    DrawFacingSquare(device(), 10);
  });
  // Light 1 sits at the origin and the face is 10 away, so 255 / 2 = 127.5.
  EXPECT_NEAR(CentreRedAfterFrame(), 127.5, 2);
  PositionLight(1, 0, 0, -20);  // beyond its range
  EXPECT_NEAR(CentreRedAfterFrame(), 0, 1);
}

TEST_F(LightPictures, FogIsClearAtItsStartAndFullAtItsEnd) {
  float distance = 10;
  // The lambda holds distance by reference, so setting it before each Frame moves the quad.
  DrawInEachPass([&] {
    const ColourVertex quad[4] = {{-50, 50, distance, 0xFFFFFFFFu},
                                  {50, 50, distance, 0xFFFFFFFFu},
                                  {-50, -50, distance, 0xFFFFFFFFu},
                                  {50, -50, distance, 0xFFFFFFFFu}};
    gfx::Device* d = device();
    // Lighting is off, so the white vertex colour is what the fog blends from.
    d->setRenderState(gfx::rs::Lighting, 0);
    d->setRenderState(gfx::rs::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    d->setTransform(gfx::TransformType::World, gu::MatrixIdentity());
    d->setTexture(0, nullptr);
    d->setFvf(gfx::fvf::Xyz | gfx::fvf::Diffuse);
    d->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(ColourVertex));
  });
  FogColor(0x0000FFu);  // blue, stored for FogOn
  FogDistance(10, 20);
  FogOn();
  Frame();
  EXPECT_EQ(snapshot().at(320, 240), 0xFFFFFFu);
  distance = 20;
  Frame();
  // At the fog's end the pixel is entirely the fog's blue.
  EXPECT_EQ(snapshot().at(320, 240), 0x0000FFu);
  distance = 15;
  Frame();
  const std::uint32_t half = snapshot().at(320, 240);
  // Halfway, at 15 between 10 and 20, red falls to about half of 255. Blue is full in both the
  // white and the fog, so it stays 255.
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 3);
  EXPECT_EQ(half & 0xFF, 0xFFu);
}

TEST_F(LightPictures, ANinthLightAddsNothingUntilALowerOneIsHidden) {
  SetAmbientLight(0);
  ColorLight(0, 0);
  // Lights 1 to 8 are made and darkened, which with light 0 makes nine.
  for (int id = 1; id <= 8; ++id) {
    MakeLight(id);
    ColorLight(id, 0);  // eight dark lights: 0 to 7
  }
  // Light 8 is then made white and aimed at the face, but it is the ninth visible light.
  SetDirectionalLight(8, 0, 0, 1);  // the ninth: white, straight at the face
  DrawInEachPass([this] {
    SetMaterial(device(), {1, 1, 1, 1}, {});
    DrawFacingSquare(device(), 10);
  });
  // It counts as visible in the store even though it adds no light.
  EXPECT_EQ(LightVisible(8), 1);
  EXPECT_NEAR(CentreRedAfterFrame(), 0, 1);
  HideLight(3);
  // Hiding light 3 leaves eight visible lights, and light 8's full white now reaches the face.
  EXPECT_NEAR(CentreRedAfterFrame(), 255, 1);
  ShowLight(3);
  EXPECT_NEAR(CentreRedAfterFrame(), 0, 1);
  DeleteLight(5);
  // Deleting a lower light has the same effect as hiding one.
  EXPECT_NEAR(CentreRedAfterFrame(), 255, 1);
}

}  // namespace
}  // namespace zarvo::testing
