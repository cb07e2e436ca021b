// The graphics device's state: every numeric code programs pass by number (render states,
// texture-stage and sampler states, blend factors, compare functions, primitive types, vertex
// format bits, usages, pools, lock and clear flags) and the state record the setters store into.
// Setters store a value under its code and mark a dirty bit; the draw path validates once per
// draw when something is dirty (validate.h).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/gfxutil/maths_types.h"

namespace zarvo::platform::gfx {

// ---- Results ------------------------------------------------------------------------------------
enum class Result {
  Ok,
  InvalidCall,     // bad arguments or a call that makes no sense in the current state
  OutOfMemory,     // the storage for a resource could not be had
  NotAvailable,    // the device cannot do this (format, usage or feature not supported)
  DeviceLost,      // the device is lost; resources must be released and the device re-created
  DeviceNotReset,  // the loss is over: the device can be re-created now
};
inline bool Succeeded(Result r) { return r == Result::Ok; }

// ---- Render states (numbers as programs pass them) ----------------------------------------------
namespace rs {
enum : std::uint32_t {
  ZEnable = 7, FillMode = 8, ShadeMode = 9, ZWriteEnable = 14, AlphaTestEnable = 15, LastPixel = 16,
  SrcBlend = 19, DestBlend = 20, CullMode = 22, ZFunc = 23, AlphaRef = 24, AlphaFunc = 25,
  DitherEnable = 26, AlphaBlendEnable = 27, FogEnable = 28, SpecularEnable = 29, FogColor = 34,
  FogTableMode = 35, FogStart = 36, FogEnd = 37, FogDensity = 38, RangeFogEnable = 48,
  StencilEnable = 52, StencilFail = 53, StencilZFail = 54, StencilPass = 55, StencilFunc = 56,
  StencilRef = 57, StencilMask = 58, StencilWriteMask = 59, TextureFactor = 60, Wrap0 = 128,
  Clipping = 136, Lighting = 137, Ambient = 139, FogVertexMode = 140, ColorVertex = 141,
  LocalViewer = 142, NormalizeNormals = 143, DiffuseMaterialSource = 145,
  SpecularMaterialSource = 146, AmbientMaterialSource = 147, EmissiveMaterialSource = 148,
  VertexBlend = 151, ClipPlaneEnable = 152, PointSize = 154, PointSizeMin = 155,
  PointSpriteEnable = 156, PointScaleEnable = 157, PointScaleA = 158, PointScaleB = 159,
  PointScaleC = 160, MultisampleAntialias = 161, MultisampleMask = 162, PointSizeMax = 166,
  IndexedVertexBlendEnable = 167, ColorWriteEnable = 168, TweenFactor = 170, BlendOp = 171,
  ScissorTestEnable = 174, SlopeScaleDepthBias = 175, AntialiasedLineEnable = 176,
  TwoSidedStencilMode = 185, CcwStencilFail = 186, CcwStencilZFail = 187, CcwStencilPass = 188,
  CcwStencilFunc = 189, ColorWriteEnable1 = 190, ColorWriteEnable2 = 191, ColorWriteEnable3 = 192,
  BlendFactor = 193, SrgbWriteEnable = 194, DepthBias = 195, SeparateAlphaBlendEnable = 206,
  SrcBlendAlpha = 207, DestBlendAlpha = 208, BlendOpAlpha = 209,
};
constexpr int kCount = 256;  // codes above the last one are stored but mean nothing
}  // namespace rs

// ---- Texture-stage states -----------------------------------------------------------------------
namespace tss {
enum : std::uint32_t {
  ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3, AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6,
  BumpEnvMat00 = 7, BumpEnvMat01 = 8, BumpEnvMat10 = 9, BumpEnvMat11 = 10, TexCoordIndex = 11,
  BumpEnvLScale = 22, BumpEnvLOffset = 23, TextureTransformFlags = 24, ColorArg0 = 26,
  AlphaArg0 = 27, ResultArg = 28, Constant = 32,
};
constexpr int kCount = 33;
}  // namespace tss

// ---- Sampler states -----------------------------------------------------------------------------
namespace ss {
enum : std::uint32_t {
  AddressU = 1, AddressV = 2, AddressW = 3, BorderColor = 4, MagFilter = 5, MinFilter = 6,
  MipFilter = 7, MipMapLodBias = 8, MaxMipLevel = 9, MaxAnisotropy = 10, SrgbTexture = 11,
  ElementIndex = 12, DMapOffset = 13,
};
constexpr int kCount = 14;
}  // namespace ss

constexpr int kMaxStages = 8;  // texture stages, all drawn
constexpr int kMaxSamplers = 16;
constexpr int kMaxStreams = 8;
constexpr int kMaxClipPlanes = 6;
constexpr int kMaxActiveLights = 8;  // enabled lights beyond these (in index order) give no light
constexpr float kMaxPointSize = 256.0f;

// ---- Values of the states -----------------------------------------------------------------------
enum class Blend : std::uint32_t {
  Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6, DestAlpha = 7,
  InvDestAlpha = 8, DestColor = 9, InvDestColor = 10, SrcAlphaSat = 11, BothSrcAlpha = 12,
  BothInvSrcAlpha = 13, BlendFactor = 14, InvBlendFactor = 15,
};
enum class BlendOp : std::uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class Cmp : std::uint32_t {
  Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7,
  Always = 8,
};
enum class Cull : std::uint32_t { None = 1, Cw = 2, Ccw = 3 };
enum class Fill : std::uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class Shade : std::uint32_t { Flat = 1, Gouraud = 2, Phong = 3 };

enum class TexOp : std::uint32_t {
  Disable = 1, SelectArg1 = 2, SelectArg2 = 3, Modulate = 4, Modulate2x = 5, Modulate4x = 6,
  Add = 7, AddSigned = 8, AddSigned2x = 9, Subtract = 10, AddSmooth = 11, BlendDiffuseAlpha = 12,
  BlendTextureAlpha = 13, BlendFactorAlpha = 14, BlendTextureAlphaPm = 15, BlendCurrentAlpha = 16,
  Premodulate = 17, ModulateAlphaAddColor = 18, ModulateColorAddAlpha = 19,
  ModulateInvAlphaAddColor = 20, ModulateInvColorAddAlpha = 21, BumpEnvMap = 22,
  BumpEnvMapLuminance = 23, DotProduct3 = 24, MultiplyAdd = 25, Lerp = 26,
};
// Texture-stage arguments: a source in the low bits, modifiers above.
namespace ta {
enum : std::uint32_t {
  Diffuse = 0, Current = 1, Texture = 2, TFactor = 3, Specular = 4, Temp = 5, Constant = 6,
  SelectMask = 0x0F, Complement = 0x10, AlphaReplicate = 0x20,
};
}  // namespace ta

enum class FogMode : std::uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };
// The fog factor at a distance (1: clear, 0: all fog colour): linear from start to end, or
// e^-(density d) and e^-(density d)^2.
struct FogFormula {
  FogMode mode = FogMode::None;
  float start = 0, end = 1, density = 1;
  float at(float distance) const {
    float f;
    switch (mode) {
      case FogMode::Linear:
        if (end == start) return distance < end ? 1.0f : 0.0f;
        f = (end - distance) / (end - start);
        break;
      case FogMode::Exp: f = std::exp(-density * distance); break;
      case FogMode::Exp2: f = std::exp(-(density * distance) * (density * distance)); break;
      default: return 1.0f;
    }
    return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;  // NaN: 0
  }
};
enum class StencilOp : std::uint32_t {
  Keep = 1, Zero = 2, Replace = 3, IncrSat = 4, DecrSat = 5, Invert = 6, Incr = 7, Decr = 8,
};
// Where a lit vertex takes a material colour from (the *MaterialSource render states).
enum class ColourSource : std::uint32_t { Material = 0, Colour1 = 1, Colour2 = 2 };

