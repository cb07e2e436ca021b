// Transform and lighting: vertices from object space to clip space and the screen, the
// fixed-function lighting model (directional, point and spot lights with range, attenuation
// and cone falloff; material colours from the material or the vertex), vertex fog, generated
// texture coordinates and texture transforms, and point sizes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/vertex_fetch.h"
#include "platform/gfxutil/matrix.h"

namespace zarvo::platform::gfx {
namespace {

using gfxutil::Mat4;
using gfxutil::Vec3;
using gfxutil::Vec4;

// Unpacks ARGB bytes into 0..1 floats in r, g, b, a order.
ColourValue FromArgb(std::uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

inline std::uint32_t ToByte(float v) {
  // Clamps to 0..1 and rounds to the nearest byte, so 0.5 gives 128.
  return static_cast<std::uint32_t>(v > 0.0f ? (v < 1.0f ? v * 255.0f + 0.5f : 255.0f) : 0.0f);  // NaN: 0
}
inline std::uint32_t ToArgb(const ColourValue& c) {
  return ToByte(c.a) << 24 | ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b);
}


// v / |v| by one square root and one division (the zero vector stays zero).
inline Vec3 Unit(Vec3 v) {
  const float squared = gfxutil::Dot(v, v);
  // A squared length of zero, or NaN, gives the zero vector.
  return squared > 0 ? v * (1.0f / std::sqrt(squared)) : Vec3{};
}

// x^power; whole powers (the usual material powers) by repeated squaring.
inline float Power(float x, float power) {
  // Whole powers from 0 to 256 use binary exponentiation: power 5 is 101 in binary, so result
  // picks up x and then x^4, giving x^5, and power 0 gives 1. Fractional, negative or larger
  // powers go to std::pow.
  if (power >= 0 && power <= 256 && power == static_cast<float>(static_cast<int>(power))) {
    float result = 1, base = x;
    for (auto e = static_cast<unsigned>(power); e; e >>= 1, base *= base) {
      if (e & 1) result *= base;
    }
    return result;
  }
  return std::pow(x, power);
}

LightSetup CameraSpaceLight(const Light& l, const Mat4& view) {
  LightSetup s;
  s.type = l.type;
  s.ambient = l.ambient;
  s.diffuse = l.diffuse;
  s.specular = l.specular;
  // The light direction is taken to camera space; towards is its reverse, the direction from a
  // surface to a directional light.
  const Vec3 axis = gfxutil::Normalize(gfxutil::TransformNormal(l.direction, view));
  s.towards = -axis;
  s.spotAxis = axis;
  // The position is transformed as a point, so the view's translation applies.
  const Vec4 p = gfxutil::Transform(l.position, view);
  s.position = {p.x, p.y, p.z};
  s.range = l.range;
  s.falloff = l.falloff;
  s.attenuation[0] = l.attenuation0;
  s.attenuation[1] = l.attenuation1;
  s.attenuation[2] = l.attenuation2;
  constexpr float kPi = 3.14159265f;
  // theta is clamped to 0..pi and phi to theta..pi, so the outer cone is never narrower than the
  // inner one and cosHalfPhi never exceeds cosHalfTheta.
  const float theta = std::clamp(l.theta, 0.0f, kPi), phi = std::clamp(l.phi, theta, kPi);
  s.cosHalfTheta = std::cos(theta / 2);
  s.cosHalfPhi = std::cos(phi / 2);
  return s;
}

TexGenSetup StageTexGen(const DeviceState& s, int k) {
  TexGenSetup t;
  const std::uint32_t index = s.stage[k][tss::TexCoordIndex];
  // The texture coordinate index word holds both the set number and the generation mode.
  t.set = index & tci::SetMask;
  t.mode = index & ~tci::SetMask;
  const std::uint32_t flags = s.stage[k][tss::TextureTransformFlags];
  // The coordinate count is capped at 4, and projection counts only with a nonzero count.
  t.count = static_cast<int>(std::min<std::uint32_t>(flags & ttf::CountMask, 4));
  t.projected = t.count > 0 && (flags & ttf::Projected) != 0;
  // The matrix for stage k is the texture transform in slot kTexture0 + k.
  t.matrix = s.transform[kTexture0 + k];
  return t;
}

// Lighting of one vertex: the lit diffuse and specular colours.
struct VertexColours {
  std::uint32_t diffuse, specular;
};

struct Material4 {
  ColourValue diffuse, ambient, specular, emissive;
};

inline void AddScaled(ColourValue& sum, const ColourValue& c, float k) {
  sum.r += c.r * k;
  sum.g += c.g * k;
  sum.b += c.b * k;
}

inline ColourValue Product(const ColourValue& a, const ColourValue& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, 0}; }

// Accumulates ambient, diffuse and specular light over the active camera-space lights, then
// multiplies by the material colours and adds emissive. The lit alpha is the diffuse material
// alpha, and the specular alpha is always 0.
VertexColours Light(const VertexSetup& s, const Material4& m, Vec3 position, Vec3 normal) {
  ColourValue ambient = s.globalAmbient, diffuse{}, specular{};
  // Without a local viewer, the eye looks down -z for every vertex.
  const Vec3 viewer = s.localViewer ? Unit(-position) : Vec3{0, 0, -1};
  for (int i = 0; i < s.lightCount; ++i) {
    const LightSetup& l = s.lights[i];
    Vec3 towards = l.towards;
    float k = 1.0f;
    if (l.type != LightType::Directional) {
      const Vec3 d = l.position - position;
      const float distance = gfxutil::Length(d);
      // Points beyond the range are skipped; the negated test also skips NaN distances.
      if (!(distance <= l.range)) continue;
      towards = distance > 0 ? d / distance : Vec3{};
      const float denominator = l.attenuation[0] + distance * (l.attenuation[1] + distance * l.attenuation[2]);
      // Attenuation is 1 / (a0 + a1 d + a2 d^2); a denominator of zero or below leaves the light
      // unattenuated.
      k = denominator > 0 ? 1.0f / denominator : 1.0f;
      if (l.type == LightType::Spot) {
        // rho is the cosine between the spot axis and the direction from the light to the vertex.
        const float rho = -gfxutil::Dot(l.spotAxis, towards);
        if (rho <= l.cosHalfPhi) continue;
        if (rho <= l.cosHalfTheta) {
          // Between the cones the light scales by x^falloff: with cones at 0.8 and 0.9 and rho
          // 0.85, x is 0.5, and falloff 2 gives a quarter. Inside the inner cone the light stays
          // at full strength. Equal cones leave no band between them, so this division never sees
          // zero.
          const float x = (rho - l.cosHalfPhi) / (l.cosHalfTheta - l.cosHalfPhi);
          k *= Power(x, l.falloff);
        }
      }
    }
    // Ambient is added before the facing test, so lights behind the surface still add ambient.
    AddScaled(ambient, l.ambient, k);
    const float lambert = gfxutil::Dot(normal, towards);
    // The negated test means back-facing normals, a zero normal and NaN add no diffuse or
    // specular.
    if (!(lambert > 0)) continue;
    AddScaled(diffuse, l.diffuse, k * lambert);
    if (s.specular) {
      // Specular uses the half vector between the light direction and the viewer direction.
      const float facing = gfxutil::Dot(normal, Unit(towards + viewer));
      if (facing > 0) AddScaled(specular, l.specular, k * Power(facing, s.material.power));
    }
  }
  const ColourValue a = Product(m.ambient, ambient), d = Product(m.diffuse, diffuse);
  const ColourValue lit{m.emissive.r + a.r + d.r, m.emissive.g + a.g + d.g, m.emissive.b + a.b + d.b, m.diffuse.a};
  const ColourValue specularLit = Product(m.specular, specular);
  return {ToArgb(lit), s.specular ? ToArgb({specularLit.r, specularLit.g, specularLit.b, 0}) & 0x00FFFFFFu : 0u};
}

// The coordinates a stage samples with, from its input vector `in` of `n` components.
void StageCoordinates(const TexGenSetup& t, Vec4 in, int n, float* out) {
  // Missing components: the one after the last given is 1, the rest 0 (so a 2D coordinate's
  // translation sits in the matrix's third row).
  float* c = &in.x;
  // A 2-component (u, v) input becomes (u, v, 1, 0).
  for (int i = n; i < 4; ++i) c[i] = i == n ? 1.0f : 0.0f;
  if (t.count > 0) {
    const Vec4 o = gfxutil::Transform(in, t.matrix);
    const float* r = &o.x;
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
    // Projected coordinates take the last counted component as q, so count 3 uses r[2];
    // unprojected coordinates get q of 1.
    out[3] = t.projected ? r[t.count - 1] : 1.0f;
  } else {
    // With no count, the coordinates pass through untransformed.
    out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = 1.0f;
  }
}

struct Inputs {
  const VertexLayout& layout;
  const StreamData* streams;
  std::uint32_t index;
  const std::uint8_t* at(const ElementSource& e) const {
    const StreamData& s = streams[e.stream];
    // The element's address is the stream base plus index times stride plus the element offset.
    return s.bytes + static_cast<std::size_t>(index) * s.stride + e.offset;
  }
  Vec4 read(const ElementSource& e) const {
    // Non-float element types go through ReadElement.
    if (e.type > DeclType::Float4) return ReadElement(at(e), e.type);
    // Floats, the common case, a component at a time (no copy of a varying length).
    const std::uint8_t* p = at(e);
    // The component count of a float type is its value plus one. Absent components read 0, except
    // w, which reads 1.
    const int n = static_cast<int>(e.type) + 1;
    return {Float(p), n > 1 ? Float(p + 4) : 0.0f, n > 2 ? Float(p + 8) : 0.0f, n > 3 ? Float(p + 12) : 1.0f};
  }
  static float Float(const std::uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
  }
  std::uint32_t colour(const ElementSource& e, std::uint32_t fallback) const {
    // An absent element gives the fallback, which is white for diffuse and zero for specular at
    // the call sites.
    if (!e.present()) return fallback;
    if (e.type != DeclType::Colour) return ReadColour(at(e), e.type);
    std::uint32_t argb;  // the common case, read in place
    std::memcpy(&argb, at(e), 4);
    return argb;
  }
  // Texture set `set` as a vector and its component count (absent sets read (0, 0)).
  int texSet(std::uint32_t set, Vec4& v) const {
    // Set numbers of 8 and above read as zeros with 2 components, the same as absent sets.
    if (set >= 8 || !layout.texCoord[set].present()) {
      v = {0, 0, 0, 0};
      return 2;
    }
    v = read(layout.texCoord[set]);
    return ComponentCount(layout.texCoord[set].type);
  }
};

// The fog factor a program gives in the specular colour's alpha (clear without one).
float ProgramFog(const Inputs& in) {
  // Fog is the specular alpha over 255, or 1 (no fog) when the vertex has no specular colour.
  return in.layout.specular.present() ? (in.colour(in.layout.specular, 0) >> 24) / 255.0f : 1.0f;
}

float ClampPointSize(const VertexSetup& s, float size) {
  // Sizes not above the minimum, NaN included, become the minimum; the smaller of the maximum and
  // kMaxPointSize then caps the result.
  if (!(size > s.pointMin)) size = s.pointMin;  // also NaN
  return std::min({size, s.pointMax, kMaxPointSize});
}

// `pointSize`: the clamped size of vertices that carry none.
void ProcessScreenVertex(const Inputs& in, const VertexSetup& s, float pointSize, ScreenVertex& o) {
  const Vec4 p = in.read(in.layout.position);
  // Screen-space positions keep their given x, y and z, and take w as rhw.
  o.x = p.x, o.y = p.y, o.z = p.z, o.rhw = p.w;
  o.diffuse = in.colour(in.layout.diffuse, 0xFFFFFFFF);
  o.specular = in.colour(in.layout.specular, 0);
  // Screen vertices carry the factor the program computed, or their depth w for table fog.
  o.fog = !s.fog ? 1.0f : s.tableFog ? (p.w > 0 ? 1.0f / p.w : 0.0f) : ProgramFog(in);
  o.pointSize = in.layout.pointSize.present() ? ClampPointSize(s, in.read(in.layout.pointSize).x) : pointSize;
  // Screen vertices carry their coordinates as they are; only the projected flag applies.
  for (int k = 0; k < s.stages; ++k) {
    const TexGenSetup& t = s.tex[k];
    Vec4 v;
    // The component count is not used here; the projected flag alone picks q from the coordinate.
    in.texSet(t.set, v);
    const float* c = &v.x;
    o.tex[k][0] = c[0], o.tex[k][1] = c[1], o.tex[k][2] = c[2];
    // Projected requires a count above 0, so count - 1 is at least 0.
    o.tex[k][3] = t.projected ? c[t.count - 1] : 1.0f;
  }
}

// One input of a draw's vertices: where the first vertex has it and the step to the next.
struct Column {
  const std::uint8_t* at = nullptr;  // null: the vertices have no such input
  std::size_t stride = 0;
  Column() = default;
  Column(const ElementSource& e, const StreamData* streams, std::uint32_t first) {
    if (!e.present()) return;
    const StreamData& s = streams[e.stream];
    // The address of input e in vertex first; vertex i of the draw lies i strides further on.
    at = s.bytes + static_cast<std::size_t>(first) * s.stride + e.offset;
    stride = s.stride;
  }
  const std::uint8_t* of(std::uint32_t i) const { return at + i * stride; }
  std::uint32_t word(std::uint32_t i, std::uint32_t fallback) const {
    if (at == nullptr) return fallback;
    std::uint32_t w;
    std::memcpy(&w, of(i), 4);
    return w;
  }
};

// Screen vertices of the usual kind: float positions with 1/w, colours stored as ARGB words,
// float texture coordinates, no point sizes, no fog.
bool PlainScreenLayout(const VertexLayout& l, const VertexSetup& s) {
  // Colours qualify when they are absent or stored as plain ARGB words, so they can be copied with
  // no conversion.
  auto word = [](const ElementSource& e) { return !e.present() || e.type == DeclType::Colour; };
  if (l.position.type != DeclType::Float4 || l.pointSize.present() || s.fog || !word(l.diffuse) ||
      !word(l.specular)) {
    return false;
  }
  for (int k = 0; k < s.stages; ++k) {
    const TexGenSetup& t = s.tex[k];
    // Each stage's coordinate set must be present and stored as floats, and a projected stage
    // needs a count of 1 to 4.
    if (t.set >= 8 || !l.texCoord[t.set].present() || l.texCoord[t.set].type > DeclType::Float4) return false;
    if (t.projected && (t.count < 1 || t.count > 4)) return false;
  }
  return true;
}

// What ProcessScreenVertex makes of plain screen vertices, with the layout's questions answered
// once per draw rather than per vertex.
void ProcessPlainScreenVertices(const VertexLayout& l, const StreamData* streams, std::uint32_t first,
                                std::uint32_t count, const VertexSetup& s, float pointSize, ScreenVertex* out) {
  const Column position(l.position, streams, first), diffuse(l.diffuse, streams, first),
      specular(l.specular, streams, first);
  Column tex[kMaxStages];
  int components[kMaxStages], divisor[kMaxStages];  // divisor: the coordinate q copies, or -1 for 1
  for (int k = 0; k < s.stages; ++k) {
    const TexGenSetup& t = s.tex[k];
    tex[k] = Column(l.texCoord[t.set], streams, first);
    // A float type gives its value plus one components, as in Inputs::read.
    components[k] = static_cast<int>(l.texCoord[t.set].type) + 1;
    // A divisor of -1 means q is 1; otherwise q copies component count - 1.
    divisor[k] = t.projected ? t.count - 1 : -1;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    ScreenVertex& o = out[i];
    float p[4];
    std::memcpy(p, position.of(i), sizeof p);
    o.x = p[0], o.y = p[1], o.z = p[2], o.rhw = p[3];
    o.diffuse = diffuse.word(i, 0xFFFFFFFF);
    o.specular = specular.word(i, 0);
    // Plain layouts require fog off, so the factor is always 1.
    o.fog = 1.0f;
    o.pointSize = pointSize;
    for (int k = 0; k < s.stages; ++k) {
      // Missing components stay 0 and q stays 1, matching what the general path reads for floats.
      float c[4] = {0, 0, 0, 1};
      std::memcpy(c, tex[k].of(i), 4 * static_cast<std::size_t>(components[k]));
      o.tex[k][0] = c[0], o.tex[k][1] = c[1], o.tex[k][2] = c[2];
      o.tex[k][3] = divisor[k] >= 0 ? c[divisor[k]] : 1.0f;
    }
  }
}

std::uint32_t Outside(const VertexSetup& s, const ClipVertex& c) {
  // Any non-finite coordinate marks the vertex Invalid alone, with no other bits set.
  if (!(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w))) return outside::Invalid;
  // The guard band scales with w: x and y may reach guard * w on each side before they are
  // flagged.
  const float g = s.guard * c.w;
  std::uint32_t bits = (c.x < -g ? outside::Left : 0) | (c.x > g ? outside::Right : 0) |
                       (c.y < -g ? outside::Bottom : 0) | (c.y > g ? outside::Top : 0) |
                       (c.z < 0 ? outside::Near : 0) | (c.z > c.w ? outside::Far : 0) |
                       (c.w > 0 ? 0 : outside::Behind);
  // Only enabled user planes are tested. A negative distance sets bit UserShift + i, and a
  // non-finite distance makes the vertex Invalid.
  for (int i = 0; s.clipPlanes && i < kMaxClipPlanes; ++i) {
    if (!(s.clipPlanes >> i & 1)) continue;
    if (!std::isfinite(c.plane[i])) return outside::Invalid;
    if (c.plane[i] < 0) bits |= 1u << (outside::UserShift + i);
  }
  return bits;
}

