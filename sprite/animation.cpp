// Animation: sheets of frames cut from one image, and stepping through frames (or, for sprites
// that show a whole image, through image numbers) at a fixed delay.
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/os/clock.h"
#include "sprite/sprite.h"
#include "sprite/state_internal.h"

namespace zarvo {
namespace {

using sprite::SpriteRecord;
using sprite::State;

void Report(int code) { State().errors.report(code); }

bool InRange(int value) { return value >= 1 && value <= sprite::kMaxNumber; }

// Shows sheet frame f (0-based): its cell and the frame's size.
void ShowFrame(SpriteRecord& s, int f) {
  // For sheet sprites, SpriteFrame reports shownFrame plus 1.
  s.shownFrame = f;
  s.width = s.frameWidth;
  s.height = s.frameHeight;
  sprite::SetTextureCoordinates(s);
  sprite::Place(s);
}

// Whole-image sprites: the image of that number, when it exists, with its size.
void ShowImage(SpriteRecord& s, int image) {
  // A number below 1, or one without a texture, leaves the sprite unchanged.
  if (image <= 0 || GetImageTexture(image) == nullptr) return;
  sprite::TakeImage(s, image);
  sprite::SetTextureCoordinates(s);
  sprite::Place(s);
}

}  // namespace

void CreateAnimatedSprite(int sprite, const char* file, int across, int down, int image) {
  sprite::SpriteState& st = State();
  if (!sprite::InRange(sprite)) return Report(sprite::kBadSprite);
  if (st.sprites.contains(sprite)) return Report(sprite::kSpriteExists);
  if (!InRange(across)) return Report(sprite::kBadAcross);
  if (!InRange(down)) return Report(sprite::kBadDown);
  if (image > sprite::kMaxNumber) return Report(sprite::kBadSheetImage);
  // An image already using the sheet's number is deleted and replaced by the loaded file.
  if (ImageExist(image) != 0) DeleteImage(image);
  image::LoadImageExact(file, image);
  if (GetImageTexture(image) == nullptr || !sprite::Create(sprite, -1000000, -1000000, image)) {
    return Report(sprite::kNotMade);
  }
  SpriteRecord& s = *st.sprites.find(sprite);
  s.animationMode = 1;
  // Integer division drops leftover pixels: a 250-pixel-wide image cut 4 across gives 62-pixel
  // frames with 2 pixels unused, and 4 across by 3 down gives 12 frames.
  s.frameWidth = ImageWidth(image) / across;
  s.frameHeight = ImageHeight(image) / down;
  s.frameCount = across * down;
  s.across = across;
  s.down = down;
  s.currentFrame = s.shownFrame = 0;
  // Frame 1 is sheet cell 0, and the sprite is then sized to one frame.
  SetSpriteFrame(sprite, 1);
  SizeSprite(sprite, s.frameWidth, s.frameHeight);
}

void SetSpriteFrame(int sprite, int frame) {
  SpriteRecord* s = sprite::Checked(sprite);
  if (s == nullptr) return;
  if (frame > sprite::kMaxNumber) return Report(sprite::kBadImage);
  if (s->animationMode == 0) return ShowImage(*s, frame);
  // Frames are 1-based, and 0 or a negative number shows the first frame; a frame beyond the count
  // is ignored without a report.
  const int f = frame > 0 ? frame - 1 : 0;
  if (s->across <= 0 || s->down <= 0 || f >= s->frameCount) return;
  s->currentFrame = f;
  ShowFrame(*s, f);
}

void PlaySprite(int sprite, int firstFrame, int lastFrame, int delay) {
  SpriteRecord* s = sprite::Checked(sprite);
  if (s == nullptr) return;
  if (!InRange(firstFrame) || !InRange(lastFrame)) return Report(sprite::kBadImage);
  if (delay > sprite::kMaxNumber) return Report(sprite::kBadDelay);
  s->firstFrame = firstFrame - 1;
  s->lastFrame = lastFrame - 1;
  s->frameDelay = delay;
  // The first call only arms the animation at firstFrame; nothing is shown until a later call.
  if (!s->playing) {
    s->currentFrame = s->firstFrame;
    s->playing = true;
    return;
  }
  if (s->animationMode == 1 && s->currentFrame > s->frameCount) return Report(sprite::kBadImage);
  const std::uint32_t now = platform::os::CurrentClock().milliseconds();
  s->currentTime = now;
  // The unsigned subtraction survives clock wraparound. With delay 100 and the last step at 1,000
  // ms, a call at 1,100 does not step but one at 1,101 does.
  if (static_cast<std::int64_t>(now - s->lastStepTime) <= delay) return;
  if (s->animationMode == 1) {
    if (s->currentFrame < s->frameCount) ShowFrame(*s, s->currentFrame);
  } else {
    // Whole-image sprites show image number currentFrame + 1.
    ShowImage(*s, s->currentFrame + 1);
  }
  // After lastFrame, or from anywhere beyond it, play goes back to firstFrame.
  s->currentFrame = s->currentFrame >= s->lastFrame ? s->firstFrame : s->currentFrame + 1;
  s->lastStepTime = now;
}

}  // namespace zarvo
