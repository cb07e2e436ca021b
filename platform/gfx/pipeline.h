// The drawing pipeline behind Device's draw calls: what validation derives from the states
// once per draw (Pipeline), what set-up derives per primitive (PrimitiveJob), and the stage
// functions the span loops are made of. One file per stage: vertex_fetch and transform_light
// (vertex processing), clip, draw (primitive assembly and batches), setup, rasterise
// (coverage), sample, texture_stage, fragment_test (alpha, stencil, depth), blend; shade is the
// general span loop, fast_path and fast_path_3d the fused ones, validate picks between them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/clip.h"
#include "platform/gfx/pixel_math.h"
#include "platform/gfx/span.h"
#include "platform/gfx/state.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/vertex_fetch.h"

namespace zarvo::platform::gfx {

// ---- Sampling (sample.cpp) ----------------------------------------------------------------------
using SampleFn = void (*)(const TexelView& view, const std::int64_t* s, const std::int64_t* t, int n,
                          std::uint32_t border, std::uint32_t* out);
SampleFn PickSampler(bool linear, TexAddress u, TexAddress v);
// The face of a cube map a direction points at, and where on it (0..1 across the face).
struct CubeTexel {
  int face;
  double u, v;
};
CubeTexel CubeFaceOf(double x, double y, double z);

// ---- Texture stages (texture_stage.cpp) ---------------------------------------------------------
struct OpInputs {
  const std::uint32_t* arg[3];     // arg0 (third argument), arg1, arg2, modifiers applied
  const std::uint32_t* alphaFrom;  // whose alpha the blend-by-alpha operations use
};
// Writes the channels in `keep` (0x00FFFFFF: colour, 0xFF000000: alpha) of out.
using OpFn = void (*)(const OpInputs& in, std::uint32_t* out, int n, std::uint32_t keep);
OpFn PickOp(TexOp op);
// The rows a stage argument can name.
struct ArgRows {
  const std::uint32_t *diffuse, *current, *texel, *tfactor, *specular, *temp, *zero;
};
// The array an argument names, with complement and alpha-replicate applied into `scratch`.
const std::uint32_t* ResolveArg(std::uint32_t arg, const ArgRows& rows, std::uint32_t* scratch, int n);

// ---- Fragment tests (fragment_test.cpp) ---------------------------------------------------------
using AlphaTestFn = void (*)(const std::uint32_t* colour, std::uint8_t* mask, int n, std::uint32_t ref);
AlphaTestFn PickAlphaTest(Cmp func);
// Stencil of one face, as tables over the stored stencil value: whether the test passes, and
// the value written back when it fails, when it passes but depth fails, and when both pass
// (write mask applied).
struct StencilSetup {
  std::uint8_t passes[256];
  std::uint8_t onFail[256], onDepthFail[256], onPass[256];
};
struct StencilStates {
  Cmp func;
  StencilOp fail, depthFail, pass;
};
void BuildStencil(const StencilStates& states, std::uint32_t ref, std::uint32_t readMask, std::uint32_t writeMask,
                  int bits, StencilSetup& out);
// Depth (and stencil, when `stencil` is given) test of n fragments, updating the stored words.
using DepthFn = void (*)(std::uint8_t* row, const float* z, std::uint8_t* mask, int n, const StencilSetup* stencil);
// Null for unusable formats; `stencil` picks the loops that also run the stencil test.
DepthFn PickDepthTest(Format depthFormat, Cmp func, bool write, bool stencil);
// Depth and stencil bits of a depth format (0 for other formats).
int DepthBits(Format depthFormat);
int StencilBits(Format depthFormat);
// The stored word of a depth (and stencil) value, for clears.
void FillDepth(Surface& surface, const Rect& rect, bool depth, float z, bool stencil, std::uint32_t value);
// A depth value 0..1 (clamped; NaN counts as 0) as an integer of `bits` bits, rounded.
inline std::uint32_t QuantiseDepth(float z, int bits) {
  if (!(z > 0.0f)) z = 0.0f;
  if (z > 1.0f) z = 1.0f;
  const double max = static_cast<double>((std::uint64_t{1} << bits) - 1);
  return static_cast<std::uint32_t>(static_cast<double>(z) * max + 0.5);
}

// ---- Blending and writing (blend.cpp) -----------------------------------------------------------
using FactorFn = void (*)(const std::uint32_t* src, const std::uint32_t* dst, std::uint32_t constant,
                          std::uint32_t* out, int n);
struct BlendSetup {
  bool enabled = false;
  FactorFn srcFactor = nullptr, dstFactor = nullptr;
  BlendOp op = BlendOp::Add;
  std::uint32_t constant = 0xFFFFFFFF;
  std::uint32_t writeMask = 0xFFFFFFFF;  // channels written
  Format format = Format::A8R8G8B8;
};
FactorFn PickFactor(Blend factor);
void BlendAndWrite(const BlendSetup& b, std::uint8_t* row, const std::uint32_t* colour, const std::uint8_t* mask,
                   int n);
// Whether blend factors src/dst with this op amount to writing the source unchanged.
bool BlendIsReplace(Blend src, Blend dst, BlendOp op);

// ---- Derived state (validate.cpp) ---------------------------------------------------------------
struct StageSetup {
  TexOp colourOp = TexOp::Disable, alphaOp = TexOp::Disable;
  std::uint32_t colourArg[3] = {}, alphaArg[3] = {};  // arg0, arg1, arg2
  OpFn colourFn = nullptr, alphaFn = nullptr;
  bool toTemp = false;         // the result goes to the temporary register, not to current
  Texture* texture = nullptr;  // null: the TEXTURE argument reads opaque white
  bool cube = false;           // the texture is a cube map, sampled by direction (s, t, r)
  bool projected = false;      // s and t are divided by q per pixel
  TexFilter mag = TexFilter::Point, min = TexFilter::Point, mip = TexFilter::None;
  TexAddress addressU = TexAddress::Wrap, addressV = TexAddress::Wrap;
  std::uint32_t border = 0;
  float lodBias = 0;
  int maxMipLevel = 0;
  SampleFn magFn = nullptr, minFn = nullptr;
};

// The 3D fast loop's stage 0 as one product per channel: colour = Modulate4(X, Y) with
// X = (texel & xTexel) | (diffuse & xDiffuse) | xConstant and Y = (diffuse & yDiffuse) | yConstant.
struct ChannelForms {
  std::uint32_t xTexel = 0, xDiffuse = 0, xConstant = 0, yDiffuse = 0, yConstant = 0;
};

// Fused loops for the common cases (fast_path.cpp, fast_path_3d.cpp).
struct PrimitiveJob;
using FastFn = void (*)(const PrimitiveJob& job, int y, int x0, int n);
using FinishFn = void (*)(const PrimitiveJob& job);  // after the primitive's last span
using FastRectFn = void (*)(const PrimitiveJob& job, const Rect& pixels);  // a whole rectangle

struct Pipeline {
  Surface* target = nullptr;
  Surface* depth = nullptr;
  Rect clip;  // viewport within the target
  StageSetup stage[kMaxStages];
  int stageCount = 0;  // stages before the first disabled one
  std::uint32_t tfactor = 0xFFFFFFFF;
  bool specularAdd = false;         // the specular colour is added after the stages
  bool specularRow = false;         // the specular colour is interpolated (added or an argument)
  bool fog = false;
  bool pixelFog = false;     // table fog: the factor from each pixel's depth, else from the vertices
  FogFormula pixelFogFormula;
  std::uint32_t fogColour = 0;
  AlphaTestFn alphaTest = nullptr;  // null: off
  std::uint32_t alphaRef = 0;
  DepthFn depthTest = nullptr;      // null: off (neither depth nor stencil test)
  int depthBits = 0;
  std::uint32_t depthCompare = 7;   // the outcomes that pass: 1 nearer, 2 equal, 4 farther
  bool depthWrites = false;
  bool stencil = false;
  StencilSetup stencilFront, stencilBack;  // back: counter-clockwise primitives (two-sided mode)
  float depthBias = 0, slopeBias = 0;
  BlendSetup blend;
  bool flat = false;
  bool pointSprite = false;  // points carry 0..1 texture coordinates across them
  // The attributes set-up computes besides depth and 1/w.
  int attrCount = 0;
  std::uint8_t attrs[kAttrCount];
  // The fast plans, when the states allow one.
  bool fastEligible = false;    // the fused 2D loops
  bool fast3dEligible = false;  // the fused loops for lit, fogged, depth-tested perspective triangles
  ChannelForms forms;           // their stage 0
  bool forceGeneral = false;
  bool blendAlpha = false;  // fast plans: source-alpha blending (else opaque)
  std::uint32_t orMask = 0;  // set bits of every written pixel (X8R8G8B8 targets: alpha)
  // Constant rows the stage arguments read.
  std::uint32_t tfactorRow[kSpanMax], whiteRow[kSpanMax], zeroRow[kSpanMax];
};

// Derives the pipeline from the states; false when nothing can be drawn (no target).
struct ValidateInput {
  const DeviceState* state;
  Texture* const* textures;
  Surface* target;
  Surface* depth;
  const Viewport* viewport;
  bool forceGeneral;
};
void Validate(const ValidateInput& in, Pipeline& out);
// Stages drawn with these states: those before the first whose colour operation is disable.
int DrawnStageCount(const DeviceState& state);

// ---- Per primitive (setup.cpp) ------------------------------------------------------------------
// With `perspective` the attributes interpolate in perspective whenever the vertices' 1/w are
// usable (transformed primitives); otherwise only where the 1/w differ.
// Each fills `out` (only the planes the pipeline uses).
void SetupTriangle(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                   bool perspective, Primitive& out);
// Whether two vertices carry the same attributes for set-up (all but the position).
bool SameAttributes(const Pipeline& pipe, const ScreenVertex& v, const ScreenVertex& w);
// The set-up of a triangle whose corners carry the attributes of those `p` was set up from
// and lie at the same snapped offsets from each other, from `p`: only the planes' constants
// and the centre move. False (and `p` unchanged) when the offsets differ.
bool MoveTriangle(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                  Primitive& p);
// `shade` gives the colours of a flat-shaded line (the primitive's first vertex).
void SetupLine(const Pipeline& pipe, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& shade,
               bool perspective, Primitive& out);
// A point of `size` pixels: constant attributes, or 0..1 texture coordinates across it.
void SetupPoint(const Pipeline& pipe, const ScreenVertex& v, float size, bool sprite, Primitive& out);

struct StageLevels {
  TexelView level[2];   // the level sampled and, for mip blending, the next one
  TexelPlane s[2], t[2];  // their texel coordinates (affine primitives)
  bool twoLevels = false;
  int mipWeight = 0;    // 0..255 share of level[1]
  bool linear = false;
  SampleFn fn = nullptr;
};
struct PrimitiveJob {
  const Pipeline* pipe;
  Primitive prim;
  StageLevels stage[kMaxStages];
  const StencilSetup* stencil = nullptr;  // the face's stencil tables
  FastFn fast = nullptr;
  FastRectFn fastRect = nullptr;  // set with `fast` by the 2D plans
  FinishFn finish = nullptr;      // set with `fast` by the 3D plans, which gather pixels across rows
  PixelList* gathered = nullptr;  // where they gather them
  std::uint32_t mul = 0xFFFFFFFF, add = 0;  // the 2D fast loop's per-channel transform
};
// Chooses mip levels and filters for the primitive (from its texture-coordinate gradients) and
// the fast loop, if any.
void PrepareJob(PrimitiveJob& job);
// The texel planes of a job whose primitive was moved (MoveTriangle) after PrepareJob.
void MoveTexelPlanes(PrimitiveJob& job);
// Shades pixels [x0, x1) of row y: the span callback of the rasteriser.
void ShadeSpan(void* job, int y, int x0, int x1);

// ---- Primitive assembly and batches (draw.cpp) -----------------------------------------------------
struct Assembled {
  // QuadRect: a rectangle read straight from a quad, its corners in DrawBatch::rects[v[0]].
  enum Kind : std::uint8_t { Triangle, Rectangle, Line, Point, QuadRect } kind;
  enum Flags : std::uint8_t { Ccw = 1, Perspective = 2 };
  std::uint8_t flags;
  std::uint32_t v[3];  // lines: the ends and the vertex whose colours flat shading uses
  float top, bottom;   // the rows it may touch (unclipped; NaN for positions that are not numbers)
};
// Draws are collected with their pipeline and run together (on both cores when large) when a
// pixel state changes, the target is read or written otherwise, or the batch is full.
// ---- Quad batches (quad_batch.cpp) --------------------------------------------------------------
// An axis-aligned quad of pre-transformed vertices kept as its edges and texture coordinates:
// corners 0 and 2 at x = xa, 1 and 3 at xb; 0 and 1 at y = ya, 2 and 3 at yb (u and v alike).
// It is what the two triangles of the quad's strip merge into, without screen vertices.
struct QuadRect {
  float xa, xb, ya, yb, z, rhw;
  std::uint32_t diffuse;
  float ua, ub, va, vb;
};
// Reads quads of the draw's layout as QuadRects, when the layout and states allow it.
class QuadReader {
 public:
  QuadReader(const VertexLayout& layout, const VertexSetup& setup, const StreamData& stream, bool rectangles);
  bool usable() const { return usable_; }
  // Quad q as a rectangle, when its strip makes one that is kept (not culled, not degenerate)
  // and the assembler would merge it; false when it must go the general way.
  bool read(std::uint32_t q, Cull cull, QuadRect& out) const;