// The position a transformed vertex's camera-space attributes are computed from.
Vec4 ObjectPosition(const Inputs& in) {
  const Vec4 p4 = in.read(in.layout.position);
  // Only Float4 positions keep their own w; every other type gets a w of 1.
  return in.layout.position.type == DeclType::Float4 ? p4 : Vec4{p4.x, p4.y, p4.z, 1};
}

// Clip-space position, user clip distances and outside codes, and the screen position of a
// vertex whose w is above 0.
void TransformPosition(const Inputs& in, const VertexSetup& s, ScreenVertex& o, ClipVertex& c) {
  const Vec4 object = ObjectPosition(in);
  const Vec4 clip = gfxutil::Transform(object, s.worldViewProjection);
  c.x = clip.x, c.y = clip.y, c.z = clip.z, c.w = clip.w;
  if (s.clipPlanes) {
    // User clip planes are tested against the world-space position.
    const Vec4 world = gfxutil::Transform(object, s.world);
    for (int i = 0; i < kMaxClipPlanes; ++i) c.plane[i] = gfxutil::PlaneDot(s.planes[i], world);
  }
  c.outside = Outside(s, c);
  // Vertices with a w of zero or below get no screen position; their outside code carries Behind.
  if (c.w > 0) {
    const float rhw = 1.0f / c.w;
    // Maps device x from -1..1 onto the viewport: a 640-wide viewport at x 0 gives scaleX 320 and
    // offsetX 320, so -1 maps to 0 and 1 maps to 640. y is negated so that +1 goes to the top, and
    // z maps 0..1 onto minZ..maxZ.
    o.x = s.offsetX + c.x * rhw * s.scaleX;
    o.y = s.offsetY + c.y * rhw * s.scaleY;
    o.z = s.offsetZ + c.z * rhw * s.scaleZ;
    o.rhw = rhw;
  }
}

