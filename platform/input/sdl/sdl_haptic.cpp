// Force-feedback devices through SDL's haptic services, and our effects in SDL's terms.
#include "platform/input/sdl/sdl_joystick.h"

namespace zarvo::platform::input::sdl {
namespace {

static_assert(ForceEffect::kForever == SDL_HAPTIC_INFINITY);

// Waves in the order a periodic effect takes the first the device plays.
constexpr unsigned int kWaves[] = {SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SAWTOOTHUP,
                                   SDL_HAPTIC_SAWTOOTHDOWN};

SDL_HapticDirection Polar(std::int32_t hundredths) {
  SDL_HapticDirection direction{};
  direction.type = SDL_HAPTIC_POLAR;  // the same convention as ours: 0 up, 9000 right
  direction.dir[0] = hundredths;
  return direction;
}

// The damper's pair acts one way each; SDL reads no direction from a condition, so the side
// is in which coefficient and saturation are set. The direction is filled in all the same.
SDL_HapticCondition Damper(const ForceEffect& effect) {
  SDL_HapticCondition c{};
  c.type = SDL_HAPTIC_DAMPER;
  c.direction.type = SDL_HAPTIC_CARTESIAN;
  const bool right = effect.rightCoefficient != 0 || effect.rightSaturation != 0;
  c.direction.dir[0] = c.direction.dir[1] = right ? 1 : -1;
  c.length = effect.lengthMs;
  for (int axis = 0; axis < 2; ++axis) {
    c.right_sat[axis] = effect.rightSaturation;
    c.left_sat[axis] = effect.leftSaturation;
    c.right_coeff[axis] = effect.rightCoefficient;
    c.left_coeff[axis] = effect.leftCoefficient;
  }
  return c;
}

class DeviceHaptic final : public Haptic {
 public:
  explicit DeviceHaptic(SDL_Haptic* haptic) : haptic_(haptic) {}
  ~DeviceHaptic() override { SDL_HapticClose(haptic_); }  // its effects go with it

  unsigned int features() override { return SDL_HapticQuery(haptic_); }
  int create(const SDL_HapticEffect& effect) override {
    SDL_HapticEffect copy = effect;  // SDL's signature takes a writable effect
    return SDL_HapticNewEffect(haptic_, &copy);
  }
  int update(int id, const SDL_HapticEffect& effect) override {
    SDL_HapticEffect copy = effect;
    return SDL_HapticUpdateEffect(haptic_, id, &copy);
  }
  int run(int id) override { return SDL_HapticRunEffect(haptic_, id, 1); }
  int stop(int id) override { return SDL_HapticStopEffect(haptic_, id); }
  void destroy(int id) override { SDL_HapticDestroyEffect(haptic_, id); }
  int setGain(int gain) override { return SDL_HapticSetGain(haptic_, gain); }
  int setAutocentre(int strength) override { return SDL_HapticSetAutocenter(haptic_, strength); }

 private:
  SDL_Haptic* haptic_;
};

}  // namespace

std::unique_ptr<Haptic> OpenDeviceHaptic(SDL_Joystick* joystick) {
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 || SDL_JoystickIsHaptic(joystick) != 1) return nullptr;
  SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(joystick);
  return haptic != nullptr ? std::make_unique<DeviceHaptic>(haptic) : nullptr;
}

SDL_HapticEffect ToSdlEffect(const ForceEffect& effect, unsigned int features) {
  SDL_HapticEffect out{};
  switch (effect.kind) {
    case ForceEffect::Kind::Constant:
      if ((features & SDL_HAPTIC_CONSTANT) == 0) break;
      out.constant.type = SDL_HAPTIC_CONSTANT;
      out.constant.direction = Polar(effect.direction);
      out.constant.length = effect.lengthMs;
      out.constant.level = effect.level;
      break;
    case ForceEffect::Kind::Periodic:
      for (unsigned int wave : kWaves) {
        if ((features & wave) == 0) continue;
        out.periodic.type = static_cast<Uint16>(wave);
        out.periodic.direction = Polar(effect.direction);
        out.periodic.length = effect.lengthMs;
        out.periodic.period = effect.periodMs;
        out.periodic.magnitude = effect.level;
        break;
      }
      break;
    case ForceEffect::Kind::Damper:
      if ((features & SDL_HAPTIC_DAMPER) != 0) out.condition = Damper(effect);
      break;
  }
  return out;
}

}  // namespace zarvo::platform::input::sdl
