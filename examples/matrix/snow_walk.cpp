// Terrain and snow: a 64 x 64 grid of rolling hills, textured with grass and rock tiles the
// program draws itself, under light and fog. The arrow keys walk camera 0 over the hills at eye
// height above the ground while snow falls around it. Without a person at the keyboard (a
// headless run) an input script walks, turns and presses Escape.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

enum { kGround = 1, kSnow = 1, kTiles = 1, kFlake = 2 };
constexpr int kCells = 64;
constexpr float kSize = 640;  // the grid is kSize x kSize units
constexpr float kEyeHeight = 12;

// Two tiles side by side in one 64 x 32 image: grass on the left, rock on the right.
static void DrawTextures() {
  Cls(Rgb(0, 0, 0));
  Ink(Rgb(40, 140, 50), 0);
  Box(0, 0, 32, 32);
  Ink(Rgb(120, 110, 100), 0);
  Box(32, 0, 64, 32);
  Ink(Rgb(60, 170, 70), 0);
  for (int i = 0; i < 32; i += 4) Box(i, (i * 7) % 32, i + 2, (i * 7) % 32 + 2);
  GetImage(kTiles, 0, 0, 64, 32, 1);
  Ink(Rgb(255, 255, 255), 0);
  Box(0, 0, 8, 8);
  GetImage(kFlake, 0, 0, 8, 8, 1);
}

static float Hill(int x, int z) {
  return 20 * std::sin(static_cast<float>(x) * 0.2f) * std::cos(static_cast<float>(z) * 0.15f) + 20;
}

int main() {
  setenv("ZARVO_INPUT",  // kept when the caller gave a script of its own
         "200:down=up,1400:up=up,1500:down=left,1900:up=left,2000:down=up,2800:up=up,3000:key=escape", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Snow walk") != 0) return 1;
  DrawTextures();

  MakeMatrix(kGround, kSize, kSize, kCells, kCells);
  PrepareMatrixTexture(kGround, kTiles, 2, 1);
  for (int z = 0; z <= kCells; ++z) {
    for (int x = 0; x <= kCells; ++x) {
      SetMatrixHeight(kGround, x, z, Hill(x, z));
      if (x < kCells && z < kCells) SetMatrixTile(kGround, x, z, Hill(x, z) > 30 ? 2 : 1);
    }
  }
  SetMatrixTrim(kGround, 0.5f / 64, 0.5f / 32);  // half a texel in, so filtering stays inside each tile
  UpdateMatrix(kGround);

  FogColor(Rgb(200, 210, 230));
  FogDistance(50, 400);
  FogOn();
  SetAmbientLight(40);
  ShowBackdrop(0);
  SetBackdropColor(0, Rgb(200, 210, 230));

  float x = kSize / 2, z = kSize / 2;
  MakeSnowParticles(kSnow, kFlake, 3000, x, 0, z, 30, 20, 30);
  PositionCamera(x, GetGroundHeight(kGround, x, z) + kEyeHeight, z);  // after the automatic placements
  SetCameraRange(1, 2000);

  const std::uint32_t start = Timer();
  while (PumpMessages() == 0 && EscapeKey() == 0 && Timer() - start < 8000) {
    ControlCameraWithArrowKeys(0, 0.4f, 1.0f);
    x = CameraPositionX(), z = CameraPositionZ();
    PositionCamera(x, GetGroundHeight(kGround, x, z) + kEyeHeight, z);
    PositionParticles(kSnow, x, CameraPositionY(), z);  // the snow falls round the walker
    Refresh();
  }
  std::printf("walked to (%.0f, %.0f) at ground height %.1f\n", x, z, GetGroundHeight(kGround, x, z));
  return 0;
}
