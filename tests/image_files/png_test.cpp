// PNG files keep their stored samples: 16-bit samples are reduced by rounding, interlaced files
// decode row for row like plain ones, and no gamma is applied. The fixtures are written here
// with libpng's own writer, so each file holds exactly the samples the test chose.
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfxutil/image_io.h"
#include "tests/image_files/image_test_support.h"

namespace zarvo::platform::gfxutil {
namespace {

constexpr int kWidth = 13, kHeight = 11;  // odd sizes, so every Adam7 pass has ragged edges

// The sample of channel c at (x, y), spread over the whole range with odd steps.
std::uint16_t Sample(int x, int y, int c) {
  return static_cast<std::uint16_t>((x * 4099 + y * 7919 + c * 12345 + x * y * 301) & 0xFFFF);
}
// 16-bit samples rounded to 8 bits: a stored 0x4782 gives 0x47, 128 gives 0 and 129 gives 1.
std::uint32_t Reduce(std::uint32_t v) { return (v * 255 + 32767) / 65535; }

struct Fixture {
  int colourType;
  int bitDepth;
  bool interlaced;
  double gamma = 0;  // 0: no gAMA chunk
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// The file's bytes; samples are Sample() (its high byte for 8-bit files).
std::vector<std::uint8_t> WriteFixture(const Fixture& f) {
  const int channels = Channels(f.colourType), bytes = f.bitDepth / 8;
  std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(kWidth * channels * bytes));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        const std::uint16_t v = Sample(x, y, c);
        png_byte* p = &rows[y][(x * channels + c) * bytes];
        if (bytes == 2) {
          p[0] = static_cast<png_byte>(v >> 8);  // PNG stores 16-bit samples big-endian
          p[1] = static_cast<png_byte>(v);
        } else {
          p[0] = static_cast<png_byte>(v >> 8);
        }
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, f.bitDepth, f.colourType,
               f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (f.gamma != 0) png_set_gAMA(png, info, f.gamma);
  png_write_info(png, info);
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The ARGB pixel the engine must give for (x, y) of the fixture.
std::uint32_t Expected(const Fixture& f, int x, int y) {
  const auto channel = [&](int c) {
    const std::uint16_t v = Sample(x, y, c);
    return f.bitDepth == 16 ? Reduce(v) : static_cast<std::uint32_t>(v >> 8);
  };
  switch (f.colourType) {
    case PNG_COLOR_TYPE_GRAY: return 0xFF000000u | channel(0) * 0x010101u;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return channel(1) << 24 | channel(0) * 0x010101u;
    case PNG_COLOR_TYPE_RGB: return 0xFF000000u | channel(0) << 16 | channel(1) << 8 | channel(2);
    default: return channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
  }
}

std::string Describe(const Fixture& f) {
  return "colour type " + std::to_string(f.colourType) + ", " + std::to_string(f.bitDepth) + " bits" +
         (f.interlaced ? ", interlaced" : "") + (f.gamma != 0 ? ", gamma " + std::to_string(f.gamma) : "");
}

TEST(PngFiles, StoredSamplesLoadExactlyWhateverTheDepthInterlaceOrGamma) {
  std::vector<Fixture> fixtures;
  for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
    for (bool interlaced : {false, true}) fixtures.push_back({type, 16, interlaced});
  }
  fixtures.push_back({PNG_COLOR_TYPE_RGB, 8, false, 1.0});
  fixtures.push_back({PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 1.0});
  for (const Fixture& f : fixtures) {
    const std::vector<std::uint8_t> file = WriteFixture(f);
    Image image;
    ImageInfo info;
    const Status status = DecodeImage(file.data(), file.size(), DecodeOptions{}, image, &info);
    ASSERT_TRUE(status.ok()) << Describe(f) << ": " << status.message();
    ASSERT_EQ(image.width(), kWidth);
    ASSERT_EQ(image.height(), kHeight);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t got = testing::PixelAt(image, x, y), want = Expected(f, x, y);
        if (got != want && wrong++ < 3) {
          ADD_FAILURE() << Describe(f) << " at (" << x << ", " << y << "): " << std::hex << got << " not " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << Describe(f);
  }
}

TEST(PngFiles, ACutFileFailsWithLibpngsReason) {
  const std::vector<std::uint8_t> file = WriteFixture({PNG_COLOR_TYPE_RGB, 16, true});
  Image image;
  ImageInfo info;
  const Status status = DecodeImage(file.data(), file.size() / 2, DecodeOptions{}, image, &info);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("PNG: ", 0), 0u) << status.message();
}

}  // namespace
}  // namespace zarvo::platform::gfxutil
