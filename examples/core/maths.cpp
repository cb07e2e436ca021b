// Core maths: angles in degrees, wrapping and easing, and the random number generator.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

int main() {
  std::printf("Sin(30) = %g, Cos(60) = %g\n", Sin(30), Cos(60));
  std::printf("WrapAngle(-30) = %g, WrapAngle(725) = %g\n", WrapAngle(-30), WrapAngle(725));

  // A turret turning toward its target along the shorter arc, a quarter of the way per step.
  float heading = 350;
  for (int step = 0; step < 5; ++step) {
    heading = EaseAngle(30, heading, 4);
    std::printf("heading %.2f\n", heading);
  }

  Randomize(1234);
  std::printf("dice:");
  for (int i = 0; i < 6; ++i) std::printf(" %d", 1 + Rnd(5));
  std::printf("\n");
  return 0;
}
