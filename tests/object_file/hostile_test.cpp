// Hostile files: each malformed image gives 7018, leaves the id free, loads no picture and writes
// nothing; a valid file cut anywhere inside its root frame is refused.
#include "image/image.h"
#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"

namespace zarvo::testing {
namespace {

// A file whose root frame carries the mesh.
std::string WithMesh(const MeshSpec& mesh) {
  // With an empty MeshSpec this gives the valid file that the mesh cases change.
  FrameSpec root;
  root.name = "root";
  root.mesh = Mesh(mesh);
  return Image(Frame(root));
}

std::string WithMeshList(const Blocks& meshList) {
  FrameSpec root;
  // The mesh list is put in as raw blocks, for cases that are written block by block rather than
  // through a MeshSpec.
  root.mesh = meshList;
  return Image(Frame(root));
}

std::string WithTrackList(const Blocks& trackList) {
  FrameSpec root;
  root.name = "root";
  root.mesh = Mesh({});
  // The tracks go into an animation set "set" of length 1, beside a root that has a default mesh.
  return Image(Frame(root), AnimationSetList("set", 1, trackList));
}
std::string WithTrack(const TrackSpec& track) { return WithTrackList(Track(track)); }

// Header of a 0x112 mesh of three vertices.
Blocks TriangleHead() { return Blocks().u32(111, 0x112).i32(112, 32).i32(113, 3).i32(114, 0); }

// name is what SCOPED_TRACE reports on a failure; bytes is a whole file image.
struct Case {
  const char* name;
  std::string bytes;
};

std::vector<Case> HostileCases() {
  std::vector<Case> cases;
  const auto add = [&cases](const char* name, std::string bytes) { cases.push_back({name, std::move(bytes)}); };
  // Each mesh or track case starts from a default spec, with the track named "root" so that it
  // finds the root frame, applies one change and adds the file. The file then differs from a
  // loadable one only in that change.
  const auto mesh = [&add](const char* name, auto change) {
    MeshSpec m;
    change(m);
    add(name, WithMesh(m));
  };
  const auto track = [&add](const char* name, auto change) {
    TrackSpec t;
    t.name = "root";
    change(t);
    add(name, WithTrack(t));
  };

  // 20 bytes is short of the 24-byte header that the golden test shows at the start of a saved
  // file.
  add("shorter than the header", Header().substr(0, 20));
  add("another magic", Header(1062, "MAGICKVX") + Blocks().nest(1, Frame({})).end().str());
  add("a magic of another length", Header(1062, "MAGICKVOX") + Blocks().nest(1, Frame({})).end().str());
  add("no root frame", Image(Terminator()));
  // The 96-byte payload (3 vertices of 32 bytes) is declared as 160 bytes, 64 past the end of the
  // mesh list that holds it.
  add("a block larger than its parent",
      WithMeshList(TriangleHead().raw(115, BytesOf(Triangle()), 96 + 64).end()));
  // The top-level block claims 1 MiB inside a file only a few dozen bytes long.
  add("a top-level block larger than the file", Header() + Blocks().raw(1, Frame({}).str(), 1 << 20).str());
  // 0xFFFFFFF8 is -8 when read as a signed word and far past the file when read unsigned; either
  // way it is refused.
  add("a negative size", WithMeshList(TriangleHead().raw(115, BytesOf(Triangle()), 0xFFFFFFF8u).end()));
  // A code-0 block carrying four bytes of payload is refused, so a terminator has to be empty.
  add("a terminator with a size", WithMeshList(TriangleHead().raw(0, "abcd")));
  // A string block starts with a 4-byte length. A length of -1 is refused, and so is a length of 4
  // followed by only 3 characters.
  add("a negative string length", Image(Blocks().raw(101, BytesOf(std::int32_t{-1}) + "abc").end()));
  add("a string longer than its block", Image(Blocks().raw(101, BytesOf(std::int32_t{4}) + "abc").end()));
  // A matrix takes 64 bytes, so a 60-byte block 102 is refused rather than read short.
  add("a matrix of 60 bytes", Image(Blocks().raw(102, std::string(60, '\0')).end()));
  // A count block holds 4 bytes, so an 8-byte block 113 is refused.
  add("a vertex count of 8 bytes", WithMeshList(Blocks().raw(113, std::string(8, '\0')).end()));
  // Block 129 written as a 4-byte int is refused because a flag takes a single byte (kFlag in the
  // round-trip sizes).
  add("a flag of 4 bytes", WithMeshList(TriangleHead().raw(115, BytesOf(Triangle())).i32(129, 1).end()));

  mesh("more entries than the count", [](MeshSpec& m) {
    m.slots = {Slot({}), Slot({})};
    // Two slots are written while the count says 1; the same holds below for one bone against a
    // count of 0.
    m.slotCount = 1;
  });
  mesh("more bones than the count", [](MeshSpec& m) {
    m.bones = {Bone("a", {0}, {1})};
    m.boneCount = 0;
  });
  // Counts of 0x7FFFFFFF with no entries after them are refused alike for bones, slots, ranges
  // and, written by hand, sub-frames.
  mesh("a bone count of 0x7FFFFFFF and no data", [](MeshSpec& m) { m.boneCount = 0x7FFFFFFF; });
  mesh("a slot count of 0x7FFFFFFF and no data", [](MeshSpec& m) { m.slotCount = 0x7FFFFFFF; });
  mesh("a range count of 0x7FFFFFFF and no data", [](MeshSpec& m) { m.rangeCount = 0x7FFFFFFF; });
  add("a sub-frame count of 0x7FFFFFFF and no data",
      WithMeshList(TriangleHead().i32(138, 0x7FFFFFFF).raw(115, BytesOf(Triangle())).end()));
  mesh("a negative vertex count", [](MeshSpec& m) { m.vertexCount = -1; });
  mesh("a vertex count of 0x7FFFFFFF and no data", [](MeshSpec& m) { m.vertexCount = 0x7FFFFFFF; });
  // With 3 vertices the valid indices are 0 to 2, so index 3 is one past the end.
  mesh("an index at the vertex count", [](MeshSpec& m) {
    m.indexCount = 3;
    m.indices = {0, 1, 3};
  });
  mesh("an index count without indices", [](MeshSpec& m) {
    m.indexCount = 3;
    m.indices = {};
  });
  // Bone vertices follow the same range rule: both 3 and -1 are refused.
  mesh("a bone vertex at the vertex count", [](MeshSpec& m) { m.bones = {Bone("a", {0, 3}, {1, 1})}; });
  mesh("a negative bone vertex", [](MeshSpec& m) { m.bones = {Bone("a", {-1}, {1})}; });
  mesh("bone weights fewer than its vertices", [](MeshSpec& m) {
    // Bone "a" lists 2 vertices, 0 and 1, but its 304 block holds only one float weight.
    m.bones = {Blocks().text(301, "a").i32(302, 2).raw(303, BytesOf(std::vector<std::int32_t>{0, 1})).raw(
        304, BytesOf(1.0f))};
  });
  mesh("a vertex size that does not match the format", [](MeshSpec& m) {
    // The golden bytes show 32-byte vertices for this mesh's 0x112 format. The data is resized to
    // 3 × 28 so that only the mismatch of size is left.
    m.vertexSize = 28;
    m.vertices.resize(3 * 28);
  });
  // 95 bytes is one short of 3 × 32.
  mesh("vertex data of another size", [](MeshSpec& m) { m.vertices.resize(95); });
  mesh("a format without a position", [](MeshSpec& m) {
    // The vertex size of 8 and the 24 bytes of data agree with each other, so the only thing that
    // differs is the format with no position.
    m.fvf = 0x100;
    m.vertexSize = 8;
    m.vertices.resize(24);
  });
  // Format 0 with no declaration block at all leaves the vertex layout described nowhere.
  add("format 0 without a declaration",
      WithMeshList(Blocks().u32(111, 0).i32(112, 32).i32(113, 3).i32(114, 0).raw(115, BytesOf(Triangle())).end()));
  mesh("a declaration without its end", [](MeshSpec& m) {
    m.fvf = 0;
    m.vertexSize = 12;
    m.vertices.resize(36);
    // 65 position elements, none of them an end marker.
    m.declaration.assign(65, {0, 0, 2, 0, 0, 0});
  });
  mesh("a declaration element outside the vertex", [](MeshSpec& m) {
    m.fvf = 0;
    m.vertexSize = 12;
    m.vertices.resize(36);
    // The second element starts at offset 8 of a 12-byte vertex and runs past its end.
    m.declaration = {{0, 0, 2, 0, 0, 0}, {0, 8, 1, 0, 5, 0}};
  });
  mesh("a declaration smaller than the vertex", [](MeshSpec& m) {
    m.fvf = 0;
    // A single position element describes less than the mesh's default vertex size.
    m.declaration = {{0, 0, 2, 0, 0, 0}};
  });
  mesh("a declaration without a position", [](MeshSpec& m) {
    m.fvf = 0;
    m.vertexSize = 8;
    m.vertices.resize(24);
    // The only element is not a position, although the sizes (an 8-byte vertex, 24 bytes of data)
    // agree.
    m.declaration = {{0, 0, 1, 0, 5, 0}};
  });
  // Stages 8 and -1 are refused, while RichImage loads with stages 0 and 1.
  mesh("stage 8", [](MeshSpec& m) { m.slots = {Slot({"", 8})}; });
  mesh("a negative stage", [](MeshSpec& m) { m.slots = {Slot({"", -1})}; });
  // Primitive types 7 and 0 are refused, while RichImage's strip uses type 5.
  mesh("primitive type 7", [](MeshSpec& m) { m.primitive = 7; });
  mesh("primitive type 0", [](MeshSpec& m) { m.primitive = 0; });
  // Three vertices make only one triangle, whether as a list or as a strip; a strip of 2 triangles
  // would need 4 vertices.
  mesh("more primitives than vertices", [](MeshSpec& m) { m.drawPrimitives = 2; });
  mesh("a strip longer than its vertices", [](MeshSpec& m) {
    m.primitive = 5;
    m.drawPrimitives = 2;
  });
  // drawVertices is 4 on a mesh of 3 vertices.
  mesh("more vertices to draw than the mesh has", [](MeshSpec& m) { m.drawVertices = 4; });
  mesh("more primitives than indices", [](MeshSpec& m) {
    m.indexCount = 3;
    m.indices = {0, 1, 2};
    // Three indices cover one triangle, not two.
    m.drawPrimitives = 2;
  });
  mesh("a material range beyond the indices", [](MeshSpec& m) {
    m.indexCount = 3;
    m.indices = {0, 1, 2};
    // A range from index 1 with count 3 ends at 4, past the 3 indices.
    m.ranges = {Range("r", kWhite, 1, 3, 1)};
  });
  mesh("a material range of negative count", [](MeshSpec& m) {
    m.indexCount = 3;
    m.indices = {0, 1, 2};
    m.ranges = {Range("r", kWhite, 0, -1, 0)};
  });
  mesh("material ranges without indices", [](MeshSpec& m) { m.ranges = {Range("r", kWhite, 0, 3, 1)}; });

  // Two keys follow a 212 count that says 1.
  const std::vector<VectorKeyBytes> twoKeys = {{0, {}, {}}, {1, {}, {}}};
  add("more position keys than the count",
      WithTrackList(Blocks().text(211, "root").i32(212, 1).raw(213, BytesOf(twoKeys)).end()));
  // Count block 218 says 2, but no key block comes after it.
  add("a key count without keys", WithTrackList(Blocks().text(211, "root").i32(218, 2).end()));
  track("a table entry at its column count", [](TrackSpec& t) {
    t.table = true;
    // Column 2 is used where only 2 columns exist, so only 0 and 1 are valid.
    t.vertexColumns = {0, 1, 2};
    t.rows = 1;
    t.columns = 2;
    t.matrixTable.assign(2, gu::MatrixIdentity());
  });
  track("a table not covering the vertices", [](TrackSpec& t) {
    t.table = true;
    // Two vertex columns are given for a mesh of 3 vertices.
    t.vertexColumns = {0, 0};
    t.rows = 1;
    t.columns = 1;
    t.matrixTable.assign(1, gu::MatrixIdentity());
  });
  // A 32-bit size check would see this table as empty, since the byte count wraps to 0.
  track("rows x columns x 64 overflowing 32 bits", [](TrackSpec& t) {
    t.table = true;
    t.vertexColumns = {0, 0, 0};
    t.rows = 65536;
    t.columns = 65536;  // 2^38 bytes: 0 in 32 bits
  });
  track("rows x columns x 64 overflowing 64 bits", [](TrackSpec& t) {
    t.table = true;
    t.vertexColumns = {0, 0, 0};
    // 0x7FFFFFFF² × 64 comes to about 2^68, which passes 64 bits as well.
    t.rows = 0x7FFFFFFF;
    t.columns = 0x7FFFFFFF;
  });
  add("a table before its shape", [] {
    Blocks track;
    // Table block 405 comes before blocks 403 and 404, which give its shape.
    track.text(211, "root").i32(400, 0).raw(405, BytesOf(gu::MatrixIdentity())).i32(403, 1).i32(404, 1).end();
    FrameSpec root;
    root.mesh = Mesh({});
    return Image(Frame(root), AnimationSetList("s", 1, track));
  }());
  // A depth of 100000 lies far beyond the 256 levels that ChildChain accepts in the round-trip
  // tests.
  add("100,000 nested children", ChildChain(100000));
  return cases;
}

TEST_F(ObjectFileTest, HostileFilesAreRefusedWithNothingLeftBehind) {
  for (const Case& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    // For every case the load gives 7018, id 5 stays free, ImageFound(-1) finds no picture, no
    // file is written, and ParseObjectImage on its own returns null.
    EXPECT_EQ(LoadBytes(c.bytes, 5), 7018);
    EXPECT_EQ(ObjectExist(5), 0);
    EXPECT_EQ(ImageFound(-1), 0);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(basic3d::ParseObjectImage(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()),
              nullptr);
  }
}

TEST_F(ObjectFileTest, EachHostileCaseDiffersFromAValidFileOnlyWhereItSays) {
  // The fixtures around the hostile changes load: what is refused is the change, not the frame.
  EXPECT_EQ(LoadBytes(WithMesh({}), 1), 0);
  TrackSpec t;
  t.name = "root";
  t.positions = {{0, {}, {}}};
  EXPECT_EQ(LoadBytes(WithTrack(t), 2), 0);
  // The hand-written TriangleHead list loads once it has its 115 block and its terminator.
  EXPECT_EQ(LoadBytes(WithMeshList(TriangleHead().raw(115, BytesOf(Triangle())).end()), 3), 0);
}

TEST_F(ObjectFileTest, AFileCutAnywhereInsideItsRootFrameIsRefused) {
  const std::string rich = RichImage();
  std::uint32_t rootSize = 0;
  // The header takes 24 bytes, so the root frame's code is at 24, its size at 28 and its payload
  // from 32.
  std::memcpy(&rootSize, rich.data() + 28, 4);
  const std::size_t rootEnd = 32 + rootSize;
  // Every prefix of the file is parsed, from 0 bytes up to one byte short of the whole.
  for (std::size_t length = 0; length < rich.size(); ++length) {
    auto object = basic3d::ParseObjectImage(reinterpret_cast<const std::uint8_t*>(rich.data()), length);
    if (length < rootEnd) {
      EXPECT_EQ(object, nullptr) << length;
    } else if (object != nullptr) {
      // Cut between the later top-level blocks: what is left is whole.
      basic3d::ImageBytes image;
      // A cut after the root can still parse. The object it gives is then checked by building its
      // image again.
      EXPECT_TRUE(basic3d::BuildObjectImage(*object, image));
    }
  }
  // Through the command, a sample of the cuts.
  for (std::size_t length = 0; length < rootEnd; length += 97) {
    EXPECT_EQ(LoadBytes(rich.substr(0, length), 1), 7018) << length;
    EXPECT_EQ(ObjectExist(1), 0);
  }
}

}  // namespace
}  // namespace zarvo::testing
