/*
 * Wraps the standard double-precision maths routines for an engine that works in float degrees.
 * Each function widens its float arguments, converts degrees to radians where needed, computes in
 * double and narrows the result to float. The angle easing compares angles only after passing both
 * through WrapAngle. Draw and Rnd share one generator state that starts at 1, so the sequence is
 * the same on every run until Randomize reseeds it.
 */
#include "core/maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvo {
namespace {

// The single-precision values of pi/180 and 180/pi, used as doubles: results carry the same
// conversion error programs written for this engine expect.
constexpr double kDegToRad = 0.01745329238474369;
constexpr double kRadToDeg = 57.2957763671875;

// Caps WrapAngle's correction loop. The reduction before the loop leaves any finite value within
// (-360, 360), so the loop returns within two passes.
constexpr int kWrapPasses = 10000;

std::uint32_t g_randomState = 1;

double Radians(float degrees) { return degrees * kDegToRad; }

// One draw of the generator: 0..32767.
int Draw() {
  // The multiply-add wraps modulo 2^32 through the unsigned type. Bits 16 to 30 of the new state
  // are returned, which bounds each draw to 0..32767.
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}

}  // namespace

float Cos(float degrees) { return static_cast<float>(std::cos(Radians(degrees))); }
float Sin(float degrees) { return static_cast<float>(std::sin(Radians(degrees))); }
float Tan(float degrees) { return static_cast<float>(std::tan(Radians(degrees))); }
float HCos(float degrees) { return static_cast<float>(std::cosh(Radians(degrees))); }
float HSin(float degrees) { return static_cast<float>(std::sinh(Radians(degrees))); }
float HTan(float degrees) { return static_cast<float>(std::tanh(Radians(degrees))); }
float Acos(float value) { return static_cast<float>(std::acos(double{value}) * kRadToDeg); }
float Asin(float value) { return static_cast<float>(std::asin(double{value}) * kRadToDeg); }
float Atan(float value) { return static_cast<float>(std::atan(double{value}) * kRadToDeg); }
float AtanFull(float a, float b) { return static_cast<float>(std::atan2(double{a}, double{b}) * kRadToDeg); }

float Sqrt(float value) { return static_cast<float>(std::sqrt(double{value})); }
float Abs(float value) { return static_cast<float>(std::fabs(double{value})); }
float Exp(float value) { return static_cast<float>(std::exp(double{value})); }
float Ceil(float value) { return static_cast<float>(std::ceil(double{value})); }
float Floor(float value) { return static_cast<float>(std::floor(double{value})); }
float Pow(float base, float exponent) { return static_cast<float>(std::pow(double{base}, double{exponent})); }
float CosRad(float radians) { return static_cast<float>(std::cos(double{radians})); }
float SinRad(float radians) { return static_cast<float>(std::sin(double{radians})); }
float AcosRad(float value) { return static_cast<float>(std::acos(double{value})); }
float AsinRad(float value) { return static_cast<float>(std::asin(double{value})); }
float AtanRad(float value) { return static_cast<float>(std::atan(double{value})); }
float AtanFullRad(float a, float b) { return static_cast<float>(std::atan2(double{a}, double{b})); }

int Int(float value) {
  if (std::isnan(value)) return 0;
  double truncated = std::trunc(double{value});
  // The bounds are checked on the truncated double before the cast, because casting a value
  // outside the int range is undefined. For example, Int(3e9f) gives 2147483647 and Int(-2.7f)
  // gives -2.
  if (truncated >= 2147483647.0) return std::numeric_limits<int>::max();
  if (truncated <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(truncated);
}

float WrapAngle(float degrees) {
  double x = degrees;
  if (!std::isfinite(x)) return 0.0f;  // no number of passes would bring it into range
  // Remove whole turns: x - (i - i mod 360) with i the integer part, the remainder taking
  // the sign of i. Beyond the int range fmod gives the same value without overflow.
  double v;
  // Example: -725.5 gives i = -725 and i % 360 = -5, so v = -725.5 + 720 = -5.5, which the loop
  // lifts to 354.5.
  if (std::fabs(x) < 2147483647.0) {
    int i = static_cast<int>(x);
    v = x - (i - i % 360);
  } else {
    v = std::fmod(x, 360.0);
  }
  for (int pass = 0; pass < kWrapPasses; ++pass) {
    if (v < 0) {
      v += 360;
    } else if (v < 360) {
      float result = static_cast<float>(v);
      // A value just below 360 can round up to 360 as a float; that angle is 0.
      return result < 360.0f ? result : 0.0f;
    } else {
      v -= 360;
    }
  }
  return 0.0f;
}

float EaseValue(float target, float current, float speed) {
  // Speeds below 1 are raised to 1, so the step never overshoots and never divides by zero. Target
  // 10, current 0 and speed 4 give 2.5.
  double s = std::max(double{speed}, 1.0);
  return static_cast<float>(current + (double{target} - current) / s);
}

float EaseAngle(float target, float current, float speed) {
  double s = std::max(double{speed}, 1.0);
  double a = WrapAngle(target);
  double b = WrapAngle(current);
  double d = a - b;
  // Moves the difference onto the shorter arc. Target 350 and current 10 give d = 340, which is
  // rewritten to 350 - 370 = -20; speed 2 then returns WrapAngle(0) = 0.
  if (d < -180) d = a + 360 - b;
  if (d > 180) d = a - (b + 360);
  return WrapAngle(static_cast<float>(b + d / s));
}

float AdvanceX(float x, float degrees, float step) {
  return static_cast<float>(x + std::sin(Radians(degrees)) * step);
}

float AdvanceY(float y, float degrees, float step) {
  return static_cast<float>(y - std::sin(Radians(degrees)) * step);
}

float AdvanceZ(float z, float degrees, float step) {
  return static_cast<float>(z + std::cos(Radians(degrees)) * step);
}

// A negative seed wraps to its unsigned value. The same seed replays the same sequence of draws.
void Randomize(int seed) { g_randomState = static_cast<std::uint32_t>(seed); }

int Rnd(int range) {
  if (range <= 0) return 0;
  std::int64_t r = 0;
  // Ranges above 1000, 100 and 10 each add one more draw weighted by 1000, 100 and 10, so large
  // ranges can reach past 32767. The sum is reduced modulo range + 1 in 64 bits, so range =
  // INT_MAX does not overflow. Range 5 uses a single draw taken modulo 6.
  if (range > 1000) r = std::int64_t{Draw()} * 1000;
  if (range > 100) r += std::int64_t{Draw()} * 100;
  if (range > 10) r += std::int64_t{Draw()} * 10;
  r += Draw();
  return static_cast<int>(r % (std::int64_t{range} + 1));
}

}  // namespace zarvo
