// Core maths: trigonometry in degrees, float maths, angle easing and random numbers.
// Everything is computed in double precision and returned as a float.
#pragma once

namespace zarvo {

// ---- Trigonometry in degrees ----------------------------------------------------------------
float Cos(float degrees);
float Sin(float degrees);
float Tan(float degrees);
float HCos(float degrees);   // cosh of the angle in radians
float HSin(float degrees);   // sinh of the angle in radians
float HTan(float degrees);   // tanh of the angle in radians
float Acos(float value);     // in degrees
float Asin(float value);     // in degrees
float Atan(float value);     // in degrees
float AtanFull(float a, float b);  // atan2(a, b) in degrees

// ---- Float maths (angles in radians) --------------------------------------------------------
float Sqrt(float value);
float Abs(float value);
float Exp(float value);
float Ceil(float value);
float Floor(float value);
float Pow(float base, float exponent);
float CosRad(float radians);
float SinRad(float radians);
float AcosRad(float value);
float AsinRad(float value);
float AtanRad(float value);
float AtanFullRad(float a, float b);
int Int(float value);  // truncated toward zero; NaN gives 0, out-of-range values saturate

// ---- Angles and motion ----------------------------------------------------------------------
float WrapAngle(float degrees);                              // into [0, 360)
float EaseValue(float target, float current, float speed);   // a step of 1/speed toward target
float EaseAngle(float target, float current, float speed);   // the same along the shorter arc
float AdvanceX(float x, float degrees, float step);          // x + sin(angle) * step
float AdvanceY(float y, float degrees, float step);          // y - sin(angle) * step
float AdvanceZ(float z, float degrees, float step);          // z + cos(angle) * step

// ---- Random numbers -------------------------------------------------------------------------
void Randomize(int seed);  // seeds the generator (it starts at 1)
int Rnd(int range);        // 0 for range <= 0, else a value in 0..range

}  // namespace zarvo
