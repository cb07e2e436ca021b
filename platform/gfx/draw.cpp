// Draw calls: vertex fetch and processing, primitive assembly (lists, strips, fans, clipping,
// culling, fill modes, rectangles found in pairs of triangles), and the batch of assembled
// primitives that set-up, coverage and the span loops run over, split between two cores by
// rows when it is large.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/gfx/device.h"
#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"
#include "platform/gfx/vertex_fetch.h"
#include "platform/gfx/worker.h"

namespace zarvo::platform::gfx {

namespace {

// Estimated costs, in nanoseconds, that decide whether a batch is worth a second core (a
// hand-over costs some 30 microseconds): set-up per primitive, and per covered pixel on the
// fused 2D loops, the fused 3D loops and the general loops.
constexpr double kPrimitiveCost = 150, kFast2dPixelCost = 0.3, kFast3dPixelCost = 3, kGeneralPixelCost = 15;
constexpr double kSplitCost = 80000;
// A batch is run when it holds this many vertices (so it stays in the caches).
constexpr std::size_t kBatchVertices = 4 * Device::kQuadsPerBatch;

std::atomic<Device*> g_pending{nullptr};  // the device whose batch holds draws not yet run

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
bool FormRectangle(const ScreenVertices& v, const Assembled& t0, const Assembled& t1, bool textured,
                   Assembled& out) {
  // Find the vertex of each triangle that the other does not share.
  auto same = [&](std::uint32_t i, std::uint32_t j) {
    const ScreenVertex &a = v[i], &b = v[j];
    return i == j || (a.x == b.x && a.y == b.y && a.z == b.z && a.rhw == b.rhw && a.diffuse == b.diffuse &&
                      (!textured || (a.tex[0][0] == b.tex[0][0] && a.tex[0][1] == b.tex[0][1])));
  };
  bool match[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) match[i][j] = same(t0.v[i], t1.v[j]);
  }
  int lone0 = -1, lone1 = -1, shared = 0;
  for (int i = 0; i < 3; ++i) {
    if (match[i][0] || match[i][1] || match[i][2]) {
      ++shared;
    } else {
      lone0 = i;
    }
  }
  for (int j = 0; j < 3; ++j) {
    if (!match[0][j] && !match[1][j] && !match[2][j]) lone1 = j;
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
  if (!planar(p.z, q.z, r.z, s.z)) return false;
  for (int c = 0; textured && c < 2; ++c) {
    if (!planar(p.tex[0][c], q.tex[0][c], r.tex[0][c], s.tex[0][c])) return false;
  }
  for (int shift = 0; shift < 32; shift += 8) {
    auto c = [shift](const ScreenVertex& x) { return static_cast<int>((x.diffuse >> shift) & 0xFF); };
    if (c(p) + c(q) != c(r) + c(s)) return false;
  }
  out = {Assembled::Rectangle, 0, {t0.v[0], t0.v[1], t0.v[2]}, 0, 0};
  return true;
}

// Rows a primitive can touch: [top, bottom] in pixel coordinates (inclusive, unclipped).
void SetRows(const ScreenVertices& v, Assembled& p) {
  if (p.kind == Assembled::Point) {
    const float half = v[p.v[0]].pointSize / 2 + 1;
    p.top = v[p.v[0]].y - half;
    p.bottom = v[p.v[0]].y + half;
    return;
  }
  const int corners = p.kind == Assembled::Line ? 2 : 3;
  float top = v[p.v[0]].y, bottom = top;
  for (int i = 1; i < corners; ++i) {
    top = std::min(top, v[p.v[i]].y);
    bottom = std::max(bottom, v[p.v[i]].y);
  }
  p.top = top - 1;  // lines and snapping reach a little beyond
  p.bottom = bottom + 1;
}

struct AssemblyRules {
  Cull cull;
  Fill fill;
  bool rectangles;          // merge pairs into rectangles (screen vertices, one texture, solid fill)
  bool textured;            // stage 0 samples (rectangles compare its coordinates)
  bool flat;                // clipped vertices take the first vertex's colours
  const VertexSetup* clip;  // transformed draws: clipping against the view volume
};

// User memory as stream 0; false when the layout reads another stream or a vertex does not fit
// the stride.
bool UserMemoryStreams(const VertexLayout& l, const void* vertices, std::uint32_t stride, StreamData* streams) {
  for (int s = 1; s < kMaxStreams; ++s) {
    if (l.extent[static_cast<std::size_t>(s)] != 0) return false;
  }
  if (!vertices || stride < static_cast<std::uint32_t>(l.extent[0])) return false;
  streams[0] = {static_cast<const std::uint8_t*>(vertices), stride};
  return true;
}

AssemblyRules Rules(const DeviceState& state, const Pipeline& pipe, const VertexLayout& l, const VertexSetup& setup) {
  const auto fill = static_cast<Fill>(state.render[rs::FillMode]);
  const bool textured = pipe.stageCount > 0 && pipe.stage[0].texture;
  return {static_cast<Cull>(state.render[rs::CullMode]),
          fill,
          l.pretransformed && fill == Fill::Solid && pipe.stageCount <= 1 && !pipe.specularRow && !pipe.fog &&
              !(textured && pipe.stage[0].projected),
          textured,
          pipe.flat,
          l.pretransformed ? nullptr : &setup};
}

// Marks (in `drawn`, from batch vertex `first` on) the vertices whose attributes the
// assembler and set-up may read for a triangle draw: the corners of every triangle that is
// neither wholly outside one plane of the view volume nor, lying inside it, culled or
// degenerate (the assembler's own tests). Those it drops are never read.
void MarkDrawnVertices(PrimitiveType type, std::uint32_t count, const std::uint32_t* idx, const VertexArrays& v,
                       Cull cull, std::uint32_t first, std::vector<std::uint8_t>& drawn) {
  auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::uint32_t oa = v.clip[a].outside, ob = v.clip[b].outside, oc = v.clip[c].outside;
    if (oa & ob & oc) return;
    if (!(oa | ob | oc)) {
      const double winding = Winding(v.screen[a], v.screen[b], v.screen[c]);
      if (!(winding != 0) || Culled(cull, winding)) return;
    }
    drawn[a - first] = drawn[b - first] = drawn[c - first] = 1;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    switch (type) {
      case PrimitiveType::TriangleList: triangle(idx[3 * i], idx[3 * i + 1], idx[3 * i + 2]); break;
      case PrimitiveType::TriangleStrip:
        if (i % 2 == 0) {
          triangle(idx[i], idx[i + 1], idx[i + 2]);
        } else {
          triangle(idx[i + 1], idx[i], idx[i + 2]);
        }
        break;
      default: triangle(idx[0], idx[i + 1], idx[i + 2]); break;  // fans
    }
  }
}

bool IsTriangles(PrimitiveType type) {
  return type == PrimitiveType::TriangleList || type == PrimitiveType::TriangleStrip ||
         type == PrimitiveType::TriangleFan;
}

// Turns one draw's primitives into assembled ones, appended to the batch.
class Assembler {
 public:
  Assembler(DrawBatch& batch, const AssemblyRules& rules) : batch_(batch), rules_(rules) {}

