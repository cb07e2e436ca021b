// Object images from bytes: whatever parses is finished, drawn once and cloned; it is saved,
// the save parsed and finished again and saved again, and the two saves (and the clone's image)
// must be the same bytes. The sanitizers watch every read of the hostile bytes and every draw
// of what the checks let through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "basic3d/basic3d.h"
#include "basic3d/basic3d_internal.h"
#include "basic3d/object_file_internal.h"
#include "basic3d/state_internal.h"
#include "core/core.h"
#include "display/device_internal.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/maths.h"
#include "tests/fuzz/engine_fuzz_support.h"

// Fontconfig, set up when the display opens its text font, keeps parts of its configuration
// where the leak check cannot see them; the engine's own allocations stay checked.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace b3 = zarvo::basic3d;
namespace gfx = zarvo::platform::gfx;
namespace gu = zarvo::platform::gfxutil;

std::int32_t g_errorSlot = 0;

bool BringUp() {
  zarvo::fuzz::OpenHeadlessEngine(&g_errorSlot, 160, 120);
  return true;
}

void DrawFrame() {
  gfx::Device* d = zarvo::display::CurrentDevice();
  d->setViewport({0, 0, 48, 36, 0, 1});  // a small picture: the draws matter, not their pixels
  d->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH({0, 1, -5}, {0, 0, 0}, {0, 1, 0}));
  d->setTransform(gfx::TransformType::Projection, gu::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, 500));
  d->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0, 1.0f, 0);
  b3::DrawMain();
  b3::DrawTransparent();
  b3::DrawOverlays();
  d->flushDraws();
}

std::vector<std::uint8_t> ImageOf(int id) {
  b3::ImageBytes bytes;
  if (!b3::BuildObjectImage(*b3::FindObject(id), bytes)) std::abort();
  return {bytes.data(), bytes.data() + bytes.size()};
}

// Parses and finishes an image under `id`; false when it is refused.
bool Load(const std::uint8_t* data, std::size_t size, int id) {
  std::unique_ptr<b3::ObjectRecord> record = b3::ParseObjectImage(data, size);
  return record != nullptr && b3::Finish(*b3::AdoptObject(id, std::move(record)), -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  zarvo::DeleteObjects(1, 3);
  if (!Load(data, size, 1)) return 0;
  DrawFrame();
  const std::vector<std::uint8_t> first = ImageOf(1);
  if (!Load(first.data(), first.size(), 2)) std::abort();  // what was saved always loads
  if (ImageOf(2) != first) std::abort();
  zarvo::CloneObject(3, 1);
  if (ImageOf(3) != first) std::abort();
  DrawFrame();
  return 0;
}
