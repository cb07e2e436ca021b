// The present target the device shows its frames in, and ZARVO_CAPTURE: the last frame shown
// is kept and written as a PNG file when the process exits.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_internal.h"
#include "display/state_internal.h"
#include "platform/gfxutil/image_io.h"

namespace zarvo::display {
namespace {

// Forwards every frame to the main window and, while capturing, keeps a copy of it.
class CapturingTarget final : public gfx::PresentTarget {
 public:
  int clientWidth() const override { return platform::window::PresentTarget().clientWidth(); }
  int clientHeight() const override { return platform::window::PresentTarget().clientHeight(); }
  void show(const std::uint32_t* pixels, int width, int height, int pitchBytes) override {
    platform::window::PresentTarget().show(pixels, width, height, pitchBytes);
    if (!capturing || pixels == nullptr || width <= 0 || height <= 0) return;
    frame.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&frame[static_cast<std::size_t>(y) * width],
                  reinterpret_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitchBytes,
                  static_cast<std::size_t>(width) * 4);
    }
    frameWidth = width;
    frameHeight = height;
  }

  bool capturing = false;
  std::vector<std::uint32_t> frame;
  int frameWidth = 0, frameHeight = 0;
};

// Never destroyed: the exit handler reads it after static objects may have gone.
CapturingTarget& Target() {
  static CapturingTarget& target = *new CapturingTarget;
  return target;
}

std::string& CapturePath() {
  static std::string& path = *new std::string;
  return path;
}

// Writes the last frame as a PNG file; the reason goes to stderr when there is no frame or the
// file cannot be written.
void WriteCapture(const std::string& path) {
  CapturingTarget& t = Target();
  if (t.frame.empty()) {
    std::fprintf(stderr, "ZARVO_CAPTURE: no frame was presented; \"%s\" is not written\n", path.c_str());
    return;
  }
  const platform::gfxutil::ConstSurfaceView view(gfx::Format::X8R8G8B8, reinterpret_cast<const std::uint8_t*>(t.frame.data()),
                                                 t.frameWidth * 4, t.frameWidth, t.frameHeight);
  const platform::gfxutil::Status status =
      platform::gfxutil::SaveSurfaceToFile(path, platform::gfxutil::FileType::Png, view, nullptr);
  if (!status) {
    std::fprintf(stderr, "ZARVO_CAPTURE: \"%s\" cannot be written: %s\n", path.c_str(), status.message().c_str());
  }
}

void WriteCaptureAtExit() { WriteCapture(CapturePath()); }

}  // namespace

gfx::PresentTarget& ScreenTarget() { return Target(); }

void ArmCaptureAtExit() {
  static bool armed = false;
  const char* path = std::getenv("ZARVO_CAPTURE");
  if (armed || path == nullptr || *path == 0) return;
  armed = true;
  CapturePath() = path;
  Target().capturing = true;
  std::atexit(WriteCaptureAtExit);
}

}  // namespace zarvo::display