  // Quads of four vertices from `first` on, each the strip (a, b, c), (c, b, d): what the
  // triangle list of those indices gives, with a quad that makes a rectangle merged at once.
  void quads(std::uint32_t count, std::uint32_t first) {
    for (std::uint32_t v = first; v < first + 4 * count; v += 4) {
      if (rectangle(v)) continue;
      triangle(v, v + 1, v + 2);
      triangle(v + 2, v + 1, v + 3);
    }
  }

  // A quad read as a rectangle, unless a triangle of this draw left unmerged comes before it
  // (which the quad's first triangle may merge with): false then, and nothing appended.
  bool quadRect(const QuadRect& r) {
    if (afterTriangle()) return false;
    const auto index = static_cast<std::uint32_t>(batch_.rects.size());
    batch_.rects.push_back(r);
    batch_.prims.push_back({Assembled::QuadRect, 0, {index, index, index}, std::min(r.ya, r.yb) - 1,
                            std::max(r.ya, r.yb) + 1});
    return true;
  }

  void run(PrimitiveType type, std::uint32_t count, const std::uint32_t* idx) {
    switch (type) {
      case PrimitiveType::PointList:
        for (std::uint32_t i = 0; i < count; ++i) point(idx[i]);
        break;
      case PrimitiveType::LineList:
        for (std::uint32_t i = 0; i < count; ++i) line(idx[2 * i], idx[2 * i + 1]);
        break;
      case PrimitiveType::LineStrip:
        for (std::uint32_t i = 0; i < count; ++i) line(idx[i], idx[i + 1]);
        break;
      case PrimitiveType::TriangleList:
        for (std::uint32_t i = 0; i < count; ++i) triangle(idx[3 * i], idx[3 * i + 1], idx[3 * i + 2]);
        break;
      case PrimitiveType::TriangleStrip:
        for (std::uint32_t i = 0; i < count; ++i) {
          if (i % 2 == 0) {
            triangle(idx[i], idx[i + 1], idx[i + 2]);
          } else {
            triangle(idx[i + 1], idx[i], idx[i + 2]);
          }
        }
        break;
      case PrimitiveType::TriangleFan:
        for (std::uint32_t i = 0; i < count; ++i) triangle(idx[0], idx[i + 1], idx[i + 2]);
        break;
    }
  }

