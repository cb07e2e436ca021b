// The drawing pipeline behind Device's draw calls: what validation derives from the states
// once per draw (Pipeline), what set-up derives per primitive (PrimitiveJob), and the stage
// functions the span loops are made of. One file per stage: vertex_fetch (and vertex
// processing), draw (primitive assembly), setup, rasterise (coverage), sample, texture_stage,
// fragment_test, blend; shade is the general span loop, fast_path the fused ones, validate
// picks between them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/pixel_math.h"
#include "platform/gfx/span.h"
#include "platform/gfx/state.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/texture.h"

namespace zarvo::platform::gfx {

// ---- Sampling (sample.cpp) ----------------------------------------------------------------------
using SampleFn = void (*)(const TexelView& view, const std::int64_t* s, const std::int64_t* t, int n,
                          std::uint32_t border, std::uint32_t* out);
SampleFn PickSampler(bool linear, TexAddress u, TexAddress v);

// ---- Texture stages (texture_stage.cpp) ---------------------------------------------------------
struct OpInputs {
  const std::uint32_t* arg[3];     // arg0 (third argument), arg1, arg2, modifiers applied
  const std::uint32_t* alphaFrom;  // whose alpha the blend-by-alpha operations use
};
// Writes the channels in `keep` (0x00FFFFFF: colour, 0xFF000000: alpha) of out.
using OpFn = void (*)(const OpInputs& in, std::uint32_t* out, int n, std::uint32_t keep);
OpFn PickOp(TexOp op);
// The array an argument names, with complement and alpha-replicate applied into `scratch`.
const std::uint32_t* ResolveArg(std::uint32_t arg, const std::uint32_t* diffuse, const std::uint32_t* current,
                                const std::uint32_t* texel, const std::uint32_t* tfactor, const std::uint32_t* zero,
                                std::uint32_t* scratch, int n);

// ---- Fragment tests (fragment_test.cpp) ---------------------------------------------------------
using AlphaTestFn = void (*)(const std::uint32_t* colour, std::uint8_t* mask, int n, std::uint32_t ref);
AlphaTestFn PickAlphaTest(Cmp func);
using DepthFn = void (*)(std::uint8_t* row, const float* z, std::uint8_t* mask, int n);
DepthFn PickDepthTest(Format depthFormat, Cmp func, bool write);  // null for unusable formats
// The stored word of a depth (and stencil) value, for clears.
void FillDepth(Surface& surface, const Rect& rect, bool depth, float z, bool stencil, std::uint32_t value);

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
  Texture* texture = nullptr;  // null: the TEXTURE argument reads opaque white
  TexFilter mag = TexFilter::Point, min = TexFilter::Point, mip = TexFilter::None;
  TexAddress addressU = TexAddress::Wrap, addressV = TexAddress::Wrap;
  std::uint32_t border = 0;
  float lodBias = 0;
  int maxMipLevel = 0;
  SampleFn magFn = nullptr, minFn = nullptr;
};

// Fused loops for the common cases (fast_path.cpp): stage 0 only, constant diffuse colour,
// point or linear sampling with wrap or clamp, opaque or source-alpha blending, a 32-bit target,
// no tests. out = texel x mul / 255 + add per channel (mul 255, add 0 when `identity`).
struct PrimitiveJob;
using FastFn = void (*)(const PrimitiveJob& job, int y, int x0, int n);
using FastRectFn = void (*)(const PrimitiveJob& job, const Rect& pixels);  // a whole rectangle

struct Pipeline {
  Surface* target = nullptr;
  Surface* depth = nullptr;
  Rect clip;  // viewport within the target
  StageSetup stage[kDrawnStages];
  int stageCount = 0;  // stages before the first disabled one
  std::uint32_t tfactor = 0xFFFFFFFF;
  AlphaTestFn alphaTest = nullptr;  // null: off
  std::uint32_t alphaRef = 0;
  DepthFn depthTest = nullptr;      // null: off
  BlendSetup blend;
  Cull cull = Cull::Ccw;
  Fill fill = Fill::Solid;
  bool flat = false;
  float pointSize = 1.0f;
  bool pointSprite = false;
  // The fast plan, when the states allow one.
  bool fastEligible = false;
  bool forceGeneral = false;
  bool blendAlpha = false;  // fast plan: source-alpha blending (else opaque)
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

// ---- Per primitive (setup.cpp) ------------------------------------------------------------------
Primitive SetupTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, bool flat);
Primitive SetupLine(const ScreenVertex& a, const ScreenVertex& b, bool flat);
// A point of `size` pixels: constant attributes, or 0..1 texture coordinates across it.
Primitive SetupPoint(const ScreenVertex& v, float size, bool sprite);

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
  StageLevels stage[kDrawnStages];
  FastFn fast = nullptr;
  FastRectFn fastRect = nullptr;  // set with `fast`
  std::uint32_t mul = 0xFFFFFFFF, add = 0;  // the fast loop's per-channel transform
};
// Chooses mip levels and filters for the primitive (from its texture-coordinate gradients) and
// the fast loop, if any.
void PrepareJob(PrimitiveJob& job);
// Shades pixels [x0, x1) of row y: the span callback of the rasteriser.
void ShadeSpan(void* job, int y, int x0, int x1);

// ---- Primitive assembly (draw.cpp) --------------------------------------------------------------
struct Assembled {
  enum Kind : std::uint8_t { Triangle, Rectangle, Line, Point } kind;
  std::uint32_t v[3];
};
// Storage the draw calls reuse.
struct DrawScratch {
  std::vector<ScreenVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<Assembled> prims;
};

// Texel coordinates of a span in level `level` (0 or 1) of stage k: from the job's texel planes
// for affine primitives (the fast loops step the same planes), per pixel with perspective.
void TexelCoordinates(const PrimitiveJob& job, int k, int level, int y, int x0, int n, std::int64_t* s,
                      std::int64_t* t);
// Sets the job's fused loops (and their mul and add) when its states allow them.
void PickFastSpan(PrimitiveJob& job);

}  // namespace zarvo::platform::gfx
