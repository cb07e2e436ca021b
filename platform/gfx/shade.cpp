// The general span loop: interpolation, sampling, the texture stages, specular and fog, the
// fragment tests and blending, each a function chosen by validation; and the per-primitive
// choice of mip levels, filters and fast loop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/interpolate.h"
#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Texture-coordinate change per pixel, in level-0 texels, at the primitive's inside point.
double Footprint(const Primitive& p, int k, int width, int height) {
  // For affine primitives the plane gradients already are the per-pixel change of s and t.
  const Plane &u = p.attr[TexAttr(k, 0)], &v = p.attr[TexAttr(k, 1)];
  double dudx = u.dx, dudy = u.dy, dvdx = v.dx, dvdy = v.dy;
  // With perspective the planes hold s times 1/w and 1/w itself. The quotient rule therefore gives
  // ds/dx = (d(sq)/dx * q - sq * dq/dx) / q², with q read at the inside point.
  if (p.perspective) {
    const Plane& w = p.attr[kRhw];
    const double q = w.at(p.cx, p.cy), uq = u.at(p.cx, p.cy), vq = v.at(p.cx, p.cy);
    // A zero, negative or NaN 1/w yields 1.0, one texel per pixel, which gives a level of detail
    // of 0 before bias.
    if (!(q > 0)) return 1.0;
    dudx = (u.dx * q - uq * w.dx) / (q * q);
    dudy = (u.dy * q - uq * w.dy) / (q * q);
    dvdx = (v.dx * q - vq * w.dx) / (q * q);
    dvdy = (v.dy * q - vq * w.dy) / (q * q);
  }
  // Scaling by the level-0 size turns the gradients into texels. The larger of the x and y
  // footprint lengths wins: dudx 0.01 and dvdx 0 on a 256-wide texture give 2.56.
  const double ax = dudx * width, bx = dvdx * height, ay = dudy * width, by = dvdy * height;
  return std::sqrt(std::max(ax * ax + bx * bx, ay * ay + by * by));
}

// Texel planes of stage k's levels for affine primitives.
void TexelPlanes(int k, const Primitive& p, StageLevels& out) {
  // Only affine primitives get texel planes here, one s and t pair for each chosen level, built
  // for that level's own width and height.
  if (p.perspective) return;
  const int xr = ReferencePixel(p.cx), yr = ReferencePixel(p.cy);
  const Plane &u = p.attr[TexAttr(k, 0)], &v = p.attr[TexAttr(k, 1)];
  for (int i = 0; i < (out.twoLevels ? 2 : 1); ++i) {
    out.s[i] = MakeTexelPlane(u.a, u.dx, u.dy, out.level[i].width, xr, yr);
    out.t[i] = MakeTexelPlane(v.a, v.dx, v.dy, out.level[i].height, xr, yr);
  }
}

// For one 2D stage of one primitive, this chooses magnify or minify, then the filter and sampler
// function, then one mip level or two with a weight, and last the texel planes.
void ChooseLevels(const StageSetup& st, int k, const Primitive& p, StageLevels& out) {
  Surface* base = st.texture->level(0, 0);
  double lod = 0;
  // The level of detail matters when mip levels are used or the two filters differ.
  if (st.mip != TexFilter::None || st.mag != st.min) {
    // lod = log2(rho) + bias, so rho 4 with bias 0 gives lod 2. A zero, negative or infinite rho
    // counts as 0 before bias, and NaN becomes 0 after clamping to ±64.
    const double rho = Footprint(p, k, base->width(), base->height());
    lod = (rho > 0 && std::isfinite(rho) ? std::log2(rho) : 0.0) + st.lodBias;
    lod = std::isfinite(lod) ? std::clamp(lod, -64.0, 64.0) : 0.0;
  }
  // A lod of exactly 0 counts as magnification and uses the mag filter.
  const bool minifying = lod > 0;
  const TexFilter filter = minifying ? st.min : st.mag;
  out.linear = filter == TexFilter::Linear || filter == TexFilter::Anisotropic;
  out.fn = minifying ? st.minFn : st.magFn;
  const int last = st.texture->levelCount() - 1;
  // maxMipLevel bounds the level from the detailed side: with maxMipLevel 2 and 6 levels, only
  // levels 2 to 5 are ever chosen.
  const int first = std::clamp(st.maxMipLevel, 0, last);
  int level = first;
  out.twoLevels = false;
  if (st.mip != TexFilter::None && minifying) {
    if (st.mip == TexFilter::Point) {
      // Point mip filtering rounds to the nearest level, so lod 2.4 picks level 2 and lod 2.6
      // picks level 3.
      level = std::clamp(static_cast<int>(std::floor(lod + 0.5)), first, last);
    } else {
      // Linear mip filtering takes floor(lod) and turns the fraction into a weight out of 256, so
      // lod 2.25 gives level 2 with weight 64.
      level = std::clamp(static_cast<int>(std::floor(lod)), first, last);
      const int weight = static_cast<int>((lod - std::floor(lod)) * 256.0);
      // A second level is used only when clamping left floor(lod) unchanged, the level is not the
      // last one, and the 8-bit weight is nonzero. Otherwise one level is sampled.
      if (level < last && level == static_cast<int>(std::floor(lod)) && weight > 0) {
        out.twoLevels = true;
        out.mipWeight = std::min(weight, 255);
        out.level[1] = st.texture->level(0, level + 1)->texels();
      }
    }
  }
  out.level[0] = st.texture->level(0, level)->texels();
  TexelPlanes(k, p, out);
}

