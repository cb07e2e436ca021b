// 3D object commands driven by bytes: every builder with any arguments (mesh sizes bounded so
// that a run stays short), instances, glue, delete callbacks that delete other objects, images
// deleted under textured objects, placement with any float, state commands and drawn frames.
// The sanitizers watch the memory; ObjectExist is checked after every command against a
// simple model of the store (makes, instances, deletes with their callbacks and instances).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "basic3d/basic3d.h"
#include "basic3d/basic3d_internal.h"
#include "core/core.h"
#include "display/device_internal.h"
#include "image/image.h"
#include "image/image_internal.h"
#include "platform/gfx/device.h"
#include "tests/fuzz/engine_fuzz_support.h"
#include "platform/gfxutil/maths.h"
#include "tests/fuzz/input_reader.h"

// Fontconfig, set up when the display opens its text font, keeps parts of its configuration
// where the leak check cannot see them; the engine's own allocations stay checked.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace gfx = zarvo::platform::gfx;
namespace gu = zarvo::platform::gfxutil;

std::int32_t g_errorSlot = 0;
// id() mostly yields 1 to kSmallIds, and check() compares ObjectExist against the model for
// exactly these numbers after every command.
constexpr int kSmallIds = 12;

// ---- The model --------------------------------------------------------------------------------
struct Entry {
  // instance() always stores the source's own master when the source is an instance, so a master
  // is never itself an instance.
  int master = 0;  // 0: an ordinary object
  // Set on entry to ModelDelete, so a callback cycle or a second path to the same object returns
  // at once instead of recursing.
  bool deleting = false;
  // callback() keeps at most 25 per object.
  std::vector<int> callbacks;  // each deletes the object numbered by its user value
};
// Ordered by id, so a range delete collects ids in ascending order.
std::map<int, Entry> g_model;

// Ids from id() with top nibble 0xF are negative as int and fall outside this range. Those with
// 0xE give 21999997 to 22000000, just inside it.
bool InRange(int id) { return id >= 1 && id <= 22000000; }
bool Free(int id) { return InRange(id) && g_model.count(id) == 0; }

// Callbacks run first, then a master's live instances go, then the entry is erased. With callbacks
// 1→2 and 2→1, deleting 1 marks it and deletes 2. Deleting 2 calls back into 1, which returns at
// once; then 2 is erased, and 1 after it.
void ModelDelete(int id) {
  auto it = g_model.find(id);
  if (it == g_model.end() || it->second.deleting) return;
  it->second.deleting = true;
  const std::vector<int> callbacks = it->second.callbacks;
  for (int user : callbacks) ModelDelete(user);
  // The entry still exists here, because its deleting flag stops recursive calls from erasing it.
  if (g_model[id].master == 0) {
    std::vector<int> instances;
    for (const auto& [other, e] : g_model) {
      if (e.master == id && !e.deleting) instances.push_back(other);
    }
    for (int other : instances) ModelDelete(other);
  }
  g_model.erase(id);
}

// The engine passes back the user value given in AddObjectDeleteCallback; the first argument is
// ignored.
void DeleteUserValue(int, int user) { zarvo::DeleteObject(user); }

// ---- The engine -------------------------------------------------------------------------------
void SolidImage(int image, std::uint32_t colour) {
  const std::uint32_t pixels[16] = {colour, colour, colour, colour, colour, colour, colour, colour,
                                    colour, colour, colour, colour, colour, colour, colour, colour};
  zarvo::image::SetImageData(image, 4, 4, 32, reinterpret_cast<const std::uint8_t*>(pixels), sizeof pixels);
}

// Opens a 160×120 headless engine. The static in LLVMFuzzerTestOneInput calls this once per
// process.
bool BringUp() {
  zarvo::fuzz::OpenHeadlessEngine(&g_errorSlot, 160, 120);
  return true;
}

// Clears colour, depth and stencil, runs the basic3d passes in a fixed order, then flushes the
// device after every draw of the frame.
void DrawFrame() {
  gfx::Device* d = zarvo::display::CurrentDevice();
  d->clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer | gfx::clear::Stencil, 0, 1.0f, 0);
  zarvo::basic3d::StencilStart();
  zarvo::basic3d::DrawMain();
  zarvo::basic3d::DrawTransparent();
  zarvo::basic3d::StencilEnd();
  zarvo::basic3d::DrawOverlays();
  zarvo::basic3d::RememberPlacement();
  d->flushDraws();
}

struct Commands {
  zarvo::fuzz::InputReader in;