// Texture-coordinate index: the set in the low bits, the generated coordinates above.
namespace tci {
enum : std::uint32_t {
  SetMask = 0xFFFF, PassThru = 0, CameraSpaceNormal = 0x10000, CameraSpacePosition = 0x20000,
  CameraSpaceReflectionVector = 0x30000, SphereMap = 0x40000,
};
}  // namespace tci
// Texture transform flags: the number of coordinates the transform yields, and whether the
// last of them divides the others.
namespace ttf {
enum : std::uint32_t { Disable = 0, CountMask = 0xFF, Projected = 0x100 };
}  // namespace ttf

enum class TexFilter : std::uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };
enum class TexAddress : std::uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };

enum class PrimitiveType : std::uint32_t {
  PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6,
};

// ---- Flexible vertex format bits --------------------------------------------------------------------
namespace fvf {
enum : std::uint32_t {
  PositionMask = 0x400E, Xyz = 0x002, XyzRhw = 0x004, XyzB1 = 0x006, XyzB2 = 0x008, XyzB3 = 0x00A,
  XyzB4 = 0x00C, XyzB5 = 0x00E, XyzW = 0x4002, Normal = 0x010, PSize = 0x020, Diffuse = 0x040,
  Specular = 0x080, TexCountMask = 0xF00, TexCountShift = 8, LastBetaUByte4 = 0x1000,
  LastBetaColor = 0x8000,
};
// Coordinate count of texture set `set` from the TEXCOORDSIZE bits (0 means 2 floats).
inline int TexCoordSize(std::uint32_t code, int set) {
  static constexpr int kSizes[4] = {2, 3, 4, 1};
  return kSizes[(code >> (16 + 2 * set)) & 3];
}
}  // namespace fvf

