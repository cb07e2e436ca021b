// The reader of JPEG files (libjpeg behind our reader) with arbitrary bytes.
#include "tests/fuzz/image_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return zarvo::fuzz::FuzzImageReader(zarvo::platform::gfxutil::codec::ReadJpeg, data, size);
}
