// Calls into library functions that take 32-bit integers and return one: one exactly typed
// call per argument count, so every argument travels as the platform's calling convention
// passes an int.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zarvo::system {

inline constexpr int kMaxCallArguments = 32;

namespace shapes {

template <std::size_t>
using Word = std::int32_t;

// A function of N words returning a word, called with arguments[0] .. arguments[N - 1].
template <std::size_t... I>
std::int32_t CallShape(void* function, [[maybe_unused]] const std::int32_t* arguments, std::index_sequence<I...>) {
  using Shape = std::int32_t (*)(Word<I>...);
  return reinterpret_cast<Shape>(function)(arguments[I]...);
}

template <std::size_t N>
std::int32_t CallWith(void* function, const std::int32_t* arguments) {
  return CallShape(function, arguments, std::make_index_sequence<N>());
}

using Caller = std::int32_t (*)(void* function, const std::int32_t* arguments);

template <std::size_t... N>
constexpr std::array<Caller, sizeof...(N)> Callers(std::index_sequence<N...>) {
  return {&CallWith<N>...};
}

}  // namespace shapes

// Calls `function` with `count` (0 to kMaxCallArguments) arguments; the caller checks the count.
inline std::int32_t CallWithArguments(void* function, const std::int32_t* arguments, int count) {
  static constexpr auto kCallers = shapes::Callers(std::make_index_sequence<kMaxCallArguments + 1>());
  return kCallers[static_cast<std::size_t>(count)](function, arguments);
}

}  // namespace zarvo::system
