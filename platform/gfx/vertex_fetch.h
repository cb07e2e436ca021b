// Vertex fetch and vertex processing: where the parts of a vertex sit (from a flexible vertex
// format code or a vertex declaration), reading them from the streams, and the conversion of
// vertices into screen vertices. Pre-transformed vertices (XYZRHW, POSITIONT) pass straight
// through; the others go through transform, lighting, fog and texture-coordinate generation
// (transform_light.cpp) and come out with clip-space positions for the clipper (clip.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/span.h"
#include "platform/gfx/state.h"
#include "platform/gfxutil/maths_types.h"

namespace zarvo::platform::gfx {

// Where one input of a vertex sits: its stream, byte offset and storage type.
struct ElementSource {
  int stream = -1;  // -1: the vertex has no such input
  int offset = 0;
  DeclType type = DeclType::Unused;
  bool present() const { return stream >= 0; }
};

struct VertexLayout {
  bool valid = false;
  bool pretransformed = false;  // positions are screen x, y, z and 1/w
  ElementSource position, normal, pointSize, diffuse, specular;
  ElementSource texCoord[8];  // by set
  // Bytes from a vertex's start that each stream's inputs reach (0: the stream is not read).
  std::array<int, kMaxStreams> extent{};
};

VertexLayout DescribeFvf(std::uint32_t code);
// Null or an invalid list (overlapping streams beyond the device's, unknown types, no
// position) gives an invalid layout.
VertexLayout DescribeDeclaration(const VertexElement* elements, int count);
// Bytes of one element of a declaration type (0 for Unused and unknown types).
int ElementBytes(DeclType type);

// An element read as four floats: missing components are 0 for x, y, z and 1 for w; colours
// give (red, green, blue, alpha) in 0..1; the integer types their values (the normalised ones
// scaled to -1..1 or 0..1).
gfxutil::Vec4 ReadElement(const std::uint8_t* p, DeclType type);
// A colour element as an ARGB word (non-colour types convert from 0..1 floats).
std::uint32_t ReadColour(const std::uint8_t* p, DeclType type);
// Number of components of a type (Colour: 4).
int ComponentCount(DeclType type);

struct StreamData {
  const std::uint8_t* bytes = nullptr;  // the stream's first vertex
  std::uint32_t stride = 0;
};

// ---- Vertex processing (transform_light.cpp) -------------------------------------------------------
// A light in camera space with what the lighting loop needs precomputed.
struct LightSetup {
  LightType type = LightType::Directional;
  gfxutil::Vec3 position, towards;  // towards: unit vector to a directional light
  gfxutil::Vec3 spotAxis;           // unit direction a spot shines along
  ColourValue ambient, diffuse, specular;
  float range = 0, falloff = 1, attenuation[3] = {1, 0, 0};
  float cosHalfTheta = 1, cosHalfPhi = 1;
};

// How one stage's texture coordinates are made.
struct TexGenSetup {
  std::uint32_t set = 0;     // the input set for pass-through coordinates
  std::uint32_t mode = tci::PassThru;
  int count = 0;             // coordinates the texture transform yields; 0: no transform
  bool projected = false;    // the last coordinate divides the others (per pixel)
  gfxutil::Mat4 matrix;
};

// Per-draw constants of vertex processing, rebuilt when transforms, lights, material or the
// vertex-processing states change.
struct VertexSetup {
  bool lighting = false, specular = false, localViewer = true, normalize = false;
  bool colourVertex = true;
  ColourSource diffuseFrom = ColourSource::Colour1, specularFrom = ColourSource::Colour2;
  ColourSource ambientFrom = ColourSource::Material, emissiveFrom = ColourSource::Material;
  Material material;
  ColourValue globalAmbient;
  int lightCount = 0;
  LightSetup lights[kMaxActiveLights];
  // Transforms: object to camera space, to clip space, and for normals.
  gfxutil::Mat4 worldView, worldViewProjection, normalMatrix, world;
  // Fog: the factor per vertex, or with table fog the eye depth, whose factor is computed per
  // pixel.
  bool fog = false, tableFog = false, rangeFog = false;
  FogFormula fogFormula;
  // Coordinates for the drawn stages.
  int stages = 0;
  TexGenSetup tex[kMaxStages];
  // Viewport mapping from clip space: x' = offsetX + x / w * scaleX (and y, z alike).
  float scaleX = 0, scaleY = 0, scaleZ = 0, offsetX = 0, offsetY = 0, offsetZ = 0;
  float guard = 1;  // |x| and |y| beyond guard * w are clipped, so screen positions stay small
  std::uint32_t clipPlanes = 0;  // enabled user clip planes
  gfxutil::Plane planes[kMaxClipPlanes];  // in world space
  // Point sizes.
  float pointSize = 1, pointMin = 1, pointMax = 64, scaleA = 1, scaleB = 0, scaleC = 0, viewportHeight = 0;
  bool pointScale = false;
};

// Builds the constants from the state for drawing into `viewport`; `stages` is the number of
// stages drawn, `specular` and `fog` whether the pixels use those.
void PrepareVertexSetup(const DeviceState& state, const Viewport& viewport, int stages, bool specular, bool fog,
                        VertexSetup& out);

// A transformed vertex as the clipper sees it: clip-space position, its distances from the
// user clip planes, and the planes it lies outside of (kOutside* bits; 0: inside all).
struct ClipVertex {
  float x, y, z, w;
  float plane[kMaxClipPlanes];
  std::uint32_t outside;
};
namespace outside {
constexpr std::uint32_t Left = 1, Right = 2, Bottom = 4, Top = 8, Near = 16, Far = 32;
constexpr std::uint32_t Behind = 64;      // w not above 0
constexpr int UserShift = 7;              // user plane i: 1 << (UserShift + i)
constexpr std::uint32_t Invalid = 1u << 31;  // a position that is not a number
}  // namespace outside

// Processes `count` vertices starting at vertex `first` of the streams. Pre-transformed
// layouts fill `out` only; the others also fill `clip` (same indices), and the screen
// position of vertices whose w is above 0.
void ProcessVertices(const VertexLayout& layout, const StreamData* streams, std::uint32_t first, std::uint32_t count,
                     const VertexSetup& setup, ScreenVertex* out, ClipVertex* clip);
// The same for transformed layouts in two steps, so that draws can skip the attributes of
// vertices no drawn primitive uses: first positions only (`clip`, and the screen position),
// then the rest (colours, fog, point size, texture coordinates) of the vertices whose `needed`
// entry is set.
void TransformPositions(const VertexLayout& layout, const StreamData* streams, std::uint32_t first,
                        std::uint32_t count, const VertexSetup& setup, ScreenVertex* out, ClipVertex* clip);
void TransformAttributes(const VertexLayout& layout, const StreamData* streams, std::uint32_t first,
                         std::uint32_t count, const VertexSetup& setup, const std::uint8_t* needed,
                         ScreenVertex* out);

}  // namespace zarvo::platform::gfx
