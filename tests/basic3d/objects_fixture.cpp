/*
 * Fills one image number with a single colour through the image module, for texture tests; width
 * times height 32-bit pixels, passed as bytes.
 */
#include "tests/basic3d/objects_fixture.h"

#include <vector>

#include "image/image_internal.h"

namespace zarvo::testing {

void ObjectsTest::Solid(int image, int width, int height, std::uint32_t colour) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
  image::SetImageData(image, width, height, 32, reinterpret_cast<const std::uint8_t*>(pixels.data()),
                      pixels.size() * 4);
}

}  // namespace zarvo::testing
