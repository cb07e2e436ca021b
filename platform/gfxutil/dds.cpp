// DDS files: uncompressed formats described by bit masks (or by a format number in the
// four-character code), DXT1 to DXT5, mip chains, cube maps and volume textures. Written as
// one level in the surface's own format.
#include <string>

#include "platform/gfxutil/codecs_internal.h"
#include "platform/gfxutil/surface_ops.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

// Compared with the file's first four bytes read as a little-endian word.
constexpr std::uint32_t kMagic = gfx::FourCC('D', 'D', 'S', ' ');
constexpr std::size_t kHeaderBytes = 128;  // magic and the 124-byte header

// Header flags, capability bits and pixel-format flags.
constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                        kLinearSize = 0x80000, kDepth = 0x800000;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCubeMap = 0x200, kAllFaces = 0xFC00, kVolume = 0x200000;
// kAlphaPixels marks an alpha mask beside colour masks; kAlphaOnly a format whose alpha mask is
// its only channel.
constexpr std::uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;

Status Fail(const std::string& why) { return Status::Error("DDS: " + why); }

// Uncompressed formats as DDS files describe them.
struct MaskFormat {
  Format format;
  std::uint32_t kind;  // kRgb, kLuminance or kAlphaOnly
  std::uint32_t bits, r, g, b, a;
};
// Read by FormatOf to match a file's masks and by WriteDds to write them; the first entry whose
// kind, bit count and masks all match wins.
constexpr MaskFormat kMaskFormats[] = {
    {Format::A8R8G8B8, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {Format::X8R8G8B8, kRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {Format::A8B8G8R8, kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {Format::X8B8G8R8, kRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {Format::A2B10G10R10, kRgb, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {Format::A2R10G10B10, kRgb, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {Format::G16R16, kRgb, 32, 0xFFFF, 0xFFFF0000, 0, 0},
    {Format::R8G8B8, kRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {Format::R5G6B5, kRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
    {Format::X1R5G5B5, kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {Format::A1R5G5B5, kRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {Format::A4R4G4B4, kRgb, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {Format::X4R4G4B4, kRgb, 16, 0xF00, 0xF0, 0xF, 0},
    {Format::A8R3G3B2, kRgb, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {Format::R3G3B2, kRgb, 8, 0xE0, 0x1C, 0x3, 0},
    {Format::L8, kLuminance, 8, 0xFF, 0, 0, 0},
    {Format::A8L8, kLuminance, 16, 0xFF, 0, 0, 0xFF00},
    {Format::A4L4, kLuminance, 8, 0xF, 0, 0, 0xF0},
    {Format::A8, kAlphaOnly, 8, 0, 0, 0, 0xFF},
};

const MaskFormat* FindMaskFormat(Format format) {
  for (const MaskFormat& m : kMaskFormats) {
    if (m.format == format) return &m;
  }
  return nullptr;
}

// pf is the 32-byte pixel-format block: flags at +4, the four-character code at +8, the bit count
// at +12 and the red, green, blue and alpha masks from +16 to +28.
Format FormatOf(const std::uint8_t* pf) {
  const std::uint32_t flags = Load32(pf + 4), fourCC = Load32(pf + 8);
  if (flags & kFourCC) {
    const auto f = static_cast<Format>(fourCC);
    // The code is taken as the format itself: a compressed format, or a value below 256 naming a
    // format the converter handles; any other code gives Unknown.
    return gfx::IsCompressed(f) || (fourCC < 256 && gfx::IsConvertible(f)) ? f : Format::Unknown;
  }
  const std::uint32_t kind = flags & (kRgb | kLuminance | kAlphaOnly);
  // The alpha mask counts only when a flag announces alpha, so a file with a stray alpha mask but
  // no alpha flag still matches an X format.
  const std::uint32_t alpha = (flags & (kAlphaPixels | kAlphaOnly)) ? Load32(pf + 28) : 0;
  for (const MaskFormat& m : kMaskFormats) {
    if (m.kind == kind && m.bits == Load32(pf + 12) && m.r == Load32(pf + 16) && m.g == Load32(pf + 20) &&
        m.b == Load32(pf + 24) && m.a == alpha) {
      return m.format;
    }
  }
  return Format::Unknown;
}

std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // Low byte first, as the code is stored little-endian; bytes that are not printable become '?'
    // in the message.
    const char c = static_cast<char>(code >> (8 * i));
    text += c >= 32 && c < 127 ? c : '?';
  }
  return text;
}

struct Layout {
  Format format = Format::Unknown;
  ResourceType type = ResourceType::Texture;
  int width = 0, height = 0, depth = 1, levels = 1, faces = 1;
};

Status ParseHeader(const std::uint8_t* data, std::size_t size, Layout& l) {
  if (size < kHeaderBytes || Load32(data) != kMagic) return Fail("not a DDS file");
  const std::uint8_t* h = data + 4;
  // The header's own size and the pixel-format block's size must both hold their fixed values.
  if (Load32(h) != 124 || Load32(h + 72) != 32) return Fail("the header sizes are wrong");
  const std::uint32_t flags = Load32(h + 4), caps2 = Load32(h + 108);
  const std::uint32_t height = Load32(h + 8), width = Load32(h + 12), depth = Load32(h + 20), mips = Load32(h + 24);
  const std::uint8_t* pf = h + 72;
  l.format = FormatOf(pf);
  if (l.format == Format::Unknown) {
    if (Load32(pf + 4) & kFourCC) return Fail("pixel format \"" + FourCCText(Load32(pf + 8)) + "\" is not supported");
    return Fail("the pixel format's bit masks match no supported format");
  }
  if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension) {
    return Fail("size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range");
  }
  l.width = static_cast<int>(width), l.height = static_cast<int>(height);
  if (caps2 & kCubeMap) {
    if ((caps2 & kAllFaces) != kAllFaces) return Fail("a cube map must have all six faces");
    if (caps2 & kVolume) return Fail("a file cannot be both a cube map and a volume");
    l.type = ResourceType::CubeTexture, l.faces = 6;
  } else if ((caps2 & kVolume) && (flags & kDepth) && depth > 1) {
    if (depth > kMaxImageDimension) return Fail("depth " + std::to_string(depth) + " is out of range");
    l.type = ResourceType::VolumeTexture, l.depth = static_cast<int>(depth);
  }
  const int fullChain = FullMipCount(l.width, l.height, l.depth);
  if (mips > static_cast<std::uint32_t>(fullChain)) {
    return Fail(std::to_string(mips) + " mip levels are more than a " + std::to_string(width) + "x" +
                std::to_string(height) + " image has");
  }
  // A mip count of 0 is read as one level.
  l.levels = mips > 0 ? static_cast<int>(mips) : 1;
  return {};
}

}  // namespace

Status ReadDds(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image) {
  Layout l;
  if (Status s = ParseHeader(data, size, l); !s) return s;
  info = ImageInfo{};
  info.width = l.width, info.height = l.height, info.depth = l.depth, info.mipLevels = l.levels;
  info.format = l.format, info.resourceType = l.type, info.fileType = FileType::Dds;
  if (image == nullptr) return {};

  // Bytes of every face, level and slice in the file's own format.
  const std::uint64_t stored = Image::StorageBytes(l.format, l.width, l.height, l.depth, l.faces, l.levels);
  // Cannot wrap: ParseHeader refused files shorter than kHeaderBytes.
  if (size - kHeaderBytes < stored) return Fail("the pixel data is truncated");
  const Format target = options.keepFileFormat ? l.format : Format::A8R8G8B8;
  // Limits are checked for the format the caller receives, which is A8R8G8B8 unless keepFileFormat
  // is set.
  if (Status s = CheckImageSize("DDS", target, l.width, l.height, l.depth, l.faces, l.levels, options); !s) return s;

  // Faces one after another, each with its levels, each level with all its slices.
  Image file;
  // Surfaces allocated in the file's format are filled by copying their byte counts in turn from
  // the data after the header, face by face and level by level.
  file.allocate(l.format, l.type, l.width, l.height, l.depth, l.levels);
  const std::uint8_t* p = data + kHeaderBytes;
  for (int face = 0; face < l.faces; ++face) {
    for (int level = 0; level < l.levels; ++level) {
      std::vector<std::uint8_t>& bytes = file.surface(face, level).bytes;
      std::memcpy(bytes.data(), p, bytes.size());
      p += bytes.size();
    }
  }
  // Compressed data is handed over unchanged in this case; otherwise every slice of every level is
  // converted to A8R8G8B8 below.
  if (options.keepFileFormat) {
    *image = std::move(file);
    return {};
  }
  image->allocate(Format::A8R8G8B8, l.type, l.width, l.height, l.depth, l.levels);
  for (int face = 0; face < l.faces; ++face) {
    for (int level = 0; level < l.levels; ++level) {
      const ImageSurface& s = file.surface(face, level);
      for (int slice = 0; slice < s.depth; ++slice) {
        ReadArgbRect(file.view(face, level, slice), Rect{0, 0, s.width, s.height},
                     reinterpret_cast<std::uint32_t*>(image->view(face, level, slice).bits));
      }
    }
  }
  return {};
}

bool DdsCanStore(Format format) { return gfx::IsCompressed(format) || FindMaskFormat(format) != nullptr; }

Status WriteDds(const ConstSurfaceView& surface, std::vector<std::uint8_t>& out) {
  const Format f = surface.format;
  const MaskFormat* mask = FindMaskFormat(f);
  const bool compressed = gfx::IsCompressed(f);
  // Only compressed formats and those in kMaskFormats can be described by the header.
  if (!compressed && mask == nullptr) return Fail("format " + std::to_string(static_cast<std::uint32_t>(f)) + " cannot be stored");
  const int rowBytes = gfx::RowBytes(f, surface.width), rows = gfx::StorageRows(f, surface.height);
  out.clear();
  Put32(out, kMagic);
  Put32(out, 124);
  Put32(out, kCaps | kHeight | kWidth | kPixelFormat | (compressed ? kLinearSize : kPitch));
  Put32(out, static_cast<std::uint32_t>(surface.height));
  Put32(out, static_cast<std::uint32_t>(surface.width));
  // The pitch-or-linear-size word: one row's bytes for uncompressed formats, the whole level's
  // bytes for compressed ones, as the flag written above says.
  Put32(out, static_cast<std::uint32_t>(compressed ? rowBytes * rows : rowBytes));
  Put32(out, 0);  // depth
  Put32(out, 0);  // one level
  // 44 reserved bytes, so the pixel-format block starts 72 bytes into the header, where
  // ParseHeader looks for it.
  out.resize(out.size() + 44, 0);
  Put32(out, 32);
  if (compressed) {
    Put32(out, kFourCC);
    Put32(out, static_cast<std::uint32_t>(f));
    // Zeros for the bit count and the four mask words, which a compressed format does not use.
    out.resize(out.size() + 20, 0);
  } else {
    // Formats with an alpha mask get kAlphaPixels unless they are alpha-only, which is the
    // combination FormatOf reads back to the same table entry.
    Put32(out, mask->kind | (mask->a != 0 && mask->kind != kAlphaOnly ? kAlphaPixels : 0));
    Put32(out, 0);
    for (std::uint32_t v : {mask->bits, mask->r, mask->g, mask->b, mask->a}) Put32(out, v);
  }
  Put32(out, kCapsTexture);
  // Caps 2 left at 0, so the file reads back as a plain texture, never a cube map or volume.
  out.resize(out.size() + 16, 0);  // caps 2 to 4, reserved
  // Rows are copied without the surface's pitch padding, so the data after the header is tightly
  // packed.
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* row = surface.bits + static_cast<std::ptrdiff_t>(r) * surface.pitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  return {};
}

}  // namespace zarvo::platform::gfxutil::codec
