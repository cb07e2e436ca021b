// How particles move: the fountain's update (gravity, fading, bursts into sparks at the floor)
// and emission, and the weather box's flakes with their warm-up.
#include <algorithm>
#include <cmath>

#include "particles/particles_internal.h"

namespace zarvo::particles {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;
constexpr float kSnowFloor = -5.0f;
constexpr float kSlowestFlake = 1.5f;  // the least vertical speed a flake is given
constexpr int kMostWarmUpUpdates = 500;  // 50 s of weather: the cost stays bounded for huge boxes

// A random heading a in 0..2 pi and tilt b in 0..pi/4.
struct Direction {
  float a, b;
};
Direction RandomDirection(Random& random) {
  const float a = random.unit() * kTwoPi;
  return {a, random.unit() * kQuarterPi};
}

Particle NewParticle(const Emitter& e, gu::Vec3 at, gu::Vec3 velocity, bool spark) {
  Particle p;
  p.spark = spark;
  p.position = p.startPosition = at;
  p.velocity = p.startVelocity = velocity;
  p.created = e.time;
  p.fadeColour = e.colour;
  p.colour = e.colour;
  p.fade = e.life / 100.0f;
  return p;
}

void ReleaseSparks(Emitter& e, const Particle& parent, std::vector<Particle>& sparks) {
  for (int i = 0; i < 4 && e.live.size() + sparks.size() < static_cast<std::size_t>(kMaxLiveWithSparks); ++i) {
    const Direction d = RandomDirection(e.random);
    const float up = std::cos(d.b) * e.random.unit() * 1.5f;
    const gu::Vec3 v{std::cos(d.a) * std::sin(d.b) + 0.25f * parent.velocity.x, up,
                     std::sin(d.a) * std::sin(d.b) + 0.25f * parent.velocity.z};
    Particle spark = NewParticle(e, {parent.position.x, 0, parent.position.z}, v, true);
    spark.colour = parent.colour;
    sparks.push_back(spark);
  }
}

// Moves one particle; false when it dies.
bool Move(Emitter& e, Particle& p) {
  const float t = e.time - p.created;
  const float g = p.spark ? -e.gravity : -2.0f * e.gravity;
  p.fade -= (p.spark ? 2.25f : 0.25f) * e.timeStep;
  p.position = p.startPosition + p.startVelocity * t;
  p.position.y += 0.5f * g * t * t;
  p.velocity = {p.startVelocity.x, p.startVelocity.y + g * t, p.startVelocity.z};
  if (e.chaos != 0) {
    for (float* axis : {&p.position.x, &p.position.y, &p.position.z}) {
      *axis += (e.random.next() & 1) != 0 ? e.chaos : -e.chaos;
    }
  }
  if (p.fade < 0) p.fade = 0;
  return !((e.floor && p.position.y < 0) || p.fade == 0);
}

// Flakes die below the snow floor or above the fire's top; the last flake takes the slot.
bool FlakeDies(const Weather& w, const Flake& f) {
  return w.fire ? f.position.y >= w.height : f.position.y <= kSnowFloor;
}

void EmitFlakes(Emitter& e, long long n) {
  Weather& w = *e.weather;
  for (long long i = 0; i < n && static_cast<int>(w.flakes.size()) < w.maximum; ++i) {
    w.flakes.emplace_back();
    InitialiseFlake(e, w.flakes.back());
  }
}

}  // namespace

void UpdateFountain(Emitter& e) {
  e.time += 0.00003f + e.timeStep;
  std::vector<Particle> sparks;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < e.live.size(); ++i) {
    Particle& p = e.live[i];
    if (Move(e, p)) {
      e.live[kept++] = p;
      continue;
    }
    if (!p.spark) {
      if (e.floor && p.position.y < 0) ReleaseSparks(e, p, sparks);
      --e.count;
    }
  }
  e.live.resize(kept);
  e.live.insert(e.live.end(), sparks.begin(), sparks.end());
}

