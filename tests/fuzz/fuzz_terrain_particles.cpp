// Grid and emitter commands decoded from bytes (any numbers and floats: NaN, infinities and
// huge values included), with a frame after each: grids made with any sizes, edited, shifted,
// updated, ghosted and deleted; fountains and weather boxes made with any counts, set up and
// deleted; images deleted under them. Nothing may be written or read out of bounds (the
// sanitizers watch the memory), and no float may reach an integer conversion it does not fit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/core.h"
#include "display/display_internal.h"
#include "image/image_internal.h"
#include "platform/os/clock.h"
#include "tests/fuzz/engine_fuzz_support.h"
#include "tests/fuzz/input_reader.h"
#include "zarvo.h"

// Fontconfig keeps a block the leak check can find unreachable in the middle of a run.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::int32_t g_errorSlot = 0;

bool BringUp() {
  zarvo::fuzz::OpenTinyEngine(&g_errorSlot);
  zarvo::PositionCamera(0, 5, -10);
  return true;
}

struct Decoder {
  zarvo::fuzz::InputReader in;
  // Mostly numbers 0..7, so commands meet the items made before them; now and then any number.
  int id() {
    const std::uint32_t v = in.next();
    return (v & 0x80000000u) == 0 ? static_cast<int>(v % 8) : static_cast<std::int32_t>(v);
  }
  // Mostly small counts; now and then any value (huge, zero or negative ones must fail cleanly).
  int count(int small) {
    const std::uint32_t v = in.next();
    return (v & 0x80000000u) == 0 ? static_cast<int>(v % static_cast<std::uint32_t>(small)) : static_cast<std::int32_t>(v);
  }
  float real() { return in.real(); }
  int whole() { return static_cast<std::int32_t>(in.next()); }
};

void MakeFuzzImage(int id) {
  std::vector<std::uint32_t> pixels(6 * 5, 0xFF80C040u);  // not a power of two: grids resize it
  zarvo::image::SetImageData(id, 6, 5, 32, reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4);
}

void GridCommand(Decoder& d, std::uint32_t op) {
  using namespace zarvo;
  switch (op % 20) {
    case 0: MakeMatrix(d.id(), d.real(), d.real(), d.count(12), d.count(12)); break;
    case 1: DeleteMatrixGrid(d.id()); break;
    case 2: PrepareMatrixTexture(d.id(), d.id(), d.count(5), d.count(5)); break;
    case 3: FillMatrix(d.id(), d.real(), d.count(30)); break;
    case 4: RandomizeMatrix(d.id(), d.whole()); break;
    case 5: SetMatrixHeight(d.id(), d.count(14), d.count(14), d.real()); break;
    case 6: SetMatrixNormal(d.id(), d.count(14), d.count(14), d.real(), d.real(), d.real()); break;
    case 7: SetMatrixTile(d.id(), d.count(14), d.count(14), d.count(30)); break;
    case 8: UpdateMatrix(d.id()); break;
    case 9: ShiftMatrixUp(d.id()); ShiftMatrixLeft(d.id()); break;
    case 10: ShiftMatrixDown(d.id()); ShiftMatrixRight(d.id()); break;
    case 11: SetMatrix(d.id(), d.whole() & 1, d.whole() & 1, d.whole() & 1, d.count(4), d.whole() & 1, 1, 1); break;
    case 12: GhostMatrixOn(d.id(), d.whole()); break;
    case 13: GhostMatrixOff(d.id()); SetMatrixPriority(d.id(), d.whole() & 1); break;
    case 14: SetMatrixTrim(d.id(), d.real(), d.real()); SetMatrixTexture(d.id(), d.whole(), d.count(4)); break;
    case 15: PositionMatrix(d.id(), d.real(), d.real(), d.real()); RotateMatrix(d.id(), d.real(), d.real(), d.real()); break;
    case 16: ScaleMatrixGrid(d.id(), d.real(), d.real(), d.real()); break;
    case 17: (void)GetGroundHeight(d.id(), d.real(), d.real()); (void)GetMatrixHeight(d.id(), d.whole(), d.whole()); break;
    case 18: MakeFuzzImage(d.id()); break;
    default: DeleteImage(d.id()); SetMatrixWireframeOff(d.id()); break;
  }
}

void EmitterCommand(Decoder& d, std::uint32_t op) {
  using namespace zarvo;
  switch (op % 16) {
    case 0: MakeParticles(d.id(), d.id(), 16 + d.count(1000), d.real()); break;  // small frequencies: a draw call every few points
    case 1:
      MakeSnowParticles(d.id(), d.id(), d.count(200), d.real(), d.real(), d.real(), d.real(), d.real(), d.real());
      break;
    case 2:
      MakeFireParticles(d.id(), d.id(), d.count(200), d.real(), d.real(), d.real(), d.real(), d.real(), d.real());
      break;
    case 3: DeleteParticles(d.id()); break;
    case 4: SetParticleSpeed(d.id(), d.real()); SetParticleEmissions(d.id(), d.whole()); break;
    case 5: SetParticleVelocity(d.id(), d.real()); SetParticleGravity(d.id(), d.real()); break;
    case 6: SetParticleLife(d.id(), d.real()); SetParticleFloor(d.id(), d.whole() & 1); break;
    case 7: SetParticleChaos(d.id(), d.real()); SetParticleTime(d.id(), d.real()); break;
    case 8: SetParticleColor(d.id(), d.whole(), d.whole(), d.whole()); break;
    case 9: SetParticleColorPercent(d.id(), d.whole(), d.whole(), d.whole()); break;
    case 10: PositionParticles(d.id(), d.real(), d.real(), d.real()); RotateParticles(d.id(), d.real(), d.real(), d.real()); break;
    case 11: PositionParticleEmissions(d.id(), d.real(), d.real(), d.real()); break;
    case 12: GhostParticlesOn(d.id(), d.whole(), d.whole()); break;
    case 13: GhostParticlesOn(d.id(), d.whole()); GhostParticlesOff(d.id()); break;
    case 14: HideParticles(d.id()); ShowParticles(d.id()); break;
    default: MakeFuzzImage(d.id()); DeleteImage(d.id()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  Decoder d{{data, size}};
  for (int command = 0; command < 8 && d.in.size > 0; ++command) {
    const std::uint32_t op = d.in.next();
    if ((op & 0x100) != 0) {
      EmitterCommand(d, op >> 9);
    } else {
      GridCommand(d, op >> 9);
    }
    zarvo::Refresh();
  }
  // Each input starts from no grids and no emitters: fountains left to fill up over many
  // inputs would make every later frame slow.
  for (int id = 1; id < 8; ++id) {
    if (zarvo::MatrixExist(id) != 0) zarvo::DeleteMatrixGrid(id);
    if (zarvo::ParticlesExist(id) != 0) zarvo::DeleteParticles(id);
  }
  return 0;
}
