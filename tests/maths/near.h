// Approximate comparison of maths values for the maths tests: every component within `tolerance`.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/gfxutil/maths.h"

namespace zarvo::platform::gfxutil {

// These printers feed the failure messages of Near and of gtest checks on these types.
inline std::ostream& operator<<(std::ostream& os, Vec2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vec3 v) { return os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vec4 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Plane& p) {
  return os << "(" << p.a << ", " << p.b << ", " << p.c << ", " << p.d << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Mat4& m) {
  for (const auto& row : m.m) os << "[" << row[0] << ", " << row[1] << ", " << row[2] << ", " << row[3] << "]";
  return os;
}

inline constexpr float kTolerance = 2e-6f;

// Also works on a single float, as the triangle test uses it.
template <class T>
::testing::AssertionResult Near(const T& actual, const T& expected, float tolerance = kTolerance) {
  // Treats T as a flat array of floats, so T must hold only float components. The static_assert
  // checks just its size.
  static_assert(sizeof(T) % sizeof(float) == 0);
  float a[sizeof(T) / sizeof(float)], e[sizeof(T) / sizeof(float)];
  std::memcpy(a, &actual, sizeof(T));
  std::memcpy(e, &expected, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i) {
    // Written as not less-or-equal, so a NaN on either side counts as a difference.
    if (!(std::fabs(a[i] - e[i]) <= tolerance)) {
      // Reports the first component that differs. For Mat4 the count runs row by row, so 7 is
      // m[1][3].
      return ::testing::AssertionFailure() << actual << " differs from " << expected << " at component " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zarvo::platform::gfxutil
