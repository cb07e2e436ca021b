// The native object image (the bytes of a ".kvo" file) and the static-geometry companion file
// (".kvu"): building and parsing them, and writing files that never replace an existing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basic3d/records_internal.h"

namespace zarvo::basic3d {

// ---- Object images (object_file.cpp) ---------------------------------------------------------------
// The bytes of an image or a file in a private mapping of their own: in huge pages where the
// system offers them and faulted in at once, so that filling them costs few page faults, and
// given back whole.
class ImageBytes {
 public:
  ImageBytes() = default;
  ~ImageBytes();
  ImageBytes(const ImageBytes&) = delete;
  ImageBytes& operator=(const ImageBytes&) = delete;
  bool allocate(std::size_t size);  // false when the memory cannot be had
  void release();
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};
// Deepest nesting of frame lists (children, and frames kept beside a mesh) a file may have.
constexpr int kMaxFrameDepth = 256;

// The image of an object, its meshes' rest vertices included: a measuring pass, then a buffer
// of exactly that length. False when a block would outgrow the format's 32-bit sizes or the
// memory cannot be had.
bool BuildObjectImage(const ObjectRecord& object, ImageBytes& out);
// A new record from an image (not stored, not finished), or null when the bytes are malformed:
// every size, count and index is checked against the bytes and the records it reaches into.
std::unique_ptr<ObjectRecord> ParseObjectImage(const std::uint8_t* bytes, std::size_t length);

// ---- Object file commands' steps (object_file_io.cpp) ---------------------------------------------
// The format's sizes are 32-bit: a larger file is not read.
constexpr long long kMaxImageBytes = 2LL * 1024 * 1024 * 1024;
enum class FileRead { Read, CannotOpen, Unreadable };
// A regular file of at most kMaxImageBytes, read whole (CannotOpen: missing, a folder, no access).
FileRead ReadWholeFile(const std::string& path, ImageBytes& out);

enum class NewFile { Written, Exists, Failed };
// Writes `size` bytes as a new file: a temporary beside it, linked into place, so that an existing
// file is never replaced (even one appearing meanwhile) and a failed write leaves nothing.
NewFile WriteNewFile(const std::string& path, const std::uint8_t* bytes, std::size_t size);

// ---- Static-geometry companion file (static_geometry_file.cpp) ------------------------------------
struct StaticPortal {
  std::int32_t values[3] = {0, 0, 0};
  gu::Vec3 corners[8];
};
struct StaticArea {
  gu::Vec3 a, b, c;
  std::vector<std::int32_t> meshes[3];  // mesh indices in the root chain (list 3: 0 for an empty entry)
  std::vector<StaticPortal> portals;
};
struct StaticTriangle {
  gu::Vec3 corners[3];
  std::uint32_t value = 0;
};
static_assert(sizeof(StaticTriangle) == 40);
struct StaticCell {
  gu::Vec3 corner1, corner2;
  std::int32_t links[6] = {-1, -1, -1, -1, -1, -1};  // cell indices; -1: no link
  std::vector<StaticTriangle> triangles;
};
struct StaticGeometry {
  gu::Vec3 cellSize;  // stored as whole numbers
  std::vector<StaticArea> areas;
  std::vector<StaticCell> cells;
};

// The file's bytes.
std::vector<std::uint8_t> BuildStaticGeometry(const StaticGeometry& geometry);
// False when the bytes are malformed: counts beyond the bytes, mesh indices at or beyond
// `meshCount`, cell links beyond the cells.
bool ParseStaticGeometry(const std::uint8_t* bytes, std::size_t length, int meshCount, StaticGeometry& out);
enum class CompanionRead { Loaded, Missing, Malformed };
// Reads the companion of an object file (a missing file is no error).
CompanionRead ReadStaticGeometryFile(const std::string& path, int meshCount, StaticGeometry& out);
// Creates the companion file; an existing file is left as it is.
NewFile WriteStaticGeometryFile(const std::string& path, const StaticGeometry& geometry);
// The companion's name: the object file's name with its last four characters replaced by ".kvu".
std::string CompanionName(const std::string& objectFile);
// Meshes on the root frame and its siblings, which the companion's mesh indices count.
int RootChainMeshCount(const ObjectRecord& object);

}  // namespace zarvo::basic3d