 private:
  std::uint8_t flags(bool ccw) const {
    return static_cast<std::uint8_t>((ccw ? Assembled::Ccw : 0) | (rules_.clip ? Assembled::Perspective : 0));
  }
  const ScreenVertices& screen() const { return batch_.vertices.screen; }
  bool outside(std::uint32_t i) const { return rules_.clip && batch_.vertices.clip[i].outside != 0; }

  void push(Assembled p) {
    SetRows(screen(), p);
    batch_.prims.push_back(p);
  }

  void point(std::uint32_t a) {
    if (outside(a)) return;
    push({Assembled::Point, flags(false), {a, a, a}, 0, 0});
  }

  void line(std::uint32_t a, std::uint32_t b, std::uint32_t shade, bool ccw) {
    if (rules_.clip && !ClipLine(batch_.vertices, a, b, *rules_.clip)) return;
    push({Assembled::Line, flags(ccw), {a, b, shade}, 0, 0});
  }
  void line(std::uint32_t a, std::uint32_t b) { line(a, b, a, false); }

  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    ClippedPolygon poly{3, {a, b, c}, {true, true, true}};
    double winding;
    if (rules_.clip && (outside(a) || outside(b) || outside(c))) {
      const std::size_t before = screen().size();
      ClipTriangle(batch_.vertices, a, b, c, *rules_.clip, poly);
      if (poly.count == 0) return;
      if (rules_.flat) {
        for (std::size_t i = before; i < screen().size(); ++i) {
          batch_.vertices.screen[i].diffuse = screen()[a].diffuse;
          batch_.vertices.screen[i].specular = screen()[a].specular;
        }
      }
      winding = PolygonWinding(poly);
    } else {
      winding = Winding(screen()[a], screen()[b], screen()[c]);
    }
    if (!(winding != 0) || Culled(rules_.cull, winding)) return;  // degenerate, NaN or culled
    const bool ccw = winding < 0;
    switch (rules_.fill) {
      case Fill::Point:
        for (std::uint32_t v : {a, b, c}) point(v);
        return;
      case Fill::Wireframe:
        for (int i = 0; i < poly.count; ++i) {
          if (poly.original[i]) line(poly.v[i], poly.v[(i + 1) % poly.count], a, ccw);
        }
        return;
      default:
        for (int i = 1; i + 1 < poly.count; ++i) {
          add({Assembled::Triangle, flags(ccw), {poly.v[0], poly.v[i], poly.v[i + 1]}, 0, 0});
        }
        return;
    }
  }

  // Appends the rectangle of the quad from vertex v when both its triangles are kept and
  // merge; false (nothing appended) otherwise. After a triangle left unmerged the list would
  // try to merge that one with the quad's first triangle: those go the general way.
  bool rectangle(std::uint32_t v) {
    if (!rules_.rectangles || rules_.clip || rules_.fill != Fill::Solid || afterTriangle()) return false;
    const Assembled t0{Assembled::Triangle, 0, {v, v + 1, v + 2}, 0, 0};
    const Assembled t1{Assembled::Triangle, 0, {v + 2, v + 1, v + 3}, 0, 0};
    for (const Assembled& t : {t0, t1}) {
      const double winding = Winding(screen()[t.v[0]], screen()[t.v[1]], screen()[t.v[2]]);
      if (!(winding != 0) || Culled(rules_.cull, winding)) return false;
    }
    Assembled rect;
    if (!FormRectangle(screen(), t0, t1, rules_.textured, rect)) return false;
    push(rect);
    return true;
  }

  bool afterTriangle() const {
    return batch_.prims.size() > first_ && batch_.prims.back().kind == Assembled::Triangle;
  }

  double PolygonWinding(const ClippedPolygon& poly) const {
    const ScreenVertex& o = screen()[poly.v[0]];
    double sum = 0;
    for (int i = 1; i + 1 < poly.count; ++i) sum += Winding(o, screen()[poly.v[i]], screen()[poly.v[i + 1]]);
    return sum;
  }

  void add(const Assembled& t) {
    auto& prims = batch_.prims;
    if (rules_.rectangles && prims.size() > first_ && prims.back().kind == Assembled::Triangle) {
      Assembled rect;
      if (FormRectangle(screen(), prims.back(), t, rules_.textured, rect)) {
        SetRows(screen(), rect);
        prims.back() = rect;
        return;
      }
    }
    push(t);
  }

