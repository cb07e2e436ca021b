// Sprites on the headless display: placement with the half-pixel offsets, rotation, scaling
// and size, tint, collision, priority order, animation sheets and stepping, the background
// modes, the immediate draws, and every error code with nothing changed by a failed command.
#include <gtest/gtest.h>

#include <cmath>

#include "core/timing.h"
#include "draw2d/draw2d.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "sprite/sprite.h"
#include "sprite/sprite_internal.h"
#include "tests/support/display_fixture.h"
#include "tests/support/image_files.h"
#include "tests/support/temp_folder.h"

namespace zarvo {
namespace {

// Colours are 0xAARRGGBB; Picture drops the alpha, so presented pixels are compared with 0xRRGGBB
// values.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

class SpriteTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // ASSERT inside SetUp stops the test when the 640 x 480 display fails to open.
    ASSERT_EQ(Open(), 0);
  }

  // An image of one colour (or of a pattern) made from raw pixels.
  static void Solid(int image, int width, int height, std::uint32_t colour) {
    // The width is widened to size_t before multiplying, so the count is computed in size_t.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
    // The byte length is four bytes per pixel, matching the 32-bit depth.
    image::SetImageData(image, width, height, 32, reinterpret_cast<const std::uint8_t*>(pixels.data()),
                        pixels.size() * 4);
  }

  static sprite::Corner corner(int s, int i) {
    sprite::Corner c{};
    // EXPECT rather than ASSERT because the helper returns a value; on failure the
    // zero-initialised corner is returned.
    EXPECT_TRUE(sprite::SpriteCorner(s, i, c));
    return c;
  }

  static void ExpectCorner(int s, int i, float x, float y) {
    const sprite::Corner c = corner(s, i);
    EXPECT_NEAR(c.x, x, 1e-3) << "corner " << i;
    EXPECT_NEAR(c.y, y, 1e-3) << "corner " << i;
  }

  testing::TempFolder folder;
};

TEST_F(SpriteTest, CornersSitHalfAPixelUpAndLeftOfTheWholePixels) {
  Solid(1, 32, 32, kRed);
  Sprite(1, 10.7f, 20.2f, 1);  // positions are truncated to whole pixels
  // Worked: 10.7 truncates to 10 and the corner lies at 10 - 0.5 = 9.5; corner 3 lies at 10 + 32 -
  // 0.5 = 41.5, so pixel 41 is the last one lit.
  ExpectCorner(1, 0, 9.5f, 19.5f);
  ExpectCorner(1, 3, 41.5f, 51.5f);
  EXPECT_EQ(SpriteX(1), 10);
  // Drawn: exactly the 32 x 32 pixels from (10, 20).
  Refresh();
  EXPECT_EQ(presented().at(10, 20), 0xFF0000u);
  EXPECT_EQ(presented().at(41, 51), 0xFF0000u);
  EXPECT_NE(presented().at(42, 51), 0xFF0000u);
  EXPECT_NE(presented().at(41, 52), 0xFF0000u);
  EXPECT_NE(presented().at(9, 20), 0xFF0000u);
}

TEST_F(SpriteTest, RotationTurnsTheCornersAboutTheHotSpot) {
  Solid(1, 32, 32, kRed);
  Sprite(1, 100, 100, 1);
  OffsetSprite(1, 16, 16);
  // The hot spot at (16, 16) puts corner 0 at 100 - 16 - 0.5 = 83.5.
  ExpectCorner(1, 0, 83.5f, 83.5f);
  RotateSprite(1, 90);
  // Top-left (-16.5, -16.5) about the hot spot turns to (16.5, -16.5).
  ExpectCorner(1, 0, 116.5f, 83.5f);
  // Corner 3 is (15.5, 15.5) from the hot spot; the 90-degree turn maps (x, y) to (-y, x), giving
  // (-15.5, 15.5), i.e. (84.5, 115.5).
  ExpectCorner(1, 3, 84.5f, 115.5f);
  // 90.5 and 360 are not whole degrees of the tables: computed.
  for (float angle : {90.5f, 360.0f, -45.0f}) {
    RotateSprite(1, angle);
    const float a = angle * 0.017453292f, c = std::cos(a), s = std::sin(a);
    // The same turn written as x' = x cos - y sin and y' = x sin + y cos, with x = y = -16.5 and
    // degrees converted to radians.
    ExpectCorner(1, 0, -16.5f * c + 16.5f * s + 100, -16.5f * s - 16.5f * c + 100);
  }
  // The angle is returned as last given, with -45 not brought into 0..360.
  EXPECT_FLOAT_EQ(SpriteAngle(1), -45.0f);
}

