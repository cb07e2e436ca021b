// Draw calls: vertex fetch and processing, primitive assembly (lists, strips, fans, culling,
// rectangles found in pairs of triangles), and the run of set-up, coverage and span loops over
// the target's rows, split between two cores when the draw is large.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"
#include "platform/gfx/vertex_fetch.h"
#include "platform/gfx/worker.h"

namespace zarvo::platform::gfx {

namespace {

// Draws of at least this many covered pixels (estimated) share their rows with a second core:
// a hand-over costs some 30 microseconds, worth it for general-loop pixels (several
// nanoseconds each) over a quarter screen, for fused-loop pixels only over several screens.
constexpr double kSplitPixels = 60000, kSplitFastPixels = 2000000;

std::uint64_t IndexCount(PrimitiveType type, std::uint32_t count) {
  const std::uint64_t n = count;
  switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return 2 * n;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return 3 * n;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
    default: return 0;
  }
}

double Winding(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
  return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
         (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
}

bool Culled(Cull cull, double winding) {
  // On screen, y grows downwards: a positive winding runs clockwise.
  return (cull == Cull::Cw && winding > 0) || (cull == Cull::Ccw && winding < 0);
}

// The two triangles (a, b, c) and (d, e, f) cover an axis-aligned rectangle, split along a
// diagonal they share, with attributes that are one plane over it: drawn as one rectangle.
bool FormRectangle(const std::vector<ScreenVertex>& v, const Assembled& t0, const Assembled& t1, Assembled& out) {
  // Find the vertex of each triangle that the other does not share.
  auto same = [&](std::uint32_t i, std::uint32_t j) {
    const ScreenVertex &a = v[i], &b = v[j];
    return i == j || (a.x == b.x && a.y == b.y && a.z == b.z && a.rhw == b.rhw && a.diffuse == b.diffuse &&
                      a.u == b.u && a.v == b.v);
  };
  int lone0 = -1, lone1 = -1, shared = 0;
  for (int i = 0; i < 3; ++i) {
    bool found = false;
    for (int j = 0; j < 3; ++j) found |= same(t0.v[i], t1.v[j]);
    if (found) {
      ++shared;
    } else {
      lone0 = i;
    }
  }
  for (int j = 0; j < 3; ++j) {
    bool found = false;
    for (int i = 0; i < 3; ++i) found |= same(t0.v[i], t1.v[j]);
    if (!found) lone1 = j;
  }
  if (shared != 2 || lone0 < 0 || lone1 < 0) return false;
  const ScreenVertex& r = v[t0.v[lone0]];
  const ScreenVertex& s = v[t1.v[lone1]];
  const ScreenVertex& p = v[t0.v[(lone0 + 1) % 3]];
  const ScreenVertex& q = v[t0.v[(lone0 + 2) % 3]];
  // p and q are opposite corners, r and s the other two.
  if (p.x == q.x || p.y == q.y) return false;
  const bool rOnP = r.x == p.x ? r.y == q.y : (r.x == q.x && r.y == p.y);
  const bool sOpposite = s.x == p.x + q.x - r.x && s.y == p.y + q.y - r.y;
  if (!rOnP || !sOpposite) return false;
  if (p.rhw != q.rhw || p.rhw != r.rhw || p.rhw != s.rhw) return false;
  auto planar = [](float pv, float qv, float rv, float sv) {
    return static_cast<double>(pv) + qv == static_cast<double>(rv) + sv;
  };
  if (!planar(p.z, q.z, r.z, s.z) || !planar(p.u, q.u, r.u, s.u) || !planar(p.v, q.v, r.v, s.v)) return false;
  for (int shift = 0; shift < 32; shift += 8) {
    auto c = [shift](const ScreenVertex& x) { return static_cast<int>((x.diffuse >> shift) & 0xFF); };
    if (c(p) + c(q) != c(r) + c(s)) return false;
  }
  out = {Assembled::Rectangle, {t0.v[0], t0.v[1], t0.v[2]}};
  return true;
}

struct AssemblyRules {
  Cull cull;
  bool rectangles;  // merge pairs into rectangles (solid fill only)
};

void AddTriangle(const std::vector<ScreenVertex>& v, AssemblyRules rules, std::uint32_t a, std::uint32_t b,
                 std::uint32_t c, std::vector<Assembled>& out) {
  const double w = Winding(v[a], v[b], v[c]);
  if (!(w != 0) || Culled(rules.cull, w)) return;  // degenerate, NaN or culled
  Assembled t{Assembled::Triangle, {a, b, c}};
  if (rules.rectangles && !out.empty() && out.back().kind == Assembled::Triangle) {
    Assembled rect;
    const Assembled& prev = out.back();
    if (FormRectangle(v, prev, t, rect)) {
      out.back() = rect;
      return;
    }
  }
  out.push_back(t);
}

void Assemble(PrimitiveType type, std::uint32_t count, const std::uint32_t* idx, AssemblyRules rules,
              const std::vector<ScreenVertex>& v, std::vector<Assembled>& out) {
  out.clear();
  switch (type) {
    case PrimitiveType::PointList:
      for (std::uint32_t i = 0; i < count; ++i) out.push_back({Assembled::Point, {idx[i], 0, 0}});
      break;
    case PrimitiveType::LineList:
      for (std::uint32_t i = 0; i < count; ++i) out.push_back({Assembled::Line, {idx[2 * i], idx[2 * i + 1], 0}});
      break;
    case PrimitiveType::LineStrip:
      for (std::uint32_t i = 0; i < count; ++i) out.push_back({Assembled::Line, {idx[i], idx[i + 1], 0}});
      break;
    case PrimitiveType::TriangleList:
      for (std::uint32_t i = 0; i < count; ++i) AddTriangle(v, rules, idx[3 * i], idx[3 * i + 1], idx[3 * i + 2], out);
      break;
    case PrimitiveType::TriangleStrip:
      for (std::uint32_t i = 0; i < count; ++i) {
        if (i % 2 == 0) {
          AddTriangle(v, rules, idx[i], idx[i + 1], idx[i + 2], out);
        } else {
          AddTriangle(v, rules, idx[i + 1], idx[i], idx[i + 2], out);
        }
      }
      break;
    case PrimitiveType::TriangleFan:
      for (std::uint32_t i = 0; i < count; ++i) AddTriangle(v, rules, idx[0], idx[i + 1], idx[i + 2], out);
      break;
  }
}

// Covered area estimate: bounding boxes within the clip rectangle.
double EstimatePixels(const std::vector<ScreenVertex>& v, const std::vector<Assembled>& prims, const Rect& clip) {
  double total = 0;
  for (const Assembled& p : prims) {
    if (p.kind == Assembled::Line || p.kind == Assembled::Point) continue;
    float x0 = v[p.v[0]].x, x1 = x0, y0 = v[p.v[0]].y, y1 = y0;
    for (int i = 1; i < 3; ++i) {
      x0 = std::min(x0, v[p.v[i]].x), x1 = std::max(x1, v[p.v[i]].x);
      y0 = std::min(y0, v[p.v[i]].y), y1 = std::max(y1, v[p.v[i]].y);
    }
    const double w = std::min<double>(x1, clip.right) - std::max<double>(x0, clip.left);
    const double h = std::min<double>(y1, clip.bottom) - std::max<double>(y0, clip.top);
    if (w > 0 && h > 0) total += w * h * (p.kind == Assembled::Triangle ? 0.5 : 1.0);
  }
  return total;
}

// Whether the fused loops will draw this (one colour, one 1/w): their pixels are cheap.
bool LikelyFused(const Pipeline& pipe, const std::vector<ScreenVertex>& v) {
  if (!pipe.fastEligible) return false;
  for (const ScreenVertex& x : v) {
    if (x.diffuse != v[0].diffuse || x.rhw != v[0].rhw) return false;
  }
  return true;
}

void DrawLine(PrimitiveJob& job, const ScreenVertex& a, const ScreenVertex& b, const Rect& band) {
  job.prim = SetupLine(a, b, job.pipe->flat);
  PrepareJob(job);
  RasteriseLine(a, b, band, ShadeSpan, &job);
}

void DrawPoint(PrimitiveJob& job, const ScreenVertex& v, const Rect& band) {
  const float half = job.pipe->pointSize / 2;
  job.prim = SetupPoint(v, job.pipe->pointSize, job.pipe->pointSprite);
  PrepareJob(job);
  RasteriseRect(v.x - half, v.y - half, v.x + half, v.y + half, band, ShadeSpan, &job);
}

void RenderBand(const Pipeline& pipe, const std::vector<ScreenVertex>& v, const std::vector<Assembled>& prims,
                const Rect& band) {
  PrimitiveJob job{&pipe, {}, {}, nullptr, nullptr, 0xFFFFFFFF, 0};
  for (const Assembled& p : prims) {
    const ScreenVertex &a = v[p.v[0]], &b = v[p.v[1]], &c = v[p.v[2]];
    switch (p.kind) {
      case Assembled::Point: DrawPoint(job, a, band); continue;
      case Assembled::Line: DrawLine(job, a, b, band); continue;
      default: break;
    }
    if (pipe.fill == Fill::Wireframe) {
      DrawLine(job, a, b, band);
      DrawLine(job, b, c, band);
      DrawLine(job, c, a, band);
      continue;
    }
    if (pipe.fill == Fill::Point) {
      for (const ScreenVertex* q : {&a, &b, &c}) DrawPoint(job, *q, band);
      continue;
    }
    job.prim = SetupTriangle(a, b, c, pipe.flat);
    PrepareJob(job);
    if (p.kind == Assembled::Rectangle) {
      const float left = std::min({a.x, b.x, c.x}), top = std::min({a.y, b.y, c.y});
      const float right = std::max({a.x, b.x, c.x}), bottom = std::max({a.y, b.y, c.y});
      if (job.fastRect) {
        const Rect pixels = RectPixels(left, top, right, bottom, band);
        if (!pixels.empty()) job.fastRect(job, pixels);
      } else {
        RasteriseRect(left, top, right, bottom, band, ShadeSpan, &job);
      }
    } else {
      RasteriseTriangle(a, b, c, band, ShadeSpan, &job);
    }
  }
}

}  // namespace

Result Device::drawVertices(PrimitiveType type, std::uint32_t primitiveCount, const std::uint8_t* vertices,
                            std::uint32_t vertexCount, std::uint32_t stride, const void* indices, Format indexFormat,
                            int baseVertex) {
  const std::uint64_t needed = IndexCount(type, primitiveCount);
  if (primitiveCount == 0 || needed == 0 || primitiveCount > caps_.maxPrimitiveCount || !vertices) {
    return Result::InvalidCall;
  }
  const VertexLayout layout = DescribeFvf(fvf_);
  if (!layout.valid || stride < static_cast<std::uint32_t>(layout.size)) return Result::InvalidCall;
  // Indices, checked against the vertices there are before anything is drawn.
  DrawScratch& scratch = *scratch_;
  scratch.indices.resize(needed);
  std::uint32_t lowest = 0, highest = static_cast<std::uint32_t>(needed - 1);
  if (indices) {
    lowest = 0xFFFFFFFFu, highest = 0;
    for (std::uint64_t i = 0; i < needed; ++i) {
      const std::int64_t index = (indexFormat == Format::Index32 ? static_cast<const std::uint32_t*>(indices)[i]
                                                                 : static_cast<const std::uint16_t*>(indices)[i]) +
                                 static_cast<std::int64_t>(baseVertex);
      if (index < 0 || index >= vertexCount) return Result::InvalidCall;
      scratch.indices[i] = static_cast<std::uint32_t>(index);
      lowest = std::min(lowest, scratch.indices[i]);
      highest = std::max(highest, scratch.indices[i]);
    }
  } else {
    if (needed > vertexCount) return Result::InvalidCall;
    for (std::uint64_t i = 0; i < needed; ++i) scratch.indices[i] = static_cast<std::uint32_t>(i);
  }
  ++drawCalls_;
  if (lost() || !renderTarget_) return Result::Ok;  // a lost device draws nothing, without failing
  // Only the vertices the indices use are processed; indices are made relative to the first.
  const Result processed = ProcessVertices(layout, vertices + static_cast<std::size_t>(lowest) * stride, stride,
                                           highest - lowest + 1, scratch.vertices);
  if (processed != Result::Ok) return processed;
  if (lowest) {
    for (std::uint32_t& i : scratch.indices) i -= lowest;
  }
  if (state_.dirtyBits) {
    Texture* bound[kDrawnStages] = {textures_[0].get(), textures_[1].get()};
    Validate({&state_, bound, renderTarget_.get(), depthStencil_.get(), &viewport_, forceGeneral_}, *pipeline_);
    state_.dirtyBits = 0;
  }
  const Pipeline& pipe = *pipeline_;
  if (pipe.clip.empty()) return Result::Ok;
  Assemble(type, primitiveCount, scratch.indices.data(), {pipe.cull, pipe.fill == Fill::Solid}, scratch.vertices,
           scratch.prims);
  if (scratch.prims.empty()) return Result::Ok;
  const Rect clip = pipe.clip;
  const double split = LikelyFused(pipe, scratch.vertices) ? kSplitFastPixels : kSplitPixels;
  if (secondCore_ && clip.height() >= 2 && EstimatePixels(scratch.vertices, scratch.prims, clip) >= split) {
    // Sampling copies are brought up to date here, so the two threads only read them.
    for (int k = 0; k < pipe.stageCount; ++k) {
      Texture* t = pipe.stage[k].texture;
      for (int level = 0; t && level < t->levelCount(); ++level) t->level(0, level)->texels();
    }
    // Eight bands dealt alternately, so cheap and costly parts of the picture spread over both.
    auto bands = [&](int phase) {
      constexpr int kBands = 8;
      for (int b = phase; b < kBands; b += 2) {
        const Rect band{clip.left, clip.top + clip.height() * b / kBands, clip.right,
                        clip.top + clip.height() * (b + 1) / kBands};
        if (!band.empty()) RenderBand(pipe, scratch.vertices, scratch.prims, band);
      }
    };
    RunOnTwoCores([&] { bands(0); }, [&] { bands(1); });
  } else {
    RenderBand(pipe, scratch.vertices, scratch.prims, clip);
  }
  renderTarget_->markWritten();
  return Result::Ok;
}

Result Device::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  if (!stream_ || streamStride_ == 0) return Result::InvalidCall;
  const std::uint64_t start = streamOffset_ + static_cast<std::uint64_t>(startVertex) * streamStride_;
  if (start > stream_->length()) return Result::InvalidCall;
  const auto available = static_cast<std::uint32_t>((stream_->length() - start) / streamStride_);
  return drawVertices(type, primitiveCount, stream_->bytes() + start, available, streamStride_, nullptr,
                      Format::Unknown, 0);
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t /*minIndex*/,
                                    std::uint32_t /*vertexCount*/, std::uint32_t startIndex,
                                    std::uint32_t primitiveCount) {
  if (!stream_ || streamStride_ == 0 || !indices_) return Result::InvalidCall;
  if (streamOffset_ > stream_->length()) return Result::InvalidCall;
  const Format format = indices_->desc().format;
  const std::uint64_t indexBytes = format == Format::Index32 ? 4 : 2;
  const std::uint64_t end = (startIndex + IndexCount(type, primitiveCount)) * indexBytes;
  if (end > indices_->length()) return Result::InvalidCall;
  const auto available = static_cast<std::uint32_t>((stream_->length() - streamOffset_) / streamStride_);
  return drawVertices(type, primitiveCount, stream_->bytes() + streamOffset_, available, streamStride_,
                      indices_->bytes() + startIndex * indexBytes, format, baseVertex);
}

Result Device::drawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                               std::uint32_t stride) {
  const std::uint64_t needed = IndexCount(type, primitiveCount);
  if (needed > 0xFFFFFFFFu) return Result::InvalidCall;
  return drawVertices(type, primitiveCount, static_cast<const std::uint8_t*>(vertices),
                      static_cast<std::uint32_t>(needed), stride, nullptr, Format::Unknown, 0);
}

Result Device::drawIndexedPrimitiveUp(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                      std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, std::uint32_t stride) {
  if (!indices || (indexFormat != Format::Index16 && indexFormat != Format::Index32)) return Result::InvalidCall;
  // User memory holds vertices minIndex .. minIndex + vertexCount - 1 of the caller's array.
  const std::uint64_t end = static_cast<std::uint64_t>(minIndex) + vertexCount;
  if (end > 0xFFFFFFFFu) return Result::InvalidCall;
  return drawVertices(type, primitiveCount, static_cast<const std::uint8_t*>(vertices),
                      static_cast<std::uint32_t>(end), stride, indices, indexFormat, 0);
}

}  // namespace zarvo::platform::gfx
