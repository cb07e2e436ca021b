/*
 * Converts, scales and copies pixel rectangles between locked surface views, and every path except
 * a raw byte copy goes through tightly packed ARGB in memory. LoadSurfaceFromSurface checks both
 * views and rectangles. It copies bytes directly when formats and sizes match and no colour key is
 * set. Otherwise it reads the source into an ARGB buffer, applies the key, resamples when sizes
 * differ and writes the result out. Reading and writing handle plain formats row by row and DXT
 * formats block by block, re-encoding blocks that the rectangle covers only in part. The mip
 * helpers call the surface load level by level, so each level is read from one that is already
 * filled.
 */
#include "platform/gfxutil/surface_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/dxt.h"

namespace zarvo::platform::gfxutil {
namespace {

using gfx::IsCompressed;

// DXT1 blocks hold 8 bytes, and every other compressed format that reaches here is given 16.
int BlockBytes(Format format) { return format == Format::Dxt1 ? 8 : 16; }

// Row-major offset of texel (x, y) in a packed buffer that is width texels wide; the operands are
// widened before multiplying so large surfaces do not overflow int.
std::size_t Index(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// ---- Resampling -----------------------------------------------------------------------------

// The source texels one destination texel takes along an axis, with weights summing to 1.
struct Taps {
  std::vector<int> start;     // per destination texel: first entry in `index`/`weight`
  // Source texel of each tap, flattened over all destination texels; start holds one extra closing
  // entry, so texel d's taps run from start[d] to start[d + 1].
  std::vector<int> index;
  std::vector<float> weight;
};

// Appends one destination texel's taps and divides each weight by their sum so they add up to 1;
// when the sum is not positive, every tap gets an equal share instead. Box example: raw weights 1
// and 0.5 become 2/3 and 1/3.
void AddTaps(Taps& taps, std::vector<std::pair<int, float>>& raw) {
  float sum = 0;
  for (auto& [i, w] : raw) sum += w;
  taps.start.push_back(static_cast<int>(taps.index.size()));
  for (auto& [i, w] : raw) {
    taps.index.push_back(i);
    taps.weight.push_back(sum > 0 ? w / sum : 1.0f / static_cast<float>(raw.size()));
  }
}

Taps AxisTaps(int srcSize, int dstSize, Filter filter) {
  Taps taps;
  // Source texels per destination texel: above 1 when shrinking, below 1 when enlarging.
  const double scale = static_cast<double>(srcSize) / dstSize;
  // Taps before the first or after the last source texel reuse the edge texel.
  auto clampIndex = [&](long i) { return static_cast<int>(std::clamp<long>(i, 0, srcSize - 1)); };
  std::vector<std::pair<int, float>> raw;
  for (int d = 0; d < dstSize; ++d) {
    raw.clear();
    // Destination texel centres mapped into source coordinates. Linear example, 4 to 8 texels
    // (scale 0.5): d = 0 gives centre -0.25, base -1 and f 0.75, so both taps clamp to texel 0
    // with weights 0.25 and 0.75.
    const double centre = (d + 0.5) * scale - 0.5;  // in source texel coordinates
    switch (filter) {
      case Filter::Linear: {
        const double base = std::floor(centre);
        const float f = static_cast<float>(centre - base);
        raw.push_back({clampIndex(static_cast<long>(base)), 1.0f - f});
        raw.push_back({clampIndex(static_cast<long>(base) + 1), f});
        break;
      }
      case Filter::Triangle: {
        const double radius = std::max(1.0, scale);
        // The tent reaches radius texels either side of the centre. Example, 8 to 2 texels: radius
        // 4 and centre 1.5 for d = 0, so texels 0 to 5 weigh 0.625, 0.875, 0.875, 0.625, 0.375 and
        // 0.125 before normalising; taps outside the source are dropped, not clamped.
        for (long j = static_cast<long>(std::ceil(centre - radius)); j <= static_cast<long>(std::floor(centre + radius)); ++j) {
          const double w = 1.0 - std::abs(j - centre) / radius;
          if (w > 0 && j >= 0 && j < srcSize) raw.push_back({static_cast<int>(j), static_cast<float>(w)});
        }
        // Keeps one tap when every candidate was dropped.
        if (raw.empty()) raw.push_back({clampIndex(std::lround(centre)), 1.0f});
        break;
      }
      case Filter::Box: {
        // The destination texel's footprint in source coordinates, with each source texel weighted
        // by how much of it is covered. Example, 3 to 2 texels: d = 0 spans 0 to 1.5, so texel 0
        // weighs 1 and texel 1 weighs 0.5.
        const double from = d * scale, to = (d + 1) * scale;
        for (long j = static_cast<long>(std::floor(from)); j < to && j < srcSize; ++j) {
          const double overlap = std::min<double>(j + 1, to) - std::max<double>(j, from);
          if (overlap > 0) raw.push_back({static_cast<int>(j), static_cast<float>(overlap)});
        }
        break;
      }
      default:  // Point (and None)
        // Truncation picks the source texel that contains the destination texel's centre.
        raw.push_back({clampIndex(static_cast<long>((d + 0.5) * scale)), 1.0f});
        break;
    }
    AddTaps(taps, raw);
  }
  // The closing entry, so start[dstSize] bounds the last texel's taps.
  taps.start.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

// Channel k goes to bits 8k to 8k+7; adding 0.5 before the truncating cast rounds to nearest, and
// the clamp holds a sum such as 255.7 at 255.
std::uint32_t PackChannels(const float c[4]) {
  std::uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const float v = std::clamp(c[k] + 0.5f, 0.0f, 255.0f);
    out |= static_cast<std::uint32_t>(v) << (8 * k);
  }
  return out;
}

// ---- Checks ---------------------------------------------------------------------------------

// A rectangle edge that starts or ends a block (or ends the surface).
bool OnBlockEdges(const Rect& r, const ConstSurfaceView& v) {
  // A right or bottom edge that is not a multiple of 4 passes only when it is the surface's own
  // edge, where the last block is partial.
  return r.left % 4 == 0 && r.top % 4 == 0 && (r.right % 4 == 0 || r.right == v.width) &&
         (r.bottom % 4 == 0 || r.bottom == v.height);
}

// Same-format byte copy; rows move in the order that keeps overlapping areas intact.
bool TryCopyBytes(const SurfaceView& dst, const Rect& dr, const ConstSurfaceView& src, const Rect& sr) {
  // A false result sends the caller down the ARGB path.
  if (src.format != dst.format || sr.width() != dr.width() || sr.height() != dr.height()) return false;
  int rows = dr.height(), left = dr.left, top = dr.top, srcLeft = sr.left, srcTop = sr.top, width = dr.width();
  if (IsCompressed(dst.format)) {
    // With equal sizes, a partial last block is partial in both and ends both surfaces.
    if (!OnBlockEdges(sr, src) || !OnBlockEdges(dr, dst)) return false;
    // From here on, positions and counts are in blocks: a 6-row rectangle covers (6 + 3) / 4 = 2
    // block rows.
    rows = (rows + 3) / 4, left /= 4, top /= 4, srcLeft /= 4, srcTop /= 4, width = (width + 3) / 4;
  }
  // Bytes per unit: one block for DXT, one pixel otherwise.
  const std::size_t unit = IsCompressed(dst.format) ? BlockBytes(dst.format) : gfx::FormatBits(dst.format) / 8;
  // When the source rows begin before the destination's in memory, a top-to-bottom copy would
  // overwrite source rows not yet read, so rows then go last to first. std::less orders even
  // unrelated pointers, and memmove handles overlap within a row.
  const bool upward = std::less<const std::uint8_t*>()(src.bits + static_cast<std::ptrdiff_t>(srcTop) * src.pitch,
                                                       dst.bits + static_cast<std::ptrdiff_t>(top) * dst.pitch);
  for (int i = 0; i < rows; ++i) {
    const int r = upward ? rows - 1 - i : i;
    std::memmove(dst.bits + static_cast<std::ptrdiff_t>(top + r) * dst.pitch + left * unit,
                 src.bits + static_cast<std::ptrdiff_t>(srcTop + r) * src.pitch + srcLeft * unit, width * unit);
  }
  return true;
}

void ApplyColourKey(std::vector<std::uint32_t>& pixels, std::uint32_t key) {
  // kNoColourKey leaves every pixel as read.
  if (key == kNoColourKey) return;
  for (std::uint32_t& p : pixels) {
    // Only pixels matching all four channels exactly are cleared, to fully transparent black.
    if (p == key) p = 0;
  }
}

}  // namespace

bool IsSupportedSurfaceFormat(Format format) { return gfx::IsConvertible(format) || IsCompressed(format); }

Status CheckSurface(const ConstSurfaceView& view) {
  if (!IsSupportedSurfaceFormat(view.format)) {
    return Status::Error("surface format " + std::to_string(static_cast<std::uint32_t>(view.format)) +
                         " cannot be converted");
  }
  if (view.bits == nullptr || view.width <= 0 || view.height <= 0) return Status::Error("the surface is empty");
  return {};
}

Status SurfaceRect(const ConstSurfaceView& view, const Rect* given, Rect& rect) {
  // The rectangle is written out even when the check below fails.
  rect = given ? *given : Rect{0, 0, view.width, view.height};
  if (rect.left < 0 || rect.top < 0 || rect.right > view.width || rect.bottom > view.height || rect.width() <= 0 ||
      rect.height() <= 0) {
    return Status::Error("the rectangle is empty or reaches outside the surface");
  }
  return {};
}

void ReadArgbRect(const ConstSurfaceView& view, const Rect& rect, std::uint32_t* out) {
  const int width = rect.width();
  if (!IsCompressed(view.format)) {
    const int bytes = gfx::FormatBits(view.format) / 8;
    for (int y = rect.top; y < rect.bottom; ++y) {
      gfx::RowToArgb(view.format, view.bits + static_cast<std::ptrdiff_t>(y) * view.pitch + rect.left * bytes,
                     out + Index(0, y - rect.top, width), width);
    }
    return;
  }
  std::uint32_t texels[16];
  // Visits every block the rectangle touches (left 2 and right 9 give block columns 0 to 2) and
  // copies out only the decoded texels inside the rectangle.
  for (int by = rect.top / 4; by <= (rect.bottom - 1) / 4; ++by) {
    for (int bx = rect.left / 4; bx <= (rect.right - 1) / 4; ++bx) {
      gfx::DecodeDxtBlock(view.format, view.bits + static_cast<std::ptrdiff_t>(by) * view.pitch + bx * BlockBytes(view.format), texels);
      for (int ty = 0; ty < 4; ++ty) {
        for (int tx = 0; tx < 4; ++tx) {
          const int x = bx * 4 + tx, y = by * 4 + ty;
          if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
            out[Index(x - rect.left, y - rect.top, width)] = texels[ty * 4 + tx];
          }
        }
      }
    }
  }
}

void WriteArgbRect(const SurfaceView& view, const Rect& rect, const std::uint32_t* in) {
  const int width = rect.width();
  if (!IsCompressed(view.format)) {
    const int bytes = gfx::FormatBits(view.format) / 8;
    for (int y = rect.top; y < rect.bottom; ++y) {
      gfx::RowFromArgb(view.format, in + Index(0, y - rect.top, width),
                       view.bits + static_cast<std::ptrdiff_t>(y) * view.pitch + rect.left * bytes, width);
    }
    return;
  }
  std::uint32_t old[16], texels[16];
  for (int by = rect.top / 4; by <= (rect.bottom - 1) / 4; ++by) {
    for (int bx = rect.left / 4; bx <= (rect.right - 1) / 4; ++bx) {
      std::uint8_t* block = view.bits + static_cast<std::ptrdiff_t>(by) * view.pitch + bx * BlockBytes(view.format);
      // The block's current texels supply the ones outside the rectangle.
      gfx::DecodeDxtBlock(view.format, block, old);
      // Texels beyond the surface's edge repeat the last row and column, so they do not
      // pull the block's colours away from the ones that show.
      for (int ty = 0; ty < 4; ++ty) {
        for (int tx = 0; tx < 4; ++tx) {
          // Positions past the surface's right or bottom edge clamp to the last column or row. On
          // a 6-texel-wide surface, texels 6 and 7 of block column 1 take column 5's value, from
          // the input when column 5 is inside the rectangle and from the old block otherwise.
          const int x = std::min(bx * 4 + tx, view.width - 1), y = std::min(by * 4 + ty, view.height - 1);
          const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          texels[ty * 4 + tx] = inside ? in[Index(x - rect.left, y - rect.top, width)] : old[(y - by * 4) * 4 + (x - bx * 4)];
        }
      }
      // The full 4x4 set goes back into the block it was decoded from.
      gfx::EncodeDxt(view.format, texels, 4, 4, 4, block, view.pitch);
    }
  }
}

void ResampleArgb(const std::uint32_t* src, int width, int height, std::uint32_t* dst, int dstWidth, int dstHeight,
                  Filter filter) {
  // Each axis's taps are built once and reused for every row or column.
  const Taps across = AxisTaps(width, dstWidth, filter), down = AxisTaps(height, dstHeight, filter);
  // Horizontal pass into float channels, then the vertical pass into the destination.
  std::vector<float> rows(static_cast<std::size_t>(height) * dstWidth * 4);
  // First pass: a zeroed height x dstWidth float buffer, each texel accumulating the weighted sum
  // along x of one source row.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < dstWidth; ++x) {
      float* c = &rows[Index(x, y, dstWidth) * 4];
      for (int t = across.start[x]; t < across.start[x + 1]; ++t) {
        const std::uint32_t p = src[Index(across.index[t], y, width)];
        const float w = across.weight[t];
        for (int k = 0; k < 4; ++k) c[k] += w * static_cast<float>((p >> (8 * k)) & 0xFF);
      }
    }
  }
  // Second pass: combines intermediate rows along y and packs to bytes, so each destination texel
  // is rounded only once.
  for (int y = 0; y < dstHeight; ++y) {
    for (int x = 0; x < dstWidth; ++x) {
      float c[4] = {};
      for (int t = down.start[y]; t < down.start[y + 1]; ++t) {
        const float* s = &rows[Index(x, down.index[t], dstWidth) * 4];
        for (int k = 0; k < 4; ++k) c[k] += down.weight[t] * s[k];
      }
      dst[Index(x, y, dstWidth)] = PackChannels(c);
    }
  }
}