 private:
  bool usable_ = false, textured_ = false;
  const std::uint8_t *position_ = nullptr, *diffuse_ = nullptr, *tex_ = nullptr;
  std::uint32_t stride_ = 0;
};
// The screen vertex corner i (0, 1 or 2) of the rectangle would have come out of vertex
// processing as.
ScreenVertex QuadCorner(const QuadRect& r, int i);
// Whether two rectangles carry the same attributes for set-up (all but the position).
bool SameQuadAttributes(const QuadRect& a, const QuadRect& b);
// MoveTriangle and MoveTexelPlanes for a QuadRect with the attributes of the one `job` was set
// up from, for the fused loops: only the planes and values they read are placed again (the
// texture planes, the centre and the texel planes' references), with set-up's arithmetic. False
// (and `job` unchanged) when the snapped size differs or two mip levels are sampled.
bool MoveQuadRect(PrimitiveJob& job, const QuadRect& r);

struct DrawBatch {
  VertexArrays vertices;
  std::vector<QuadRect> rects;  // QuadRect primitives' corners
  std::vector<std::uint32_t> indices;  // one draw's indices, into `vertices`
  std::vector<std::uint8_t> drawn;     // one draw's vertices that drawn triangles use
  std::vector<Assembled> prims;
  // While it runs: references to what its pipeline points at.
  std::vector<Ref<Texture>> keep;
  Ref<Surface> target, depth;
};

// Texel coordinates of a span in level `level` (0 or 1) of stage k: from the job's texel planes
// for affine primitives (the fast loops step the same planes), per pixel with perspective.
void TexelCoordinates(const PrimitiveJob& job, const Fragments& f, int k, int level, std::int64_t* s,
                      std::int64_t* t);
// Samples stage k's cube map for a span (general loops only).
void SampleCube(const PrimitiveJob& job, const Fragments& f, int k, std::uint32_t* out);
// Sets the job's fused loops (and their mul and add) when its states allow them.
void PickFastSpan(PrimitiveJob& job);
// For tests: the widest vectors, in bits (128, 256 or 512), the fused 2D loops may use.
void LimitFastSimd(int bits);
void PickFastSpan3d(PrimitiveJob& job);
// Stage 0 of the pipeline as the 3D fast loop's product form; false when it is not one.
bool FastStageForms(const Pipeline& pipe, ChannelForms& out);

}  // namespace zarvo::platform::gfx
