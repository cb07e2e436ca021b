// Sprite commands: creating, placing, sizing, looks, visibility, priority and cloning. Every
// check runs before anything changes.
#include <cmath>

#include "image/image.h"
#include "sprite/sprite.h"
#include "sprite/state_internal.h"

namespace zarvo {

using sprite::Checked;
using sprite::SpriteRecord;
using sprite::State;

namespace {

// The upper bound for the ScaleSprite and StretchSprite percentages.
constexpr float kMaxPercent = 250000;
// Pi over 180.
constexpr float kDegreesToRadians = 0.017453292f;

void Report(int code) { State().errors.report(code); }

bool ImageInRange(int image) { return image >= 1 && image <= sprite::kMaxNumber; }

// Position, corners and texture coordinates again after a change.
void Refit(SpriteRecord& s) {
  // The corners are placed before the texture coordinates are set again.
  sprite::Place(s);
  sprite::SetTextureCoordinates(s);
}

}  // namespace

void Sprite(int sprite, float x, float y, int image) {
  if (!sprite::InRange(sprite)) return Report(sprite::kBadSprite);
  if (!ImageInRange(image)) return Report(sprite::kBadImage);
  SpriteRecord* s = State().sprites.find(sprite);
  // An absent sprite is made by Create with this position and image.
  if (s == nullptr) {
    sprite::Create(sprite, x, y, image);
    return;
  }
  // Sheet sprites keep their sheet, so the image number only changes whole-image sprites.
  const bool reimage = s->animationMode == 0 && s->image != image;
  // This is checked before x and y change, so a missing texture leaves the sprite where it was.
  if (reimage && GetImageTexture(image) == nullptr) return Report(sprite::kBadImage);
  s->x = x;
  s->y = y;
  if (reimage) {
    sprite::TakeImage(*s, image);
    Refit(*s);
  } else {
    // With the same image the sprite is only moved, and its texture coordinates stay.
    sprite::Place(*s);
  }
}

void SetSprite(int sprite, int backgroundMode, int transparent) {
  sprite::SpriteState& st = State();
  if (!sprite::InRange(sprite)) return Report(sprite::kBadSprite);
  if (backgroundMode < 0 || backgroundMode > 2) return Report(sprite::kBadBackground);
  if (transparent > 1) return Report(sprite::kBadTransparent);
  // An absent sprite is created with image -1 before its flag is set.
  if (!st.sprites.contains(sprite)) sprite::Create(sprite, 0, 0, -1);
  // The background mode is module-wide, so the last SetSprite sets it for every sprite.
  st.backgroundMode = backgroundMode;
  st.firstSprite = false;
  // Any value other than 0 turns blending on, negatives included, since only values above 1 are
  // rejected.
  st.sprites.find(sprite)->transparent = transparent != 0;
}

void CloneSprite(int sprite, int newSprite) {
  if (!sprite::InRange(sprite) || !sprite::InRange(newSprite)) return Report(sprite::kBadSprite);
  const SpriteRecord* s = State().sprites.find(sprite);
  if (s == nullptr) return Report(sprite::kNoSprite);
  if (State().sprites.contains(newSprite)) return Report(sprite::kSpriteExists);
  State().sprites.add(newSprite, *s);
  // The store gained a record, which can change the draw order.
  sprite::DrawOrderChanged(State());
}

void DeleteSprite(int sprite) {
  if (Checked(sprite) == nullptr) return;
  sprite::SpriteState& st = State();
  st.sprites.remove(sprite);
  sprite::DrawOrderChanged(st);
  // With no sprite left nothing is cleared behind them, until a sprite is made again.
  if (st.sprites.empty()) {
    st.backgroundMode = 0;
    st.firstSprite = true;
  }
}

void MoveSprite(int sprite, float distance) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // Angle 0 moves up the screen (y falls) and 90 moves right: at 90 degrees a distance of 10 adds
  // 10 to x and about 0 to y.
  const float radians = s->angle * kDegreesToRadians;
  s->x += std::sin(radians) * distance;
  s->y -= std::cos(radians) * distance;
  sprite::Place(*s);
}

