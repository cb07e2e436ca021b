// Shared body of the image-reader fuzz targets: read the header, decode, and when that
// works push the pixels through the surface operations and a writer, checking that the
// results agree with each other.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfxutil/codecs_internal.h"
#include "platform/gfxutil/image_io.h"
#include "platform/gfxutil/surface_ops.h"

namespace zarvo::fuzz {

using Reader = platform::gfxutil::Status (*)(const std::uint8_t*, std::size_t,
                                             const platform::gfxutil::DecodeOptions&,
                                             platform::gfxutil::ImageInfo&, platform::gfxutil::Image*);

inline void Check(bool ok) {
  if (!ok) std::abort();
}

inline int FuzzImageReader(Reader reader, const std::uint8_t* data, std::size_t size) {
  namespace g = platform::gfxutil;
  g::DecodeOptions options;
  options.maxBytes = 4u << 20;  // keeps each input quick; the limit itself is what is exercised
  options.keepFileFormat = size > 0 && (data[size - 1] & 1);

  g::ImageInfo headerInfo, info;
  g::Image image;
  const g::Status header = reader(data, size, options, headerInfo, nullptr);
  const g::Status decoded = reader(data, size, options, info, &image);
  if (!decoded) {
    Check(!decoded.message().empty());
    return 0;
  }
  Check(header.ok());
  Check(image.width() == info.width && image.height() == info.height && image.levels() == info.mipLevels);
  Check(g::Image::StorageBytes(image.format(), image.width(), image.height(), image.depth(), image.faces(),
                               image.levels()) <= options.maxBytes);

  // Into a small ARGB surface with a filter and the default key, and into DXT1.
  const auto filter = static_cast<g::Filter>(1 + size % 5);
  std::vector<std::uint32_t> argb(7 * 5);
  const g::SurfaceView small{g::Format::A8R8G8B8, reinterpret_cast<std::uint8_t*>(argb.data()), 7 * 4, 7, 5};
  Check(g::LoadSurfaceFromImage(small, nullptr, image, nullptr, filter, 0xFF000000u).ok());
  std::vector<std::uint8_t> blocks(2 * 2 * 8);
  const g::SurfaceView dxt{g::Format::Dxt1, blocks.data(), 16, 7, 5};
  const g::Rect corner{1, 1, 6, 4};
  Check(g::LoadSurfaceFromImage(dxt, &corner, image, nullptr, filter, g::kNoColourKey).ok());

  std::vector<std::uint8_t> saved;
  Check(g::SaveSurfaceToMemory(g::FileType::Bmp, small, nullptr, saved).ok());
  g::Image again;
  Check(g::DecodeImage(saved.data(), saved.size(), g::DecodeOptions{}, again).ok());
  Check(again.width() == 7 && again.height() == 5);
  return 0;
}

}  // namespace zarvo::fuzz