// Everything else of a transformed vertex: lit colours, fog, point size, texture coordinates.
void TransformAttributes(const Inputs& in, const VertexSetup& s, ScreenVertex& o) {
  const VertexLayout& l = in.layout;
  const Vec4 camera4 = gfxutil::Transform(ObjectPosition(in), s.worldView);
  // A w other than 0 or 1 is divided out; a w of 0 leaves x, y and z as they are.
  const Vec3 camera = camera4.w != 1.0f && camera4.w != 0.0f
                          ? Vec3{camera4.x / camera4.w, camera4.y / camera4.w, camera4.z / camera4.w}
                          : Vec3{camera4.x, camera4.y, camera4.z};
  Vec3 normal{};
  if (l.normal.present()) {
    const Vec4 n = in.read(l.normal);
    normal = gfxutil::TransformNormal(Vec3{n.x, n.y, n.z}, s.normalMatrix);
    // Normals are rescaled to unit length only when the render state asks for it.
    if (s.normalize) normal = Unit(normal);
  }
  const std::uint32_t vertexDiffuse = in.colour(l.diffuse, 0xFFFFFFFF), vertexSpecular = in.colour(l.specular, 0);
  if (s.lighting) {
    // A material colour comes from the vertex only when colour-vertex is on, the source names
    // Colour1 or Colour2, and that vertex colour is present; otherwise the material value is used.
    auto source = [&](ColourSource from, const ColourValue& material) {
      if (!s.colourVertex) return material;
      if (from == ColourSource::Colour1 && l.diffuse.present()) return FromArgb(vertexDiffuse);
      if (from == ColourSource::Colour2 && l.specular.present()) return FromArgb(vertexSpecular);
      return material;
    };
    const Material4 m{source(s.diffuseFrom, s.material.diffuse), source(s.ambientFrom, s.material.ambient),
                      source(s.specularFrom, s.material.specular), source(s.emissiveFrom, s.material.emissive)};
    const VertexColours lit = Light(s, m, camera, normal);
    o.diffuse = lit.diffuse;
    o.specular = lit.specular;
  } else {
    o.diffuse = vertexDiffuse;
    o.specular = vertexSpecular;
  }
  o.fog = 1.0f;
  if (s.fog) {
    if (s.tableFog) {
      // Table fog carries the camera-space z rather than a fog factor.
      o.fog = camera.z;
    } else {
      // Vertex fog applies the formula to the distance from the camera when range fog is on, and
      // to camera z otherwise. With no formula mode, the vertex's own fog from its specular alpha
      // is used.
      o.fog = s.fogFormula.mode != FogMode::None ? s.fogFormula.at(s.rangeFog ? gfxutil::Length(camera) : camera.z)
                                                 : ProgramFog(in);
    }
  }
  float size = l.pointSize.present() ? in.read(l.pointSize).x : s.pointSize;
  if (s.pointScale) {
    const float d = gfxutil::Length(camera);
    const float q = s.scaleA + d * (s.scaleB + d * s.scaleC);
    // Scaled points get size * viewport height * sqrt(1 / (A + B d + C d^2)): with A at 1 and B
    // and C at 0, a size of 0.01 on a 600-high viewport gives 6. A q of zero or below leaves the
    // size unscaled.
    size = q > 0 ? s.viewportHeight * size * std::sqrt(1.0f / q) : size;
  }
  o.pointSize = ClampPointSize(s, size);
  for (int k = 0; k < s.stages; ++k) {
    const TexGenSetup& t = s.tex[k];
    Vec4 v;
    int n = 3;
    switch (t.mode) {
      case tci::CameraSpaceNormal: v = {normal.x, normal.y, normal.z, 1}; break;
      case tci::CameraSpacePosition: v = {camera.x, camera.y, camera.z, 1}; break;
      case tci::CameraSpaceReflectionVector:
      case tci::SphereMap: {
        // The eye vector runs from the camera to the vertex, or along +z without a local viewer; r
        // reflects it about the unit normal.
        const Vec3 e = s.localViewer ? Unit(camera) : Vec3{0, 0, 1};
        const Vec3 n1 = Unit(normal);
        const Vec3 r = e - n1 * (2 * gfxutil::Dot(n1, e));
        if (t.mode == tci::SphereMap) {
          // The sphere map uses m = 2 * |r + (0, 0, 1)| and coordinates r.x / m + 0.5 and r.y / m
          // + 0.5; r = (0, 0, -1) gives an m of 0 and the centre (0.5, 0.5).
          const float m = 2 * std::sqrt(r.x * r.x + r.y * r.y + (r.z + 1) * (r.z + 1));
          v = {m > 0 ? r.x / m + 0.5f : 0.5f, m > 0 ? r.y / m + 0.5f : 0.5f, 0, 1};
          n = 2;
        } else {
          v = {r.x, r.y, r.z, 1};
        }
        break;
      }
      // Other modes read the stage's coordinate set with that set's own component count.
      default: n = in.texSet(t.set, v); break;
    }
    StageCoordinates(t, v, n, o.tex[k]);
  }
}

}  // namespace

