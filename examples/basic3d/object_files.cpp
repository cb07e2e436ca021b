// Object files: a cube, a sphere and a cone saved as ".kvo" files into a temporary folder, loaded
// back under new numbers, and the loaded sphere cloned. The program prints each copy's size beside
// its original's, checks that they agree and that saving a loaded object writes the very bytes of
// its original's file, then shows all of them for a few frames and ends.
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <zarvo.h>

using namespace zarvo;

static std::int32_t errorSlot = 0;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameSize(int a, int b) {
  return std::fabs(ObjectSizeX(a) - ObjectSizeX(b)) < 1e-4f && std::fabs(ObjectSizeY(a) - ObjectSizeY(b)) < 1e-4f &&
         std::fabs(ObjectSizeZ(a) - ObjectSizeZ(b)) < 1e-4f;
}

void PrintSize(const char* what, int id) {
  std::printf("  %-8s %2d: %6.3f x %6.3f x %6.3f\n", what, id, ObjectSizeX(id), ObjectSizeY(id), ObjectSizeZ(id));
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 60;
  InitCoreData();
  SetCoreErrorHandler(&errorSlot);
  if (OpenDisplay(1, 640, 480, 32, nullptr, "Object files") != 0) return 1;
  AutoRefreshOff();

  std::string folder = (std::filesystem::temp_directory_path() / "zarvo-object-files-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;

  MakeObjectCube(1, 4);
  MakeObjectSphere(2, 3, 16, 16);
  MakeObjectCone(3, 2);
  bool ok = true;
  for (int id = 1; id <= 3; ++id) {
    const std::string file = folder + "/object" + std::to_string(id) + ".kvo";
    const std::string again = folder + "/loaded" + std::to_string(id) + ".kvo";
    SaveObject(file.c_str(), id);
    LoadObject(file.c_str(), id + 10);  // the original's number is taken: a new one
    SaveObject(again.c_str(), id + 10);
    const std::string bytes = ReadFile(file);
    const bool same = SameSize(id, id + 10) && !bytes.empty() && bytes == ReadFile(again);
    std::printf("object %d, %zu bytes on file, %s\n", id, bytes.size(), same ? "loaded back the same" : "DIFFERENT");
    PrintSize("original", id);
    PrintSize("loaded", id + 10);
    ok = ok && same;
  }
  CloneObject(20, 12);
  std::printf("clone of object 12 %s\n", SameSize(20, 12) ? "has its size" : "DIFFERS");
  PrintSize("clone", 20);
  ok = ok && SameSize(20, 12);

  // All seven in a row.
  const int shown[] = {1, 11, 2, 12, 20, 3, 13};
  for (int i = 0; i < 7; ++i) PositionObject(shown[i], static_cast<float>(i - 3) * 5, 0, 0);
  // Camera 0 looks at the row from the front; light 0 shines down from the front left.
  PositionCamera(0, 4, -24);
  PointCamera(0, 0, 0);
  SetCameraFOV(60);
  SetCameraRange(1, 200);
  SetBackdropColor(Rgb(32, 48, 64));
  SetDirectionalLight(0, 0.4f, -1, 0.6f);
  for (int frame = 0; frame < frames && PumpMessages() == 0; ++frame) {
    for (int id : shown) YRotateObject(id, static_cast<float>(frame * 3));
    Refresh();
  }

  std::filesystem::remove_all(folder);
  std::printf("%s\n", ok && errorSlot == 0 ? "all copies agree" : "a copy differs");
  return ok && errorSlot == 0 ? 0 : 1;
}