  int number() { return static_cast<std::int32_t>(in.next()); }
  float real() { return in.real(); }
  // Mostly the small numbers in use; sometimes any number at all (0, negative, beyond the range).
  int id() {
    const auto raw = static_cast<std::uint32_t>(number());
    // For example, raw 0xF0000005 gives a negative id, raw 0xE0000002 gives 21999998, and raw 25
    // gives 25 % 12 + 1 = 2.
    if ((raw >> 28) == 0xF) return static_cast<int>(raw);
    if ((raw >> 28) == 0xE) return 22000000 - static_cast<int>(raw & 3);
    return static_cast<int>(raw % kSmallIds) + 1;
  }
  // A count as the bytes give it, bounded when positive so that meshes stay small.
  int count() {
    const int raw = number();
    // Negative values pass through unchanged. Positive ones keep their low 12 bits, so 5000
    // becomes 904.
    return raw < 0 ? raw : raw & 0xFFF;
  }

  void make(int op) {
    const int target = id();
    // Taken before the builder runs, because afterwards a successful make would have used the
    // number.
    const bool free = Free(target);
    switch (op % 9) {
      case 0: zarvo::MakeObjectCube(target, real()); break;
      case 1: zarvo::MakeObjectBox(target, real(), real(), real()); break;
      case 2: zarvo::MakeObjectSphere(target, real(), number() % 40, number() % 40); break;
      case 3: zarvo::MakeObjectCylinder(target, real()); break;
      case 4: zarvo::MakeObjectCone(target, real()); break;
      case 5: zarvo::MakeObjectPyramid(target, real()); break;
      case 6: zarvo::MakeObjectPlane(target, real(), real()); break;
      case 7: zarvo::MakeObjectTriangle(target, real(), real(), real(), real(), real(), real(), real(), real(), real()); break;
      default: {
        const int source = id(), limb = number() % 3;
        zarvo::MakeObjectFromLimb(target, source, limb);
        // number() is signed, so limb can be -2 to 2. The model records a new object only for limb
        // 0 of a source it already holds.
        if (free && g_model.count(source) != 0 && limb == 0) g_model[target] = {};
        return;
      }
    }
    if (free) g_model[target] = {};  // a builder that fails still leaves the shell
  }

  void instance() {
    const int target = id(), source = id();
    zarvo::InstanceObject(target, source);
    // Recorded only when the target was free and the source is modelled. An existing target is
    // left as it was.
    if (Free(target) && g_model.count(source) != 0) {
      const int master = g_model[source].master != 0 ? g_model[source].master : source;
      g_model[target].master = master;
    }
  }

  void remove(int op) {
    if (op & 1) {
      const int from = id(), to = id();
      zarvo::DeleteObjects(from, to);
      // With a zero bound or a reversed range, the model deletes nothing.
      if (from == 0 || to == 0 || to < from) return;
      std::vector<int> doomed;
      for (const auto& entry : g_model) {
        if (entry.first >= from && entry.first <= to) doomed.push_back(entry.first);
      }
      // Ids are collected first because ModelDelete erases entries from g_model, which the loop
      // above iterates.
      for (int doomedId : doomed) ModelDelete(doomedId);
    } else {
      const int target = id();
      zarvo::DeleteObject(target);
      // ModelDelete returns at once for an id the model does not hold.
      ModelDelete(target);
    }
  }

  void callback() {
    const int target = id(), user = id();
    // The callback is registered with the engine even for absent targets, but the model tracks it
    // only for existing ones.
    zarvo::AddObjectDeleteCallback(target, DeleteUserValue, user);
    auto it = g_model.find(target);
    if (it != g_model.end() && it->second.callbacks.size() < 25) it->second.callbacks.push_back(user);
  }

  void place(int op) {
    const int target = id();
    // The three floats are read before the case is chosen, so every case consumes them. Cases 6,
    // 9, 10 and 11 read further words after them.
    const float x = real(), y = real(), z = real();
    switch (op % 12) {
      case 0: zarvo::PositionObject(target, x, y, z); break;
      case 1: zarvo::RotateObject(target, x, y, z); break;
      case 2: zarvo::ScaleObject(target, x, y, z); break;
      case 3: zarvo::PointObject(target, x, y, z); break;
      case 4: zarvo::MoveObject(target, x); zarvo::MoveObjectUp(target, y); zarvo::MoveObjectLeft(target, z); break;
      case 5: zarvo::TurnObjectLeft(target, x); zarvo::PitchObjectDown(target, y); zarvo::RollObjectRight(target, z); break;
      case 6: zarvo::GlueObjectToLimb(target, id(), number() % 3, number() % 4); break;
      case 7: zarvo::UnglueObject(target); break;
      case 8: zarvo::FixObjectPivot(target); zarvo::SetObjectRotationZYX(target); break;
      case 9: zarvo::SetObjectToObjectOrientation(target, id(), number() % 3); break;
      case 10: zarvo::OffsetLimb(target, number() % 3, x, y, z); zarvo::RotateLimb(target, 0, z, y, x); break;
      default: zarvo::ScaleLimb(target, number() % 2, x, y, z); zarvo::SetObjectToCameraOrientation(target); break;
    }
  }