// Derives a draw's per-vertex constants from the device state and viewport once, so the per-vertex
// code reads prepared matrices, lights and scales.
void PrepareVertexSetup(const DeviceState& state, const Viewport& viewport, int stages, bool specular, bool fog,
                        VertexSetup& out) {
  const auto& r = state.render;
  VertexSetup& s = out;
  s.world = state.transform[kWorld];
  s.worldView = gfxutil::MatrixMultiply(state.transform[kWorld], state.transform[kView]);
  s.worldViewProjection = gfxutil::MatrixMultiply(s.worldView, state.transform[kProjection]);
  // Normals go through the inverse transpose, so they stay perpendicular under any scaling.
  Mat4 inverse;
  // A singular world-view matrix has no inverse, so normals then use world-view itself.
  s.normalMatrix = gfxutil::MatrixInverse(s.worldView, &inverse) ? gfxutil::MatrixTranspose(inverse) : s.worldView;
  s.lighting = r[rs::Lighting] != 0;
  s.specular = specular;
  s.localViewer = r[rs::LocalViewer] != 0;
  s.normalize = r[rs::NormalizeNormals] != 0;
  s.colourVertex = r[rs::ColorVertex] != 0;
  auto source = [&](std::uint32_t code) {
    // Source codes 0 to 2 map straight onto ColourSource; any larger code means the material.
    return r[code] <= 2 ? static_cast<ColourSource>(r[code]) : ColourSource::Material;
  };
  s.diffuseFrom = source(rs::DiffuseMaterialSource);
  s.specularFrom = source(rs::SpecularMaterialSource);
  s.ambientFrom = source(rs::AmbientMaterialSource);
  s.emissiveFrom = source(rs::EmissiveMaterialSource);
  s.material = state.material;
  s.globalAmbient = FromArgb(r[rs::Ambient]);
  s.lightCount = 0;
  // Enabled lights are taken in ascending index, up to kMaxActiveLights; any further enabled
  // lights are ignored.
  for (const auto& [index, slot] : state.lights) {
    if (!slot.enabled) continue;
    if (s.lightCount == kMaxActiveLights) break;
    // Lights are converted to camera space once per draw using the view matrix.
    s.lights[s.lightCount++] = CameraSpaceLight(slot.light, state.transform[kView]);
  }
  s.fog = fog;
  s.fogFormula = FogFormulaOf(r, s.tableFog);
  s.rangeFog = r[rs::RangeFogEnable] != 0;
  s.stages = stages;
  for (int k = 0; k < stages; ++k) s.tex[k] = StageTexGen(state, k);
  s.scaleX = viewport.width / 2.0f;
  // Screen y grows downward, so clip y is flipped.
  s.scaleY = -(viewport.height / 2.0f);
  s.scaleZ = viewport.maxZ - viewport.minZ;
  s.offsetX = viewport.x + viewport.width / 2.0f;
  s.offsetY = viewport.y + viewport.height / 2.0f;
  s.offsetZ = viewport.minZ;
  // A 640 x 480 viewport gives a scale of 320, so guard is 2097152 / 320 = 6553.6, and the
  // furthest unflagged x lands 6553.6 * 320 = 2^21 pixels from the centre.
  s.guard = 2097152.0f / std::max({1.0f, s.scaleX, -s.scaleY});  // screen positions within 2^21 of the viewport
  // Only the low kMaxClipPlanes bits of the enable mask count.
  s.clipPlanes = r[rs::ClipPlaneEnable] & ((1u << kMaxClipPlanes) - 1);
  for (int i = 0; i < kMaxClipPlanes; ++i) s.planes[i] = state.clipPlane[i];
  // Point sizes are floats stored in the 32-bit render state words.
  s.pointSize = BitsFloat(r[rs::PointSize]);
  s.pointMin = BitsFloat(r[rs::PointSizeMin]);
  s.pointMax = BitsFloat(r[rs::PointSizeMax]);
  // A negative or NaN minimum becomes 0, and a maximum below the minimum, or NaN, becomes the
  // minimum.
  if (!(s.pointMin >= 0)) s.pointMin = 0;
  if (!(s.pointMax >= s.pointMin)) s.pointMax = s.pointMin;
  s.pointScale = r[rs::PointScaleEnable] != 0;
  s.scaleA = BitsFloat(r[rs::PointScaleA]);
  s.scaleB = BitsFloat(r[rs::PointScaleB]);
  s.scaleC = BitsFloat(r[rs::PointScaleC]);
  s.viewportHeight = static_cast<float>(viewport.height);
}