void EmitFountain(Emitter& e) {
  for (int made = 0; made < e.emissions && e.count < e.maximum; ++made) {
    const Direction d = RandomDirection(e.random);
    const float up = e.random.unit() * e.velocity * std::cos(d.b);
    const gu::Vec3 v{std::cos(d.a) * std::sin(d.b) * 2.5f, up, std::sin(d.a) * std::sin(d.b) * 2.5f};
    e.live.push_back(NewParticle(e, e.mouth, v, false));
    ++e.count;
  }
}

void InitialiseFlake(Emitter& e, Flake& flake) {
  const Weather& w = *e.weather;
  Random& r = e.random;
  auto spread = [&r] { return static_cast<float>(r.next() - r.next()) / 32767.0f; };
  flake.position.y = w.fire ? -w.height : w.height;
  flake.position.x = w.origin.x + spread() * w.halfWidth;
  flake.position.z = w.origin.z + spread() * w.halfDepth;
  flake.size = 0.08f;
  const float vx = spread() * 1.2f, vy = spread() * 1.5f - 3.0f, vz = spread() * 1.2f;
  flake.velocity = {vx, w.fire ? -vy : vy, vz};
}

void UpdateWeather(Emitter& e, float dt, float rate) {
  Weather& w = *e.weather;
  for (std::size_t i = 0; i < w.flakes.size();) {
    Flake& f = w.flakes[i];
    f.position = f.position + f.velocity * dt;
    if (FlakeDies(w, f)) {
      f = w.flakes.back();
      w.flakes.pop_back();
    } else {
      ++i;
    }
  }
  w.accumulator += dt;
  double n = 0;
  if (rate > 0) {
    n = std::trunc(std::clamp(static_cast<double>(w.accumulator) * rate, 0.0, 1e9));
    w.accumulator = static_cast<float>(w.accumulator - n / rate);
  } else {
    w.accumulator = 0;
  }
  EmitFlakes(e, static_cast<long long>(n));
}

// Up to `updates` steps of 0.1 s, stopping once the box has had time to fill at the emission
// rate and the slowest flake has had time to cross it: from then on the box looks the same
// and further steps would only draw new random numbers. Boxes that fill and clear within
// `updates` steps run them all.
void WarmUpWeather(Emitter& e, int updates) {
  Weather& w = *e.weather;
  constexpr double kStep = 0.1;
  const double crossing = w.fire ? 2.0 * w.height : static_cast<double>(w.height) - kSnowFloor;
  const double perStep = static_cast<double>(e.weatherRate) * kStep;
  const double needed = std::ceil(crossing / kSlowestFlake / kStep) + std::ceil(w.maximum / std::max(perStep, 1.0)) + 1;
  const double steps = std::min({static_cast<double>(updates), double{kMostWarmUpUpdates}, std::max(needed, 0.0)});
  const int count = std::isnan(steps) ? std::min(updates, kMostWarmUpUpdates) : static_cast<int>(steps);
  for (int i = 0; i < count; ++i) UpdateWeather(e, static_cast<float>(kStep), e.weatherRate);
}

int TrailLength(const gu::Vec3& v) {
  const float s = v.x * v.x + v.y * v.y + v.z * v.z;
  static constexpr float kLimits[6] = {1, 4, 9, 12.25f, 16, 20.25f};
  for (int n = 0; n < 6; ++n) {
    if (s < kLimits[n]) return n + 2;
  }
  return 8;
}

std::uint32_t FadedColour(const Particle& p) {
  auto byte = [&p](float colour, float faded) -> std::uint32_t {
    const float c = p.fade * (colour - faded) + faded;
    if (!(c > 0)) return 0;  // also NaN
    if (c >= 1) return 255;
    return static_cast<std::uint32_t>(std::lround(c * 255.0f));
  };
  return byte(p.colour.a, p.fadeColour.a) << 24 | byte(p.colour.r, p.fadeColour.r) << 16 |
         byte(p.colour.g, p.fadeColour.g) << 8 | byte(p.colour.b, p.fadeColour.b);
}

}  // namespace zarvo::particles
