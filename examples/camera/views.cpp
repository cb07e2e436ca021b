// Cameras: the arrow keys walk camera 0 round a wireframe cube (drawn with Line from corners
// projected through camera 0's view and projection) with a solid cube inside it, lit by a
// point light circling it and fading into the fog with distance; camera 1 follows a moving
// point in a corner of the screen, and camera 2 renders into an image that a sprite shows.
// Camera 0's place and angles are printed on the screen. Without a person at the keyboard (a headless
// run) an input script walks, turns and presses Escape.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

// Matrices and vectors the projection uses.
enum { kProjection = 1, kView = 2, kWorld = 3, kCorner = 10, kOnScreen = 11 };
constexpr int kSolidCube = 1;  // object
constexpr int kLamp = 1;       // light

// Projects a corner of the cube; false when it is behind camera 0 or past its far plane.
static bool Project(float x, float y, float z, int& sx, int& sy) {
  SetVector3(kCorner, x, y, z);
  ProjectVector3(kOnScreen, kCorner, kProjection, kView, kWorld);
  const float depth = GetZVector3(kOnScreen);
  sx = static_cast<int>(GetXVector3(kOnScreen));
  sy = static_cast<int>(GetYVector3(kOnScreen));
  return depth > 0.0f && depth < 1.0f && std::abs(sx) < 10000 && std::abs(sy) < 10000;
}

// The twelve edges of a cube of side 10 centred on (0, 0, 30).
static void DrawCube() {
  GetProjectionMatrix(kProjection);
  GetViewMatrix(kView);
  int sx[8], sy[8];
  bool seen[8];
  for (int i = 0; i < 8; ++i) {
    seen[i] = Project(i & 1 ? 5.0f : -5.0f, i & 2 ? 5.0f : -5.0f, 30.0f + (i & 4 ? 5.0f : -5.0f), sx[i], sy[i]);
  }
  Ink(Rgb(255, 255, 0), 0);
  for (int a = 0; a < 8; ++a) {
    for (int bit : {1, 2, 4}) {
      const int b = a | bit;
      if (b != a && seen[a] && seen[b]) Line(sx[a], sy[a], sx[b], sy[b]);
    }
  }
}

int main() {
  setenv("ZARVO_INPUT",  // kept when the caller gave a script of its own
         "200:down=up,900:up=up,1000:down=left,1500:up=left,1600:down=down,2000:up=down,"
         "2100:down=right,2400:up=right,2600:key=escape",
         0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Cameras") != 0) return 1;

  CreateMatrix(kProjection);
  CreateMatrix(kView);
  CreateMatrix(kWorld);
  SetIdentityMatrix(kWorld);
  CreateVector3(kCorner);
  CreateVector3(kOnScreen);

  ShowBackdrop(0);  // camera 0 clears the screen each frame; the lines and text are drawn after
  SetBackdropColor(0, Rgb(0, 0, 48));
  MakeCamera(1);  // a corner view following a point that circles the cube
  SetCameraView(1, 480, 0, 640, 120);
  SetBackdropColor(1, Rgb(0, 64, 0));
  MakeCamera(2);  // rendered into image 7, shown by sprite 1
  SetBackdropColor(2, Rgb(80, 0, 80));
  SetCameraToImage(2, 7, 128, 96);
  Sprite(1, 500, 360, 7);

  // A solid cube inside the wireframe one, lit by a lamp that circles it (light 0 is off) and
  // fogged in the backdrop's colour from 20 to 80 away. Cameras stay where the program put them.
  DisableAutoCamera();
  MakeObjectCube(kSolidCube, 6);
  PositionObject(kSolidCube, 0, 0, 30);
  HideLight(0);
  MakeLight(kLamp);
  SetLightRange(kLamp, 40);
  ColorLight(kLamp, 255, 220, 160);
  FogColor(0, 0, 48);
  FogDistance(20, 80);
  FogOn();

  const std::uint32_t start = Timer();
  while (PumpMessages() == 0 && EscapeKey() == 0 && Timer() - start < 8000) {
    ControlCameraWithArrowKeys(0, 0.5f, 2.0f);
    const float t = static_cast<float>(Timer() - start) / 1000.0f;
    PositionLight(kLamp, 12.0f * std::sin(t * 2), 4, 30.0f + 12.0f * std::cos(t * 2));
    YRotateObject(kSolidCube, t * 20.0f);
    FollowCamera(1, 20.0f * std::sin(t), 0, 30.0f + 20.0f * std::cos(t), t * 57.3f + 90.0f, 15, 5, 8);

    DrawCube();
    char line[120];
    std::snprintf(line, sizeof line, "camera 0 at (%.1f, %.1f, %.1f) angles (%.0f, %.0f, %.0f)", CameraPositionX(),
                  CameraPositionY(), CameraPositionZ(), CameraAngleX(), CameraAngleY(), CameraAngleZ());
    Ink(Rgb(255, 255, 255), 0);
    Text(8, 8, line);
    Refresh();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("camera 0 ended at (%.1f, %.1f, %.1f) facing %.0f degrees\n", CameraPositionX(), CameraPositionY(),
              CameraPositionZ(), CameraAngleY());
  return 0;
}