Status LoadSurfaceFromSurface(const SurfaceView& dst, const Rect* dstRect, const ConstSurfaceView& src,
                              const Rect* srcRect, Filter filter, std::uint32_t colourKey) {
  Rect sr, dr;
  // The source is checked first and its errors carry a source prefix; the destination's errors
  // carry a destination prefix.
  Status s = CheckSurface(src);
  if (s) s = SurfaceRect(src, srcRect, sr);
  if (!s) return Status::Error("source: " + s.message());
  s = CheckSurface(dst);
  if (s) s = SurfaceRect(dst, dstRect, dr);
  if (!s) return Status::Error("destination: " + s.message());
  if (filter == Filter::None) {  // crop both to their overlap, leave the rest of the destination
    // Both rectangles keep their top-left corners and shrink to the common size, so no resampling
    // follows. Example: 10x8 into 6x12 copies 6x8.
    const int width = std::min(sr.width(), dr.width()), height = std::min(sr.height(), dr.height());
    sr = {sr.left, sr.top, sr.left + width, sr.top + height};
    dr = {dr.left, dr.top, dr.left + width, dr.top + height};
  }
  // The byte copy would skip the key, so it is tried only without one; it may still decline, for
  // example on differing formats or DXT rectangles off block edges.
  if (colourKey == kNoColourKey && TryCopyBytes(dst, dr, src, sr)) return {};

  // The whole source region is read before anything is written, so overlapping views work.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(sr.width()) * sr.height());
  ReadArgbRect(src, sr, pixels.data());
  // The key is applied before resampling, so keyed texels blend into their neighbours as
  // transparent black.
  ApplyColourKey(pixels, colourKey);
  if (sr.width() != dr.width() || sr.height() != dr.height()) {
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(dr.width()) * dr.height());
    ResampleArgb(pixels.data(), sr.width(), sr.height(), scaled.data(), dr.width(), dr.height(), filter);
    pixels.swap(scaled);
  }
  WriteArgbRect(dst, dr, pixels.data());
  return {};
}

