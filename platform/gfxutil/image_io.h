// Image files: what they hold, decoding them, loading them into surfaces, and saving
// surfaces as files. Readers recognise the type by content (BMP, headerless DIB, TGA, DDS,
// PNG, JPEG), never by the name. Every failure comes back as a Status whose message names
// the file type and the fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfxutil/image.h"
#include "platform/gfxutil/surface_ops.h"

namespace zarvo::platform::gfxutil {

// ---- Information ----------------------------------------------------------------------------

// Size, format, resource type, file type and mip count from the header alone.
Status ReadImageInfo(const void* data, std::size_t size, ImageInfo& info);
Status ReadImageInfoFromFile(const std::string& path, ImageInfo& info);

// ---- Decoding -------------------------------------------------------------------------------

// Decodes every face and level; `info` (optional) receives what ReadImageInfo would.
Status DecodeImage(const void* data, std::size_t size, const DecodeOptions& options, Image& image,
                   ImageInfo* info = nullptr);
Status DecodeImageFile(const std::string& path, const DecodeOptions& options, Image& image, ImageInfo* info = nullptr);

// ---- Loading into surfaces ------------------------------------------------------------------

// Loads the file's top level (first face) into the destination rectangle (whole surface when
// null) as LoadSurfaceFromSurface does from the source rectangle of the picture (whole picture
// when null). DDS pixels stay in their format until they are converted, so a DXT file loads
// into a surface of the same DXT format block for block.
Status LoadSurfaceFromMemory(const SurfaceView& dst, const Rect* dstRect, const void* data, std::size_t size,
                             const Rect* srcRect, Filter filter, std::uint32_t colourKey, ImageInfo* info = nullptr);
Status LoadSurfaceFromFile(const SurfaceView& dst, const Rect* dstRect, const std::string& path, const Rect* srcRect,
                           Filter filter, std::uint32_t colourKey, ImageInfo* info = nullptr);

// ---- Saving ---------------------------------------------------------------------------------

struct SaveOptions {
  // DDS: the stored format. Unknown keeps the surface's own format when DDS can describe it
  // and writes A8R8G8B8 otherwise; DXT1 to DXT5 compress.
  Format ddsFormat = Format::Unknown;
  int jpegQuality = 90;  // 1 to 100
};

// Saves the rectangle (whole surface when null) of a surface. BMP and DIB: 24-bit, or 32-bit
// with alpha when the surface's format has alpha (both written as BMP files with a file
// header); TGA likewise; PNG RGB or RGBA; JPEG colour, alpha dropped.
Status SaveSurfaceToMemory(FileType type, const ConstSurfaceView& surface, const Rect* rect,
                           std::vector<std::uint8_t>& out, const SaveOptions& options = {});
Status SaveSurfaceToFile(const std::string& path, FileType type, const ConstSurfaceView& surface, const Rect* rect,
                         const SaveOptions& options = {});

}  // namespace zarvo::platform::gfxutil
