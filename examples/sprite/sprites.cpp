// Sprites: a few thousand animated, rotating sprites bounce over a background picture and
// light up red when they run into the player's sprite, which the arrow keys move. The
// background and the animation sheet are drawn by the program itself, saved as files and
// loaded back. Without a person at the keyboard (a headless run) an input script steers the
// player for a while and presses Escape.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBackground = 1, kSheet = 2, kPlayerImage = 3;
constexpr int kPlayer = 1, kFirstBall = 2, kBalls = 2000;

struct Ball {
  float x, y, dx, dy, spin;
};

// A sky-to-grass picture with a few hills, saved as a PNG file and loaded back as an image.
void MakeBackground(const std::string& file) {
  BoxGradient(0, 0, kWidth, kHeight, Rgb(40, 120, 40), Rgb(60, 90, 200), Rgb(40, 120, 40), Rgb(120, 160, 255));
  Ink(Rgb(30, 90, 30), 0);
  for (int i = 0; i < 6; ++i) Ellipse(60 + i * 110, 420, 90, 40);
  GetImage(kBackground, 0, 0, kWidth, kHeight, 3);
  SaveImage(file.c_str(), kBackground);
  LoadImage(file.c_str(), kBackground, 1);
}

// Four frames of a ball that pulses, 32 x 32 each, in one row; black is the colour key.
void MakeSheet(const std::string& file) {
  Cls(0xFF000000u);
  for (int frame = 0; frame < 4; ++frame) {
    Ink(Rgb(255, 200 - frame * 40, 60 + frame * 50), 0);
    for (int r = 6 + frame * 3; r > 0; r -= 2) Circle(16 + frame * 32, 16, r);
  }
  GetImage(kSheet, 0, 0, 128, 32, 3);
  SaveImage(file.c_str(), kSheet);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 0;  // 0: until Escape
  setenv("ZARVO_INPUT", "200:down=right,900:up=right,1000:down=down,1600:up=down,2000:key=escape", 0);
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, kWidth, kHeight, 32, nullptr, "Sprites") != 0) return 1;
  AutoRefreshOff();

  const auto folder = std::filesystem::temp_directory_path();
  const std::string background = (folder / "zarvo-sprites-background.png").string();
  const std::string sheet = (folder / "zarvo-sprites-sheet.bmp").string();
  MakeBackground(background);
  MakeSheet(sheet);

  // The background is a sprite drawn first; the balls come from one animated sprite, cloned.
  Sprite(kFirstBall + kBalls, 0, 0, kBackground);
  SetSpritePriority(kFirstBall + kBalls, 0);
  CreateAnimatedSprite(kFirstBall, sheet.c_str(), 4, 1, kSheet);
  OffsetSprite(kFirstBall, 16, 16);
  ScaleSprite(kFirstBall, 60);
  std::vector<Ball> balls(kBalls);
  for (int i = 0; i < kBalls; ++i) {
    Ball& b = balls[i];
    b = {static_cast<float>(std::rand() % kWidth), static_cast<float>(std::rand() % kHeight),
         (std::rand() % 200 - 100) / 40.0f, (std::rand() % 200 - 100) / 40.0f, (std::rand() % 100 - 50) / 10.0f};
    if (i > 0) CloneSprite(kFirstBall, kFirstBall + i);
    SetSpritePriority(kFirstBall + i, 1);
  }
  MakeImage(kPlayerImage, 48, 48);
  LockImage(kPlayerImage);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) WriteImagePixel(kPlayerImage, y, x, 255, 255, 255, (x + y) % 16 < 8 ? 255 : 0);
  }
  UnlockImage(kPlayerImage);
  float px = 100, py = 100;
  Sprite(kPlayer, px, py, kPlayerImage);
  SetSpritePriority(kPlayer, 2);

  int frame = 0, hits = 0;
  std::uint32_t start = Timer();
  while (PumpMessages() == 0 && EscapeKey() == 0 && (frames == 0 || frame < frames)) {
    px += 4.0f * static_cast<float>(RightKey() - LeftKey());
    py += 4.0f * static_cast<float>(DownKey() - UpKey());
    Sprite(kPlayer, px, py, kPlayerImage);
    for (int i = 0; i < kBalls; ++i) {
      Ball& b = balls[i];
      const int s = kFirstBall + i;
      b.x += b.dx;
      b.y += b.dy;
      if (b.x < 0 || b.x > kWidth) b.dx = -b.dx;
      if (b.y < 0 || b.y > kHeight) b.dy = -b.dy;
      Sprite(s, b.x, b.y, kSheet);
      RotateSprite(s, std::fmod(static_cast<float>(frame) * b.spin, 360.0f));
      PlaySprite(s, 1, 4, 80 + i % 7 * 20);
      if (SpriteHit(s, kPlayer) != 0) {
        ++hits;
        SetSpriteDiffuse(s, 255, 60, 60);
        b.dx = -b.dx;
        b.dy = -b.dy;
      }
    }
    Refresh();
    ++frame;
  }
  const double seconds = (Timer() - start) / 1000.0;
  std::printf("%d frames of %d sprites in %.1f s (%.1f frames per second), %d hits on the player\n", frame, kBalls + 2,
              seconds, seconds > 0 ? frame / seconds : 0.0, hits);
  std::filesystem::remove(background);
  std::filesystem::remove(sheet);
  return errorSlot == 0 ? 0 : 1;
}
