// Core maths: trigonometry in degrees, float maths, angle easing and random numbers.
// Everything is computed in double precision and returned as a float.
#pragma once

namespace zarvo {

// ---- Trigonometry in degrees ----------------------------------------------------------------
float Cos(float degrees);    // cosine
float Sin(float degrees);    // sine
float Tan(float degrees);    // tangent
float HCos(float degrees);   // cosh of the angle in radians
float HSin(float degrees);   // sinh of the angle in radians
float HTan(float degrees);   // tanh of the angle in radians
float Acos(float value);     // in degrees
float Asin(float value);     // in degrees
float Atan(float value);     // in degrees
float AtanFull(float a, float b);  // atan2(a, b) in degrees

// ---- Float maths (angles in radians) --------------------------------------------------------
float Sqrt(float value);     // square root
float Abs(float value);      // absolute value
float Exp(float value);      // e to the value
float Ceil(float value);     // the smallest whole number not below
float Floor(float value);    // the largest whole number not above
float Pow(float base, float exponent);  // base to the exponent
float CosRad(float radians);  // cosine
float SinRad(float radians);  // sine
float AcosRad(float value);  // in radians
float AsinRad(float value);  // in radians
float AtanRad(float value);  // in radians
float AtanFullRad(float a, float b);  // atan2(a, b) in radians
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
