// zarvo-make-clips FOLDER: writes the test clips clip_rgb.mkv and clip_yuv.avi into the folder
// (the example's clip is the first of them).
#include <cstdio>
#include <string>

#include "tests/media/clip_generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarvo-make-clips FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  struct Clip {
    const char* name;
    zarvo::testing::ClipPlan plan;
  };
  for (const Clip& clip : {Clip{"clip_rgb.mkv", zarvo::testing::RgbClip()}, Clip{"clip_yuv.avi", zarvo::testing::YuvClip()}}) {
    std::string error;
    if (!zarvo::testing::WriteClip(folder + "/" + clip.name, clip.plan, error)) {
      std::fprintf(stderr, "%s: %s\n", clip.name, error.c_str());
      return 1;
    }
  }
  return 0;
}