// Cube maps sample one level, clamped at the face edges, filtered as magnified.
void ChooseCubeSampler(const StageSetup& st, StageLevels& out) {
  // Cube maps ignore the min and mip filters and the stage's address modes.
  out.linear = st.mag == TexFilter::Linear || st.mag == TexFilter::Anisotropic;
  out.fn = PickSampler(out.linear, TexAddress::Clamp, TexAddress::Clamp);
  out.twoLevels = false;
}

// `channels` interpolated 8-bit channels from attribute `first` on, packed from the low byte.
void InterpolateChannels(const Primitive& p, int first, int channels, const Fragments& f, std::uint32_t* out) {
  // Only the first pixel's row is read, so every pixel is taken to lie in row y[0], as setSpan
  // arranges. The channel count must not exceed the four steppers.
  const int y = f.at.y[0], x0 = f.at.x[0], n = f.at.n;
  if (!p.perspective) {
    Stepper c[4];
    for (int k = 0; k < channels; ++k) c[k] = ColourStepper(p.attr[first + k].at(x0, y), p.attr[first + k].dx);
    for (int i = 0; i < n; ++i) {
      std::uint32_t v = 0;
      for (int k = 0; k < channels; ++k) v |= ColourAt(c[k], i) << (8 * k);
      out[i] = v;
    }
    return;
  }
  // The perspective path reads f.w, so the reciprocals must be filled first, as GeneralSpan does
  // before any interpolation.
  PixelChannels(&p.attr[first], channels, f.at, f.w, out);
}

void SampleStage(const PrimitiveJob& job, int k, Fragments& f) {
  const int n = f.at.n;
  const StageSetup& st = job.pipe->stage[k];
  const StageLevels& lv = job.stage[k];
  if (st.cube) {
    SampleCube(job, f, k, f.texel[k]);
    return;
  }
  // Level-0 texel coordinates go into s[0] and t[0], and the samples land directly in texel[k].
  TexelCoordinates(job, f, k, 0, f.s[0], f.t[0]);
  lv.fn(lv.level[0], f.s[0], f.t[0], n, st.border, f.texel[k]);
  if (!lv.twoLevels) return;
  TexelCoordinates(job, f, k, 1, f.s[1], f.t[1]);
  // scratch[0] is free at this point because RunStages resolves its arguments into scratch only
  // after sampling.
  std::uint32_t* second = f.scratch[0];
  lv.fn(lv.level[1], f.s[1], f.t[1], n, st.border, second);
  // Each byte channel is blended on its own, with mipWeight out of 256 toward the second level;
  // for example, weight 64 draws about a quarter from level + 1.
  const auto w = static_cast<std::uint32_t>(lv.mipWeight);
  for (int i = 0; i < n; ++i) {
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      r |= Lerp256((f.texel[k][i] >> shift) & 0xFF, (second[i] >> shift) & 0xFF, w) << shift;
    }
    f.texel[k][i] = r;
  }
}

// What the blend-by-alpha operations take their alpha from.
const std::uint32_t* AlphaSource(TexOp op, const ArgRows& rows) {
  // Every other op gets the texel row, which is the alpha source of BlendTextureAlpha.
  switch (op) {
    case TexOp::BlendDiffuseAlpha: return rows.diffuse;
    case TexOp::BlendFactorAlpha: return rows.tfactor;
    case TexOp::BlendCurrentAlpha: return rows.current;
    default: return rows.texel;
  }
}