  DrawBatch& batch_;
  AssemblyRules rules_;
  std::size_t first_ = batch_.prims.size();  // this draw's first primitive
};

// Runs what the job's loop gathered across the primitive's rows.
void Finish(const PrimitiveJob& job) {
  if (job.finish) job.finish(job);
}

void DrawLine(PrimitiveJob& job, const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& shade,
              bool perspective, const Rect& band) {
  SetupLine(*job.pipe, a, b, shade, perspective, job.prim);
  PrepareJob(job);
  RasteriseLine(a, b, band, ShadeSpan, &job);
  Finish(job);
}

void DrawPoint(PrimitiveJob& job, const ScreenVertex& v, const Rect& band) {
  const float size = v.pointSize, half = size / 2;
  SetupPoint(*job.pipe, v, size, job.pipe->pointSprite, job.prim);
  PrepareJob(job);
  RasteriseRect(v.x - half, v.y - half, v.x + half, v.y + half, band, ShadeSpan, &job);
  Finish(job);
}

// The set-up of rectangle p from that of rectangle `last` which `job` holds, when p is `last`
// moved with nothing else changed (sprites of one image); false when it must be set up anew.
bool MoveRectangle(const ScreenVertices& v, const Assembled& last, const Assembled& p, PrimitiveJob& job) {
  for (int i = 0; i < 3; ++i) {
    if (!SameAttributes(*job.pipe, v[last.v[i]], v[p.v[i]])) return false;
  }
  if (!MoveTriangle(*job.pipe, v[p.v[0]], v[p.v[1]], v[p.v[2]], job.prim)) return false;
  MoveTexelPlanes(job);
  return true;
}

// Draws the pixels of a rectangle from left, top to right, bottom within the band, with the
// primitive's set-up in `job`.
void DrawRectangle(PrimitiveJob& job, float left, float top, float right, float bottom, const Rect& band) {
  if (job.fastRect) {
    const Rect pixels = RectPixels(left, top, right, bottom, band);
    if (!pixels.empty()) job.fastRect(job, pixels);
  } else {
    RasteriseRect(left, top, right, bottom, band, ShadeSpan, &job);
  }
  Finish(job);
}

// Draws a QuadRect within the band, its set-up moved from that of `last` (which `job` holds)
// when only the position changed. Returns the QuadRect whose set-up a fused loop can reuse.
const QuadRect* DrawQuadRect(PrimitiveJob& job, const QuadRect& r, const QuadRect* last, const Rect& band) {
  if (!last || !SameQuadAttributes(*last, r) || !MoveQuadRect(job, r)) {
    SetupTriangle(*job.pipe, QuadCorner(r, 0), QuadCorner(r, 1), QuadCorner(r, 2), false, job.prim);
    PrepareJob(job);
  }
  DrawRectangle(job, std::min(r.xa, r.xb), std::min(r.ya, r.yb), std::max(r.xa, r.xb), std::max(r.ya, r.yb), band);
  return job.fastRect ? &r : nullptr;
}

// A triangle set up only once coverage finds a pixel of it in the band: small and thin ones
// often have none there.
struct CoveredTriangle {
  PrimitiveJob& job;
  const ScreenVertex &a, &b, &c;
  bool perspective;
  bool ready = false;
};

void SetUpOnFirstSpan(void* context, int y, int x0, int x1) {
  auto& t = *static_cast<CoveredTriangle*>(context);
  if (!t.ready) {
    SetupTriangle(*t.job.pipe, t.a, t.b, t.c, t.perspective, t.job.prim);
    PrepareJob(t.job);
    t.ready = true;
  }
  ShadeSpan(&t.job, y, x0, x1);
}

