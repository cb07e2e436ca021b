// Scene-wide lighting: specular lighting, normalisation, the ambient light and linear fog.
#include <algorithm>

#include "light/light.h"
#include "light/light_internal.h"

namespace zarvo::light {
namespace {

// With no device the call does nothing; callers still keep their values in State().
void SetState(std::uint32_t state, std::uint32_t value) {
  if (gfx::Device* device = Device()) device->setRenderState(state, value);
}

// An ambient channel: the integer part of percentage / 100 x channel, kept to 0..255.
std::uint32_t AmbientChannel(int percentage, int channel) {
  // Example: percentage 50 and channel 200 give 100. Percentage 150 gives 300, which is clamped to
  // 255. A negative percentage clamps to 0, and the cast then drops any fraction.
  const double value = static_cast<double>(percentage) / 100.0 * static_cast<double>(channel);
  return static_cast<std::uint32_t>(std::clamp(value, 0.0, 255.0));
}

std::uint32_t Rgb(int red, int green, int blue) {
  // Each channel is masked to its low 8 bits, so 256 becomes 0; no alpha byte is set.
  return (static_cast<std::uint32_t>(red) & 0xFF) << 16 | (static_cast<std::uint32_t>(green) & 0xFF) << 8 |
         (static_cast<std::uint32_t>(blue) & 0xFF);
}

void SetFogColour() {
  const LightState& st = State();
  SetState(gfx::rs::FogColor, Rgb(st.fogRed, st.fogGreen, st.fogBlue));
}

void SetFogRange() {
  // Start and end are always sent together, each float passed through gfx::FloatBits to fill a
  // 32-bit render state.
  SetState(gfx::rs::FogStart, gfx::FloatBits(State().fogStart));
  SetState(gfx::rs::FogEnd, gfx::FloatBits(State().fogEnd));
}

}  // namespace

void ApplyAmbientLight() {
  const LightState& st = State();
  // Alpha is forced to 0xFF and each stored channel is scaled by the stored percentage.
  // SetAmbientLight and ColorAmbientLight each change one input and recompute the whole value
  // here.
  SetState(gfx::rs::Ambient, 0xFF000000u | AmbientChannel(st.ambientPercentage, st.ambientRed) << 16 |
                                 AmbientChannel(st.ambientPercentage, st.ambientGreen) << 8 |
                                 AmbientChannel(st.ambientPercentage, st.ambientBlue));
}

void SetFogEnabled(bool on) {
  // The matrix draw pass reads this shared core flag before fogging any grid, so it must change
  // with the device state; with no core data it is simply skipped.
  if (CoreData* core = State().core) core->fogEnabled = on ? 1 : 0;
  SetState(gfx::rs::FogEnable, on ? 1 : 0);
  // On enabling, the stored colour, linear vertex fog and the stored range are all sent again, so
  // FogOn brings back the last settings.
  if (!on) return;
  SetFogColour();
  SetState(gfx::rs::FogVertexMode, static_cast<std::uint32_t>(gfx::FogMode::Linear));
  SetFogRange();
}

}  // namespace zarvo::light

namespace zarvo {

using light::State;

void EnableSpecularLighting() { light::SetState(platform::gfx::rs::SpecularEnable, 1); }
void DisableSpecularLighting() { light::SetState(platform::gfx::rs::SpecularEnable, 0); }
void EnableNormalization() { light::SetState(platform::gfx::rs::NormalizeNormals, 1); }
void DisableNormalization() { light::SetState(platform::gfx::rs::NormalizeNormals, 0); }

void SetAmbientLight(int percentage) {
  State().ambientPercentage = percentage;
  light::ApplyAmbientLight();
}

void ColorAmbientLight(Colour colour) {
  light::LightState& st = State();
  st.ambientRed = static_cast<int>((colour >> 16) & 0xFF);
  st.ambientGreen = static_cast<int>((colour >> 8) & 0xFF);
  st.ambientBlue = static_cast<int>(colour & 0xFF);
  light::ApplyAmbientLight();
}

void FogOn() { light::SetFogEnabled(true); }
void FogOff() { light::SetFogEnabled(false); }

// The colour is kept as well as set, so a later FogOn brings back this colour and not an older one.
void FogColor(Colour colour) {
  FogColor(static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
           static_cast<int>(colour & 0xFF));
}

void FogColor(int red, int green, int blue) {
  light::LightState& st = State();
  st.fogRed = red;
  st.fogGreen = green;
  st.fogBlue = blue;
  light::SetFogColour();
}

void FogDistance(int end) {
  // Only the end changes here; the start already kept in State() is sent again with it.
  State().fogEnd = static_cast<float>(end);
  light::SetFogRange();
}

void FogDistance(int start, int end) {
  State().fogStart = static_cast<float>(start);
  // The start is stored first because FogDistance(end) sends both values.
  FogDistance(end);
}

}  // namespace zarvo
