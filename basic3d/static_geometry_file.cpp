// The static-geometry companion file (".kvu"): packed little-endian integers and floats, each
// list a count followed by its entries. Areas name meshes by their position on the ".kvo" file's
// root chain and cells link to other cells; the reader checks every count against the bytes left
// before allocating, and every mesh index and cell link against what it names.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

#include "basic3d/object_file_internal.h"

namespace zarvo::basic3d {
namespace {

// Bytes of the fixed parts of each record, for bounding counts by the bytes left.
constexpr std::size_t kVectorBytes = 12;
constexpr std::size_t kAreaBytes = 3 * kVectorBytes + 4 * 4;      // vectors, three list counts, portal count
constexpr std::size_t kPortalBytes = 3 * 4 + 8 * kVectorBytes;
constexpr std::size_t kCellBytes = 2 * kVectorBytes + 6 * 4 + 4;  // corners, links, triangle count
constexpr std::size_t kTriangleBytes = sizeof(StaticTriangle);

class Writer {
 public:
  template <class T>
  void put(const T& v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void count(std::size_t n) { put(static_cast<std::int32_t>(n)); }
  std::vector<std::uint8_t> bytes;
};

// Cell sizes are stored as whole numbers; values no integer holds are clamped (NaN: 0).
std::int32_t Whole(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool ok() const { return ok_; }

  template <class T>
  T get() {
    T v{};
    if (size_ - at_ < sizeof(T)) {
      ok_ = false;
      return v;
    }
    std::memcpy(&v, data_ + at_, sizeof(T));
    at_ += sizeof(T);
    return v;
  }
  // A count of records of at least `bytes` each that the bytes left can hold; 0 (and not ok) else.
  std::size_t count(std::size_t bytes) {
    const auto n = get<std::int32_t>();
    if (!ok_ || n < 0 || static_cast<std::size_t>(n) > (size_ - at_) / bytes) {
      ok_ = false;
      return 0;
    }
    return static_cast<std::size_t>(n);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
  bool ok_ = true;
};

bool ReadArea(Reader& r, int meshCount, StaticArea& area) {
  area.a = r.get<gu::Vec3>();
  area.b = r.get<gu::Vec3>();
  area.c = r.get<gu::Vec3>();
  for (int list = 0; list < 3 && r.ok(); ++list) {
    area.meshes[list].resize(r.count(4));
    for (std::int32_t& mesh : area.meshes[list]) {
      mesh = r.get<std::int32_t>();
      const bool emptyEntry = list == 2 && mesh == 0;
      if (!emptyEntry && (mesh < 0 || mesh >= meshCount)) return false;
    }
  }
  area.portals.resize(r.count(kPortalBytes));
  for (StaticPortal& portal : area.portals) {
    for (std::int32_t& v : portal.values) v = r.get<std::int32_t>();
    for (gu::Vec3& corner : portal.corners) corner = r.get<gu::Vec3>();
  }
  return r.ok();
}

bool ReadCell(Reader& r, std::size_t cellCount, StaticCell& cell) {
  cell.corner1 = r.get<gu::Vec3>();
  cell.corner2 = r.get<gu::Vec3>();
  for (std::int32_t& link : cell.links) {
    link = r.get<std::int32_t>();
    if (link < -1 || (link >= 0 && static_cast<std::size_t>(link) >= cellCount)) return false;
  }
  cell.triangles.resize(r.count(kTriangleBytes));
  for (StaticTriangle& t : cell.triangles) t = r.get<StaticTriangle>();
  return r.ok();
}

}  // namespace

std::vector<std::uint8_t> BuildStaticGeometry(const StaticGeometry& g) {
  Writer w;
  w.put(Whole(g.cellSize.x));
  w.put(Whole(g.cellSize.y));
  w.put(Whole(g.cellSize.z));
  w.count(g.areas.size());
  for (const StaticArea& area : g.areas) {
    w.put(area.a);
    w.put(area.b);
    w.put(area.c);
    for (const auto& list : area.meshes) {
      w.count(list.size());
      for (std::int32_t mesh : list) w.put(mesh);
    }
    w.count(area.portals.size());
    for (const StaticPortal& portal : area.portals) {
      for (std::int32_t v : portal.values) w.put(v);
      for (const gu::Vec3& corner : portal.corners) w.put(corner);
    }
  }
  w.count(g.cells.size());
  for (const StaticCell& cell : g.cells) {
    w.put(cell.corner1);
    w.put(cell.corner2);
    for (std::int32_t link : cell.links) w.put(link);
    w.count(cell.triangles.size());
    for (const StaticTriangle& t : cell.triangles) w.put(t);
  }
  return std::move(w.bytes);
}

bool ParseStaticGeometry(const std::uint8_t* bytes, std::size_t length, int meshCount, StaticGeometry& out) {
  Reader r(bytes, length);
  StaticGeometry g;
  try {
    g.cellSize.x = static_cast<float>(r.get<std::int32_t>());
    g.cellSize.y = static_cast<float>(r.get<std::int32_t>());
    g.cellSize.z = static_cast<float>(r.get<std::int32_t>());
    g.areas.resize(r.count(kAreaBytes));
    for (StaticArea& area : g.areas) {
      if (!ReadArea(r, meshCount, area)) return false;
    }
    g.cells.resize(r.count(kCellBytes));
    for (StaticCell& cell : g.cells) {
      if (!ReadCell(r, g.cells.size(), cell)) return false;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!r.ok()) return false;
  out = std::move(g);
  return true;
}

CompanionRead ReadStaticGeometryFile(const std::string& path, int meshCount, StaticGeometry& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return CompanionRead::Missing;
  ImageBytes bytes;
  if (ReadWholeFile(path, bytes) != FileRead::Read) return CompanionRead::Malformed;
  return ParseStaticGeometry(bytes.data(), bytes.size(), meshCount, out) ? CompanionRead::Loaded
                                                                         : CompanionRead::Malformed;
}

NewFile WriteStaticGeometryFile(const std::string& path, const StaticGeometry& geometry) {
  try {
    const std::vector<std::uint8_t> bytes = BuildStaticGeometry(geometry);
    return WriteNewFile(path, bytes.data(), bytes.size());
  } catch (const std::bad_alloc&) {
    return NewFile::Failed;
  }
}

std::string CompanionName(const std::string& objectFile) {
  return objectFile.substr(0, objectFile.size() >= 4 ? objectFile.size() - 4 : 0) + ".kvu";
}

int RootChainMeshCount(const ObjectRecord& object) {
  int meshes = 0;
  for (const FrameRecord* f = object.root.get(); f != nullptr; f = f->sibling.get()) meshes += f->mesh ? 1 : 0;
  return meshes;
}

}  // namespace zarvo::basic3d
