// Batches of pre-transformed quads (sprites, pasted images): each quad is the two triangles of
// its strip, given to the draw path in chunks, so that one call collects thousands of quads.
// An axis-aligned quad is read straight into a QuadRect (its edges and texture coordinates)
// when the layout is the plain one sprites use: no screen vertices are made for it, and the
// rectangle it is drawn as is the one the assembler would merge its two triangles into.
#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/pipeline.h"
#include "platform/gfx/rasterise.h"

namespace zarvo::platform::gfx {
namespace {

bool Bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Same test as the assembler's: twice the signed area of a, b, c.
double Winding(float ax, float ay, float bx, float by, float cx, float cy) {
  return (static_cast<double>(bx) - ax) * (static_cast<double>(cy) - ay) -
         (static_cast<double>(cx) - ax) * (static_cast<double>(by) - ay);
}

bool Kept(Cull cull, double winding) {
  if (!(winding != 0)) return false;  // degenerate or not a number
  return !((cull == Cull::Cw && winding > 0) || (cull == Cull::Ccw && winding < 0));
}

struct Corner {
  float x, y, z, rhw;
  std::uint32_t diffuse;
  float u, v;
};

}  // namespace

QuadReader::QuadReader(const VertexLayout& l, const VertexSetup& s, const StreamData& stream, bool rectangles) {
  // The plain layout: positions with 1/w, an optional colour word, at most one stage's 2D
  // coordinates, nothing else a screen vertex would carry.
  if (!rectangles || !l.pretransformed || l.position.type != DeclType::Float4 || l.position.stream != 0 ||
      l.pointSize.present() || l.specular.present() || s.fog || s.stages > 1) {
    return;
  }
  if (l.diffuse.present() && (l.diffuse.type != DeclType::Colour || l.diffuse.stream != 0)) return;
  if (s.stages == 1) {
    const TexGenSetup& t = s.tex[0];
    if (t.set >= 8 || t.projected) return;
    const ElementSource& e = l.texCoord[t.set];
    if (!e.present() || e.type != DeclType::Float2 || e.stream != 0) return;
    tex_ = stream.bytes + e.offset;
    textured_ = true;
  }
  position_ = stream.bytes + l.position.offset;
  diffuse_ = l.diffuse.present() ? stream.bytes + l.diffuse.offset : nullptr;
  stride_ = stream.stride;
  usable_ = true;
}

bool QuadReader::read(std::uint32_t q, Cull cull, QuadRect& out) const {
  Corner c[4];
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::size_t at = (static_cast<std::size_t>(q) * 4 + i) * stride_;
    std::memcpy(&c[i].x, position_ + at, 16);
    c[i].diffuse = 0xFFFFFFFF;
    if (diffuse_) std::memcpy(&c[i].diffuse, diffuse_ + at, 4);
    c[i].u = c[i].v = 0;
    if (textured_) std::memcpy(&c[i].u, tex_ + at, 8);
  }
  // Corners 0 and 2 share x, 1 and 3 share x, 0 and 1 share y, 2 and 3 share y (to the bit);
  // the assembler then finds corners 1 and 2 shared and 0 and 3 alone, and its remaining
  // tests, written out the same way, hold.
  const Corner &c0 = c[0], &c1 = c[1], &c2 = c[2], &c3 = c[3];
  if (!Bits(c0.x, c2.x) || !Bits(c1.x, c3.x) || !Bits(c0.y, c1.y) || !Bits(c2.y, c3.y)) return false;
  if (!(c1.x != c0.x && c2.y != c0.y && c0.x == c2.x && c0.y == c1.y)) return false;
  if (!(c3.x == c1.x + c2.x - c0.x && c3.y == c1.y + c2.y - c0.y)) return false;
  for (int i = 1; i < 4; ++i) {
    if (!Bits(c[i].z, c0.z) || !Bits(c[i].rhw, c0.rhw) || c[i].diffuse != c0.diffuse) return false;
  }
  if (!(c0.rhw == c0.rhw) || !(static_cast<double>(c1.z) + c2.z == static_cast<double>(c0.z) + c3.z)) return false;
  if (!Bits(c0.u, c2.u) || !Bits(c1.u, c3.u) || !Bits(c0.v, c1.v) || !Bits(c2.v, c3.v)) return false;
  if (!(static_cast<double>(c1.u) + c2.u == static_cast<double>(c0.u) + c3.u) ||
      !(static_cast<double>(c1.v) + c2.v == static_cast<double>(c0.v) + c3.v)) {
    return false;
  }
  // Both triangles kept: (0, 1, 2) and (2, 1, 3).
  if (!Kept(cull, Winding(c0.x, c0.y, c1.x, c1.y, c2.x, c2.y)) || !Kept(cull, Winding(c2.x, c2.y, c1.x, c1.y, c3.x, c3.y))) {
    return false;
  }
  out = {c0.x, c1.x, c0.y, c2.y, c0.z, c0.rhw, c0.diffuse, c0.u, c1.u, c0.v, c2.v};
  return true;
}

