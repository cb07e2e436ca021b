// Shapes: a spinning textured cube beside a sphere and a cone, all standing on a plane and lit
// by one light, seen through camera 0; the arrow keys turn the cube faster or slower. The cube's
// picture is drawn by the program itself. Without a person at the keyboard (a headless run) an
// input script presses the keys for a while and then Escape.
#include <cstdio>
#include <cstdlib>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

namespace {

constexpr int kCrate = 1;                                   // image
constexpr int kFloor = 1, kCube = 2, kSphere = 3, kCone = 4;  // objects

// A crate-like picture: a light board with a dark frame and a cross.
void MakeCrateImage() {
  MakeImage(kCrate, 64, 64);
  LockImage(kCrate);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool frame = x < 6 || y < 6 || x > 57 || y > 57;
      const bool cross = std::abs(x - y) < 4 || std::abs(x + y - 63) < 4;
      const int shade = frame || cross ? 110 : 200;
      WriteImagePixel(kCrate, y, x, 255, shade, shade * 3 / 4, shade / 3);
    }
  }
  UnlockImage(kCrate);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;  // 0: until Escape
  setenv("ZARVO_INPUT", "300:down=right,900:up=right,1000:down=left,1500:up=left,1800:key=escape", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Shapes") != 0) return 1;
  AutoRefreshOff();

  MakeCrateImage();
  MakeObjectPlane(kFloor, 40, 40);
  XRotateObject(kFloor, -90);  // lying flat, facing up
  PositionObject(kFloor, 0, -2, 0);
  FadeObject(kFloor, 55);  // a grey floor: its material at 55 %
  MakeObjectCube(kCube, 4);
  TextureObject(kCube, kCrate);
  MakeObjectSphere(kSphere, 4);
  PositionObject(kSphere, -6, 0, 2);
  MakeObjectCone(kCone, 4);
  PositionObject(kCone, 6, 0, 2);

  // Camera 0 looks down at the shapes from behind them; light 0 shines down from the front left.
  PositionCamera(0, 6, -16);
  PointCamera(0, 0, 0);
  SetCameraFOV(60);
  SetCameraRange(1, 200);
  SetBackdropColor(Rgb(32, 48, 64));
  SetDirectionalLight(0, 0.4f, -1, 0.6f);

  float angle = 0, speed = 2;
  int frame = 0;
  while (PumpMessages() == 0 && EscapeKey() == 0 && (frames == 0 || frame < frames)) {
    speed += 0.1f * static_cast<float>(RightKey() - LeftKey());
    angle += speed;
    RotateObject(kCube, angle * 0.3f, angle, 0);
    Refresh();
    ++frame;
  }
  std::printf("%d frames, the cube turned %.0f degrees\n", frame, angle);
  return errorSlot == 0 ? 0 : 1;
}
