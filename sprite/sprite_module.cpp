// The sprite module's state, entries and records.
#include <cmath>

#include "image/image.h"
#include "sprite/state_internal.h"

namespace zarvo::sprite {

// Holds the sprite module's single state, sets it up and tears it down, and keeps sprite records.
// Checked validates a number and looks up its record, reporting 301 or 302. Create fills a record
// from an image through TakeImage, stores it, then builds its quad with Place and
// SetTextureCoordinates. RefreshSpritesFromImages re-reads each sprite's image after images
// change. FreeAll empties the store and releases both surfaces; Constructor then rebuilds the
// rotation tables and resets modes.
SpriteState& State() {
  static SpriteState state;
  return state;
}

namespace {

void FreeAll() {
  SpriteState& st = State();
  st.sprites.clear();
  st.batch.clear();
  // Marks the order unknown so the next draw checks it again rather than trusting the emptied
  // store.
  DrawOrderChanged(st);
  st.backBuffer = {};
  st.savedBackground = {};
}

}  // namespace

void Constructor() {
  SpriteState& st = State();
  FreeAll();
  constexpr double kPi = 3.1415927;
  // One entry per whole degree, 0 to 359, which CosSin in place.cpp reads instead of calling cos
  // and sin.
  for (int i = 0; i < 360; ++i) {
    st.cosTable[i] = static_cast<float>(std::cos(i * kPi / 180));
    st.sinTable[i] = static_cast<float>(std::sin(i * kPi / 180));
  }
  st.highestPriority = 0;
  st.backgroundMode = 0;
  st.firstSprite = true;
  st.filter = 0;
}

void Destructor() { FreeAll(); }

void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  if (core != nullptr) core->backdropColour = kBackdrop;
}

// Sprites do not survive a device reset.
void RefreshD3D(int mode) {
  // Modes other than 0 and 1 change nothing.
  if (mode == 0) {
    FreeAll();
  } else if (mode == 1) {
    Constructor();
    // Constructor leaves core as it was, so the kept record gets its backdrop colour again.
    PassCoreData(State().core);
  }
}

bool InRange(int sprite) { return sprite >= 1 && sprite <= kMaxNumber; }

SpriteRecord* Checked(int sprite) {
  SpriteState& st = State();
  if (!InRange(sprite)) {
    st.errors.report(kBadSprite);
    return nullptr;
  }
  SpriteRecord* s = st.sprites.find(sprite);
  if (s == nullptr) st.errors.report(kNoSprite);
  return s;
}

void TakeImage(SpriteRecord& s, int image) {
  s.image = image;
  s.width = ImageWidth(image);
  s.height = ImageHeight(image);
  s.texture = GetImageTexture(image);
  s.uExtent = ImageUExtent(image);
  s.vExtent = ImageVExtent(image);
}

bool Create(int sprite, float x, float y, int image) {
  SpriteState& st = State();
  SpriteRecord s;
  // An image of -1 makes a sprite with no image and skips the texture check.
  if (image != -1) {
    if (GetImageTexture(image) == nullptr) {
      st.errors.report(kBadImage);
      return false;
    }
    TakeImage(s, image);
  } else {
    s.image = image;
  }
  s.x = x;
  s.y = y;
  InitialQuad(s);
  SpriteRecord& stored = st.sprites.add(sprite, std::move(s));
  DrawOrderChanged(st);
  Place(stored);
  SetTextureCoordinates(stored);
  // Only the first sprite ever made switches the background mode to 2 (cleared to the backdrop).
  if (st.firstSprite) {
    st.firstSprite = false;
    st.backgroundMode = 2;
  }
  return true;
}

void RefreshSpritesFromImages() {
  for (auto& entry : State().sprites) {
    SpriteRecord& s = entry.record;
    if (s.image <= 0) continue;  // no image
    if (ImageFound(s.image) == 0) {
      s.texture = {};
      continue;
    }
    // Sheet sprites keep their frame size; TakeImage would overwrite it with the whole image's
    // size.
    const int frameWidth = s.width, frameHeight = s.height;
    TakeImage(s, s.image);
    if (s.animationMode == 1) {
      s.width = frameWidth;
      s.height = frameHeight;
    }
    Place(s);
    SetTextureCoordinates(s);
  }
}

int BackgroundMode() { return State().backgroundMode; }

bool SpriteCorner(int sprite, int corner, Corner& out) {
  const SpriteRecord* s = State().sprites.find(sprite);
  if (s == nullptr || corner < 0 || corner > 3) return false;
  const SpriteVertex& v = s->quad[static_cast<std::size_t>(corner)];
  out = {v.x, v.y, v.u, v.v, v.colour};
  return true;
}

}  // namespace zarvo::sprite