  void state(int op) {
    const int target = id();
    switch (op % 10) {
      case 0: zarvo::HideObject(target); break;
      case 1: zarvo::ShowObject(target); break;
      case 2: zarvo::GhostObjectOn(target, number() % 8 - 1); break;
      case 3: zarvo::GhostObjectOff(target); break;
      case 4: (number() & 1) ? zarvo::LockObjectOn(target) : zarvo::LockObjectOff(target); break;
      case 5: zarvo::FadeObject(target, real()); break;
      case 6: zarvo::SetObject(target, number() & 1, number() % 8, number() % 3, number() % 4); break;
      case 7: zarvo::SetObjectMask(target, static_cast<unsigned>(number())); break;
      case 8: (number() & 1) ? zarvo::DisableObjectZDepth(target) : zarvo::EnableObjectZDepth(target); break;
      default: zarvo::RebuildObjectAsEmptyMesh(target, number() & 0x3FF, count(), count()); break;
    }
  }

  void images(int op) {
    // 1 to 4, the same images filled before each run. Masking keeps this range even for negative
    // words.
    const int image = 1 + (number() & 3);
    switch (op % 4) {
      case 0: zarvo::TextureObject(id(), image); break;
      case 1: zarvo::TextureObject(id(), number() % 10 - 1, image); break;
      // Can delete an image that objects are still textured with. Case 3 can later fill the same
      // number again.
      case 2: zarvo::DeleteImage(image); break;
      default: SolidImage(image, static_cast<std::uint32_t>(number())); break;
    }
  }

  // The low part of each word modulo 10 picks the command group, and op >> 8 picks the variant
  // within it. check() follows every command.
  void run() {
    while (in.size > 0) {
      const auto op = static_cast<std::uint32_t>(number());
      switch (op % 10) {
        case 0: case 1: make(static_cast<int>(op >> 8)); break;
        case 2: instance(); break;
        case 3: remove(static_cast<int>(op >> 8)); break;
        case 4: callback(); break;
        case 5: place(static_cast<int>(op >> 8)); break;
        case 6: state(static_cast<int>(op >> 8)); break;
        case 7: images(static_cast<int>(op >> 8)); break;
        case 8: DrawFrame(); break;
        default:
          zarvo::basic3d::RefreshD3D(0);
          zarvo::basic3d::RefreshD3D(1);
          // With the model emptied, check() demands that the two RefreshD3D calls leave no object
          // numbered 1 to 12.
          g_model.clear();
          break;
      }
      check();
    }
  }

  // Checks both directions: every small id matches its model count, and every modelled id, large
  // ones included, exists.
  static void check() {
    for (int i = 1; i <= kSmallIds; ++i) {
      if (zarvo::ObjectExist(i) != static_cast<int>(g_model.count(i))) std::abort();
    }
    for (const auto& entry : g_model) {
      if (zarvo::ObjectExist(entry.first) != 1) std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool up = BringUp();
  (void)up;
  // Every input starts from the same empty state as command 9, so inputs do not depend on one
  // another's objects.
  zarvo::basic3d::RefreshD3D(0);
  zarvo::basic3d::RefreshD3D(1);
  g_model.clear();
  gfx::Device* d = zarvo::display::CurrentDevice();
  d->setViewport({0, 0, 48, 36, 0, 1});  // a small picture: the draws matter, not their pixels
  d->setTransform(gfx::TransformType::View, gu::MatrixLookAtLH({0, 3, -20}, {0, 0, 0}, {0, 1, 0}));
  d->setTransform(gfx::TransformType::Projection, gu::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 1, 500));
  // The product wraps to 32 bits; image 2, for example, gets 0xFF008040.
  for (int image = 1; image <= 4; ++image) SolidImage(image, 0xFF804020u * static_cast<std::uint32_t>(image));
  Commands{{data, size}}.run();
  // A final frame draws whatever the commands left behind.
  DrawFrame();
  return 0;
}