// ---- Vertex declarations -----------------------------------------------------------------------
// One element: where an input sits (stream, byte offset), how it is stored and what it means.
struct VertexElement {
  std::uint16_t stream = 0, offset = 0;
  std::uint8_t type = 0, method = 0, usage = 0, usageIndex = 0;
};
static_assert(sizeof(VertexElement) == 8);
enum class DeclType : std::uint8_t {
  Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Colour = 4, UByte4 = 5, Short2 = 6, Short4 = 7,
  UByte4N = 8, Short2N = 9, Short4N = 10, UShort2N = 11, UShort4N = 12, UDec3 = 13, Dec3N = 14,
  Float16x2 = 15, Float16x4 = 16, Unused = 17,
};
enum class DeclUsage : std::uint8_t {
  Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PointSize = 4, TexCoord = 5, Tangent = 6,
  Binormal = 7, TessFactor = 8, PositionT = 9, Colour = 10, Fog = 11, Depth = 12, Sample = 13,
};
// The element that ends a list (stream 0xFF, type Unused).
constexpr VertexElement kDeclEnd{0xFF, 0, static_cast<std::uint8_t>(DeclType::Unused), 0, 0, 0};
constexpr int kMaxDeclElements = 64;  // besides the end marker

// ---- Transforms, lights, material -----------------------------------------------------------------
enum class TransformType : std::uint32_t {
  View = 2, Projection = 3, Texture0 = 16, Texture7 = 23, World = 256,
};
inline TransformType TextureTransform(int stage) {
  return static_cast<TransformType>(static_cast<std::uint32_t>(TransformType::Texture0) + stage);
}

struct ColourValue {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const ColourValue&) const = default;
};
enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };
// A light in world space; theta and phi are the whole inner and outer cone angles of a spot.
struct Light {
  LightType type = LightType::Directional;
  ColourValue diffuse{1, 1, 1, 0}, specular, ambient;
  gfxutil::Vec3 position, direction{0, 0, 1};
  float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0, theta = 0, phi = 0;
  bool operator==(const Light&) const = default;
};
struct Material {
  ColourValue diffuse, ambient, specular, emissive;
  float power = 0;
  bool operator==(const Material&) const = default;
};

