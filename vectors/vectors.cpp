// The vectors module: its state and entries, the store commands, the checks shared by every
// command, and the accessors and hooks other modules use.
#include "vectors/vectors.h"

#include <new>
#include <string>

#include "vectors/store_internal.h"
#include "vectors/vectors_internal.h"

namespace zarvo::vectors {
namespace {

// Both hooks start null and change only through SetCameraMatricesHook and SetViewportHook; the
// vectors module never clears them.
CameraMatricesFn cameraMatricesHook = nullptr;
ViewportFn viewportHook = nullptr;

// The final return covers a kind value outside the four cases, so an unknown kind is given the
// matrix's 16 floats.
int FloatsOf(Kind kind) {
  switch (kind) {
    case Kind::Vector2: return 2;
    case Kind::Vector3: return 3;
    case Kind::Vector4: return 4;
    case Kind::Matrix: return 16;
  }
  return 16;
}

void Remove(std::int32_t id) {
  VectorStore& store = State().store;
  store.kinds.remove(id);
  store.values.remove(id);
}

// Removing first means a new item replaces whatever the id held, of any kind. The trailing ()
// value-initializes the array, so every component starts at 0. The value is stored before the
// kind, and a bad_alloc from either step falls to the catch. Returns 1 on success or 0 after
// reporting.
int Create(Kind kind, std::int32_t id) {
  Remove(id);
  VectorStore& store = State().store;
  try {
    store.values.add(id, Block(new float[FloatsOf(kind)]()));
    store.kinds.add(id, kind);
    return 1;
  } catch (const std::bad_alloc&) {
    Remove(id);  // neither list keeps half an item
    const bool matrix = kind == Kind::Matrix;
    ReportCode(matrix ? kMatrixError : kVectorError);
    ShowRuntimeError(matrix ? "Failed to create matrix" : "Failed to create vector");
    return 0;
  }
}

// Returns false, leaving out untouched, when Fetch yields nothing for the id and role. Otherwise
// it copies the first fetched slot's loaded value into out.
template <class T>
bool Read(const char* accessor, const char* role, T* out, std::int32_t id) {
  auto slots = Fetch(VectorCommand(accessor), Operand<T>{id, role});
  if (!slots) return false;
  *out = std::get<0>(*slots).load();
  return true;
}

}  // namespace

// A function-local static, so every command, accessor and module entry shares this one state.
ModuleState& State() {
  static ModuleState state;
  return state;
}

// ---- Checks -------------------------------------------------------------------------------------
bool HoldsNoOtherKind(std::int32_t id, Kind kind) {
  // True for an empty id as well, so callers that will create or overwrite the item are not
  // blocked.
  const Kind* held = State().store.kinds.find(id);
  return held == nullptr || *held == kind;
}

void ReportWrongKind() { State().errors.report(kVectorError); }

float* FindBlock(std::int32_t id) {
  Block* block = State().store.values.find(id);
  return block != nullptr ? block->get() : nullptr;
}

// Codes go to the error handler only once PassCoreData has set reportMissing.
void ReportCode(int code) {
  if (State().reportMissing) State().errors.report(code);
}

// For example, GetMatrix with the role "matrix" shows "GetMatrix - matrix does not exist".
void ReportMissing(const Command& command, const char* role, int code) {
  ReportCode(code);
  ShowRuntimeError((std::string(command.name) + " - " + role + " does not exist").c_str());
}

// ---- Module entries -----------------------------------------------------------------------------
void Constructor() { State() = ModuleState{}; }
void Destructor() { State() = ModuleState{}; }
void SetErrorHandler(std::int32_t* slot) { State().errors.attach(slot); }

void PassCoreData(CoreData* core) {
  State().core = core;
  State().reportMissing = true;
}

// Any mode but 1, or a call before any PassCoreData, does nothing.
void RefreshD3D(int mode) {
  if (mode == 1 && State().core != nullptr) PassCoreData(State().core);
}

// ---- Accessors and hooks ----------------------------------------------------------------------
bool GetVector2(gfx::Vec2* out, std::int32_t id) { return Read("GetVector2", "vector", out, id); }
bool GetVector3(gfx::Vec3* out, std::int32_t id) { return Read("GetVector3", "vector", out, id); }
bool GetVector4(gfx::Vec4* out, std::int32_t id) { return Read("GetVector4", "vector", out, id); }
bool GetMatrix(gfx::Mat4* out, std::int32_t id) { return Read("GetMatrix", "matrix", out, id); }

void SetCameraMatricesHook(CameraMatricesFn hook) { cameraMatricesHook = hook; }
void SetViewportHook(ViewportFn hook) { viewportHook = hook; }

// Always asks for camera 0. Returns false while no hook is set.
bool CameraMatrices(gfx::Mat4* view, gfx::Mat4* projection) {
  return cameraMatricesHook != nullptr && cameraMatricesHook(0, view, projection);
}

gfx::Viewport CurrentViewport() {
  gfx::Viewport viewport;
  if (viewportHook != nullptr && viewportHook(&viewport)) return viewport;
  // Resets the viewport in case the hook wrote into it before returning false.
  viewport = {};
  if (const CoreData* core = State().core) {
    // A display size of 0 or less becomes 0 before the unsigned cast, so -5 gives a width of 0
    // rather than a huge value.
    viewport.width = static_cast<std::uint32_t>(core->displayWidth > 0 ? core->displayWidth : 0);
    viewport.height = static_cast<std::uint32_t>(core->displayHeight > 0 ? core->displayHeight : 0);
  }
  return viewport;
}

}  // namespace zarvo::vectors

// ---- Store commands -------------------------------------------------------------------------------
namespace zarvo {

using vectors::Kind;

int CreateVector2(int id) { return vectors::Create(Kind::Vector2, id); }
int CreateVector3(int id) { return vectors::Create(Kind::Vector3, id); }
int CreateVector4(int id) { return vectors::Create(Kind::Vector4, id); }
int CreateMatrix(int id) { return vectors::Create(Kind::Matrix, id); }

// Remove clears both lists whatever the kind, so all four Delete commands share this body and
// return 1 even for an empty id.
int DeleteVector2(int id) {
  vectors::Remove(id);
  return 1;
}
int DeleteVector3(int id) { return DeleteVector2(id); }
int DeleteVector4(int id) { return DeleteVector2(id); }
int DeleteMatrix(int id) { return DeleteVector2(id); }

// Tests only the kinds list.
int VectorExist(int id) { return vectors::State().store.kinds.contains(id) ? 1 : 0; }

}  // namespace zarvo