void OffsetSprite(int sprite, int x, int y) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  s->offsetX = x;
  s->offsetY = y;
  sprite::Place(*s);
}

void SizeSprite(int sprite, int width, int height) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  if (width < 0 || height < 0) return Report(sprite::kBadSize);
  // sizeWidth pins the size that SpriteWidth reports; the scale is the size over 100, so 64 pixels
  // gives scaleX 0.64.
  s->sizeWidth = s->width = width;
  s->sizeHeight = s->height = height;
  s->scaleX = static_cast<float>(width) / 100;
  s->scaleY = static_cast<float>(height) / 100;
  sprite::Place(*s);
}

void ScaleSprite(int sprite, float percent) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // The range is written negated so that NaN fails the check too.
  if (!(percent >= 0 && percent <= kMaxPercent)) return Report(sprite::kBadScale);
  // Clearing the fixed size makes the width queries use width times scale again.
  s->sizeWidth = s->sizeHeight = 0;
  // Whole-image sprites take their image's size first, so a 32-pixel image at 150 percent reads as
  // 48.
  if (s->animationMode == 0 && ImageFound(s->image) != 0) {
    s->width = ImageWidth(s->image);
    s->height = ImageHeight(s->image);
  }
  // One factor serves both axes: 150 gives scaleX and scaleY of 1.5.
  s->scaleX = s->scaleY = percent / 100;
  sprite::Place(*s);
}

void StretchSprite(int sprite, int xPercent, int yPercent) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  if (xPercent < 0 || yPercent < 0 || xPercent > kMaxPercent || yPercent > kMaxPercent) {
    return Report(sprite::kBadScale);
  }
  s->sizeWidth = s->sizeHeight = 0;
  // Each axis is scaled separately: 200 by 50 doubles the width and halves the height.
  s->scaleX = static_cast<float>(xPercent) / 100;
  s->scaleY = static_cast<float>(yPercent) / 100;
  sprite::Place(*s);
}

void RotateSprite(int sprite, float angle) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  s->angle = angle;
  sprite::Place(*s);
}

void MirrorSprite(int sprite) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // Toggles, so a second call undoes the first.
  s->mirrored = !s->mirrored;
  Refit(*s);
}

void FlipSprite(int sprite) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  s->flipped = !s->flipped;
  Refit(*s);
}

void SetSpriteAlpha(int sprite, int alpha) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // The alpha is stored, then applied through SetTint together with the colour channels.
  if (alpha < 0 || alpha > 255) return Report(sprite::kBadAlpha);
  s->alpha = alpha;
  sprite::SetTint(*s);
}

void SetSpriteDiffuse(int sprite, int red, int green, int blue) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  for (int c : {red, green, blue}) {
    // One channel outside 0..255 rejects the whole call before any channel changes.
    if (c < 0 || c > 255) return Report(sprite::kBadColour);
  }
  s->red = red;
  s->green = green;
  s->blue = blue;
  sprite::SetTint(*s);
}

void SetSpriteImage(int sprite, int image) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  if (!ImageInRange(image)) return Report(sprite::kBadImage);
  // TakeImage sets the size from the new image, so the old size is saved and put back; the sprite
  // is not placed again.
  const int width = s->width, height = s->height;
  sprite::TakeImage(*s, image);
  s->width = width;
  s->height = height;
  sprite::SetTextureCoordinates(*s);
}

void SetSpriteTextureCoord(int sprite, int vertex, float u, float v) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // Only u and v of that corner change; a later SetTextureCoordinates, as after MirrorSprite or a
  // new frame, overwrites them.
  if (vertex < 0 || vertex > 3) return Report(sprite::kBadVertex);
  s->quad[static_cast<std::size_t>(vertex)].u = u;
  s->quad[static_cast<std::size_t>(vertex)].v = v;
}

void SetSpritePriority(int sprite, int priority) {
  SpriteRecord* s = Checked(sprite);
  if (s == nullptr) return;
  // A negative priority keeps the sprite out of DrawAllSprites.
  s->priority = priority;
  sprite::DrawOrderChanged(State());
  // highestPriority only grows; lowering a sprite's priority leaves it as it is.
  State().highestPriority = std::max(State().highestPriority, priority);
}

