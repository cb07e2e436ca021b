// Vectors and matrices: a point carried through a world matrix and a camera's view and
// projection, and a path through four waypoints.
#include <cstdio>

#include <zarvo.h>

using namespace zarvo;

int main() {
  // A point one unit along x, on an object turned a quarter turn about y and moved 10 units up.
  CreateVector3(1);
  SetVector3(1, 1, 0, 0);
  CreateMatrix(10);
  RotateYMatrix(10, 1.5707964f);
  CreateMatrix(11);
  TranslateMatrix(11, 0, 10, 0);
  MultiplyMatrix(10, 10, 11);  // turn first, then move
  CreateVector3(2);
  TransformVectorCoordinates3(2, 1, 10);
  std::printf("world point: (%.2f, %.2f, %.2f)\n", GetXVector3(2), GetYVector3(2), GetZVector3(2));

  // A camera 20 units back looking at the origin, with a 60 degree field of view.
  CreateVector3(3);
  SetVector3(3, 0, 5, -20);
  CreateVector3(4);
  CreateVector3(5);
  SetVector3(5, 0, 1, 0);
  CreateMatrix(12);
  BuildLookAtLHMatrix(12, 3, 4, 5);
  CreateMatrix(13);
  BuildPerspectiveFovLHMatrix(13, 1.0471976f, 4.0f / 3.0f, 1, 1000);
  MultiplyMatrix(12, 12, 13);
  TransformVectorCoordinates3(2, 2, 12);
  std::printf("on screen: x %.3f, y %.3f (from -1 to 1), depth %.4f\n", GetXVector3(2), GetYVector3(2), GetZVector3(2));

  // A smooth path through the middle two of four waypoints.
  const float waypoints[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) {
    CreateVector2(20 + i);
    SetVector2(20 + i, waypoints[i][0], waypoints[i][1]);
  }
  CreateVector2(30);
  for (float s = 0; s <= 1.0f; s += 0.25f) {
    CatmullRomVector2(30, 20, 21, 22, 23, s);
    std::printf("path at %.2f: (%.2f, %.2f)\n", s, GetXVector2(30), GetYVector2(30));
  }

  // A missing vector is reported by a message box and nothing changes.
  AddVector3(2, 1, 99);
  return 0;
}