// ---- Resource usages, pools, locks, clears -------------------------------------------------------------
namespace usage {
enum : std::uint32_t {
  RenderTarget = 0x1, DepthStencil = 0x2, WriteOnly = 0x8, SoftwareProcessing = 0x10,
  DoNotClip = 0x20, Points = 0x40, RtPatches = 0x80, NPatches = 0x100, Dynamic = 0x200,
  AutoGenMipMap = 0x400,
};
}  // namespace usage
enum class Pool : std::uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };
namespace lock {
enum : std::uint32_t {
  ReadOnly = 0x10, Discard = 0x2000, NoOverwrite = 0x1000, NoSysLock = 0x800, DoNotWait = 0x4000,
  NoDirtyUpdate = 0x8000,
};
}  // namespace lock
namespace clear {
enum : std::uint32_t { Target = 1, ZBuffer = 2, Stencil = 4 };
}  // namespace clear
enum class ResourceType : std::uint32_t { Surface = 1, Texture = 3, CubeTexture = 5, VertexBuffer = 6, IndexBuffer = 7 };
enum class CubeFace : std::uint32_t { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };
enum class StretchFilter : std::uint32_t { None = 0, Point = 1, Linear = 2 };

// ---- Plain records ------------------------------------------------------------------------------
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};
inline Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.empty()) r = {};
  return r;
}

struct Viewport {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

inline std::uint32_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float BitsFloat(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// ---- The state record ----------------------------------------------------------------------------
// Dirty bits: what validation has to look at again before the next draw.
namespace dirty {
enum : std::uint32_t {
  RenderState = 1u << 0, StageState = 1u << 1, SamplerState = 1u << 2, Texture = 1u << 3,
  Target = 1u << 4, Viewport = 1u << 5, VertexFormat = 1u << 6, Transform = 1u << 7, Lights = 1u << 8,
  Material = 1u << 9, ClipPlanes = 1u << 10, VertexState = 1u << 11,
  // What the per-pixel pipeline depends on; the rest only changes vertex processing.
  Pixel = RenderState | StageState | SamplerState | Texture | Target | Viewport,
  All = 0xFFFFFFFFu,
};
}  // namespace dirty

// The fog of the render states: the table (per-pixel) mode when one is set, else the vertex mode.
FogFormula FogFormulaOf(const std::array<std::uint32_t, rs::kCount>& render, bool& table);

// Render states that only change vertex processing and primitive assembly (lighting, fog
// distances, points, clip planes, culling, fill mode): setting them leaves the per-pixel
// pipeline as it is.
bool IsVertexState(std::uint32_t code);

// The transforms the device keeps: world, view, projection and one per texture stage.
enum TransformSlot { kWorld, kView, kProjection, kTexture0, kTransformSlots = kTexture0 + kMaxStages };
// The slot of a transform type, or -1 for types this device does not keep.
int TransformSlotOf(TransformType type);

struct LightSlot {
  Light light;
  bool enabled = false;
};

struct DeviceState {
  std::array<std::uint32_t, rs::kCount> render{};
  std::array<std::array<std::uint32_t, tss::kCount>, kMaxStages> stage{};
  std::array<std::array<std::uint32_t, ss::kCount>, kMaxSamplers> sampler{};
  std::array<gfxutil::Mat4, kTransformSlots> transform{};
  Material material;
  std::array<gfxutil::Plane, kMaxClipPlanes> clipPlane{};
  std::map<std::uint32_t, LightSlot> lights;  // by index; indices are sparse
  std::uint32_t dirtyBits = dirty::All;

  // The values a freshly created device starts with (depth test on when it has a depth buffer).
  void setDefaults(bool hasDepth);
};

}  // namespace zarvo::platform::gfx