// Runs the stages; returns the final colour.
const std::uint32_t* RunStages(const PrimitiveJob& job, Fragments& f) {
  const int n = f.at.n;
  const Pipeline& pipe = *job.pipe;
  // current starts as the diffuse row, so stage 0's Current argument reads the interpolated vertex
  // colour.
  const std::uint32_t* current = f.diffuse;
  // temp is cleared for each span, so a stage that reads Temp before any stage has written it sees
  // zero.
  std::memset(f.temp, 0, static_cast<std::size_t>(n) * 4);
  int written = 0;  // which stageOut row the next stage writes
  for (int k = 0; k < pipe.stageCount; ++k) {
    const StageSetup& st = pipe.stage[k];
    // Stages without a texture read a white row as their texel.
    const std::uint32_t* texel = pipe.whiteRow;
    if (st.texture) {
      SampleStage(job, k, f);
      texel = f.texel[k];
    }
    const ArgRows rows{f.diffuse, current, texel, pipe.tfactorRow, f.specular, f.temp, pipe.zeroRow};
    // Each argument position resolves into its own scratch row, so the three arguments of one op
    // never share a buffer.
    auto resolve = [&](std::uint32_t arg, int slot) { return ResolveArg(arg, rows, f.scratch[slot], n); };
    // Results alternate between the two stageOut rows, so a stage never writes the row that it
    // reads as current.
    std::uint32_t* out = st.toTemp ? f.temp : f.stageOut[written];
    // Both operations read the stage's inputs: compute the colour into a copy first.
    std::uint32_t colourResult[kSpanMax];
    std::memcpy(colourResult, current, static_cast<std::size_t>(n) * 4);
    const OpInputs colourIn{{resolve(st.colourArg[0], 0), resolve(st.colourArg[1], 1), resolve(st.colourArg[2], 2)},
                            AlphaSource(st.colourOp, rows)};
    st.colourFn(colourIn, colourResult, n, 0x00FFFFFF);
    std::uint32_t alphaResult[kSpanMax];
    std::memcpy(alphaResult, current, static_cast<std::size_t>(n) * 4);
    const OpInputs alphaIn{{resolve(st.alphaArg[0], 0), resolve(st.alphaArg[1], 1), resolve(st.alphaArg[2], 2)},
                           AlphaSource(st.alphaOp, rows)};
    st.alphaFn(alphaIn, alphaResult, n, 0xFF000000);
    // Alpha comes from the alpha op and RGB from the colour op: alphaResult 0x80FFFFFF and
    // colourResult 0xFF102030 give 0x80102030.
    for (int i = 0; i < n; ++i) out[i] = (alphaResult[i] & 0xFF000000u) | (colourResult[i] & 0x00FFFFFFu);
    // A stage that writes temp leaves current and the row choice unchanged.
    if (!st.toTemp) {
      current = out;
      written ^= 1;
    }
  }
  return current;
}

void AddSpecular(const std::uint32_t* colour, const std::uint32_t* specular, std::uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = AddColour(colour[i], specular[i]);
}

void ApplyFog(const std::uint32_t* colour, const std::uint8_t* fog, std::uint32_t fogColour, std::uint32_t* out,
              int n) {
  for (int i = 0; i < n; ++i) out[i] = Fog(colour[i], fog[i], fogColour);
}

// Fog factors of the fragments: interpolated from the vertices, or (table fog) computed from
// each pixel's interpolated eye depth.
void FogFactors(const PrimitiveJob& job, Fragments& f) {
  const Pipeline& pipe = *job.pipe;
  const Primitive& p = job.prim;
  // With vertex fog the plane is already scaled to 0..255, so the low byte of the single
  // interpolated channel is the factor.
  if (!pipe.pixelFog) {
    std::uint32_t fog[kSpanMax];
    InterpolateChannels(p, kFog, 1, f, fog);
    for (int i = 0; i < f.at.n; ++i) f.fog[i] = static_cast<std::uint8_t>(fog[i]);
    return;
  }
  for (int i = 0; i < f.at.n; ++i) {
    // With table fog the plane holds eye depth, times 1/w under perspective, so multiplying by w
    // recovers the depth. The 0..1 factor is then rounded to a byte, so 0.5 gives 128.
    const double plane = p.attr[kFog].at(f.at.x[i], f.at.y[i]), depth = p.perspective ? plane * f.w[i] : plane;
    f.fog[i] = static_cast<std::uint8_t>(pipe.pixelFogFormula.at(static_cast<float>(depth)) * 255.0f + 0.5f);
  }
}