TEST_F(SpriteTest, SizeScaleAndStretch) {
  Solid(1, 32, 16, kRed);
  Sprite(1, 0, 0, 1);
  SizeSprite(1, 64, 32);
  EXPECT_EQ(SpriteScaleX(1), 64);
  EXPECT_EQ(SpriteWidth(1), 64);
  EXPECT_EQ(SpriteHeight(1), 32);
  ExpectCorner(1, 3, 63.5f, 31.5f);
  ScaleSprite(1, 250);
  // A scale of 250 on the 32 x 16 image gives 80 x 40 (2.5 times).
  EXPECT_EQ(SpriteWidth(1), 80);
  EXPECT_EQ(SpriteHeight(1), 40);
  ScaleSprite(1, 250000);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(SpriteScaleX(1), 250000);
  // 250000 is the largest scale accepted; one more reports 311 and keeps the old scale.
  ScaleSprite(1, 250001);
  EXPECT_EQ(errorSlot, 311);
  EXPECT_EQ(SpriteScaleX(1), 250000);
  errorSlot = 0;
  StretchSprite(1, -1, 100);
  EXPECT_EQ(errorSlot, 311);
  errorSlot = 0;
  StretchSprite(1, 50, 200);
  // Stretching by 50 and 200 gives 32 x 0.5 = 16 wide and 16 x 2 = 32 high.
  EXPECT_EQ(SpriteWidth(1), 16);
  EXPECT_EQ(SpriteHeight(1), 32);
  SizeSprite(1, -1, 5);
  EXPECT_EQ(errorSlot, 312);
}

TEST_F(SpriteTest, FailedTintChangesLeaveTheTint) {
  Solid(1, 8, 8, kRed);
  Sprite(1, 0, 0, 1);
  SetSpriteDiffuse(1, 10, 20, 30);
  SetSpriteAlpha(1, 128);
  // The corner colour packs alpha 128, red 10, green 20 and blue 30 as 0x80, 0x0A, 0x14 and 0x1E.
  EXPECT_EQ(corner(1, 2).colour, 0x800A141Eu);
  SetSpriteAlpha(1, 256);
  EXPECT_EQ(errorSlot, 314);
  errorSlot = 0;
  SetSpriteDiffuse(1, 1, 256, 1);
  EXPECT_EQ(errorSlot, 315);
  // Neither rejected value (alpha 256, green 256) reached the tint.
  EXPECT_EQ(corner(1, 2).colour, 0x800A141Eu);
  EXPECT_EQ((std::array{SpriteAlpha(1), SpriteRed(1), SpriteGreen(1), SpriteBlue(1)}), (std::array{128, 10, 20, 30}));
}

TEST_F(SpriteTest, MirrorAndFlipSwapTheTextureCoordinates) {
  Solid(1, 100, 60, kRed);  // 128 x 64 texture
  Sprite(1, 0, 0, 1);
  // u is 100 / 128 and v is 60 / 64, the image's share of its texture.
  EXPECT_FLOAT_EQ(corner(1, 3).u, 0.78125f);
  EXPECT_FLOAT_EQ(corner(1, 3).v, 0.9375f);
  MirrorSprite(1);
  FlipSprite(1);
  // Mirroring swaps u between the corners and flipping swaps v, so corner 0 takes corner 3's old
  // coordinates.
  EXPECT_FLOAT_EQ(corner(1, 0).u, 0.78125f);
  EXPECT_FLOAT_EQ(corner(1, 0).v, 0.9375f);
  EXPECT_FLOAT_EQ(corner(1, 3).u, 0.0f);
  EXPECT_EQ(SpriteMirrored(1), 1);
  EXPECT_EQ(SpriteFlipped(1), 1);
  SetSpriteTextureCoord(1, 4, 0, 0);
  EXPECT_EQ(errorSlot, 317);
}

