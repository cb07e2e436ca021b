// Fragment tests: alpha test against the reference value, stencil test with its operations,
// depth test and depth writes. Depth is kept as an unsigned integer of the format's depth bits
// (z 0..1 scaled to them), stencil in the bits below it.

#include <emmintrin.h>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// The switch folds to one comparison per instantiation; value is the new quantity and ref the
// stored or reference one, so Less passes when the new value is smaller. Always and unknown values
// pass.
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
  // ANDed into the mask, so rejected fragments stay rejected; alpha is the colour's top byte.
  for (int i = 0; i < n; ++i) mask[i] &= Compare<F>(colour[i] >> 24, ref) ? 1 : 0;
}

// Depth layouts: the word type, the depth bits' shift and width, the stencil bits below them.
struct Layout {
  // D32 has 32 bits at shift 0, which is why depth masks are built in 64 bits.
  int bytes, shift, bits, stencilBits;
};
// Must match the template arguments PickDepthTest restates for each format.
bool DepthLayout(Format f, Layout& out) {
  switch (f) {
    case Format::D16: case Format::D16Lockable: out = {2, 0, 16, 0}; return true;
    case Format::D15S1: out = {2, 1, 15, 1}; return true;
    case Format::D24S8: out = {4, 8, 24, 8}; return true;
    case Format::D24X4S4: out = {4, 8, 24, 4}; return true;
    case Format::D24X8: out = {4, 8, 24, 0}; return true;
    case Format::D32: out = {4, 0, 32, 0}; return true;
    default: return false;
  }
}

// The fragments' depth tests (and stencil tests, with `Stencil`), in order: a fragment that
// fails the stencil test is not depth tested; the stencil value is updated by the outcome.
template <class Word, int Shift, int Bits, int StencilBits, Cmp F, bool Write, bool Stencil>
void DepthTest(std::uint8_t* row, const float* z, std::uint8_t* mask, int n, const StencilSetup* st) {
  // In 32 bits, D32's 1 << 32 would overflow; here D24 formats give 0xFFFFFF00 and D32 gives
  // 0xFFFFFFFF.
  constexpr std::uint32_t kMask = static_cast<std::uint32_t>(((std::uint64_t{1} << Bits) - 1) << Shift);
  // 0 without stencil bits; PickVariant then never selects the stencil variants.
  constexpr std::uint32_t kStencil = (1u << StencilBits) - 1;
  auto* words = reinterpret_cast<Word*>(row);
  for (int i = 0; i < n; ++i) {
    // Fragments rejected earlier, by the alpha test for instance, leave depth and stencil
    // untouched.
    if (!mask[i]) continue;
    std::uint32_t word = words[i];
    const std::uint32_t s = word & kStencil;
    if constexpr (Stencil) {
      // BuildStencil's tables are indexed by the stored stencil value, which stays below
      // 2^StencilBits.
      if (!st->passes[s]) {
        mask[i] = 0;
        words[i] = static_cast<Word>((word & ~kStencil) | st->onFail[s]);
        continue;
      }
    }
    // For D24S8, word 0x80000012 holds depth 0x800000 and stencil 0x12; the new z is quantised to
    // the same 24 bits.
    const std::uint32_t stored = (word & kMask) >> Shift;
    const std::uint32_t value = QuantiseDepth(z[i], Bits);
    if (!Compare<F>(value, stored)) {
      mask[i] = 0;
      // Only stencil changes on a depth failure.
      if constexpr (Stencil) words[i] = static_cast<Word>((word & ~kStencil) | st->onDepthFail[s]);
      continue;
    }
    // Depth is written only after both tests pass; the stencil bits, and D24X4S4's unused bits
    // 4..7, are kept.
    if constexpr (Write) word = (word & ~kMask) | (value << Shift);
    if constexpr (Stencil) word = (word & ~kStencil) | st->onPass[s];
    // Read-only tests without stencil never store.
    if constexpr (Write || Stencil) words[i] = static_cast<Word>(word);
  }
}

