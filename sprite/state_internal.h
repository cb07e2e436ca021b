// The sprite module's state and the steps its files share.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"
#include "sprite/sprite_internal.h"

namespace zarvo::sprite {

namespace gfx = platform::gfx;

constexpr int kMaxNumber = 22000000;
constexpr Colour kBackdrop = 0xFF000080;  // opaque dark blue

enum Code : int {
  kNotMade = 300,
  kBadSprite = 301,
  kNoSprite = 302,
  kBadBackground = 303,
  kBadTransparent = 304,
  kBadScale = 311,
  kBadSize = 312,
  kBadAlpha = 314,
  kBadColour = 315,
  kBadDelay = 316,
  kBadVertex = 317,
  kBadAcross = 318,
  kBadDown = 319,
  kBadSheetImage = 320,
  kSpriteExists = 321,
  kBadImage = 501,
};

// The pre-transformed textured vertex (28 bytes): position, 1/w, diffuse colour, u and v.
struct SpriteVertex {
  float x, y, z, rhw;
  std::uint32_t colour;
  float u, v;
};
constexpr std::uint32_t kSpriteFvf = gfx::fvf::XyzRhw | gfx::fvf::Diffuse | (1u << gfx::fvf::TexCountShift);
static_assert(sizeof(SpriteVertex) == 28);

struct SpriteRecord {
  float x = 0, y = 0;
  int alpha = 255, red = 255, green = 255, blue = 255;
  int offsetX = 0, offsetY = 0;
  int width = 0, height = 0;
  float uExtent = 1, vExtent = 1;
  float scaleX = 1, scaleY = 1;
  bool transparent = true;
  int sizeWidth = 0, sizeHeight = 0;
  float angle = 0;
  int priority = 0;
  gfx::Ref<gfx::Texture> texture;
  int image = 0;
  bool visible = true, flipped = false, mirrored = false;
  int lastHit = 0;
  bool playing = false;
  int animationMode = 0;  // 0 whole image, 1 animation sheet
  int firstFrame = 0, lastFrame = 0;
  std::uint32_t lastStepTime = 0, currentTime = 0;
  int frameDelay = 0;
  int frameWidth = 0, frameHeight = 0, frameCount = 0, across = 0, down = 0;
  int currentFrame = 0, shownFrame = 0;
  std::array<SpriteVertex, 4> quad{};  // top-left, top-right, bottom-left, bottom-right
};

struct SpriteState {
  IdList<SpriteRecord> sprites;
  std::array<float, 360> cosTable{}, sinTable{};
  int highestPriority = 0;
  int backgroundMode = 0;
  bool firstSprite = true;
  int filter = 0;
  // Whether any sprite is drawn, whether the store lies in drawing order (priorities never fall
  // along it), and whether those are still known: adding or deleting a sprite or changing a
  // priority makes them unknown.
  bool anyDrawn = false, inDrawOrder = true, drawOrderKnown = false;
  // Per frame: the sprites drawn when the store is not in drawing order, and the quads gathered
  // for the device.
  std::vector<const SpriteRecord*> batch;
  std::vector<SpriteVertex> vertices;
  gfx::Ref<gfx::Surface> backBuffer, savedBackground;
  CoreData* core = nullptr;
  ErrorSlot errors;
};

SpriteState& State();

// ---- Records (sprite_module.cpp) ----------------------------------------------------------------
bool InRange(int sprite);
// The sprite, or null after reporting 301 or 302.
SpriteRecord* Checked(int sprite);
// Makes a sprite showing `image` (-1: none) at (x, y); false (501 reported) when the image has no
// texture.
bool Create(int sprite, float x, float y, int image);
// The image's size, texture and extents into the record.
void TakeImage(SpriteRecord& s, int image);

// ---- Quads (place.cpp) ----------------------------------------------------------------------------
void Place(SpriteRecord& s);              // corners from position, size, hot spot and angle
void SetTextureCoordinates(SpriteRecord& s);
void SetTint(SpriteRecord& s);            // the four vertex colours
void InitialQuad(SpriteRecord& s);        // the quad a new sprite starts with

// ---- Drawing (draw.cpp) ---------------------------------------------------------------------------
// Draws these sprites with the batch's states set once around them.
void DrawBatch(const std::vector<const SpriteRecord*>& sprites);
// A sprite was added or deleted or its priority changed: the drawing order is checked again.
inline void DrawOrderChanged(SpriteState& st) { st.drawOrderKnown = false; }

}  // namespace zarvo::sprite