TEST_F(SpriteTest, HitReportsAContactOnceWhileCollisionKeepsReportingIt) {
  Solid(1, 16, 16, kRed);
  Sprite(1, 0, 0, 1);
  Sprite(2, 10, 10, 1);
  Sprite(3, 200, 200, 1);
  // Sprites 1 and 2 cover 0..15 and 10..25 and overlap; a target of 0 checks against any sprite,
  // and a second hit on the same contact answers 0.
  EXPECT_EQ(SpriteHit(1, 0), 2);
  EXPECT_EQ(SpriteHit(1, 0), 0);
  EXPECT_EQ(SpriteCollision(1, 0), 2);
  EXPECT_EQ(SpriteCollision(1, 0), 2);
  EXPECT_EQ(SpriteCollision(1, 3), 0);
  // With a named target the answer is 1 for contact rather than the sprite number.
  EXPECT_EQ(SpriteCollision(1, 2), 1);
  Sprite(2, 300, 300, 1);
  EXPECT_EQ(SpriteHit(1, 0), 0);
  // Pixel 15 is the last column and row of sprite 1, so the two sprites share one pixel.
  Sprite(2, 15, 15, 1);  // touching edges count
  EXPECT_EQ(SpriteHit(1, 0), 2);
  // An absent target reports 302 from SpriteCollision but nothing from SpriteHit, while an
  // out-of-range number reports 301.
  EXPECT_EQ(SpriteCollision(1, 9), 0);
  EXPECT_EQ(errorSlot, 302);
  errorSlot = 0;
  EXPECT_EQ(SpriteHit(1, 9), 0);
  EXPECT_EQ(errorSlot, 0);
  EXPECT_EQ(SpriteCollision(1, 22000001), 0);
  EXPECT_EQ(errorSlot, 301);
}

TEST_F(SpriteTest, PriorityOrdersDrawingAndCreationOrderBreaksTies) {
  Solid(1, 8, 8, kRed);
  Solid(2, 8, 8, kGreen);
  Solid(3, 8, 8, kBlue);
  Sprite(1, 50, 50, 1);
  Sprite(2, 50, 50, 2);
  SetSpritePriority(1, 1000000);  // drawn last, at no extra cost for the large number
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  SetSpritePriority(1, 0);
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0x00FF00u);  // equal priorities: creation order
  Sprite(3, 50, 50, 3);
  SetSpritePriority(3, -1);
  Refresh();
  // Sprite 3 sits on top in creation order, but its priority of -1 keeps it from being drawn.
  EXPECT_EQ(presented().at(52, 52), 0x00FF00u);  // negative priority: never drawn
  HideSprite(2);
  Refresh();
  // With green hidden, red is the only sprite drawn there.
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  EXPECT_EQ(SpriteVisible(2), 0);
}

// The drawing order found in one frame is found again after every change that can break it.
TEST_F(SpriteTest, DrawingOrderFollowsCreationPriorityCloningAndDeletion) {
  Solid(1, 8, 8, kRed);
  Solid(2, 8, 8, kGreen);
  Sprite(1, 50, 50, 1);
  SetSpritePriority(1, 5);
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  Sprite(2, 50, 50, 2);  // made later at priority 0: under sprite 1
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  CloneSprite(2, 3);
  SetSpritePriority(3, 9);  // the clone rises above sprite 1
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0x00FF00u);
  DeleteSprite(3);
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  DeleteSprite(1);
  Sprite(1, 50, 50, 1);  // made again at priority 0, after sprite 2: over it
  Refresh();
  EXPECT_EQ(presented().at(52, 52), 0xFF0000u);
  SetSpritePriority(1, -1);
  SetSpritePriority(2, -1);  // nothing drawn: the backdrop shows
  Refresh();
  // 0x000080 is the backdrop shown where no sprite is drawn.
  EXPECT_EQ(presented().at(52, 52), 0x000080u);
  EXPECT_EQ(errorSlot, 0);
}