// A nonzero mode selects linear texture filtering for the batch, and 0 selects point filtering.
void SetSpriteFilter(int mode) { State().filter = mode; }

void HideSprite(int sprite) {
  // Only the flag changes; invisible sprites are skipped when the batch is drawn.
  if (SpriteRecord* s = Checked(sprite)) s->visible = false;
}

void ShowSprite(int sprite) {
  if (SpriteRecord* s = Checked(sprite)) s->visible = true;
}

void HideAllSprites() {
  for (auto& entry : State().sprites) entry.record.visible = false;
}

void ShowAllSprites() {
  for (auto& entry : State().sprites) entry.record.visible = true;
}

// ---- Queries ------------------------------------------------------------------------------------

namespace {

// The sprite's value, or `fallback` after 301 or 302.
template <class Get>
auto Query(int sprite, decltype(std::declval<Get>()(std::declval<SpriteRecord&>())) fallback, Get get) {
  SpriteRecord* s = Checked(sprite);
  return s != nullptr ? get(*s) : fallback;
}

// A whole-image sprite takes its image's size again before its size is read.
void RereadSize(SpriteRecord& s) {
  // Sheet sprites, and those whose image is gone, keep their stored size.
  if (s.animationMode != 0 || ImageFound(s.image) == 0) return;
  s.width = ImageWidth(s.image);
  s.height = ImageHeight(s.image);
}

// Truncates toward zero, so -1.7 gives -1.
int Whole(float v) { return static_cast<int>(v); }

}  // namespace

int SpriteExist(int sprite) {
  // An out-of-range number is reported, but an absent sprite quietly gives 0.
  if (!sprite::InRange(sprite)) {
    Report(sprite::kBadSprite);
    return 0;
  }
  return State().sprites.contains(sprite) ? 1 : 0;
}

// Positions are truncated toward zero.
int SpriteX(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return Whole(s.x); }); }
int SpriteY(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return Whole(s.y); }); }
int SpriteImage(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.image; }); }

int SpriteWidth(int sprite) {
  return Query(sprite, -1, [](SpriteRecord& s) {
    RereadSize(s);
    // A size set by SizeSprite wins; otherwise it is width times scale, truncated, so 40 pixels at
    // scaleX 1.5 gives 60.
    return s.sizeWidth != 0 ? s.sizeWidth : Whole(static_cast<float>(s.width) * s.scaleX);
  });
}

int SpriteHeight(int sprite) {
  return Query(sprite, -1, [](SpriteRecord& s) {
    RereadSize(s);
    return s.sizeWidth != 0 ? s.sizeHeight : Whole(static_cast<float>(s.height) * s.scaleY);
  });
}

// The scale is reported as a whole percentage, truncated.
int SpriteScaleX(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return Whole(s.scaleX * 100); }); }
int SpriteScaleY(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return Whole(s.scaleY * 100); }); }
int SpriteMirrored(int sprite) { return Query(sprite, 0, [](SpriteRecord& s) { return s.mirrored ? 1 : 0; }); }
int SpriteFlipped(int sprite) { return Query(sprite, 0, [](SpriteRecord& s) { return s.flipped ? 1 : 0; }); }
int SpriteOffsetX(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.offsetX; }); }
int SpriteOffsetY(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.offsetY; }); }
float SpriteAngle(int sprite) { return Query(sprite, -1.0f, [](SpriteRecord& s) { return s.angle; }); }
int SpriteAlpha(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.alpha; }); }
int SpriteRed(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.red; }); }
int SpriteGreen(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.green; }); }
int SpriteBlue(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.blue; }); }

int SpriteFrame(int sprite) {
  // Sheet sprites give the 1-based frame shown, and whole-image sprites give their image number.
  return Query(sprite, -1, [](SpriteRecord& s) { return s.animationMode == 1 ? s.shownFrame + 1 : s.image; });
}

int SpriteVisible(int sprite) { return Query(sprite, -1, [](SpriteRecord& s) { return s.visible ? 1 : 0; }); }

}  // namespace zarvo