void ProcessVertices(const VertexLayout& layout, const StreamData* streams, std::uint32_t first, std::uint32_t count,
                     const VertexSetup& setup, ScreenVertex* out, ClipVertex* clip) {
  // The default size is clamped once per draw, for vertices that carry no size of their own.
  const float pointSize = ClampPointSize(setup, setup.pointSize);
  // Pretransformed vertices in the plain layout take the per-draw fast path. clip is never written
  // for pretransformed vertices.
  if (layout.pretransformed && PlainScreenLayout(layout, setup)) {
    return ProcessPlainScreenVertices(layout, streams, first, count, setup, pointSize, out);
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const Inputs in{layout, streams, first + i};
    if (layout.pretransformed) {
      ProcessScreenVertex(in, setup, pointSize, out[i]);
    } else {
      TransformPosition(in, setup, out[i], clip[i]);
      TransformAttributes(in, setup, out[i]);
    }
  }
}

void TransformPositions(const VertexLayout& layout, const StreamData* streams, std::uint32_t first,
                        std::uint32_t count, const VertexSetup& setup, ScreenVertex* out, ClipVertex* clip) {
  // Computes positions and outside codes only; the attribute pass below fills in the rest for the
  // chosen vertices.
  for (std::uint32_t i = 0; i < count; ++i) TransformPosition({layout, streams, first + i}, setup, out[i], clip[i]);
}

void TransformAttributes(const VertexLayout& layout, const StreamData* streams, std::uint32_t first,
                         std::uint32_t count, const VertexSetup& setup, const std::uint8_t* needed,
                         ScreenVertex* out) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // Only vertices with a nonzero needed entry get attributes; the others keep whatever out held.
    if (needed[i]) TransformAttributes({layout, streams, first + i}, setup, out[i]);
  }
}

}  // namespace zarvo::platform::gfx
