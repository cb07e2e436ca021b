// Arbitrary byte strings in every character set, measured and drawn at arbitrary positions
// into a small buffer framed by guard pixels: decoding must hold together and no pixel may be
// written outside the buffer.
//
// Input: a byte choosing the character set, a byte of style bits (bold, italic, opaque, fixed
// font), two signed bytes of position, then the text.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/font/font.h"

namespace {

namespace f = zarvo::platform::font;

constexpr int kSets[] = {0, 2, 77, 128, 129, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255, 1};
constexpr int kWidth = 40, kHeight = 24, kGuard = 16;
constexpr std::uint32_t kUntouched = 0x5A5A5A5A;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Fonts live for the whole run so each input costs a draw, not a font.
const f::Font& FontFor(int set, bool fixed, bool bold, bool italic) {
  static std::map<int, std::shared_ptr<const f::Font>> fonts;
  const int key = set << 3 | fixed << 2 | bold << 1 | italic;
  auto& font = fonts[key];
  if (font == nullptr) {
    font = f::CreateFont({fixed ? "Fixedsys" : "DejaVu Sans", -14, bold ? f::kWeightBold : f::kWeightNormal, italic, set});
    Check(font != nullptr);
  }
  return *font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int set = kSets[data[0] % std::size(kSets)];
  const bool bold = data[1] & 1, italic = data[1] & 2, opaque = data[1] & 4, fixed = data[1] & 8;
  const int x = static_cast<std::int8_t>(data[2]), y = static_cast<std::int8_t>(data[3]);
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  const f::Font& font = FontFor(set, fixed, bold, italic);

  const std::u32string characters = font.characterSet().Decode(text);
  Check(characters.size() <= text.size());
  const f::TextExtent extent = font.Measure(text);
  Check(extent.cx >= 0 && extent.cy == font.metrics().cellHeight);
  if (fixed) Check(extent.cx % f::kFixedsysAdvance == 0);

  constexpr int stride = kWidth + 2 * kGuard;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(stride) * (kHeight + 2 * kGuard), kUntouched);
  const f::PixelBuffer32 buffer{reinterpret_cast<std::uint8_t*>(&pixels[kGuard * stride + kGuard]), stride * 4, kWidth,
                                kHeight};
  font.DrawText(text, buffer, x, y, f::TextColours{0xFFFFFFFF, 0xFF000000, opaque});
  for (int row = 0; row < kHeight + 2 * kGuard; ++row) {
    for (int column = 0; column < stride; ++column) {
      const bool inside = row >= kGuard && row < kGuard + kHeight && column >= kGuard && column < kGuard + kWidth;
      if (!inside) Check(pixels[static_cast<std::size_t>(row) * stride + column] == kUntouched);
    }
  }
  return 0;
}
