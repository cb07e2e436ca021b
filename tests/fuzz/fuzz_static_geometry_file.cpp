// Static-geometry companion files from bytes: the first byte is the number of meshes on the
// object's root chain, the rest the file. Whatever parses is written, parsed and written again,
// and the two writes must be the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "basic3d/object_file_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace b3 = zarvo::basic3d;
  if (size == 0) return 0;
  const int meshes = data[0] % 16;
  b3::StaticGeometry geometry;
  if (!b3::ParseStaticGeometry(data + 1, size - 1, meshes, geometry)) return 0;
  const std::vector<std::uint8_t> first = b3::BuildStaticGeometry(geometry);
  b3::StaticGeometry again;
  if (!b3::ParseStaticGeometry(first.data(), first.size(), meshes, again)) std::abort();
  if (b3::BuildStaticGeometry(again) != first) std::abort();
  return 0;
}