template <class Word, int Shift, int Bits, int StencilBits, Cmp F>
DepthFn PickVariant(bool write, bool stencil) {
  // A stencil request on a format without stencil yields the plain depth test.
  if constexpr (StencilBits > 0) {
    if (stencil) {
      return write ? DepthTest<Word, Shift, Bits, StencilBits, F, true, true>
                   : DepthTest<Word, Shift, Bits, StencilBits, F, false, true>;
    }
  }
  return write ? DepthTest<Word, Shift, Bits, StencilBits, F, true, false>
               : DepthTest<Word, Shift, Bits, StencilBits, F, false, false>;
}

template <class Word, int Shift, int Bits, int StencilBits>
DepthFn PickCmp(Cmp func, bool write, bool stencil) {
  switch (func) {
    case Cmp::Never: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::Never>(write, stencil);
    case Cmp::Less: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::Less>(write, stencil);
    case Cmp::Equal: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::Equal>(write, stencil);
    case Cmp::LessEqual: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::LessEqual>(write, stencil);
    case Cmp::Greater: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::Greater>(write, stencil);
    case Cmp::NotEqual: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::NotEqual>(write, stencil);
    case Cmp::GreaterEqual: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::GreaterEqual>(write, stencil);
    default: return PickVariant<Word, Shift, Bits, StencilBits, Cmp::Always>(write, stencil);
  }
}

// Runtime form of Compare for table building; a is the reference, b the stored value.
bool Compares(Cmp func, std::uint32_t a, std::uint32_t b) {
  switch (func) {
    case Cmp::Never: return Compare<Cmp::Never>(a, b);
    case Cmp::Less: return Compare<Cmp::Less>(a, b);
    case Cmp::Equal: return Compare<Cmp::Equal>(a, b);
    case Cmp::LessEqual: return Compare<Cmp::LessEqual>(a, b);
    case Cmp::Greater: return Compare<Cmp::Greater>(a, b);
    case Cmp::NotEqual: return Compare<Cmp::NotEqual>(a, b);
    case Cmp::GreaterEqual: return Compare<Cmp::GreaterEqual>(a, b);
    default: return true;
  }
}

// max is the stencil's all-ones value. With 4 bits, Incr on 15 wraps to 0 while IncrSat stays 15,
// Decr on 0 gives 15 through unsigned wrap, and Invert turns 5 into 10; Keep and unknown ops
// return v.
std::uint32_t Apply(StencilOp op, std::uint32_t v, std::uint32_t ref, std::uint32_t max) {
  switch (op) {
    case StencilOp::Zero: return 0;
    case StencilOp::Replace: return ref & max;
    case StencilOp::IncrSat: return v < max ? v + 1 : max;
    case StencilOp::DecrSat: return v > 0 ? v - 1 : 0;
    case StencilOp::Invert: return ~v & max;
    case StencilOp::Incr: return (v + 1) & max;
    case StencilOp::Decr: return (v - 1) & max;
    default: return v;
  }
}

// Words of a row keep the bits in `keep` and take `bits` elsewhere; 32-bit words four at a time.
template <class Word>
void ReplaceBits(Word* row, int count, std::uint32_t keep, std::uint32_t bits) {
  const auto k = static_cast<Word>(keep), b = static_cast<Word>(bits);
  int x = 0;
  if constexpr (sizeof(Word) == 4) {
    // Unaligned SSE2 loads and stores, so rows need no 16-byte alignment; 16-bit rows use only the
    // loop below.
    const __m128i k4 = _mm_set1_epi32(static_cast<int>(keep)), b4 = _mm_set1_epi32(static_cast<int>(bits));
    for (; x + 4 <= count; x += 4) {
      auto* at = reinterpret_cast<__m128i*>(row + x);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), k4), b4));
    }
  }
  for (; x < count; ++x) row[x] = static_cast<Word>((row[x] & k) | b);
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