TEST_F(SpriteTest, EveryOneOf150SpritesIsDrawn) {
  Solid(1, 2, 2, kRed);
  // 2 x 2 sprites on a 4-pixel grid, 30 across and 5 down, fill 120 x 20 without overlapping, so
  // each adds exactly 4 lit pixels.
  for (int i = 0; i < 150; ++i) Sprite(i + 1, static_cast<float>(4 * (i % 30)), static_cast<float>(4 * (i / 30)), 1);
  Refresh();
  int lit = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 120; ++x) lit += presented().at(x, y) == 0xFF0000u;
  }
  EXPECT_EQ(lit, 150 * 4);
}

TEST_F(SpriteTest, SheetFramesAreCellsCountedAcrossThenDown) {
  const std::string file = testing::WritePicture(folder, "sheet.bmp", 64, 32, [](int x, int y) {
    // Each 16-pixel cell is coloured with its column in the red byte and its row in the green
    // byte.
    return 0xFF000000u | static_cast<std::uint32_t>((x / 16) << 16 | (y / 16) << 8);
  });
  CreateAnimatedSprite(1, file.c_str(), 4, 2, 7);
  ASSERT_EQ(errorSlot, 0);
  EXPECT_EQ(SpriteWidth(1), 16);
  EXPECT_EQ(SpriteFrame(1), 1);
  // Frames count from 1 across four columns: (5 - 1) % 4 = 0 and (5 - 1) / 4 = 1.
  SetSpriteFrame(1, 5);  // column 0, row 1
  EXPECT_EQ(SpriteFrame(1), 5);
  EXPECT_FLOAT_EQ(corner(1, 0).u, 0.0f);
  // A cell is 16 / 64 = 0.25 of the texture's width, and row 1 covers v 0.5 to 1.0.
  EXPECT_FLOAT_EQ(corner(1, 3).u, 0.25f);
  EXPECT_FLOAT_EQ(corner(1, 0).v, 0.5f);
  EXPECT_FLOAT_EQ(corner(1, 3).v, 1.0f);
  SetSpriteFrame(1, 9);  // beyond the eight frames: ignored
  EXPECT_EQ(SpriteFrame(1), 5);
  EXPECT_FLOAT_EQ(corner(1, 0).v, 0.5f);
  SetSpriteFrame(1, 8);
  EXPECT_FLOAT_EQ(corner(1, 0).u, 0.75f);
  // Placing the sprite again with image 7 keeps frame 8, as the drawn pixel shows.
  Sprite(1, 100, 100, 7);
  Refresh();
  EXPECT_EQ(presented().at(100, 100), 0x030100u);  // column 3, row 1 of the sheet

  // Creating an animated sprite over an existing one reports 321.
  CreateAnimatedSprite(1, file.c_str(), 4, 2, 7);
  EXPECT_EQ(errorSlot, 321);
  // Zero columns reports 318, zero rows 319, and an out-of-range image number 320.
  for (auto [across, down, image, code] : {std::array{0, 2, 8, 318}, {4, 0, 8, 319}, {4, 2, 22000001, 320}}) {
    errorSlot = 0;
    CreateAnimatedSprite(2, file.c_str(), across, down, image);
    EXPECT_EQ(errorSlot, code);
  }
  errorSlot = 0;
  CreateAnimatedSprite(2, (folder / "missing.bmp").c_str(), 4, 2, 8);
  // A missing file reports 300 and leaves no sprite 2 behind.
  EXPECT_EQ(errorSlot, 300);
  EXPECT_EQ(SpriteExist(2), 0);
}

TEST_F(SpriteTest, PlayingStepsFramesAtTheDelayAndWraps) {
  const std::string file = testing::WritePicture(folder, "sheet.bmp", 32, 8, [](int, int) { return kRed; });
  CreateAnimatedSprite(1, file.c_str(), 4, 1, 7);
  PlaySprite(1, 2, 3, 100);  // first call: starts at frame 2
  clock.advance(101);
  PlaySprite(1, 2, 3, 100);
  // Measured from the first call, 101 and 151 ms keep frame 2, 202 ms gives 3, and 303 ms wraps
  // back to 2 after the last frame, 3.
  EXPECT_EQ(SpriteFrame(1), 2);
  clock.advance(50);
  PlaySprite(1, 2, 3, 100);
  EXPECT_EQ(SpriteFrame(1), 2);
  clock.advance(51);
  PlaySprite(1, 2, 3, 100);
  EXPECT_EQ(SpriteFrame(1), 3);
  clock.advance(101);
  PlaySprite(1, 2, 3, 100);
  EXPECT_EQ(SpriteFrame(1), 2);  // wrapped
  // A start frame of 0 reports 501 and a delay of 22000001 reports 316.
  PlaySprite(1, 0, 3, 100);
  EXPECT_EQ(errorSlot, 501);
  errorSlot = 0;
  PlaySprite(1, 1, 3, 22000001);
  EXPECT_EQ(errorSlot, 316);
}

