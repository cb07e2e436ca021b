/*
 * Turns the two ways of describing a vertex, the packed vertex-format code and an array of
 * declaration elements, into a VertexLayout, and decodes single elements from vertex memory. Both
 * DescribeFvf and DescribeDeclaration fill each attribute slot (stream, byte offset, element type)
 * through Place, which also grows the byte extent of that stream. ElementBytes and ComponentCount
 * give the size and the number of meaningful components of each type, and a size of 0 marks a type
 * the code does not know. ReadElement expands an element at a slot's address into four floats, and
 * ReadColour packs it into an ARGB word.
 */
#include "platform/gfx/vertex_fetch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo::platform::gfx {
namespace {

// memcpy reads from an arbitrary byte address without any alignment or aliasing requirement.
template <class T>
T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Decodes an IEEE half: 0x3C00 has exponent 15 and mantissa 0, giving 0x400 × 2^(15−25) = 1.0;
// exponent 0 gives subnormals, so 0x0001 is 2^−24.
float HalfToFloat(std::uint16_t h) {
  const int sign = h >> 15, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
  float v;
  if (exponent == 0) {
    v = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    v = mantissa ? NAN : INFINITY;
  } else {
    v = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  }
  return sign ? -v : v;
}

// Relies on Float1 to Float4 being consecutive: 3 components give Float3.
DeclType FloatType(int components) { return static_cast<DeclType>(static_cast<int>(DeclType::Float1) + components - 1); }

// The extent of a stream becomes the furthest byte any element reaches; a Float3 at offset 12
// makes it at least 24.
void Place(VertexLayout& l, ElementSource& slot, int stream, int offset, DeclType type) {
  slot = {stream, offset, type};
  l.extent[static_cast<std::size_t>(stream)] =
      std::max(l.extent[static_cast<std::size_t>(stream)], offset + ElementBytes(type));
}

}  // namespace

// Unknown types return 0, which DescribeDeclaration treats as an invalid element.
int ElementBytes(DeclType type) {
  switch (type) {
    case DeclType::Float1: case DeclType::Colour: case DeclType::UByte4: case DeclType::Short2:
    case DeclType::UByte4N: case DeclType::Short2N: case DeclType::UShort2N: case DeclType::UDec3:
    case DeclType::Dec3N: case DeclType::Float16x2:
      return 4;
    case DeclType::Float2: case DeclType::Short4: case DeclType::Short4N: case DeclType::UShort4N:
    case DeclType::Float16x4:
      return 8;
    case DeclType::Float3: return 12;
    case DeclType::Float4: return 16;
    default: return 0;
  }
}

// Colour, the byte types, the four-short types and unknown types all report 4.
int ComponentCount(DeclType type) {
  switch (type) {
    case DeclType::Float1: return 1;
    case DeclType::Float2: case DeclType::Short2: case DeclType::Short2N: case DeclType::UShort2N:
    case DeclType::Float16x2:
      return 2;
    case DeclType::Float3: case DeclType::UDec3: case DeclType::Dec3N: return 3;
    default: return 4;
  }
}

gfxutil::Vec4 ReadElement(const std::uint8_t* p, DeclType type) {
  // Components a type does not fill keep the defaults 0, 0, 0 and 1.
  gfxutil::Vec4 v{0, 0, 0, 1};
  float* c = &v.x;
  switch (type) {
    case DeclType::Float1: case DeclType::Float2: case DeclType::Float3: case DeclType::Float4:
      std::memcpy(c, p, static_cast<std::size_t>(ElementBytes(type)));
      break;
    case DeclType::Colour: {
      const auto argb = Load<std::uint32_t>(p);
      // The stored ARGB word is reordered so that x is red, y green, z blue and w alpha.
      v = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f};
      break;
    }
    case DeclType::UByte4: case DeclType::UByte4N:
      for (int i = 0; i < 4; ++i) c[i] = type == DeclType::UByte4 ? p[i] : p[i] / 255.0f;
      break;
    case DeclType::Short2: case DeclType::Short4: case DeclType::Short2N: case DeclType::Short4N: {
      const bool normalised = type == DeclType::Short2N || type == DeclType::Short4N;
      for (int i = 0; i < ComponentCount(type); ++i) {
        const auto s = Load<std::int16_t>(p + 2 * i);
        // −32768 / 32767 falls just below −1, so it is clamped to −1.
        c[i] = normalised ? std::max(-1.0f, s / 32767.0f) : s;
      }
      break;
    }
    case DeclType::UShort2N: case DeclType::UShort4N:
      for (int i = 0; i < ComponentCount(type); ++i) c[i] = Load<std::uint16_t>(p + 2 * i) / 65535.0f;
      break;
    case DeclType::UDec3: case DeclType::Dec3N: {
      const auto bits = Load<std::uint32_t>(p);
      for (int i = 0; i < 3; ++i) {
        const std::uint32_t field = (bits >> (10 * i)) & 0x3FF;
        c[i] = type == DeclType::UDec3 ? static_cast<float>(field)
                                       : std::max(-1.0f, static_cast<float>(static_cast<int>(field << 22) >> 22) / 511.0f);
      }
      break;
    }
    case DeclType::Float16x2: case DeclType::Float16x4:
      for (int i = 0; i < ComponentCount(type); ++i) c[i] = HalfToFloat(Load<std::uint16_t>(p + 2 * i));
      break;
    default: break;
  }
  return v;
}

