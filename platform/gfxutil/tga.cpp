// TGA files: colour-mapped, true-colour and grey images, raw or run-length encoded, with
// either origin; written as uncompressed 24-bit or, with alpha, 32-bit.
#include <string>
#include <vector>

#include "platform/gfxutil/codecs_internal.h"

namespace zarvo::platform::gfxutil::codec {
namespace {

// The image ID, colour map and pixels follow this fixed header in that order.
constexpr std::size_t kHeaderBytes = 18;
// Values of header byte 2; each RLE variant is its base type plus 8.
enum ImageType { kMapped = 1, kTrueColour = 2, kGrey = 3, kRleMapped = 9, kRleTrueColour = 10, kRleGrey = 11 };

Status Fail(const std::string& why) { return Status::Error("TGA: " + why); }

struct Header {
  int idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, bits, descriptor;

  // Reads the header fields at their fixed byte offsets; 16-bit fields go through Load16.
  explicit Header(const std::uint8_t* d)
      : idLength(d[0]), mapType(d[1]), type(d[2]), mapFirst(Load16(d + 3)), mapLength(Load16(d + 5)),
        mapBits(d[7]), width(Load16(d + 12)), height(Load16(d + 14)), bits(d[16]), descriptor(d[17]) {}
  // The low three bits give the base type: 10 & 7 = 2 for RLE true colour.
  int baseType() const { return type & 7; }
  // Meaningful only after HeaderProblem has limited type to the six known values.
  bool rle() const { return type >= kRleMapped; }
  // The low four descriptor bits count alpha bits per pixel, and any nonzero count means alpha.
  bool alpha() const { return (descriptor & 15) != 0; }
  // Bit 4 stores columns right to left and bit 5 stores rows top to bottom; with both clear the
  // origin is bottom left.
  bool rightToLeft() const { return (descriptor & 0x10) != 0; }
  bool topDown() const { return (descriptor & 0x20) != 0; }
};

bool IsTrueColourDepth(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Why the header cannot be read, or nullptr.
const char* HeaderProblem(const Header& h) {
  if (h.mapType > 1) return "unknown colour map type";
  switch (h.baseType()) {
    case kMapped:
      if (h.mapType != 1 || h.mapLength == 0) return "a colour-mapped image without a colour map";
      if (h.bits != 8 && h.bits != 16) return "colour indices must be 8 or 16 bits";
      if (!IsTrueColourDepth(h.mapBits)) return "unsupported colour map entry size";
      break;
    case kTrueColour:
      if (!IsTrueColourDepth(h.bits)) return "unsupported pixel depth";
      break;
    case kGrey:
      if (h.bits != 8 && h.bits != 16) return "grey pixels must be 8 or 16 bits";
      break;
    default:
      return "unknown image type";
  }
  // Rejects types with extra bits, such as 18, whose base 2 matches neither 2 nor 10.
  if (h.type != h.baseType() && h.type != h.baseType() + 8) return "unknown image type";
  // A true-colour or grey image may carry a colour map it does not use; ReadTga still reads its
  // entries, so their size must be one it can read.
  if (h.mapType == 1 && h.mapLength > 0 && !IsTrueColourDepth(h.mapBits)) return "unsupported colour map entry size";
  if (h.width == 0 || h.height == 0) return "the image has no pixels";
  return nullptr;
}

// A true-colour value of `bits` bits to ARGB; alpha only when the descriptor declares it.
std::uint32_t TrueColour(const std::uint8_t* p, int bits, bool alpha) {
  // 15- and 16-bit values are little-endian 5:5:5 with the top bit as alpha, which counts only at
  // 16 bits with alpha declared.
  if (bits == 15 || bits == 16) {
    const std::uint32_t v = Load16(p);
    // Widens 5 bits to 8 by repeating the top bits: 31 gives 255 and 16 gives 132.
    auto widen = [](std::uint32_t c) { return c << 3 | c >> 2; };
    const std::uint32_t a = alpha && bits == 16 ? ((v & 0x8000) ? 255u : 0u) : 255u;
    return a << 24 | widen((v >> 10) & 31) << 16 | widen((v >> 5) & 31) << 8 | widen(v & 31);
  }
  // Larger values are stored blue, green, red, then alpha; alpha is used only at 32 bits with
  // alpha declared.
  const std::uint32_t a = bits == 32 && alpha ? p[3] : 255u;
  return a << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

Format TrueColourFormat(int bits, bool alpha) {
  switch (bits) {
    case 15: return Format::X1R5G5B5;
    case 16: return alpha ? Format::A1R5G5B5 : Format::X1R5G5B5;
    case 24: return Format::R8G8B8;
    default: return alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
  }
}

// The format the file describes, reported in ImageInfo, while decoding always produces A8R8G8B8;
// mapped images report their map entries' format.
Format ReportedFormat(const Header& h) {
  switch (h.baseType()) {
    case kGrey: return h.bits == 16 && h.alpha() ? Format::A8L8 : Format::L8;
    case kMapped: return TrueColourFormat(h.mapBits, h.alpha());
    default: return TrueColourFormat(h.bits, h.alpha());
  }
}

// Turns the stored pixel values into ARGB.
class PixelReader {
 public:
  PixelReader(const Header& h, std::vector<std::uint32_t> map) : h_(h), map_(std::move(map)) {}
  // Bytes per stored value, with 15 bits rounding up to 2.
  int bytes() const { return (h_.bits + 7) / 8; }
  Status read(const std::uint8_t* p, std::uint32_t& argb) const {
    switch (h_.baseType()) {
      case kGrey: {
        // 16-bit grey is a value byte then an alpha byte, and the alpha byte is ignored unless
        // alpha is declared; multiplying by 0x010101 copies the grey byte into red, green and
        // blue.
        const std::uint32_t a = h_.bits == 16 && h_.alpha() ? p[1] : 255u;
        argb = a << 24 | std::uint32_t{p[0]} * 0x010101u;
        return {};
      }
      case kMapped: {
        // Stored indices are offset by the map's first entry: with mapFirst 16, index 20 reads
        // entry 4. Indices outside the map fail instead of reading past it.
        const int index = (h_.bits == 16 ? Load16(p) : p[0]) - h_.mapFirst;
        if (index < 0 || index >= static_cast<int>(map_.size())) return Fail("a colour index lies outside the colour map");
        argb = map_[static_cast<std::size_t>(index)];
        return {};
      }
      default:
        argb = TrueColour(p, h_.bits, h_.alpha());
        return {};
    }
  }

 private:
  // A reference, so the header must outlive the reader, as it does in ReadTga.
  const Header& h_;
  std::vector<std::uint32_t> map_;
};

// Where the n-th stored pixel goes in a top-row-first image.
std::size_t Destination(const Header& h, std::size_t n) {
  // Maps storage order to a top-row-first, left-to-right index. In a 4 x 3 bottom-up image, n = 1
  // is stored row 0, column 1 and lands at y = 2, index 9.
  const int storedRow = static_cast<int>(n / static_cast<std::size_t>(h.width));
  const int storedColumn = static_cast<int>(n % static_cast<std::size_t>(h.width));
  const int y = h.topDown() ? storedRow : h.height - 1 - storedRow;
  const int x = h.rightToLeft() ? h.width - 1 - storedColumn : storedColumn;
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(h.width) + static_cast<std::size_t>(x);
}

Status DecodePixels(const Header& h, const PixelReader& reader, ByteReader& in, std::uint32_t* argb) {
  const std::size_t total = static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height);
  const std::size_t bytes = static_cast<std::size_t>(reader.bytes());
  if (!h.rle()) {
    // Dividing remaining by bytes tests for enough data without forming total * bytes first, so
    // take runs only when that product fits.
    const std::uint8_t* p = in.remaining() / bytes >= total ? in.take(total * bytes) : nullptr;
    if (p == nullptr) return Fail("the pixel data is truncated");
    for (std::size_t n = 0; n < total; ++n) {
      if (Status s = reader.read(p + n * bytes, argb[Destination(h, n)]); !s) return s;
    }
    return {};
  }
  // Packets: a header byte (top bit: one value repeated; low seven bits: count - 1), then
  // one value or `count` raw values. Packets may continue across rows.
  for (std::size_t n = 0; n < total;) {
    std::uint8_t packet = 0;
    if (!in.u8(packet)) return Fail("the RLE data ends before the image is complete");
    const std::size_t count = (packet & 0x7Fu) + 1;
    // A packet that would run past the last pixel fails rather than writing outside argb.
    if (count > total - n) return Fail("an RLE packet runs past the end of the image");
    const bool run = (packet & 0x80) != 0;
    // A run packet holds one value and a raw packet holds count values: 0x83 is four copies of one
    // value, 0x03 is four separate values.
    const std::uint8_t* p = in.take(run ? bytes : count * bytes);
    if (p == nullptr) return Fail("the RLE data ends inside a packet");
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i, ++n) {
      // A run's value is converted once and reused for the rest of the run.
      if (!run || i == 0) {
        if (Status s = reader.read(p + (run ? 0 : i * bytes), value); !s) return s;
      }
      argb[Destination(h, n)] = value;
    }
  }
  return {};
}

}  // namespace

bool LooksLikeTga(const std::uint8_t* data, std::size_t size) {
  // Only the 18 header bytes are examined; the rest of the file is not.
  return size >= kHeaderBytes && HeaderProblem(Header(data)) == nullptr;
}

Status ReadTga(const std::uint8_t* data, std::size_t size, const DecodeOptions& options, ImageInfo& info,
               Image* image) {
  if (size < kHeaderBytes) return Fail("the file is too short for its header");
  const Header h(data);
  if (const char* problem = HeaderProblem(h)) return Fail(problem);
  // info is reset and filled from the header before any pixel is decoded; with no image, that is
  // all the call does.
  info = ImageInfo{};
  info.width = h.width;
  info.height = h.height;
  info.format = ReportedFormat(h);
  info.fileType = FileType::Tga;
  if (image == nullptr) return {};

  // Size limits are checked against the decoded A8R8G8B8 image.
  if (Status s = CheckImageSize("TGA", Format::A8R8G8B8, h.width, h.height, 1, 1, 1, options); !s) return s;
  ByteReader in(data, size);
  in.seek(kHeaderBytes);
  // The image ID is skipped, and this fails only when the file ends inside it.
  if (in.take(static_cast<std::size_t>(h.idLength)) == nullptr) return Fail("the image ID is truncated");
  std::vector<std::uint32_t> map;
  // A declared colour map is read for every image type, which also moves the reader to the pixel
  // data.
  if (h.mapType == 1) {
    const int entryBytes = (h.mapBits + 7) / 8;
    const std::uint8_t* entries = in.take(static_cast<std::size_t>(h.mapLength) * entryBytes);
    if (entries == nullptr) return Fail("the colour map is truncated");
    map.resize(static_cast<std::size_t>(h.mapLength));
    for (int i = 0; i < h.mapLength; ++i) map[i] = TrueColour(entries + i * entryBytes, h.mapBits, h.alpha());
  }
  // The decoded image is one A8R8G8B8 surface that DecodePixels writes into directly.
  image->allocate(Format::A8R8G8B8, ResourceType::Texture, h.width, h.height, 1, 1);
  const PixelReader reader(h, std::move(map));
  return DecodePixels(h, reader, in, reinterpret_cast<std::uint32_t*>(image->surface(0, 0).bytes.data()));
}

void WriteTga(const ArgbPicture& picture, std::vector<std::uint8_t>& out) {
  const bool alpha = picture.hasAlpha;
  out.assign(kHeaderBytes, 0);
  // Type 2: uncompressed true colour.
  out[2] = kTrueColour;
  // Width and height are stored little-endian, low byte first.
  out[12] = static_cast<std::uint8_t>(picture.width);
  out[13] = static_cast<std::uint8_t>(picture.width >> 8);
  out[14] = static_cast<std::uint8_t>(picture.height);
  out[15] = static_cast<std::uint8_t>(picture.height >> 8);
  out[16] = alpha ? 32 : 24;
  out[17] = alpha ? 8 : 0;  // alpha bits; origin bottom left
  // Each row is width times 4 bytes with alpha, or times 3 without.
  PutBottomUpRows(picture, static_cast<std::size_t>(picture.width) * (alpha ? 4 : 3), out);
}

}  // namespace zarvo::platform::gfxutil::codec