TEST_F(SpriteTest, WholeImageSpritesStepThroughImageNumbers) {
  Solid(1, 8, 8, kRed);
  Solid(2, 16, 16, kGreen);
  Solid(3, 8, 8, kBlue);
  Sprite(1, 0, 0, 1);
  // Without a sheet, the frame numbers are image numbers 1 to 3.
  PlaySprite(1, 1, 3, 10);
  const int expected[] = {1, 2, 3, 1};
  for (int step : expected) {
    clock.advance(11);
    PlaySprite(1, 1, 3, 10);
    EXPECT_EQ(SpriteImage(1), step);
  }
  EXPECT_EQ(SpriteWidth(1), 8);
  SetSpriteFrame(1, 2);
  EXPECT_EQ(SpriteImage(1), 2);
  // The width follows the image: image 2 is 16 wide where image 1 was 8.
  EXPECT_EQ(SpriteWidth(1), 16);
  SetSpriteFrame(1, 9);  // no image 9: unchanged
  EXPECT_EQ(SpriteImage(1), 2);
}

TEST_F(SpriteTest, TheFirstSpriteTurnsClearingOnAndTheLastOneOff) {
  // No sprites yet: mode 0, so Cls stays on screen.
  EXPECT_EQ(sprite::BackgroundMode(), 0);
  Solid(1, 8, 8, kRed);
  Sprite(1, 10, 10, 1);
  EXPECT_EQ(sprite::BackgroundMode(), 2);
  Cls(0xFFFFFFFFu);
  Refresh();
  Refresh();
  // While a sprite exists, the white Cls gives way to the backdrop.
  EXPECT_EQ(presented().at(300, 300), 0x000080u);  // the backdrop colour
  DeleteSprite(1);
  EXPECT_EQ(sprite::BackgroundMode(), 0);
  Cls(0xFFFFFFFFu);
  Refresh();
  // With the last sprite deleted, the white Cls survives a refresh.
  EXPECT_EQ(presented().at(300, 300), 0xFFFFFFu);
  Sprite(1, 10, 10, 1);
  EXPECT_EQ(sprite::BackgroundMode(), 2);
}

TEST_F(SpriteTest, SavedBackgroundIsRestoredUnderMovingSprites) {
  Solid(1, 8, 8, kRed);
  SetSprite(1, 1, 1);
  Sprite(1, 10, 10, 1);
  Cls(0xFF00FF00u);
  Refresh();
  EXPECT_EQ(presented().at(12, 12), 0xFF0000u);
  Sprite(1, 100, 10, 1);
  Refresh();
  Refresh();
  // The moved sprite's old place shows the green Cls again.
  EXPECT_EQ(presented().at(12, 12), 0x00FF00u);  // the old place shows the saved screen again
  EXPECT_EQ(presented().at(102, 12), 0xFF0000u);
}

