// The particle module as the core and its own files see it: entries, records and state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basic3d/placement_maths.h"
#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfx/device.h"

namespace zarvo::particles {

namespace gfx = platform::gfx;
namespace gu = platform::gfxutil;

// ---- Module entries -----------------------------------------------------------------------------
void Constructor();  // empty store
void Destructor();   // deletes every emitter
void SetErrorHandler(std::int32_t* slot);
void PassCoreData(CoreData* core);
void RefreshD3D(int mode);  // 0: deletes every emitter (device buffers go with the device); 1: starts again
void UpdateAndDraw();       // camera pass: moves the emitters on the frame's first pass, draws them on each

// ---- Limits ---------------------------------------------------------------------------------------
constexpr int kMaxId = 22000000;
constexpr int kMaxFountainParticles = 2048;  // live particles a fountain keeps; sparks are not counted
constexpr int kMaxLiveWithSparks = 5 * kMaxFountainParticles;  // sparks beyond these are not released
constexpr int kMaxFrequency = 65536;         // vertices per flush (the buffer holds five flushes)
constexpr int kMaxWeatherCount = 1000000;    // flakes in one weather box

// ---- Random numbers: one small generator per emitter, seeded from its id -----------------------
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  int next() {  // 0..32767
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  float unit() { return static_cast<float>(next()) / 32767.0f; }  // 0..1

 private:
  std::uint32_t state_;
};

// ---- Fountains ----------------------------------------------------------------------------------------
struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
};

struct Particle {
  bool spark = false;
  gu::Vec3 position, velocity, startPosition, startVelocity;
  float created = 0;
  Colour colour, fadeColour;
  float fade = 1;
};

struct PointVertex {
  float x, y, z;
  std::uint32_t colour;
};
static_assert(sizeof(PointVertex) == 16);

// ---- Weather boxes -------------------------------------------------------------------------------
struct Flake {
  gu::Vec3 position, velocity;
  float size = 0.08f;
};

struct Weather {
  std::vector<Flake> flakes;  // the live ones, count = size()
  int maximum = 0;
  gu::Vec3 origin;
  float accumulator = 0;
  float height = 0, halfWidth = 0, halfDepth = 0;
  bool fire = false;
};

struct Emitter {
  int id = 0;
  basic3d::SimplePlacement placement;
  Random random{1};
  float pointSize = 1;
  int vertexBase = 0, flushSize = 0, discardSize = 0;
  int count = 0, maximum = kMaxFountainParticles;
  std::vector<Particle> live;
  gfx::Ref<gfx::Buffer> vertices;
  gfx::Ref<gfx::Texture> texture;
  float timeStep = 0.005f;
  int emissions = 4;
  float velocity = 4.0f;
  gu::Vec3 mouth;
  Colour colour;
  float time = 0;
  std::unique_ptr<Weather> weather;
  float weatherRate = 4000.0f;
  bool visible = true;
  float gravity = 5.0f, life = 100.0f;
  bool floor = true;
  float chaos = 0;
  bool ghost = true;
  int ghostMode = -1;
  float ghostPercent = -1;
};

struct ParticleState {
  IdList<Emitter> emitters;
  CoreData* core = nullptr;
  ErrorSlot errors;
  int lastCamera = -1, lastLoopIndex = -1;  // the pass that last moved the emitters
};

ParticleState& State();
gfx::Device* Device();

// ---- Motion (motion.cpp) ------------------------------------------------------------------------------
void UpdateFountain(Emitter& e);
void EmitFountain(Emitter& e);
void InitialiseFlake(Emitter& e, Flake& flake);
void UpdateWeather(Emitter& e, float dt, float rate);
void WarmUpWeather(Emitter& e, int updates);
int TrailLength(const gu::Vec3& velocity);
std::uint32_t FadedColour(const Particle& p);

// ---- Drawing (draw.cpp) -------------------------------------------------------------------------------
void DrawFountain(gfx::Device& d, Emitter& e);
void DrawWeather(gfx::Device& d, Emitter& e);

}  // namespace zarvo::particles