void RenderBand(const Pipeline& pipe, const DrawBatch& batch, const Rect& band) {
  const ScreenVertices& v = batch.vertices.screen;
  PixelList gathered;
  PrimitiveJob job{&pipe, {}, {}, nullptr, nullptr, nullptr, nullptr, &gathered, 0xFFFFFFFF, 0};
  const Assembled* last = nullptr;     // the rectangle whose set-up `job` holds, drawn by a fused loop
  const QuadRect* lastQuad = nullptr;  // the same for QuadRects
  for (const Assembled& p : batch.prims) {
    if (!(p.bottom >= band.top && p.top <= band.bottom)) continue;  // also NaN
    job.stencil = p.flags & Assembled::Ccw ? &pipe.stencilBack : &pipe.stencilFront;
    if (p.kind == Assembled::QuadRect) {
      last = nullptr;
      lastQuad = DrawQuadRect(job, batch.rects[p.v[0]], lastQuad, band);
      continue;
    }
    lastQuad = nullptr;
    const bool perspective = (p.flags & Assembled::Perspective) != 0;
    const ScreenVertex &a = v[p.v[0]], &b = v[p.v[1]], &c = v[p.v[2]];
    if (p.kind == Assembled::Point || p.kind == Assembled::Line) {
      last = nullptr;  // the job now holds their set-up
      if (p.kind == Assembled::Point) {
        DrawPoint(job, a, band);
      } else {
        DrawLine(job, a, b, c, perspective, band);
      }
      continue;
    }
    const bool rectangle = p.kind == Assembled::Rectangle;
    if (!rectangle) {
      last = nullptr;
      CoveredTriangle triangle{job, a, b, c, perspective};
      RasteriseTriangle(a, b, c, band, SetUpOnFirstSpan, &triangle);
      if (triangle.ready) Finish(job);
      continue;
    }
    if (!last || !MoveRectangle(v, *last, p, job)) {
      SetupTriangle(pipe, a, b, c, perspective, job.prim);
      PrepareJob(job);
    }
    last = job.fastRect ? &p : nullptr;
    DrawRectangle(job, std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                  std::max({a.y, b.y, c.y}), band);
  }
}

double PixelCost(const Pipeline& pipe) {
  return pipe.fastEligible ? kFast2dPixelCost : pipe.fast3dEligible ? kFast3dPixelCost : kGeneralPixelCost;
}

// The batch's rows in up to `pieces` bands of about equal estimated work: one band (the whole
// clip rectangle) when the batch is too small to be worth a second core.
std::vector<Rect> SplitRows(const Pipeline& pipe, const DrawBatch& batch, const Rect& clip, int pieces) {
  if (pieces < 2 || clip.height() < 2) return {clip};
  const ScreenVertices& v = batch.vertices.screen;
  std::vector<double> change(static_cast<std::size_t>(clip.height()) + 1, 0.0);
  const double pixelCost = PixelCost(pipe);
  double total = 0;
  for (const Assembled& p : batch.prims) {
    auto row = [&clip](float v) {  // within the clip rows; NaN gives the top
      return v > static_cast<float>(clip.top) ? (v < static_cast<float>(clip.bottom) ? static_cast<int>(v) : clip.bottom)
                                              : clip.top;
    };
    const int y0 = row(p.top), y1 = row(p.bottom);
    if (y1 <= y0) continue;
    double width = 1;
    if (p.kind == Assembled::QuadRect) {
      const QuadRect& r = batch.rects[p.v[0]];
      width = std::clamp<double>(std::max(r.xa, r.xb), clip.left, clip.right) -
              std::clamp<double>(std::min(r.xa, r.xb), clip.left, clip.right) + 1;
    } else if (p.kind != Assembled::Point) {
      float left = v[p.v[0]].x, right = left;
      for (int i = 1; i < 3; ++i) left = std::min(left, v[p.v[i]].x), right = std::max(right, v[p.v[i]].x);
      width = std::clamp<double>(right, clip.left, clip.right) - std::clamp<double>(left, clip.left, clip.right) + 1;
    } else {
      width = v[p.v[0]].pointSize + 1;
    }
    const double area = width * (y1 - y0) * (p.kind == Assembled::Triangle ? 0.5 : 1.0);
    const double cost = kPrimitiveCost + area * pixelCost;
    total += cost;
    change[static_cast<std::size_t>(y0 - clip.top)] += cost / (y1 - y0);
    change[static_cast<std::size_t>(y1 - clip.top)] -= cost / (y1 - y0);
  }
  if (total < kSplitCost) return {clip};
  std::vector<Rect> bands;
  double rate = 0, sum = 0;
  int top = clip.top;
  for (int y = clip.top; y < clip.bottom; ++y) {
    rate += change[static_cast<std::size_t>(y - clip.top)];
    sum += rate;
    if (sum >= total * static_cast<double>(bands.size() + 1) / pieces && y + 1 < clip.bottom) {
      bands.push_back({clip.left, top, clip.right, y + 1});
      top = y + 1;
    }
  }
  bands.push_back({clip.left, top, clip.right, clip.bottom});
  return bands;
}

// Set while a thread runs a batch: sampling copies refreshed from there must not run the
// batch again.
thread_local bool t_rendering = false;
struct Rendering {
  Rendering() : before(t_rendering) { t_rendering = true; }
  ~Rendering() { t_rendering = before; }
  bool before;
};

void RenderRows(const Pipeline& pipe, const DrawBatch& batch, const Rect& band) {
  const Rendering rendering;
  RenderBand(pipe, batch, band);
}

