// Batches of pre-transformed quads (sprites, pasted images): axis-aligned quads of one colour go
// straight to set-up and the rectangle loops, without the vertex and assembly passes of a draw
// call, and a large batch shares its rows with the second core. Quads that are not such
// rectangles (rotated, shaded, other states) go through the general draw path one by one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"
#include "platform/gfx/vertex_fetch.h"
#include "platform/gfx/worker.h"

namespace zarvo::platform::gfx {
namespace {

// Batches covering at least this many pixels are split between the two cores.
constexpr double kSplitPixels = 150000;

// An axis-aligned quad: its first triangle (what set-up reads) and its edges.
struct RectQuad {
  ScreenVertex a, b, c;
  float left, top, right, bottom;
};

ScreenVertex LoadVertex(const VertexLayout& layout, const std::uint8_t* v) {
  ScreenVertex s;
  std::memcpy(&s.x, v, 16);  // x, y, z, 1/w
  if (layout.diffuse >= 0) std::memcpy(&s.diffuse, v + layout.diffuse, 4);
  if (layout.texCoordSets > 0) {
    std::memcpy(&s.u, v + layout.texCoord[0], 4);
    if (layout.texCoordSize[0] >= 2) std::memcpy(&s.v, v + layout.texCoord[0] + 4, 4);
  }
  return s;
}

enum class QuadKind { Rectangle, Hidden, General };

// Whether the quad (top-left, top-right, bottom-left, bottom-right) is a rectangle the
// assembler would merge from its two triangles, one that draws nothing (culled or empty), or
// something else.
QuadKind Classify(const ScreenVertex* v, Cull cull) {
  const bool axisAligned = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
  const bool flatAttributes = v[0].u == v[2].u && v[1].u == v[3].u && v[0].v == v[1].v && v[2].v == v[3].v;
  bool same = true;
  for (int i = 1; i < 4; ++i) same &= v[i].diffuse == v[0].diffuse && v[i].rhw == v[0].rhw && v[i].z == v[0].z;
  if (!axisAligned || !flatAttributes || !same) return QuadKind::General;
  const double winding = (static_cast<double>(v[1].x) - v[0].x) * (static_cast<double>(v[2].y) - v[0].y);
  if (!(winding != 0)) return QuadKind::Hidden;
  const bool culled = (cull == Cull::Cw && winding > 0) || (cull == Cull::Ccw && winding < 0);
  return culled ? QuadKind::Hidden : QuadKind::Rectangle;
}

// Pixels of a rectangle before clipping.
Rect UnclippedPixels(const RectQuad& q) {
  constexpr int kFar = 1 << 23;
  return RectPixels(q.left, q.top, q.right, q.bottom, {-kFar, -kFar, kFar, kFar});
}

bool SameAttributes(const ScreenVertex& p, const ScreenVertex& q) {
  return p.u == q.u && p.v == q.v && p.diffuse == q.diffuse && p.z == q.z && p.rhw == q.rhw;
}

// Whether `q` is `was` moved by whole pixels (dx, dy) with nothing else changed: then its set-up
// is the same one with the texel planes' reference pixel moved along.
bool MovedBy(const RectQuad& was, const RectQuad& q, int& dx, int& dy) {
  const double mx = static_cast<double>(q.a.x) - was.a.x, my = static_cast<double>(q.a.y) - was.a.y;
  if (!(std::fabs(mx) < 1 << 22 && std::fabs(my) < 1 << 22) || mx != std::floor(mx) || my != std::floor(my)) {
    return false;
  }
  const bool sameShape = static_cast<double>(q.b.x) - q.a.x == static_cast<double>(was.b.x) - was.a.x &&
                         static_cast<double>(q.c.y) - q.a.y == static_cast<double>(was.c.y) - was.a.y;
  if (!sameShape || !SameAttributes(q.a, was.a) || !SameAttributes(q.b, was.b) || !SameAttributes(q.c, was.c)) {
    return false;
  }
  dx = static_cast<int>(mx);
  dy = static_cast<int>(my);
  return true;
}

void MoveTexelPlanes(PrimitiveJob& job, int dx, int dy) {
  for (StageLevels& stage : job.stage) {
    for (int i = 0; i < 2; ++i) {
      stage.s[i].xr += dx, stage.s[i].yr += dy;
      stage.t[i].xr += dx, stage.t[i].yr += dy;
    }
  }
}

// The rectangles of a run, within one band of rows, in order. A rectangle that is the previous
// one moved by whole pixels (sprites of one image) reuses its set-up.
void RenderRects(const Pipeline& pipe, const std::vector<RectQuad>& quads, const Rect& band) {
  PrimitiveJob job{&pipe, {}, {}, nullptr, nullptr, 0xFFFFFFFF, 0};
  const RectQuad* last = nullptr;  // whose set-up `job` holds (fused loops only)
  Rect lastPixels;
  for (const RectQuad& q : quads) {
    int dx = 0, dy = 0;
    if (last != nullptr && MovedBy(*last, q, dx, dy)) {
      lastPixels = {lastPixels.left + dx, lastPixels.top + dy, lastPixels.right + dx, lastPixels.bottom + dy};
      MoveTexelPlanes(job, dx, dy);
      last = &q;
      const Rect pixels = Intersect(lastPixels, band);
      if (!pixels.empty()) job.fastRect(job, pixels);
      continue;
    }
    last = nullptr;
    if (Intersect(UnclippedPixels(q), band).empty()) continue;  // also outside the guard band
    job.prim = SetupTriangle(q.a, q.b, q.c, pipe.flat);
    PrepareJob(job);
    if (job.fastRect) {
      lastPixels = UnclippedPixels(q);
      last = &q;
      job.fastRect(job, Intersect(lastPixels, band));
    } else {
      RasteriseRect(q.left, q.top, q.right, q.bottom, band, ShadeSpan, &job);
    }
  }
}

double CoveredPixels(const std::vector<RectQuad>& quads, const Rect& clip) {
  double total = 0;
  for (const RectQuad& q : quads) {
    const double w = std::min<double>(q.right, clip.right) - std::max<double>(q.left, clip.left);
    const double h = std::min<double>(q.bottom, clip.bottom) - std::max<double>(q.top, clip.top);
    if (w > 0 && h > 0) total += w * h;
  }
  return total;
}

}  // namespace

Result Device::drawQuads(const void* vertices, std::uint32_t quadCount, std::uint32_t stride) {
  const VertexLayout layout = DescribeFvf(fvf_);
  if (vertices == nullptr || quadCount == 0 || !layout.valid || stride < static_cast<std::uint32_t>(layout.size)) {
    return Result::InvalidCall;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  const std::size_t quadBytes = static_cast<std::size_t>(stride) * 4;
  auto drawOne = [&](std::uint32_t q) {
    return drawVertices(PrimitiveType::TriangleStrip, 2, bytes + q * quadBytes, 4, stride, nullptr, Format::Unknown, 0);
  };
  if (state_.dirtyBits && renderTarget_) {
    Texture* bound[kDrawnStages] = {textures_[0].get(), textures_[1].get()};
    Validate({&state_, bound, renderTarget_.get(), depthStencil_.get(), &viewport_, forceGeneral_}, *pipeline_);
    state_.dirtyBits = 0;
  }
  const Pipeline& pipe = *pipeline_;
  const bool straight = layout.position == fvf::XyzRhw && renderTarget_ && !lost() && pipe.fastEligible &&
                        pipe.fill == Fill::Solid && !pipe.clip.empty();
  if (!straight) {
    for (std::uint32_t q = 0; q < quadCount; ++q) {
      if (const Result r = drawOne(q); r != Result::Ok) return r;
    }
    return Result::Ok;
  }

  static std::vector<RectQuad> run;  // reused: draws happen on the device's one thread
  auto flush = [&] {
    if (run.empty()) return;
    const Rect clip = pipe.clip;
    if (secondCore_ && clip.height() >= 2 && CoveredPixels(run, clip) >= kSplitPixels) {
      for (int k = 0; k < pipe.stageCount; ++k) {
        Texture* t = pipe.stage[k].texture;
        for (int level = 0; t && level < t->levelCount(); ++level) t->level(0, level)->texels();
      }
      const int middle = clip.top + clip.height() / 2;
      RunOnTwoCores([&] { RenderRects(pipe, run, {clip.left, clip.top, clip.right, middle}); },
                    [&] { RenderRects(pipe, run, {clip.left, middle, clip.right, clip.bottom}); });
    } else {
      RenderRects(pipe, run, clip);
    }
    run.clear();
  };
  drawCalls_ += 1;
  for (std::uint32_t q = 0; q < quadCount; ++q) {
    ScreenVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = LoadVertex(layout, bytes + q * quadBytes + static_cast<std::size_t>(i) * stride);
    switch (Classify(v, pipe.cull)) {
      case QuadKind::Hidden: break;
      case QuadKind::Rectangle:
        run.push_back({v[0], v[1], v[2], std::min(v[0].x, v[1].x), std::min(v[0].y, v[2].y), std::max(v[0].x, v[1].x),
                       std::max(v[0].y, v[2].y)});
        break;
      case QuadKind::General:
        flush();
        drawOne(q);
        --drawCalls_;  // counted once for the whole batch
        break;
    }
  }
  flush();
  renderTarget_->markWritten();
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