// Returns nullptr for non-depth formats, so callers must check; D16 and D16Lockable share a
// layout.
DepthFn PickDepthTest(Format depthFormat, Cmp func, bool write, bool stencil) {
  switch (depthFormat) {
    case Format::D16: case Format::D16Lockable: return PickCmp<std::uint16_t, 0, 16, 0>(func, write, stencil);
    case Format::D15S1: return PickCmp<std::uint16_t, 1, 15, 1>(func, write, stencil);
    case Format::D24S8: return PickCmp<std::uint32_t, 8, 24, 8>(func, write, stencil);
    case Format::D24X4S4: return PickCmp<std::uint32_t, 8, 24, 4>(func, write, stencil);
    case Format::D24X8: return PickCmp<std::uint32_t, 8, 24, 0>(func, write, stencil);
    case Format::D32: return PickCmp<std::uint32_t, 0, 32, 0>(func, write, stencil);
    default: return nullptr;
  }
}

// 0 for formats DepthLayout does not know.
int DepthBits(Format depthFormat) {
  Layout l;
  return DepthLayout(depthFormat, l) ? l.bits : 0;
}

int StencilBits(Format depthFormat) {
  Layout l;
  return DepthLayout(depthFormat, l) ? l.stencilBits : 0;
}

void BuildStencil(const StencilStates& states, std::uint32_t ref, std::uint32_t readMask, std::uint32_t writeMask,
                  int bits, StencilSetup& out) {
  // The reference is masked by readMask and max once; stored values are masked by readMask per
  // entry.
  const std::uint32_t max = (1u << bits) - 1, masked = ref & readMask & max;
  // Every byte gets an entry so DepthTest can index with any stored stencil value; entries above
  // max repeat those of v & max.
  for (std::uint32_t v = 0; v < 256; ++v) {
    const std::uint32_t s = v & max;
    // Reference first: with Less, ref 3 passes over stored 5.
    out.passes[v] = Compares(states.func, masked, s & readMask) ? 1 : 0;
    auto update = [&](StencilOp op) {
      // Bits outside writeMask keep their stored value: with 8 bits, writeMask 0x0F, stored 0x35
      // and Replace with ref 0xA2, the result is 0x30 | 0x02 = 0x32.
      return static_cast<std::uint8_t>((s & ~writeMask) | (Apply(op, s, ref, max) & writeMask & max));
    };
    out.onFail[v] = update(states.fail);
    out.onDepthFail[v] = update(states.depthFail);
    out.onPass[v] = update(states.pass);
  }
}

// Sets depth to z and/or stencil to value over rect, leaving other bits untouched; non-depth
// formats are left alone.
void FillDepth(Surface& surface, const Rect& rect, bool depth, float z, bool stencil, std::uint32_t value) {
  Layout l;
  if (!DepthLayout(surface.format(), l)) return;
  const std::uint32_t depthMask =
      depth ? static_cast<std::uint32_t>(((std::uint64_t{1} << l.bits) - 1) << l.shift) : 0;
  const std::uint32_t stencilMask = stencil ? (1u << l.stencilBits) - 1 : 0;  // below the depth bits
  const std::uint32_t bits = (depth ? QuantiseDepth(z, l.bits) << l.shift : 0) | (value & stencilMask);
  // On D24S8 clearing depth only, keep is 0xFF so stencil survives; on D24X4S4, bits 4..7 are
  // always kept.
  const std::uint32_t keep = ~(depthMask | stencilMask);
  for (int y = rect.top; y < rect.bottom; ++y) {
    // Rows run from top up to, but not including, bottom, each starting rect.left words in.
    std::uint8_t* row = surface.row(y) + rect.left * l.bytes;
    if (l.bytes == 4) {
      ReplaceBits(reinterpret_cast<std::uint32_t*>(row), rect.width(), keep, bits);
    } else {
      ReplaceBits(reinterpret_cast<std::uint16_t*>(row), rect.width(), keep, bits);
    }
  }
}

}  // namespace zarvo::platform::gfx
