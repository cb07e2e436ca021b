// The vector store inside the vectors module: the two keyed lists, the module's state, and the
// checks every command runs before it computes.
//
// A command names its operands in the order its messages give their roles (result first, then
// a, b, c, d or the source, then the matrices). Before anything is computed:
//  1. kind check: an operand whose id holds an item of another kind fails with 7801, no message;
//  2. existence: the first operand whose id holds nothing shows "<Command> - <role> does not
//     exist" and, once PassCoreData has set the error-reporting flag, sets 7801 (vectors) or
//     the command's matrix code (7802 in the matrix commands);
//  3. only then are all operands loaded and the result stored, so a result may be an input.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

#include "core/core_data.h"
#include "core/errors.h"
#include "core/id_list.h"
#include "platform/gfxutil/maths_types.h"

namespace zarvo::vectors {

namespace gfx = platform::gfxutil;

inline constexpr int kVectorError = 7801;  // wrong kind, missing vector, failed vector creation
inline constexpr int kMatrixError = 7802;  // missing matrix in the matrix commands, failed matrix creation

enum class Kind : std::int32_t { Vector2 = 1, Vector3 = 2, Vector4 = 3, Matrix = 4 };

template <class T>
constexpr Kind KindOf() {
  if constexpr (std::is_same_v<T, gfx::Vec2>) return Kind::Vector2;
  if constexpr (std::is_same_v<T, gfx::Vec3>) return Kind::Vector3;
  if constexpr (std::is_same_v<T, gfx::Vec4>) return Kind::Vector4;
  static_assert(std::is_same_v<T, gfx::Vec2> || std::is_same_v<T, gfx::Vec3> || std::is_same_v<T, gfx::Vec4> ||
                std::is_same_v<T, gfx::Mat4>);
  return Kind::Matrix;
}

// A value block: the item's floats (2, 3, 4 or 16), zeroed when made.
using Block = std::unique_ptr<float[]>;

// Both lists hold the same ids; one id holds at most one item, of any kind.
struct VectorStore {
  IdList<Kind> kinds;
  IdList<Block> values;
};

struct ModuleState {
  VectorStore store;
  CoreData* core = nullptr;  // kept for RefreshD3D and the default viewport
  ErrorSlot errors;
  bool reportMissing = false;  // the error-reporting flag: missing items also set a code
};
ModuleState& State();

// ---- What other modules supply (through the hooks of vectors_internal.h) -------------------------
bool CameraMatrices(gfx::Mat4* view, gfx::Mat4* projection);  // camera 0's; false without one
gfx::Viewport CurrentViewport();                              // the device's, or the whole display

// ---- Checks -------------------------------------------------------------------------------------
// The command being checked: its name for messages and the code a missing matrix sets.
struct Command {
  const char* name;
  int missingMatrixCode;
};
constexpr Command VectorCommand(const char* name) { return {name, kVectorError}; }
constexpr Command MatrixCommand(const char* name) { return {name, kMatrixError}; }

// An id argument that must hold a T, with its role in messages ("vector a").
template <class T>
struct Operand {
  std::int32_t id;
  const char* role;
};

// A checked operand's value block, read and written as a T.
template <class T>
struct Slot {
  float* block;
  static_assert(std::is_trivially_copyable_v<T>);
  T load() const {
    T value;
    std::memcpy(static_cast<void*>(&value), block, sizeof value);
    return value;
  }
  void store(const T& value) const { std::memcpy(block, &value, sizeof value); }
};

bool HoldsNoOtherKind(std::int32_t id, Kind kind);  // true also when the id holds nothing
void ReportWrongKind();
float* FindBlock(std::int32_t id);
void ReportMissing(const Command& command, const char* role, int code);
void ReportCode(int code);  // sets the code only while the error-reporting flag is set

template <class T>
bool Present(const Command& command, const Operand<T>& operand) {
  if (FindBlock(operand.id) != nullptr) return true;
  ReportMissing(command, operand.role, KindOf<T>() == Kind::Matrix ? command.missingMatrixCode : kVectorError);
  return false;
}

// Runs both checks over the operands in order; their slots, or nothing after a reported failure.
template <class... T>
std::optional<std::tuple<Slot<T>...>> Fetch(const Command& command, Operand<T>... operands) {
  if (!(HoldsNoOtherKind(operands.id, KindOf<T>()) && ...)) {
    ReportWrongKind();
    return std::nullopt;
  }
  if (!(Present(command, operands) && ...)) return std::nullopt;
  return std::tuple<Slot<T>...>{Slot<T>{FindBlock(operands.id)}...};
}

// result := fn(inputs...), the result checked first.
template <class R, class... T, class Fn>
void Produce(const Command& command, Fn fn, Operand<R> result, Operand<T>... inputs) {
  if (auto slots = Fetch(command, result, inputs...)) {
    std::apply([&](Slot<R> out, Slot<T>... in) { out.store(fn(in.load()...)); }, *slots);
  }
}

// target := fn(target).
template <class T, class Fn>
void Update(const Command& command, Operand<T> target, Fn fn) {
  if (auto slots = Fetch(command, target)) {
    const Slot<T> slot = std::get<0>(*slots);
    slot.store(fn(slot.load()));
  }
}

// destination := source, the source checked first.
template <class T>
void Copy(const Command& command, Operand<T> destination, Operand<T> source) {
  if (auto slots = Fetch(command, source, destination)) {
    const auto [from, to] = *slots;
    to.store(from.load());
  }
}

// fn(inputs...) for the queries; `fallback` when a check failed.
template <class Result, class... T, class Fn>
Result Query(const Command& command, Result fallback, Fn fn, Operand<T>... inputs) {
  auto slots = Fetch(command, inputs...);
  if (!slots) return fallback;
  return std::apply([&](Slot<T>... in) { return static_cast<Result>(fn(in.load()...)); }, *slots);
}

}  // namespace zarvo::vectors