TEST_F(SpriteTest, ImmediateDraws) {
  // Rows: red on top, blue below.
  std::vector<std::uint32_t> rows = {kRed, kRed, kBlue, kBlue};
  // Sixteen bytes are four 32-bit pixels: red on row 0, blue on row 1.
  image::SetImageData(1, 2, 2, 32, reinterpret_cast<const std::uint8_t*>(rows.data()), 16);
  Cls(0xFF000000u);
  sprite::DrawTextureQuad(GetImageTexture(1), 1, 1, 0, 0, 2, 2);
  EXPECT_EQ(snapshot().at(0, 0), 0xFF0000u);
  // The -1 draws the image upside down, putting blue on the top row.
  sprite::DrawTextureQuad(GetImageTexture(1), 1, -1, 10, 0, 12, 2);  // upside down
  EXPECT_EQ(snapshot().at(10, 0), 0x0000FFu);
  EXPECT_EQ(snapshot().at(10, 1), 0xFF0000u);

  Sprite(1, 300, 300, 1);
  HideSprite(1);
  // The hidden sprite is drawn at (40, 40) without moving it; (40, 41) is its second row, which is
  // blue.
  PasteSprite(1, 40, 40);
  EXPECT_EQ(snapshot().at(40, 41), 0x0000FFu);
  EXPECT_EQ(SpriteX(1), 300);
}

TEST_F(SpriteTest, CloningCopiesEverything) {
  Solid(1, 8, 8, kRed);
  Sprite(1, 5, 6, 1);
  SetSpriteAlpha(1, 7);
  CloneSprite(1, 2);
  EXPECT_EQ(SpriteAlpha(2), 7);
  EXPECT_EQ(SpriteY(2), 6);
  // Cloning onto an existing sprite reports 321, an absent source 302, and a target of 0 reports
  // 301.
  CloneSprite(1, 2);
  EXPECT_EQ(errorSlot, 321);
  errorSlot = 0;
  CloneSprite(3, 4);
  EXPECT_EQ(errorSlot, 302);
  errorSlot = 0;
  CloneSprite(1, 0);
  EXPECT_EQ(errorSlot, 301);
}

TEST_F(SpriteTest, BadNumbersAndAbsentSpritesReportTheirCodes) {
  Solid(1, 8, 8, kRed);
  Sprite(1, 0, 0, 1);
  struct Case {
    void (*command)();
    int code;
  };
  // Lambdas without captures convert to plain function pointers, so each one fits the command
  // field.
  const Case cases[] = {
      {[] { Sprite(0, 0, 0, 1); }, 301},
      {[] { Sprite(22000001, 0, 0, 1); }, 301},
      {[] { Sprite(2, 0, 0, 0); }, 501},
      {[] { Sprite(2, 0, 0, 5); }, 501},  // no such image
      {[] { Sprite(1, 0, 0, 22000001); }, 501},
      {[] { SetSprite(1, 3, 1); }, 303},
      {[] { SetSprite(1, 2, 2); }, 304},
      {[] { MoveSprite(2, 1); }, 302},
      {[] { RotateSprite(-5, 1); }, 301},
      {[] { SetSpriteImage(1, 0); }, 501},
      {[] { SetSpriteFrame(1, 22000001); }, 501},
      {[] { PasteSprite(2, 0, 0); }, 302},
      {[] { DeleteSprite(2); }, 302},
  };
  for (const Case& c : cases) {
    errorSlot = 0;
    c.command();
    // On failure the case's index in the table is printed.
    EXPECT_EQ(errorSlot, c.code) << &c - cases;
  }
  // None of the failed commands made sprite 2 or moved sprite 1 or changed its image.
  EXPECT_EQ(SpriteExist(2), 0);
  EXPECT_EQ(SpriteX(1), 0);
  EXPECT_EQ(SpriteImage(1), 1);
  errorSlot = 0;
  // A query about an absent sprite answers -1 and reports 302.
  EXPECT_EQ(SpriteX(2), -1);
  EXPECT_EQ(errorSlot, 302);
  // errorSlot is not reset here, so the 301 seen is SpriteExist's own report for number 0.
  EXPECT_EQ(SpriteExist(0), 0);
  EXPECT_EQ(errorSlot, 301);
  EXPECT_EQ(SpriteMirrored(2), 0);
}

TEST_F(SpriteTest, MovingFollowsTheAngle) {
  Solid(1, 8, 8, kRed);
  Sprite(1, 100, 100, 1);
  // At angle 0 a positive distance lowers y; after a 90-degree turn it raises x.
  MoveSprite(1, 10);  // angle 0: up the screen
  EXPECT_EQ(SpriteY(1), 90);
  RotateSprite(1, 90);
  MoveSprite(1, 10);
  EXPECT_EQ(SpriteX(1), 110);
}

}  // namespace
}  // namespace zarvo