// A batch shared by its bands: each thread takes the next band not yet taken until none is
// left, so neither waits on the other's estimate, and the drawing thread never waits for a
// helper that has not woken up yet (it draws that helper's share itself).
constexpr int kBandsPerBatch = 8;

}  // namespace

struct SharedRows {
  std::vector<Rect> bands;
  std::atomic<int> next{0}, done{0};
  // Draws bands until every band is taken. A helper that wakes late takes none and touches
  // neither the batch nor its pipeline.
  void draw(const Pipeline& pipe, const DrawBatch& batch) {
    const int count = static_cast<int>(bands.size());
    for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count; i = next.fetch_add(1, std::memory_order_relaxed)) {
      RenderRows(pipe, batch, bands[static_cast<std::size_t>(i)]);
      done.fetch_add(1, std::memory_order_release);
    }
  }
  void waitUntilDrawn() const {
    const int count = static_cast<int>(bands.size());
    for (int spins = 0; done.load(std::memory_order_acquire) < count; ++spins) {
      if (spins > 64) std::this_thread::yield();
    }
  }
};

void FlushPendingDraws() {
  if (t_rendering || OnHelperThread()) return;
  if (Device* device = g_pending.load(std::memory_order_acquire)) device->flushDraws();
}

void Device::flushDraws() {
  if (g_pending.load(std::memory_order_acquire) != this) return;  // nothing collected or running
  runBatch(true);
  g_pending.store(nullptr, std::memory_order_release);
}

void Device::runCollected() {
  if (g_pending.load(std::memory_order_acquire) == this) runBatch(false);
}

void Device::finishRunning() {
  if (!runningRows_) return;
  runningRows_->draw(*runningPipeline_, *running_);
  runningRows_->waitUntilDrawn();
  runningRows_.reset();
}

// Runs the collected batch in bands. With a second core, the helper thread starts on them and
// this thread goes back to the caller (collecting the next batch's vertices meanwhile), or with
// `wait` draws bands alongside it. The next batch first draws what is left of this one and waits
// for the helper's band, so every pixel sees its draws in order. With `wait`, returns only when
// everything is drawn.
void Device::runBatch(bool wait) {
  DrawBatch& batch = *batch_;
  if (batch.prims.empty()) {
    batch.rects.clear();
    batch.vertices.screen.clear();
    batch.vertices.clip.clear();
    if (wait) finishRunning();
    return;
  }
  const Rendering rendering;
  const Pipeline& pipe = *pipeline_;
  // Sampling copies are brought up to date here, so the band threads only read them.
  for (int k = 0; k < pipe.stageCount; ++k) {
    Texture* t = pipe.stage[k].texture;
    for (int face = 0; t && face < (t->isCube() ? 6 : 1); ++face) {
      for (int level = 0; level < t->levelCount(); ++level) t->level(face, level)->texels();
    }
  }
  finishRunning();
  // The batch moves to the running slot with its pipeline and what they point at.
  std::swap(batch_, running_);
  std::swap(pipeline_, runningPipeline_);
  *pipeline_ = *runningPipeline_;
  DrawBatch& run = *running_;
  run.keep.clear();
  for (int k = 0; k < pipe.stageCount; ++k) run.keep.emplace_back(runningPipeline_->stage[k].texture);
  run.target = runningPipeline_->target;
  run.depth = runningPipeline_->depth;
  const Pipeline& runPipe = *runningPipeline_;
  auto rows = std::make_shared<SharedRows>();
  rows->bands = SplitRows(runPipe, run, runPipe.clip,
                          secondCore_ && HaveSecondCore() ? kBandsPerBatch : 1);
  runningRows_ = rows;
  const bool shared = rows->bands.size() > 1 && TryStartOnHelper([rows, &run, &runPipe] { rows->draw(runPipe, run); });
  if (wait || !shared) finishRunning();
  runPipe.target->markWritten();
  if (runPipe.depth) runPipe.depth->markWritten();
  ++stats_.batches;
  // The slot the batch came from now holds the one that ran before: ready for new draws.
  DrawBatch& next = *batch_;
  next.vertices.screen.clear();
  next.vertices.clip.clear();
  next.rects.clear();
  next.prims.clear();
}

const VertexLayout& Device::layout() const { return declaration_ ? declaration_->layout() : fvfLayout_; }