// Colour elements are returned unchanged; every other type goes through floats, and each channel
// is rounded and clamped to 0–255, so 0.5 gives 128 and NaN gives 0.
std::uint32_t ReadColour(const std::uint8_t* p, DeclType type) {
  if (type == DeclType::Colour) return Load<std::uint32_t>(p);
  const gfxutil::Vec4 v = ReadElement(p, type);
  auto byte = [](float f) {
    return static_cast<std::uint32_t>(f > 0 ? (f < 1 ? f * 255.0f + 0.5f : 255.0f) : 0.0f);  // NaN: 0
  };
  return byte(v.w) << 24 | byte(v.x) << 16 | byte(v.y) << 8 | byte(v.z);
}

VertexLayout DescribeFvf(std::uint32_t code) {
  VertexLayout l;
  int offset;
  DeclType position = DeclType::Float3;
  // The offset starts after the position and any blend weights: B1 to B5 add one to five floats to
  // the 12 position bytes (B5: 12 + 20 = 32), and those weights get no slot.
  switch (code & fvf::PositionMask) {
    case fvf::Xyz: offset = 12; break;
    case fvf::XyzRhw:
    case fvf::XyzW: offset = 16, position = DeclType::Float4; break;
    case fvf::XyzB1: offset = 16; break;  // blend weights follow the position; vertex blending is off
    case fvf::XyzB2: offset = 20; break;
    case fvf::XyzB3: offset = 24; break;
    case fvf::XyzB4: offset = 28; break;
    case fvf::XyzB5: offset = 32; break;
    default: return l;  // no position: nothing to draw with
  }
  // Only XyzRhw counts as pretransformed; XyzW also has four floats but is still transformed.
  l.pretransformed = (code & fvf::PositionMask) == fvf::XyzRhw;
  Place(l, l.position, 0, 0, position);
  if (code & fvf::Normal) {
    // Returning here leaves valid false, so a normal combined with screen positions rejects the
    // whole format.
    if (l.pretransformed) return l;  // screen positions carry no normal
    Place(l, l.normal, 0, offset, DeclType::Float3);
    offset += 12;
  }
  if (code & fvf::PSize) Place(l, l.pointSize, 0, offset, DeclType::Float1), offset += 4;
  if (code & fvf::Diffuse) Place(l, l.diffuse, 0, offset, DeclType::Colour), offset += 4;
  if (code & fvf::Specular) Place(l, l.specular, 0, offset, DeclType::Colour), offset += 4;
  const int sets = static_cast<int>((code & fvf::TexCountMask) >> fvf::TexCountShift);
  // More than 8 texture sets also leaves the layout invalid.
  if (sets > 8) return l;
  for (int i = 0; i < sets; ++i) {
    const int size = fvf::TexCoordSize(code, i);
    Place(l, l.texCoord[i], 0, offset, FloatType(size));
    offset += 4 * size;
  }
  // Stream 0's extent is the full vertex size including skipped weights; for example, Xyz with
  // diffuse and one 2D set is 12 + 4 + 8 = 24 bytes.
  l.extent[0] = offset;
  l.valid = true;
  return l;
}

// A null array gives an invalid layout; count is not checked.
VertexLayout DescribeDeclaration(const VertexElement* elements, int count) {
  VertexLayout l;
  if (!elements) return l;
  for (int i = 0; i < count; ++i) {
    const VertexElement& e = elements[i];
    const auto type = static_cast<DeclType>(e.type);
    // One element with an out-of-range stream or an unknown type rejects the whole declaration,
    // and valid stays false.
    if (e.stream >= kMaxStreams || ElementBytes(type) == 0) return l;
    ElementSource* slot = nullptr;
    switch (static_cast<DeclUsage>(e.usage)) {
      case DeclUsage::Position:
      case DeclUsage::PositionT:
        // Only index 0 positions are used; a later duplicate usage overwrites the earlier slot,
        // while the extent keeps its maximum.
        if (e.usageIndex == 0) {
          slot = &l.position;
          l.pretransformed = static_cast<DeclUsage>(e.usage) == DeclUsage::PositionT;
        }
        break;
      case DeclUsage::Normal: slot = e.usageIndex == 0 ? &l.normal : nullptr; break;
      case DeclUsage::PointSize: slot = e.usageIndex == 0 ? &l.pointSize : nullptr; break;
      case DeclUsage::Colour:
        // Colour index 0 is diffuse and index 1 is specular; higher indices are ignored.
        slot = e.usageIndex == 0 ? &l.diffuse : e.usageIndex == 1 ? &l.specular : nullptr;
        break;
      case DeclUsage::TexCoord: slot = e.usageIndex < 8 ? &l.texCoord[e.usageIndex] : nullptr; break;
      default: break;  // blend weights, tangents and the rest mean nothing without shaders
    }
    if (slot) Place(l, *slot, e.stream, e.offset, type);
  }
  // A declaration without an index-0 position is invalid even if it has other elements.
  l.valid = l.position.present();
  return l;
}

}  // namespace zarvo::platform::gfx