ScreenVertex QuadCorner(const QuadRect& r, int i) {
  ScreenVertex v;
  v.x = i == 1 ? r.xb : r.xa;
  v.y = i == 2 ? r.yb : r.ya;
  v.z = r.z;
  v.rhw = r.rhw;
  v.diffuse = r.diffuse;
  v.specular = 0;
  v.fog = 1.0f;
  v.pointSize = 1.0f;
  v.tex[0][0] = i == 1 ? r.ub : r.ua;
  v.tex[0][1] = i == 2 ? r.vb : r.va;
  v.tex[0][2] = 0;
  v.tex[0][3] = 1;
  return v;
}

bool SameQuadAttributes(const QuadRect& a, const QuadRect& b) {
  return Bits(a.z, b.z) && Bits(a.rhw, b.rhw) && a.diffuse == b.diffuse && Bits(a.ua, b.ua) && Bits(a.ub, b.ub) &&
         Bits(a.va, b.va) && Bits(a.vb, b.vb);
}

bool MoveQuadRect(PrimitiveJob& job, const QuadRect& r) {
  // The snapped corners as set-up takes them from corners 0, 1 and 2: offsets (x1, 0), (0, y2).
  const double x0 = Snap(r.xa), y0 = Snap(r.ya);
  const double x1 = Snap(r.xb) - x0, y1 = y0 - y0, x2 = x0 - x0, y2 = Snap(r.yb) - y0;
  Primitive& p = job.prim;
  const Pipeline& pipe = *job.pipe;
  const bool textured = pipe.stageCount > 0 && pipe.stage[0].texture && !pipe.stage[0].cube;
  if (!(Shape{x1, y1, x2, y2} == p.shape) || (textured && job.stage[0].twoLevels)) return false;
  // Set-up's placing of the texture planes and the centre; the other planes are constant.
  p.cx = x0 + (x1 + x2) / 3;
  p.cy = y0 + (y1 + y2) / 3;
  if (textured) {
    Plane &u = p.attr[kU], &v = p.attr[kV];
    u.a = static_cast<double>(r.ua) - u.dx * x0 - u.dy * y0;
    v.a = static_cast<double>(r.va) - v.dx * x0 - v.dy * y0;
    // The texel planes' steps stay; their reference moves (the fused loops sample one level).
    StageLevels& lv = job.stage[0];
    const int xr = ReferencePixel(p.cx), yr = ReferencePixel(p.cy);
    lv.s[0].ref = TexelPlaneRef(u.a, u.dx, u.dy, lv.level[0].width, xr, yr);
    lv.t[0].ref = TexelPlaneRef(v.a, v.dx, v.dy, lv.level[0].height, xr, yr);
    lv.s[0].xr = lv.t[0].xr = xr;
    lv.s[0].yr = lv.t[0].yr = yr;
  }
  return true;
}

Result Device::drawQuads(const void* vertices, std::uint32_t quadCount, std::uint32_t stride) {
  if (vertices == nullptr || quadCount == 0) return Result::InvalidCall;
  const auto* bytes = static_cast<const std::uint8_t*>(vertices);
  for (std::uint32_t first = 0; first < quadCount; first += kQuadsPerBatch) {
    const std::uint32_t count = std::min(kQuadsPerBatch, quadCount - first);
    const Result r = drawQuadList(bytes + static_cast<std::size_t>(first) * 4 * stride, count, stride);
    if (r != Result::Ok) return r;
  }
  return Result::Ok;
}

}  // namespace zarvo::platform::gfx