std::uint32_t Device::boundStreams(std::uint32_t startVertex, StreamData* out) const {
  const VertexLayout& l = layout();
  std::uint64_t count = 0xFFFFFFFFu;
  for (int s = 0; s < kMaxStreams; ++s) {
    const int extent = l.extent[static_cast<std::size_t>(s)];
    if (extent == 0) continue;
    const Stream& st = streams_[static_cast<std::size_t>(s)];
    if (!st.buffer || st.stride == 0) return 0;
    const std::uint64_t start = st.offset + static_cast<std::uint64_t>(startVertex) * st.stride;
    if (start + static_cast<std::uint64_t>(extent) > st.buffer->length()) return 0;
    count = std::min<std::uint64_t>(count, (st.buffer->length() - start - extent) / st.stride + 1);
    out[s] = {st.buffer->bytes() + start, st.stride};
  }
  return static_cast<std::uint32_t>(count);
}

Result Device::drawVertices(PrimitiveType type, std::uint32_t primitiveCount, const StreamData* streams,
                            std::uint32_t vertexCount, const void* indices, Format indexFormat, int baseVertex) {
  const std::uint64_t needed = IndexCount(type, primitiveCount);
  if (primitiveCount == 0 || needed == 0 || primitiveCount > caps_.maxPrimitiveCount) return Result::InvalidCall;
  if (!layout().valid) return Result::InvalidCall;
  // Indices, checked against the vertices there are before anything is drawn.
  DrawBatch& batch = *batch_;
  batch.indices.resize(needed);
  std::uint32_t lowest = 0, highest = static_cast<std::uint32_t>(needed - 1);
  if (indices) {
    lowest = 0xFFFFFFFFu, highest = 0;
    for (std::uint64_t i = 0; i < needed; ++i) {
      const std::int64_t index = (indexFormat == Format::Index32 ? static_cast<const std::uint32_t*>(indices)[i]
                                                                 : static_cast<const std::uint16_t*>(indices)[i]) +
                                 static_cast<std::int64_t>(baseVertex);
      if (index < 0 || index >= vertexCount) return Result::InvalidCall;
      batch.indices[i] = static_cast<std::uint32_t>(index);
      lowest = std::min(lowest, batch.indices[i]);
      highest = std::max(highest, batch.indices[i]);
    }
  } else {
    if (needed > vertexCount) return Result::InvalidCall;
    for (std::uint64_t i = 0; i < needed; ++i) batch.indices[i] = static_cast<std::uint32_t>(i);
  }
  ++drawCalls_;
  if (!readyToDraw()) return Result::Ok;
  // Only the vertices the indices use are processed; of transformed triangles' vertices, only
  // the positions of those no drawn triangle uses (the general path processes them all).
  const bool onlyDrawn = !layout().pretransformed && IsTriangles(type) && !forceGeneral_;
  const std::uint32_t count = highest - lowest + 1;
  const std::uint32_t first = collectVertices(streams, lowest, count, !onlyDrawn);
  for (std::uint32_t& i : batch.indices) i = i - lowest + first;
  if (onlyDrawn) {
    batch.drawn.assign(count, 0);
    MarkDrawnVertices(type, primitiveCount, batch.indices.data(), batch.vertices,
                      static_cast<Cull>(state_.render[rs::CullMode]), first, batch.drawn);
    TransformAttributes(layout(), streams, lowest, count, *vertexSetup_, batch.drawn.data(),
                        &batch.vertices.screen[first]);
  }
  Assembler(batch, Rules(state_, *pipeline_, layout(), *vertexSetup_)).run(type, primitiveCount, batch.indices.data());
  collected();
  return Result::Ok;
}

Result Device::drawQuadList(const void* vertices, std::uint32_t quadCount, std::uint32_t stride) {
  if (quadCount == 0 || std::uint64_t{quadCount} * 2 > caps_.maxPrimitiveCount) return Result::InvalidCall;
  StreamData streams[kMaxStreams];
  if (!layout().valid || !UserMemoryStreams(layout(), vertices, stride, streams)) return Result::InvalidCall;
  ++drawCalls_;
  if (!readyToDraw()) return Result::Ok;
  const AssemblyRules rules = Rules(state_, *pipeline_, layout(), *vertexSetup_);
  Assembler assembler(*batch_, rules);
  const QuadReader reader(layout(), *vertexSetup_, streams[0], rules.rectangles && rules.fill == Fill::Solid);
  if (!reader.usable()) {
    assembler.quads(quadCount, collectVertices(streams, 0, quadCount * 4, true));
  } else {
    QuadRect r;
    for (std::uint32_t q = 0; q < quadCount; ++q) {
      if (!reader.read(q, rules.cull, r) || !assembler.quadRect(r)) assembler.quads(1, collectVertices(streams, 4 * q, 4, true));
    }
  }
  collected();
  return Result::Ok;
}

