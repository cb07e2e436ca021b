// Pixel work on locked surfaces, given as plain views: reading and writing rectangles as
// ARGB, loading one surface (or a region) into a rectangle of another with a filter, a colour
// key and format conversion (16-bit layouts and DXT included), and mip levels. The views say
// nothing about the device, so any owner of pixels can use these.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gfxutil/image.h"

namespace zarvo::platform::gfxutil {

// ---- Filters --------------------------------------------------------------------------------

enum class Filter : std::uint32_t {
  None = 1,      // no scaling: copy the overlap of both rectangles from their top-left corners
  Point = 2,     // nearest source texel
  Linear = 3,    // bilinear between the four nearest texel centres
  Triangle = 4,  // tent filter as wide as the reduction (bilinear when enlarging)
  Box = 5,       // average over each destination texel's footprint
};
constexpr Filter kDefaultFilter = Filter::Triangle;
constexpr Filter kDefaultMipFilter = Filter::Box;

// Colour keys are 0xAARRGGBB; a source pixel exactly equal to the key (read as ARGB, so
// formats without alpha read alpha 0xFF) becomes 0x00000000. Key 0 means no key.
constexpr std::uint32_t kNoColourKey = 0;

// ---- Pixels ---------------------------------------------------------------------------------

// Formats these operations read and write: the convertible colour formats and DXT1 to DXT5.
bool IsSupportedSurfaceFormat(Format format);

// Fails when the view's format is not supported or it has no pixels.
Status CheckSurface(const ConstSurfaceView& view);
// The given rectangle, or the whole surface when null; fails when it is empty or reaches
// outside the surface.
Status SurfaceRect(const ConstSurfaceView& view, const Rect* given, Rect& rect);

// The rectangle (inside the view) as tightly packed ARGB rows.
void ReadArgbRect(const ConstSurfaceView& view, const Rect& rect, std::uint32_t* out);
// Tightly packed ARGB rows into the rectangle. DXT blocks the rectangle covers only in part
// are decoded, overlaid and encoded again, so texels outside the rectangle stay as they were
// (up to the block's compression).
void WriteArgbRect(const SurfaceView& view, const Rect& rect, const std::uint32_t* in);

// Resamples width x height ARGB texels into dstWidth x dstHeight with a scaling filter
// (Point, Linear, Triangle or Box; None counts as Point).
void ResampleArgb(const std::uint32_t* src, int width, int height, std::uint32_t* dst, int dstWidth, int dstHeight,
                  Filter filter);

// ---- Surface to surface ---------------------------------------------------------------------

// Loads the source rectangle (whole surface when null) into the destination rectangle (whole
// surface when null), scaling with `filter`, applying the colour key to source pixels and
// converting to the destination's format. Source and destination may be the same pixels.
// Same format, same size, no key: the bytes are copied as they are (DXT blocks too, when
// both rectangles lie on block edges).
Status LoadSurfaceFromSurface(const SurfaceView& dst, const Rect* dstRect, const ConstSurfaceView& src,
                              const Rect* srcRect, Filter filter, std::uint32_t colourKey);

// The same from one face and level (first slice) of a decoded image.
Status LoadSurfaceFromImage(const SurfaceView& dst, const Rect* dstRect, const Image& image, const Rect* srcRect,
                            Filter filter, std::uint32_t colourKey, int face = 0, int level = 0);

// ---- Mip levels -----------------------------------------------------------------------------

// Fills a texture's levels (views, level 0 first) from one face of an image: level 0 from the
// image's level 0 with `filter` and the key; a lower level from the image's own level when the
// image has it at exactly that size, else from the level above with `mipFilter`.
Status LoadLevelsFromImage(std::span<const SurfaceView> levels, const Image& image, int face, Filter filter,
                           Filter mipFilter, std::uint32_t colourKey);

// Makes levels 1 and below of every face from the level above, box filtered (each level is
// half the size of the one above). Volume images are refused.
Status FillMipChain(Image& image);

}  // namespace zarvo::platform::gfxutil
