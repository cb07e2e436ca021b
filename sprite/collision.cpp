// Collision of sprites by the bounding boxes of their corners (after rotation), edges included.
#include <algorithm>

#include "sprite/sprite.h"
#include "sprite/state_internal.h"

namespace zarvo {
namespace {

using sprite::SpriteRecord;
using sprite::State;

struct Box {
  float left, top, right, bottom;
};

Box Bounds(const SpriteRecord& s) {
  Box b{s.quad[0].x, s.quad[0].y, s.quad[0].x, s.quad[0].y};
  for (const sprite::SpriteVertex& v : s.quad) {
    b.left = std::min(b.left, v.x);
    b.right = std::max(b.right, v.x);
    b.top = std::min(b.top, v.y);
    b.bottom = std::max(b.bottom, v.y);
  }
  return b;
}

bool Collide(const SpriteRecord& a, const SpriteRecord& b) {
  if (a.image <= 0 || b.image <= 0) return false;
  const Box p = Bounds(a), q = Bounds(b);
  return p.right >= q.left && p.left <= q.right && p.bottom >= q.top && p.top <= q.bottom;
}

// 1 or 0 for a given other sprite; for other 0 the first sprite in list order that collides.
// An absent other is 302 when `reportAbsent`, else simply no collision.
int CollisionWith(const SpriteRecord& s, int sprite, int other, bool reportAbsent) {
  if (other > 0) {
    const SpriteRecord* o = State().sprites.find(other);
    if (o == nullptr) {
      if (reportAbsent) State().errors.report(sprite::kNoSprite);
      return 0;
    }
    return Collide(s, *o) ? 1 : 0;
  }
  for (const auto& entry : State().sprites) {
    if (entry.number != sprite && Collide(s, entry.record)) return entry.number;
  }
  return 0;
}

// The sprite, after the number checks of both numbers; null after a report.
SpriteRecord* CheckedPair(int sprite, int other) {
  if (other > sprite::kMaxNumber) {
    State().errors.report(sprite::kBadSprite);
    return nullptr;
  }
  return sprite::Checked(sprite);
}

}  // namespace

int SpriteCollision(int sprite, int other) {
  const SpriteRecord* s = CheckedPair(sprite, other);
  return s != nullptr ? CollisionWith(*s, sprite, other, true) : 0;
}

int SpriteHit(int sprite, int other) {
  SpriteRecord* s = CheckedPair(sprite, other);
  if (s == nullptr) return 0;
  const int hit = CollisionWith(*s, sprite, other, false);
  const int previous = s->lastHit;
  s->lastHit = hit;
  return hit > 0 && previous == 0 ? hit : 0;
}

}  // namespace zarvo