bool Device::readyToDraw() {
  if (lost() || !renderTarget_) return false;  // a lost device draws nothing, without failing
  if (state_.dirtyBits) {
    if (state_.dirtyBits & dirty::Pixel) {
      runCollected();
      Texture* bound[kMaxStages];
      for (int k = 0; k < kMaxStages; ++k) bound[k] = textures_[static_cast<std::size_t>(k)].get();
      Validate({&state_, bound, renderTarget_.get(), depthStencil_.get(), &viewport_, forceGeneral_}, *pipeline_);
      ++stats_.validations;
    }
    PrepareVertexSetup(state_, viewport_, pipeline_->stageCount, pipeline_->specularRow, pipeline_->fog, *vertexSetup_);
    state_.dirtyBits = 0;
  }
  return !pipeline_->clip.empty();
}

std::uint32_t Device::collectVertices(const StreamData* streams, std::uint32_t lowest, std::uint32_t count,
                                      bool attributes) {
  const VertexLayout& l = layout();
  DrawBatch& batch = *batch_;
  const auto first = static_cast<std::uint32_t>(batch.vertices.screen.size());
  batch.vertices.screen.resize(first + count);
  if (!l.pretransformed) batch.vertices.clip.resize(first + count);
  if (attributes) {
    ProcessVertices(l, streams, lowest, count, *vertexSetup_, &batch.vertices.screen[first],
                    l.pretransformed ? nullptr : &batch.vertices.clip[first]);
  } else {
    TransformPositions(l, streams, lowest, count, *vertexSetup_, &batch.vertices.screen[first],
                       &batch.vertices.clip[first]);
  }
  return first;
}

void Device::collected() {
  // Collected for later: other devices' draws go first, so the order of work is kept.
  if (g_pending.load(std::memory_order_acquire) != this) {
    FlushPendingDraws();
    g_pending.store(this, std::memory_order_release);
  }
  if (batch_->vertices.screen.size() + 4 * batch_->rects.size() >= kBatchVertices) runBatch(false);
}

Result Device::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
  StreamData streams[kMaxStreams];
  const std::uint32_t available = boundStreams(startVertex, streams);
  if (available == 0) return Result::InvalidCall;
  return drawVertices(type, primitiveCount, streams, available, nullptr, Format::Unknown, 0);
}

Result Device::drawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t /*minIndex*/,
                                    std::uint32_t /*vertexCount*/, std::uint32_t startIndex,
                                    std::uint32_t primitiveCount) {
  if (!indices_) return Result::InvalidCall;
  StreamData streams[kMaxStreams];
  const std::uint32_t available = boundStreams(0, streams);
  if (available == 0) return Result::InvalidCall;
  const Format format = indices_->desc().format;
  const std::uint64_t indexBytes = format == Format::Index32 ? 4 : 2;
  const std::uint64_t end = (startIndex + IndexCount(type, primitiveCount)) * indexBytes;
  if (end > indices_->length()) return Result::InvalidCall;
  return drawVertices(type, primitiveCount, streams, available, indices_->bytes() + startIndex * indexBytes, format,
                      baseVertex);
}

Result Device::drawUserMemory(PrimitiveType type, std::uint32_t primitiveCount, std::uint32_t vertexCount,
                              const void* indices, Format indexFormat, const void* vertices, std::uint32_t stride) {
  StreamData streams[kMaxStreams];
  if (!UserMemoryStreams(layout(), vertices, stride, streams)) return Result::InvalidCall;
  return drawVertices(type, primitiveCount, streams, vertexCount, indices, indexFormat, 0);
}

Result Device::drawPrimitiveUp(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                               std::uint32_t stride) {
  // A strip of two triangles is a quad, drawn the way quad batches draw theirs (same result).
  if (type == PrimitiveType::TriangleStrip && primitiveCount == 2) return drawQuadList(vertices, 1, stride);
  const std::uint64_t needed = IndexCount(type, primitiveCount);
  if (needed > 0xFFFFFFFFu) return Result::InvalidCall;
  return drawUserMemory(type, primitiveCount, static_cast<std::uint32_t>(needed), nullptr, Format::Unknown, vertices,
                        stride);
}

Result Device::drawIndexedPrimitiveUp(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                      std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, std::uint32_t stride) {
  if (!indices || (indexFormat != Format::Index16 && indexFormat != Format::Index32)) return Result::InvalidCall;
  // User memory holds vertices minIndex .. minIndex + vertexCount - 1 of the caller's array.
  const std::uint64_t end = static_cast<std::uint64_t>(minIndex) + vertexCount;
  if (end > 0xFFFFFFFFu) return Result::InvalidCall;
  return drawUserMemory(type, primitiveCount, static_cast<std::uint32_t>(end), indices, indexFormat, vertices, stride);
}

}  // namespace zarvo::platform::gfx