Status LoadSurfaceFromImage(const SurfaceView& dst, const Rect* dstRect, const Image& image, const Rect* srcRect,
                            Filter filter, std::uint32_t colourKey, int face, int level) {
  // Face and level are checked before a view is requested.
  if (face < 0 || face >= image.faces() || level < 0 || level >= image.levels()) {
    return Status::Error("the image has no face " + std::to_string(face) + " level " + std::to_string(level));
  }
  return LoadSurfaceFromSurface(dst, dstRect, image.view(face, level), srcRect, filter, colourKey);
}

Status LoadLevelsFromImage(std::span<const SurfaceView> levels, const Image& image, int face, Filter filter,
                           Filter mipFilter, std::uint32_t colourKey) {
  if (levels.empty()) return Status::Error("no levels to fill");
  // Level 0 always comes from the image's level 0, with the filter and the key.
  if (Status s = LoadSurfaceFromImage(levels[0], nullptr, image, nullptr, filter, colourKey, face, 0); !s) return s;
  // Image levels are used only when level 0 matches the image exactly; otherwise they would not
  // line up with the texture's levels.
  const bool sameSize = levels[0].width == image.width() && levels[0].height == image.height();
  for (std::size_t i = 1; i < levels.size(); ++i) {
    const int level = static_cast<int>(i);
    // Otherwise the level is built from the one just filled, without the key, which already
    // reached level 0 and through it every level below.
    const bool fromFile = sameSize && level < image.levels() && image.surface(face, level).width == levels[i].width &&
                          image.surface(face, level).height == levels[i].height;
    Status s = fromFile ? LoadSurfaceFromImage(levels[i], nullptr, image, nullptr, filter, colourKey, face, level)
                        : LoadSurfaceFromSurface(levels[i], nullptr, levels[i - 1], nullptr, mipFilter, kNoColourKey);
    if (!s) return s;
  }
  return {};
}

Status FillMipChain(Image& image) {
  if (image.resourceType() == ResourceType::VolumeTexture) return Status::Error("mip chains of volume images are not built");
  for (int face = 0; face < image.faces(); ++face) {
    // Levels run top down so each source level is already filled when it is read.
    for (int level = 1; level < image.levels(); ++level) {
      Status s = LoadSurfaceFromSurface(image.view(face, level), nullptr, image.view(face, level - 1), nullptr,
                                        kDefaultMipFilter, kNoColourKey);
      if (!s) return s;
    }
  }
  return {};
}

}  // namespace zarvo::platform::gfxutil