void GeneralSpan(const PrimitiveJob& job, int y, int x0, int n) {
  const Pipeline& pipe = *job.pipe;
  const Primitive& p = job.prim;
  Fragments f;
  f.at.setSpan(y, x0, n);
  // w must be ready before any perspective interpolation below reads it.
  if (p.perspective) PixelReciprocals(p.attr[kRhw], f.at, f.w);
  if (p.constantColour) {
    std::fill(f.diffuse, f.diffuse + n, p.colour);
  } else {
    InterpolateChannels(p, kBlue, 4, f, f.diffuse);
  }
  if (pipe.specularRow) {
    // Three channels fill blue, green and red, and leave the specular alpha byte at zero.
    InterpolateChannels(p, kSpecBlue, 3, f, f.specular);
  } else {
    // Without specular the row is black, so Specular arguments and the specular add read zero.
    std::memset(f.specular, 0, static_cast<std::size_t>(n) * 4);
  }
  const std::uint32_t* colour = RunStages(job, f);
  std::uint32_t finished[kSpanMax];
  // finished holds both results: when specular and fog are both on, ApplyFog reads and writes it
  // in place, one pixel at a time.
  if (pipe.specularAdd) {
    AddSpecular(colour, f.specular, finished, n);
    colour = finished;
  }
  if (pipe.fog) {
    FogFactors(job, f);
    ApplyFog(colour, f.fog, pipe.fogColour, finished, n);
    colour = finished;
  }
  // Every fragment starts alive, and the alpha and depth tests clear mask bytes.
  std::memset(f.mask, 1, static_cast<std::size_t>(n));
  if (pipe.alphaTest) pipe.alphaTest(colour, f.mask, n, pipe.alphaRef);
  if (pipe.depthTest) {
    const Plane& z = p.attr[kZ];
    // Depth is evaluated from the plane at each pixel centre rather than stepped.
    for (int i = 0; i < n; ++i) f.z[i] = static_cast<float>(z.at(x0 + i, y));
    // The row offset uses bytes per pixel from the format's bits, so a 32-bit format places pixel
    // x0 at byte 4 * x0.
    const int bytes = FormatBits(pipe.depth->format()) / 8;
    pipe.depthTest(pipe.depth->row(y) + x0 * bytes, f.z, f.mask, n, job.stencil);
  }
  const int bytes = FormatBits(pipe.target->format()) / 8;
  BlendAndWrite(pipe.blend, pipe.target->row(y) + x0 * bytes, colour, f.mask, n);
}

}  // namespace

// Runs once per primitive, before its spans: it chooses each textured stage's levels or cube
// sampler, then a fast span loop if the pipeline allows one. A null fast routes ShadeSpan to
// GeneralSpan.
void PrepareJob(PrimitiveJob& job) {
  const Pipeline& pipe = *job.pipe;
  for (int k = 0; k < pipe.stageCount; ++k) {
    const StageSetup& st = pipe.stage[k];
    if (!st.texture) continue;
    if (st.cube) {
      ChooseCubeSampler(st, job.stage[k]);
    } else {
      ChooseLevels(st, k, job.prim, job.stage[k]);
    }
  }
  job.fast = nullptr;
  job.fastRect = nullptr;
  job.finish = nullptr;
  if (pipe.fastEligible) PickFastSpan(job);
  // The 3D fast loop is tried only when the plain fast loop was not picked.
  if (!job.fast && pipe.fast3dEligible) PickFastSpan3d(job);
}

// Rebuilds the affine texel planes from the primitive's current planes while keeping the levels
// already chosen. Level of detail is not recomputed.
void MoveTexelPlanes(PrimitiveJob& job) {
  const Pipeline& pipe = *job.pipe;
  for (int k = 0; k < pipe.stageCount; ++k) {
    if (pipe.stage[k].texture && !pipe.stage[k].cube) TexelPlanes(k, job.prim, job.stage[k]);
  }
}

void ShadeSpan(void* context, int y, int x0, int x1) {
  // context must be a PrimitiveJob already prepared by PrepareJob.
  const auto& job = *static_cast<const PrimitiveJob*>(context);
  // The span is cut into chunks of at most kSpanMax pixels, so x0 0 and x1 150 give spans of 64,
  // 64 and 22 pixels.
  for (int x = x0; x < x1; x += kSpanMax) {
    const int n = std::min(kSpanMax, x1 - x);
    if (job.fast) {
      job.fast(job, y, x, n);
    } else {
      GeneralSpan(job, y, x, n);
    }
  }
}

}  // namespace zarvo::platform::gfx
