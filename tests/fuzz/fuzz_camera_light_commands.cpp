// Camera and light commands decoded from bytes (any numbers, any floats: NaN, infinities and
// huge values included), with a frame after each: targets made, replaced and deleted,
// viewports anywhere, clip and mirror planes, lights of every kind. Nothing may be drawn or
// read out of bounds (the sanitizers watch the memory), and no float may reach an integer
// conversion it does not fit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/core.h"
#include "display/display_internal.h"
#include "platform/gfx/surface.h"
#include "platform/os/clock.h"
#include "tests/fuzz/engine_fuzz_support.h"
#include "tests/fuzz/input_reader.h"
#include "zarvo.h"

// Fontconfig (which the text module's start-up asks for the default font) keeps a block the
// leak check can find unreachable in the middle of a run; the engine's own allocations stay checked.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::int32_t g_errorSlot = 0;

bool BringUp() {
  zarvo::fuzz::OpenTinyEngine(&g_errorSlot);
  return true;
}

struct Decoder {
  zarvo::fuzz::InputReader in;
  // Mostly small numbers, so commands meet the items made before them; now and then a negative
  // number, or one at or just past the top of the range (22,000,000 itself is valid). Items
  // live on from one input to the next, so the numbers that can be made stay few.
  int id() {
    const std::uint32_t v = in.next();
    if ((v & 0x80000000u) == 0) return static_cast<int>(v % 8);
    return (v & 0x40000000u) != 0 ? static_cast<std::int32_t>(v) : 22000000 + static_cast<int>(v % 4);
  }
  // A target size: small, or any size the image store cannot make (none, negative, too large).
  int size() {
    const auto v = static_cast<std::int32_t>(in.next());
    return v <= 0 || v > 4096 ? v : v % 24;
  }
  float real() { return in.real(); }
  int whole() { return static_cast<std::int32_t>(in.next()); }
};

void CameraCommand(Decoder& d, std::uint32_t op) {
  using namespace zarvo;
  switch (op % 20) {
    case 0: MakeCamera(d.id()); break;
    case 1: DeleteCamera(d.id()); break;
    case 2: SetCurrentCamera(d.id()); break;
    case 3: PositionCamera(d.id(), d.real(), d.real(), d.real()); break;
    case 4: RotateCamera(d.id(), d.real(), d.real(), d.real()); break;
    case 5: PointCamera(d.id(), d.real(), d.real(), d.real()); break;
    case 6: TurnCameraLeft(d.id(), d.real()); PitchCameraUp(d.id(), d.real()); RollCameraRight(d.id(), d.real()); break;
    case 7: SetCameraView(d.id(), d.whole(), d.whole(), d.whole(), d.whole()); break;
    case 8: SetCameraRange(d.id(), d.real(), d.real()); SetCameraFOV(d.id(), d.real()); break;
    case 9: SetCameraAspect(d.id(), d.real()); break;
    case 10: SetCameraToImage(d.id(), d.id(), d.size(), d.size(), d.whole()); break;
    case 11: DeleteImage(d.id()); break;
    case 12: MakeImage(d.id(), d.whole() % 24, d.whole() % 24); break;  // (the store makes any size it is given)
    case 13: SetCameraClip(d.id(), d.whole() % 4, d.real(), d.real(), d.real(), d.real(), d.real(), d.real()); break;
    case 14: FollowCamera(d.id(), d.real(), d.real(), d.real(), d.real(), d.real(), d.real(), d.real()); break;
    case 15: ControlCameraWithArrowKeys(d.id(), d.real(), d.real()); MoveCamera(d.id(), d.real()); break;
    case 16: ShowBackdrop(d.id()); SetBackdropColor(d.id(), static_cast<Colour>(d.whole())); break;
    case 17: ClearCameraView(d.id()); break;
    case 18: SetCameraRotationZYX(d.id()); XRotateCamera(d.id(), d.real()); break;
    default: HideBackdrop(d.id()); break;
  }
}

void LightCommand(Decoder& d, std::uint32_t op) {
  using namespace zarvo;
  switch (op % 14) {
    case 0: MakeLight(d.id()); break;
    case 1: DeleteLight(d.id()); break;
    case 2: SetPointLight(d.id(), d.real(), d.real(), d.real()); break;
    case 3: SetSpotLight(d.id(), d.real(), d.real()); break;
    case 4: SetDirectionalLight(d.id(), d.real(), d.real(), d.real()); break;
    case 5: SetLightRange(d.id(), d.real()); break;
    case 6: RotateLight(d.id(), d.real(), d.real(), d.real()); PointLight(d.id(), d.real(), d.real(), d.real()); break;
    case 7: SetLightAttenuation2(d.id(), d.real()); SetLightFalloff(d.id(), d.real()); ApplyLight(d.id()); break;
    case 8: HideLight(d.id()); break;
    case 9: ShowLight(d.id()); ColorLight(d.id(), d.whole(), d.whole(), d.whole()); break;
    case 10: SetAmbientLight(d.whole()); ColorAmbientLight(static_cast<Colour>(d.whole())); break;
    case 11: FogDistance(d.whole(), d.whole()); FogOn(); break;
    case 12: FogColor(static_cast<Colour>(d.whole())); FogOff(); break;
    default: (void)LightType(d.id()); (void)LightRange(d.id()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  Decoder d{{data, size}};
  for (int command = 0; command < 6 && d.in.size > 0; ++command) {
    const std::uint32_t op = d.in.next();
    if ((op & 0x100) != 0) {
      LightCommand(d, op);
    } else {
      CameraCommand(d, op);
    }
    zarvo::Refresh();
  }
  return 0;
}
