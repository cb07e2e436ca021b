// Fragment tests: alpha test against the reference value, depth test and depth writes.
// Depth is kept as an unsigned integer of the format's depth bits (z 0..1 scaled to them);
// stencil bits beside it are left as they are.
#include <algorithm>
#include <cstring>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

template <Cmp F>
inline bool Compare(std::uint32_t value, std::uint32_t ref) {
  switch (F) {
    case Cmp::Never: return false;
    case Cmp::Less: return value < ref;
    case Cmp::Equal: return value == ref;
    case Cmp::LessEqual: return value <= ref;
    case Cmp::Greater: return value > ref;
    case Cmp::NotEqual: return value != ref;
    case Cmp::GreaterEqual: return value >= ref;
    default: return true;
  }
}

template <Cmp F>
void AlphaTest(const std::uint32_t* colour, std::uint8_t* mask, int n, std::uint32_t ref) {
  for (int i = 0; i < n; ++i) mask[i] &= Compare<F>(colour[i] >> 24, ref) ? 1 : 0;
}

// Depth layouts: the word type, the depth bits' shift and width.
struct Layout {
  int bytes, shift, bits;
};
bool DepthLayout(Format f, Layout& out) {
  switch (f) {
    case Format::D16: case Format::D16Lockable: out = {2, 0, 16}; return true;
    case Format::D15S1: out = {2, 1, 15}; return true;
    case Format::D24S8: case Format::D24X8: case Format::D24X4S4: out = {4, 8, 24}; return true;
    case Format::D32: out = {4, 0, 32}; return true;
    default: return false;
  }
}

inline std::uint32_t Quantise(float z, int bits) {
  if (!(z > 0.0f)) z = 0.0f;  // also NaN
  if (z > 1.0f) z = 1.0f;
  const double max = static_cast<double>((std::uint64_t{1} << bits) - 1);
  return static_cast<std::uint32_t>(z * max + 0.5);
}

template <class Word, int Shift, int Bits, Cmp F, bool Write>
void DepthTest(std::uint8_t* row, const float* z, std::uint8_t* mask, int n) {
  constexpr std::uint32_t kMask = static_cast<std::uint32_t>(((std::uint64_t{1} << Bits) - 1) << Shift);
  auto* words = reinterpret_cast<Word*>(row);
  for (int i = 0; i < n; ++i) {
    if (!mask[i]) continue;
    const std::uint32_t stored = (static_cast<std::uint32_t>(words[i]) & kMask) >> Shift;
    const std::uint32_t value = Quantise(z[i], Bits);
    if (!Compare<F>(value, stored)) {
      mask[i] = 0;
    } else if constexpr (Write) {
      words[i] = static_cast<Word>((static_cast<std::uint32_t>(words[i]) & ~kMask) | (value << Shift));
    }
  }
}

template <class Word, int Shift, int Bits, Cmp F>
DepthFn PickWrite(bool write) {
  return write ? DepthTest<Word, Shift, Bits, F, true> : DepthTest<Word, Shift, Bits, F, false>;
}

template <class Word, int Shift, int Bits>
DepthFn PickCmp(Cmp func, bool write) {
  switch (func) {
    case Cmp::Never: return PickWrite<Word, Shift, Bits, Cmp::Never>(write);
    case Cmp::Less: return PickWrite<Word, Shift, Bits, Cmp::Less>(write);
    case Cmp::Equal: return PickWrite<Word, Shift, Bits, Cmp::Equal>(write);
    case Cmp::LessEqual: return PickWrite<Word, Shift, Bits, Cmp::LessEqual>(write);
    case Cmp::Greater: return PickWrite<Word, Shift, Bits, Cmp::Greater>(write);
    case Cmp::NotEqual: return PickWrite<Word, Shift, Bits, Cmp::NotEqual>(write);
    case Cmp::GreaterEqual: return PickWrite<Word, Shift, Bits, Cmp::GreaterEqual>(write);
    default: return PickWrite<Word, Shift, Bits, Cmp::Always>(write);
  }
}

}  // namespace

AlphaTestFn PickAlphaTest(Cmp func) {
  switch (func) {
    case Cmp::Never: return AlphaTest<Cmp::Never>;
    case Cmp::Less: return AlphaTest<Cmp::Less>;
    case Cmp::Equal: return AlphaTest<Cmp::Equal>;
    case Cmp::LessEqual: return AlphaTest<Cmp::LessEqual>;
    case Cmp::Greater: return AlphaTest<Cmp::Greater>;
    case Cmp::NotEqual: return AlphaTest<Cmp::NotEqual>;
    case Cmp::GreaterEqual: return AlphaTest<Cmp::GreaterEqual>;
    default: return AlphaTest<Cmp::Always>;
  }
}

DepthFn PickDepthTest(Format depthFormat, Cmp func, bool write) {
  Layout l;
  if (!DepthLayout(depthFormat, l)) return nullptr;
  if (l.bytes == 2) return l.shift ? PickCmp<std::uint16_t, 1, 15>(func, write) : PickCmp<std::uint16_t, 0, 16>(func, write);
  return l.shift ? PickCmp<std::uint32_t, 8, 24>(func, write) : PickCmp<std::uint32_t, 0, 32>(func, write);
}

void FillDepth(Surface& surface, const Rect& rect, bool depth, float z, bool stencil, std::uint32_t value) {
  Layout l;
  if (!DepthLayout(surface.format(), l)) return;
  const std::uint32_t depthMask =
      depth ? static_cast<std::uint32_t>(((std::uint64_t{1} << l.bits) - 1) << l.shift) : 0;
  const int stencilBits = HasStencil(surface.format()) ? l.shift : 0;  // stencil sits below the depth bits
  const std::uint32_t stencilMask = stencil ? (1u << stencilBits) - 1 : 0;
  const std::uint32_t bits = (depth ? Quantise(z, l.bits) << l.shift : 0) | (value & stencilMask);
  const std::uint32_t keep = ~(depthMask | stencilMask);
  // Every bit of a 32-bit word replaced (the usual clear of depth and stencil): a plain fill.
  if (l.bytes == 4 && keep == 0) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      std::fill_n(reinterpret_cast<std::uint32_t*>(surface.row(y)) + rect.left, rect.width(), bits);
    }
    return;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::uint8_t* row = surface.row(y) + rect.left * l.bytes;
    for (int x = 0; x < rect.width(); ++x) {
      std::uint32_t w = 0;
      std::memcpy(&w, row + x * l.bytes, l.bytes);
      w = (w & keep) | bits;
      std::memcpy(row + x * l.bytes, &w, l.bytes);
    }
  }
}

}  // namespace zarvo::platform::gfx
