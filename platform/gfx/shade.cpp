// The general span loop: interpolation, sampling, the texture stages, the fragment tests and
// blending, each a function chosen by validation; and the per-primitive choice of mip levels,
// filters and fast loop.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/pipeline.h"

namespace zarvo::platform::gfx {
namespace {

// Texture-coordinate change per pixel, in level-0 texels, at the primitive's inside point.
double Footprint(const Primitive& p, int width, int height) {
  const Plane &u = p.attr[kU], &v = p.attr[kV];
  double dudx = u.dx, dudy = u.dy, dvdx = v.dx, dvdy = v.dy;
  if (p.perspective) {
    const Plane& w = p.attr[kRhw];
    const double q = w.at(p.cx, p.cy), uq = u.at(p.cx, p.cy), vq = v.at(p.cx, p.cy);
    if (!(q > 0)) return 1.0;
    dudx = (u.dx * q - uq * w.dx) / (q * q);
    dudy = (u.dy * q - uq * w.dy) / (q * q);
    dvdx = (v.dx * q - vq * w.dx) / (q * q);
    dvdy = (v.dy * q - vq * w.dy) / (q * q);
  }
  const double ax = dudx * width, bx = dvdx * height, ay = dudy * width, by = dvdy * height;
  return std::sqrt(std::max(ax * ax + bx * bx, ay * ay + by * by));
}

void ChooseLevels(const StageSetup& st, const Primitive& p, StageLevels& out) {
  Surface* base = st.texture->level(0, 0);
  double lod = 0;
  // The level of detail matters when mip levels are used or the two filters differ.
  if (st.mip != TexFilter::None || st.mag != st.min) {
    const double rho = Footprint(p, base->width(), base->height());
    lod = (rho > 0 && std::isfinite(rho) ? std::log2(rho) : 0.0) + st.lodBias;
    lod = std::isfinite(lod) ? std::clamp(lod, -64.0, 64.0) : 0.0;
  }
  const bool minifying = lod > 0;
  const TexFilter filter = minifying ? st.min : st.mag;
  out.linear = filter == TexFilter::Linear || filter == TexFilter::Anisotropic;
  out.fn = minifying ? st.minFn : st.magFn;
  const int last = st.texture->levelCount() - 1;
  const int first = std::clamp(st.maxMipLevel, 0, last);
  int level = first;
  out.twoLevels = false;
  if (st.mip != TexFilter::None && minifying) {
    if (st.mip == TexFilter::Point) {
      level = std::clamp(static_cast<int>(std::floor(lod + 0.5)), first, last);
    } else {
      level = std::clamp(static_cast<int>(std::floor(lod)), first, last);
      const int weight = static_cast<int>((lod - std::floor(lod)) * 256.0);
      if (level < last && level == static_cast<int>(std::floor(lod)) && weight > 0) {
        out.twoLevels = true;
        out.mipWeight = std::min(weight, 255);
        out.level[1] = st.texture->level(0, level + 1)->texels();
      }
    }
  }
  out.level[0] = st.texture->level(0, level)->texels();
  if (!p.perspective) {
    // Texel planes measured from a whole pixel near the primitive, so steps stay small.
    auto whole = [](double v) { return v > -1e7 && v < 1e7 ? static_cast<int>(v) : 0; };  // NaN: 0
    const int xr = whole(p.cx), yr = whole(p.cy);
    const Plane &u = p.attr[kU], &v = p.attr[kV];
    for (int i = 0; i < (out.twoLevels ? 2 : 1); ++i) {
      out.s[i] = MakeTexelPlane(u.a, u.dx, u.dy, out.level[i].width, xr, yr);
      out.t[i] = MakeTexelPlane(v.a, v.dx, v.dy, out.level[i].height, xr, yr);
    }
  }
}

void Interpolate(const Primitive& p, int y, int x0, int n, std::uint32_t* out) {
  if (p.constantColour) {
    std::fill(out, out + n, p.colour);
    return;
  }
  if (!p.perspective) {
    Stepper c[4];
    for (int k = 0; k < 4; ++k) c[k] = ColourStepper(p.attr[kBlue + k].at(x0, y), p.attr[kBlue + k].dx);
    for (int i = 0; i < n; ++i) {
      out[i] = ColourAt(c[0], i) | ColourAt(c[1], i) << 8 | ColourAt(c[2], i) << 16 | ColourAt(c[3], i) << 24;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    const double x = x0 + i, w = 1.0 / p.attr[kRhw].at(x, y);
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      const double c = std::floor(p.attr[kBlue + k].at(x, y) * w + 0.5);
      v |= static_cast<std::uint32_t>(c > 0 ? (c < 255 ? c : 255) : 0) << (8 * k);
    }
    out[i] = v;
  }
}

void SampleStage(const PrimitiveJob& job, int k, int y, int x0, int n, Fragments& f) {
  const StageSetup& st = job.pipe->stage[k];
  const StageLevels& lv = job.stage[k];
  TexelCoordinates(job, k, 0, y, x0, n, f.s[0], f.t[0]);
  lv.fn(lv.level[0], f.s[0], f.t[0], n, st.border, f.texel[k]);
  if (!lv.twoLevels) return;
  TexelCoordinates(job, k, 1, y, x0, n, f.s[1], f.t[1]);
  std::uint32_t* second = f.scratch[0];
  lv.fn(lv.level[1], f.s[1], f.t[1], n, st.border, second);
  const auto w = static_cast<std::uint32_t>(lv.mipWeight);
  for (int i = 0; i < n; ++i) {
    std::uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      r |= Lerp256((f.texel[k][i] >> shift) & 0xFF, (second[i] >> shift) & 0xFF, w) << shift;
    }
    f.texel[k][i] = r;
  }
}

// Runs the stages; returns the final colour.
const std::uint32_t* RunStages(const PrimitiveJob& job, int y, int x0, int n, Fragments& f) {
  const Pipeline& pipe = *job.pipe;
  const std::uint32_t* current = f.diffuse;
  for (int k = 0; k < pipe.stageCount; ++k) {
    const StageSetup& st = pipe.stage[k];
    const std::uint32_t* texel = pipe.whiteRow;
    if (st.texture) {
      SampleStage(job, k, y, x0, n, f);
      texel = f.texel[k];
    }
    auto resolve = [&](std::uint32_t arg, int slot) {
      return ResolveArg(arg, f.diffuse, current, texel, pipe.tfactorRow, pipe.zeroRow, f.scratch[slot], n);
    };
    std::uint32_t* out = f.stageOut[k & 1];
    std::memcpy(out, current, static_cast<std::size_t>(n) * 4);
    const OpInputs colourIn{{resolve(st.colourArg[0], 0), resolve(st.colourArg[1], 1), resolve(st.colourArg[2], 2)},
                            st.colourOp == TexOp::BlendDiffuseAlpha   ? f.diffuse
                            : st.colourOp == TexOp::BlendFactorAlpha  ? pipe.tfactorRow
                            : st.colourOp == TexOp::BlendCurrentAlpha ? current
                                                                      : texel};
    // The colour op's result must not feed the alpha op's arguments: compute both from `current`.
    std::uint32_t colourResult[kSpanMax];
    std::memcpy(colourResult, current, static_cast<std::size_t>(n) * 4);
    st.colourFn(colourIn, colourResult, n, 0x00FFFFFF);
    const OpInputs alphaIn{{resolve(st.alphaArg[0], 0), resolve(st.alphaArg[1], 1), resolve(st.alphaArg[2], 2)},
                           st.alphaOp == TexOp::BlendDiffuseAlpha   ? f.diffuse
                           : st.alphaOp == TexOp::BlendFactorAlpha  ? pipe.tfactorRow
                           : st.alphaOp == TexOp::BlendCurrentAlpha ? current
                                                                    : texel};
    st.alphaFn(alphaIn, out, n, 0xFF000000);
    for (int i = 0; i < n; ++i) out[i] = (out[i] & 0xFF000000u) | (colourResult[i] & 0x00FFFFFFu);
    current = out;
  }
  return current;
}

void GeneralSpan(const PrimitiveJob& job, int y, int x0, int n) {
  const Pipeline& pipe = *job.pipe;
  Fragments f;
  Interpolate(job.prim, y, x0, n, f.diffuse);
  const std::uint32_t* colour = RunStages(job, y, x0, n, f);
  std::memset(f.mask, 1, static_cast<std::size_t>(n));
  if (pipe.alphaTest) pipe.alphaTest(colour, f.mask, n, pipe.alphaRef);
  if (pipe.depthTest) {
    const Plane& z = job.prim.attr[kZ];
    for (int i = 0; i < n; ++i) f.z[i] = static_cast<float>(z.at(x0 + i, y));
    const int bytes = FormatBits(pipe.depth->format()) / 8;
    pipe.depthTest(pipe.depth->row(y) + x0 * bytes, f.z, f.mask, n);
  }
  const int bytes = FormatBits(pipe.target->format()) / 8;
  BlendAndWrite(pipe.blend, pipe.target->row(y) + x0 * bytes, colour, f.mask, n);
}

}  // namespace

void PrepareJob(PrimitiveJob& job) {
  const Pipeline& pipe = *job.pipe;
  for (int k = 0; k < pipe.stageCount; ++k) {
    if (pipe.stage[k].texture) ChooseLevels(pipe.stage[k], job.prim, job.stage[k]);
  }
  job.fast = nullptr;
  job.fastRect = nullptr;
  if (pipe.fastEligible) PickFastSpan(job);
}

void ShadeSpan(void* context, int y, int x0, int x1) {
  const auto& job = *static_cast<const PrimitiveJob*>(context);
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
