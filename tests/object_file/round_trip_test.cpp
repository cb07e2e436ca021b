// Saved bytes and round trips: the golden bytes of a saved triangle, save -> load -> save for
// every builder's object and for byte-built files using every block, and the format's own cases
// (any version word, unknown codes, long names, the rest pose).
#include <cmath>
#include <functional>
#include <map>
#include <utility>

#include "image/image.h"
#include "tests/object_file/fixtures.h"
#include "tests/object_file/object_file_fixture.h"

namespace zarvo::testing {
namespace {

std::uint32_t WordAt(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // memcpy reads the word from any offset without needing alignment.
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

// The blocks of a list up to its terminator: (code, payload).
std::vector<std::pair<std::int32_t, std::string>> ListBlocks(const std::string& list) {
  std::vector<std::pair<std::int32_t, std::string>> blocks;
  // The test at + 8 <= size keeps each 8-byte header inside the list, and code 0 ends it. substr
  // cuts short any payload that claims more than what is left.
  for (std::size_t at = 0; at + 8 <= list.size();) {
    const auto code = static_cast<std::int32_t>(WordAt(list, at));
    const std::uint32_t size = WordAt(list, at + 4);
    if (code == 0) break;
    blocks.emplace_back(code, list.substr(at + 8, size));
    at += 8 + size;
  }
  return blocks;
}

std::string Payload(const std::vector<std::pair<std::int32_t, std::string>>& blocks, std::int32_t code) {
  for (const auto& [c, payload] : blocks) {
    if (c == code) return payload;
  }
  // "<absent>" stands for a code with no block, and no payload compared in these tests equals it.
  return "<absent>";
}

// Sizes from the format's tables: every block has an 8-byte header before its payload.
constexpr std::size_t kHead = 8, kTerminator = 8;
// An int is a header plus 4 bytes, a flag plus 1, a vector plus 12, a matrix plus 64 (16 floats),
// and a material plus 68 (four 16-byte colours and a 4-byte power).
constexpr std::size_t kInt = kHead + 4, kFlag = kHead + 1, kVector = kHead + 12, kMatrix = kHead + 64,
                      kMaterial = kHead + 68;
// A text block is its header, a 4-byte length, then the n characters with no terminator.
constexpr std::size_t Text(std::size_t n) { return kHead + 4 + n; }

TEST_F(ObjectFileTest, SavedTriangleHasTheGoldenBytes) {
  MakeObjectTriangle(1, 0, 0, 0, 1, 0, 0, 1, 1, 0);
  const std::string path = folder / "triangle.kvo";
  SaveObject(path.c_str(), 1);
  ASSERT_EQ(TakeError(), 0);
  const std::string bytes = TempFolder::read(path);

  // The header is a length word of 8, the magic "MAGICKVO", version word 0x426 (1062), then 8 zero
  // bytes.
  EXPECT_EQ(bytes.substr(0, 24), std::string("\x08\0\0\0MAGICKVO\x26\x04\0\0", 16) + std::string(8, '\0'));
  // The mesh list of an unindexed 0x112 triangle, whose stage 0 the make command prepared: one
  // texture slot, no bones, no ranges, no sub-frames.
  const std::size_t slot = Text(0) + 12 * kInt + kTerminator;  // 141, 142..153, terminator
  // Line by line this sums 48, 12, 104, 36, 28, 85, 192, 37, 93, 75 and 8, for 718.
  const std::size_t mesh = 4 * kInt                             // 111 112 113 114
                           + kInt                               // 138
                           + kHead + 3 * 32                     // 115
                           + 3 * kInt                           // 117 118 119
                           + kInt + kHead + kTerminator         // 121, 122 with its final terminator
                           + kFlag + kMaterial                  // 125 126
                           + kInt + kHead + slot + kTerminator  // 127 128
                           + kFlag + kInt + kHead + kTerminator  // 123 124 139
                           + 7 * kFlag + kInt + kFlag + kFlag   // 129..135 136 140 137
                           + kInt + kFlag + kInt + kInt + kFlag + kFlag + kInt  // 155..160 166
                           + kTerminator;
  // The frame is Text(8) of 20, a matrix of 72, the mesh block of 8 + 718, two empty blocks of 16
  // each, three vectors of 20 and a terminator of 8, which comes to 918.
  const std::size_t frame = Text(8) + kMatrix + kHead + mesh + 2 * (kHead + kTerminator) + 3 * kVector + kTerminator;
  ASSERT_EQ(mesh, 718u);
  // Code 1 marks the root frame, and its size word holds those 918 bytes.
  EXPECT_EQ(WordAt(bytes, 24), 1u);
  EXPECT_EQ(WordAt(bytes, 28), frame);
  const std::size_t animation = 32 + frame;
  // Block 2 has size 8 and holds only a terminator.
  EXPECT_EQ(bytes.substr(animation, 16), std::string("\x02\0\0\0\x08\0\0\0", 8) + std::string(8, '\0'));
  const std::size_t data = animation + 16;
  // The data block is code 0x196 (406) with a 4-byte payload of zero length, followed by the
  // file's 8-byte terminator.
  EXPECT_EQ(bytes.substr(data), std::string("\x96\x01\0\0\x04\0\0\0", 8) + std::string(12, '\0'));

  const auto frameBlocks = ListBlocks(bytes.substr(32, frame));
  EXPECT_EQ(Payload(frameBlocks, 101), std::string("\x08\0\0\0triangle", 12));
  const auto meshBlocks = ListBlocks(Payload(frameBlocks, 103));
  // 274 is 0x112, with 32-byte vertices, 3 vertices and 0 indices. Blocks 116 and 120 are not
  // written for this triangle.
  EXPECT_EQ(WordAt(Payload(meshBlocks, 111), 0), 274u);
  EXPECT_EQ(WordAt(Payload(meshBlocks, 112), 0), 32u);
  EXPECT_EQ(WordAt(Payload(meshBlocks, 113), 0), 3u);
  EXPECT_EQ(WordAt(Payload(meshBlocks, 114), 0), 0u);
  EXPECT_EQ(Payload(meshBlocks, 116), "<absent>");
  EXPECT_EQ(Payload(meshBlocks, 120), "<absent>");
}

TEST_F(ObjectFileTest, EveryBuildersObjectRoundTrips) {
  const std::map<std::string, std::function<void(int)>> builders = {
      {"cube", [](int id) { MakeObjectCube(id, 10); }},
      {"box", [](int id) { MakeObjectBox(id, 1, 2, 3); }},
      {"sphere", [](int id) { MakeObjectSphere(id, 4, 6, 9); }},
      {"cylinder", [](int id) { MakeObjectCylinder(id, 3); }},
      {"cone", [](int id) { MakeObjectCone(id, 3); }},
      {"pyramid", [](int id) { MakeObjectPyramid(id, 3); }},
      {"plane", [](int id) { MakeObjectPlane(id, 4, 2); }},
      {"triangle", [](int id) { MakeObjectTriangle(id, 0, 0, 0, 1, 0, 0, 0, 1, 0); }},
      {"empty shell", [](int id) { MakeObjectSphere(id, 4, 0, 0); }},  // refused by the builder: the shell stays
  };
  int id = 1;
  // Each object is saved, loaded into id + 1 and saved again. The two files have to match byte for
  // byte, as do the vertices and the sizes.
  for (const auto& [name, make] : builders) {
    SCOPED_TRACE(name);
    make(id);
    // The error slot is cleared directly, so that an error the builder left, as with the empty
    // shell, is not read as the save's.
    errorSlot = 0;
    const std::string first = folder / (name + ".kvo");
    SaveObject(first.c_str(), id);
    ASSERT_EQ(TakeError(), 0);
    LoadObject(first.c_str(), id + 1);
    ASSERT_EQ(TakeError(), 0);
    const std::string second = folder / (name + " again.kvo");
    SaveObject(second.c_str(), id + 1);
    EXPECT_EQ(TempFolder::read(second), TempFolder::read(first));
    EXPECT_EQ(MeshOf(id + 1).vertexCount, MeshOf(id).vertexCount);
    EXPECT_EQ(MeshOf(id + 1).vertices, MeshOf(id).vertices);
    EXPECT_FLOAT_EQ(ObjectSizeX(id + 1), ObjectSizeX(id));
    EXPECT_FLOAT_EQ(ObjectSizeY(id + 1), ObjectSizeY(id));
    EXPECT_FLOAT_EQ(ObjectSizeZ(id + 1), ObjectSizeZ(id));
    // Stepping ids by 2 keeps each pair, id and id + 1, fresh.
    id += 2;
  }
}

TEST_F(ObjectFileTest, EveryBlockIsReadAndWrittenBack) {
  const std::string rich = RichImage();
  const std::string saved = Resave(rich, 1);
  EXPECT_EQ(saved.size(), rich.size());
  // RichImage is built in the format's order, so a save that keeps every block and value writes it
  // back byte for byte.
  EXPECT_TRUE(saved == rich) << "saving a file in the format's order writes it back unchanged";
  // A second resave shows that the saved form is stable.
  EXPECT_EQ(Resave(saved, 2), saved);

  // What the records hold after loading.
  const basic3d::ObjectRecord& o = *Record(1);
  std::vector<std::string> names;
  for (const basic3d::FrameRecord* f : o.frames) names.push_back(f->name);
  // Frames are listed depth first: root, then child, child2 and child2's child grandchild, and
  // root's sibling "second" last. The mesh's sub-frames do not appear.
  EXPECT_EQ(names, (std::vector<std::string>{"root", "child", "child2", "grandchild", "second"}));
  ASSERT_EQ(o.meshes.size(), 3u);
  // Translation(1, 2, 3) puts y in row 3, column 1.
  EXPECT_EQ(o.frames[0]->rest.m[3][1], 2.0f);
  // grandchild's parent is child2, the frame that holds it as a child.
  EXPECT_EQ(o.frames[3]->parent, o.frames[2]);
  const basic3d::MeshRecord& quad = *o.meshes[0];
  EXPECT_EQ(quad.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
  ASSERT_EQ(quad.bones.size(), 2u);
  EXPECT_EQ(quad.bones[0].vertices, (std::vector<int>{0, 1}));
  EXPECT_EQ(quad.bones[1].weights, (std::vector<float>{1, 1}));
  ASSERT_EQ(quad.slots.size(), 2u);
  EXPECT_EQ(quad.slots[1].name, "sub\\detail.png");
  // extra[1] holds -5, the last value of stage0.
  EXPECT_EQ(quad.slots[0].extra[1], -5);
  ASSERT_EQ(quad.ranges.size(), 2u);
  EXPECT_EQ(quad.ranges[1].firstIndex, 3);
  EXPECT_EQ(quad.effectName, "shiny.fx");
  EXPECT_EQ(quad.keptValue, 0xDEADBEEFu);
  EXPECT_EQ(quad.keptFlag, 7);
  ASSERT_TRUE(quad.subFrames);
  ASSERT_EQ(quad.subFrames->size(), 2u);
  // sub2's sibling sub2b is kept inside the sub-frame list.
  EXPECT_EQ((*quad.subFrames)[1]->sibling->name, "sub2b");
  const basic3d::MeshRecord& declared = *o.meshes[1];
  EXPECT_EQ(declared.fvf, 0u);
  // Three elements are written, but the loaded declaration has 65 entries.
  EXPECT_EQ(declared.declaration.size(), 65u);
  EXPECT_FLOAT_EQ(declared.collision.max.x, 2.0f);  // bounds from the declaration's positions
  ASSERT_TRUE(o.animationSet);
  EXPECT_EQ(o.animationSet->length, 30);
  // The table has 6 matrices: 2 rows by 3 columns.
  EXPECT_EQ(o.animationSet->tracks->table.size(), 6u);
  // The second track, named "child", is joined to the frame with that name.
  EXPECT_EQ(o.animationSet->tracks->next->frame, o.frames[1]);
  EXPECT_EQ(o.animation.frameCount, 1.0f);  // the precomputed table's last row
  EXPECT_EQ(o.dataBlock, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
}

TEST_F(ObjectFileTest, BonesAndTracksFollowTheFramesOfTheirNames) {
  MeshSpec mesh;
  // "nowhere" matches no frame, so its bone's frame stays null, and the load still succeeds.
  mesh.bones = {Bone("arm", {0}, {1}), Bone("nowhere", {1}, {1})};
  FrameSpec arm;
  arm.name = "arm";
  FrameSpec root;
  root.name = "body";
  root.mesh = Mesh(mesh);
  root.child = Frame(arm);
  TrackSpec track;
  track.name = "arm";
  track.positions = {{4, {}, {}}, {12, {}, {}}};
  track.matrices = {{17, gu::MatrixIdentity(), {}}};
  ASSERT_EQ(LoadBytes(Image(Frame(root), AnimationSetList("move", 20, Track(track))), 1), 0);
  const basic3d::ObjectRecord& o = *Record(1);
  EXPECT_EQ(o.meshes[0]->bones[0].frame, o.frames[1]);
  EXPECT_EQ(o.meshes[0]->bones[1].frame, nullptr);
  EXPECT_EQ(o.animationSet->tracks->frame, o.frames[1]);
  // The frame count comes from the matrix key at 17, not from the set's length of 20.
  EXPECT_EQ(o.animation.frameCount, 17.0f);  // the highest key time
}

TEST_F(ObjectFileTest, APrecomputedTableOfNoRowsGivesFrameCountZero) {
  FrameSpec root;
  root.name = "root";
  root.mesh = Mesh({});
  TrackSpec track;
  track.name = "root";
  track.table = true;
  track.vertexColumns = {0, 0, 0};
  track.columns = 1;  // and no rows: the table is empty
  const std::string file = Image(Frame(root), AnimationSetList("still", 0, Track(track)));
  // A table with 1 column and no rows loads and saves back unchanged.
  EXPECT_EQ(Resave(file, 1), file);
  EXPECT_EQ(Record(1)->animation.frameCount, 0.0f);
}

TEST_F(ObjectFileTest, NamesBeyond255CharactersAreCutAndTheNextBlockIsFound) {
  FrameSpec root;
  root.name = std::string(300, 'n');
  root.rest = Translation(4, 5, 6);
  root.mesh = Mesh({});
  const std::string saved = Resave(Image(Frame(root)), 1);
  // The 300-character name is cut to 255. The rest matrix after it still reads 6, so the reader
  // stepped past all 300 characters.
  EXPECT_EQ(Record(1)->root->name, std::string(255, 'n'));
  EXPECT_EQ(Record(1)->root->rest.m[3][2], 6.0f);
  root.name.resize(255);
  // The saved file equals a freshly built image that has the 255-character name.
  EXPECT_EQ(saved, Image(Frame(root)));
}

TEST_F(ObjectFileTest, AnAnimationSetWithoutTracksIsDropped) {
  FrameSpec root;
  root.mesh = Mesh({});
  // The set has a name and a length but an empty track list.
  const std::string saved = Resave(Image(Frame(root), AnimationSetList("idle", 5, Blocks())), 1);
  EXPECT_FALSE(Record(1)->animationSet);
  EXPECT_EQ(saved, Image(Frame(root)));  // block 2 holds only its terminator
}

TEST_F(ObjectFileTest, AnyVersionWordAndAnyCaseOfTheMagicLoad) {
  const Blocks root = Frame({});
  // Version words 0, 1, 1062 and 0xFFFFFFFF all load. DeleteObject frees id 1 for the next one.
  for (std::uint32_t version : {0u, 1u, 1062u, 0xFFFFFFFFu}) {
    Blocks top;
    top.nest(1, root).nest(2, Terminator());
    EXPECT_EQ(LoadBytes(Header(version) + top.end().str(), 1), 0) << version;
    DeleteObject(1);
  }
  Blocks top;
  top.nest(1, root);
  // The magic's case does not matter, but "MAGICKVX" and the seven-letter "MAGICKV" are refused
  // with 7018.
  EXPECT_EQ(LoadBytes(Header(7, "magicKvo") + top.end().str(), 1), 0);
  EXPECT_EQ(LoadBytes(Header(7, "MAGICKVX") + top.end().str(), 2), 7018);
  EXPECT_EQ(LoadBytes(Header(7, "MAGICKV") + top.end().str(), 2), 7018);
}

TEST_F(ObjectFileTest, UnknownBlocksAnywhereAreSkipped) {
  // The codes 999, -3 and 65536, with any payload, are put ahead of the known blocks in each list
  // below.
  const Blocks unknown = Blocks().raw(999, "ignored").raw(-3, "").raw(65536, std::string(40, 'x'));
  MeshSpec mesh;
  mesh.slots = {Blocks(unknown).append(Slot({"a.bmp"}).str())};
  mesh.bones = {Blocks(unknown).append(Bone("root", {0}, {1}).str())};
  mesh.ranges = {Blocks(unknown).append(Range("r", kWhite, 0, 0, 0).str())};
  mesh.extra = unknown;
  FrameSpec root;
  root.name = "root";
  root.mesh = Mesh(mesh);
  root.extra = unknown;
  TrackSpec track;
  track.name = "root";
  track.positions = {{3, {}, {}}};
  track.extra = unknown;
  Blocks set = Blocks(unknown).append(AnimationSetList("s", 3, Track(track)).str());
  Blocks top(unknown);
  // The top level gets unknown codes 7 and 12345 as well, with data block 406 holding "ab".
  top.nest(1, Frame(root)).raw(7, "?").nest(2, set).raw(406, BytesOf(std::int32_t{2}) + "ab").raw(12345, "");
  const std::string saved = Resave(Header() + top.end().str(), 1);
  ASSERT_FALSE(saved.empty());

  // Saved again without them, everything else kept.
  mesh.slots = {Slot({"a.bmp"})};
  mesh.bones = {Bone("root", {0}, {1})};
  mesh.ranges = {Range("r", kWhite, 0, 0, 0)};
  mesh.extra = Blocks();
  root.mesh = Mesh(mesh);
  root.extra = Blocks();
  track.extra = Blocks();
  // The save equals the same file built without the unknown blocks.
  EXPECT_TRUE(saved == Image(Frame(root), AnimationSetList("s", 3, Track(track)), "ab"));
}

TEST_F(ObjectFileTest, TopLevelBlocksAreReadByCodeAndARepeatReplacesTheEarlier) {
  FrameSpec first, second;
  first.name = "first";
  first.mesh = Mesh({});
  second.name = "second";
  second.mesh = Mesh({});
  Blocks top;
  // Blocks 406 and 2 come before any block 1. Of the two block-1 roots, the second replaces the
  // first, and the first's frames are not kept.
  top.raw(406, BytesOf(std::int32_t{1}) + "z").nest(2, Terminator()).nest(1, Frame(first)).nest(1, Frame(second));
  ASSERT_EQ(LoadBytes(Header() + top.end().str(), 1), 0);
  EXPECT_EQ(Record(1)->root->name, "second");
  EXPECT_EQ(Record(1)->frames.size(), 1u);
  EXPECT_EQ(Record(1)->dataBlock, std::vector<std::uint8_t>{'z'});
}

TEST_F(ObjectFileTest, TheRestPoseIsSavedAndTheFadedObjectStaysFaded) {
  MakeObjectPyramid(1, 2);  // its vertices carry a diffuse colour
  FadeObject(1, 50);
  // The faded vertices are copied before the save, so that the save can be shown to leave them
  // alone.
  const std::vector<std::uint8_t> faded = MeshOf(1).vertices;
  const std::string path = folder / "pyramid.kvo";
  SaveObject(path.c_str(), 1);
  EXPECT_EQ(MeshOf(1).vertices, faded) << "saving leaves what is on screen alone";
  LoadObject(path.c_str(), 2);
  ASSERT_EQ(TakeError(), 0);
  const basic3d::MeshRecord& loaded = MeshOf(2);
  // The loaded mesh starts from the source's rest pose. Its colour at offset 24, after the 12-byte
  // position and 12-byte normal, is full white, while the faded copy's is not.
  EXPECT_EQ(loaded.vertices, MeshOf(1).restVertices);
  std::uint32_t colour = 0;
  std::memcpy(&colour, loaded.vertices.data() + 24, 4);  // position, normal, then the colour
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  std::memcpy(&colour, faded.data() + 24, 4);
  EXPECT_NE(colour, 0xFFFFFFFFu);
}

TEST_F(ObjectFileTest, TenThousandNestedSiblingsLoadAndSave) {
  const std::string chain = SiblingChain(10000);
  const std::string saved = Resave(chain, 1);
  ASSERT_FALSE(saved.empty());
  // The root plus 10000 siblings makes 10001 frames.
  EXPECT_EQ(Record(1)->frames.size(), 10001u);
  EXPECT_EQ(Resave(saved, 2), saved);
  DeleteObject(1);
  DeleteObject(2);
  // Deleting both long chains leaves no error.
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(ObjectFileTest, TenThousandNestedTracksLoadAndSave) {
  const std::string saved = Resave(TrackChain(10000), 1);
  ASSERT_FALSE(saved.empty());
  int tracks = 0;
  // Tracks are counted by following their next links.
  for (const basic3d::AnimationTrack* t = Record(1)->animationSet->tracks.get(); t != nullptr; t = t->next.get()) {
    ++tracks;
  }
  EXPECT_EQ(tracks, 10000);
  // The first save differs from TrackChain's bytes, so the check compares the second save with the
  // first.
  EXPECT_TRUE(Resave(saved, 2) == saved);  // (the first save adds each track's key counts)
  DeleteObject(1);
  DeleteObject(2);
  EXPECT_EQ(TakeError(), 0);
}

TEST_F(ObjectFileTest, EntryListsShorterThanTheirCountKeepDefaults) {
  MeshSpec mesh;
  mesh.slots = {Slot({"first.bmp", 0, 7})};
  // Each list has one entry but a count of 3, 2 or 2, so the missing entries take default values.
  mesh.slotCount = 3;
  mesh.bones = {Bone("b", {0}, {1})};
  mesh.boneCount = 2;
  mesh.ranges = {Range("r", kWhite, 0, 0, 0)};
  mesh.rangeCount = 2;
  FrameSpec root;
  root.mesh = Mesh(mesh);
  const std::string saved = Resave(Image(Frame(root)), 1);
  const basic3d::MeshRecord& m = MeshOf(1);
  ASSERT_EQ(m.slots.size(), 3u);
  EXPECT_EQ(m.slots[0].colourOp, 7u);
  EXPECT_EQ(m.slots[2].stage, 2);  // a fresh slot's stage is its place
  EXPECT_EQ(m.slots[2].addressU, basic3d::TextureSlot{}.addressU);
  ASSERT_EQ(m.bones.size(), 2u);
  EXPECT_TRUE(m.bones[1].name.empty() && m.bones[1].vertices.empty());
  EXPECT_EQ(m.ranges.size(), 2u);
  // The defaulted entries are saved and then resave unchanged.
  EXPECT_EQ(Resave(saved, 2), saved);
}

TEST_F(ObjectFileTest, ChildrenNestUpTo256Deep) {
  EXPECT_EQ(LoadBytes(ChildChain(257), 1), 0);  // the root and 256 nested children
  EXPECT_EQ(Record(1)->frames.size(), 257u);
  const std::string path = folder / "deep.kvo";
  SaveObject(path.c_str(), 1);
  // The saved 257-frame chain loads again, while 258 frames and 100000 frames give 7018 and leave
  // id 3 free.
  EXPECT_EQ(LoadBytes(TempFolder::read(path), 2), 0);
  EXPECT_EQ(LoadBytes(ChildChain(258), 3), 7018);
  EXPECT_EQ(LoadBytes(ChildChain(100000), 3), 7018);
  EXPECT_EQ(ObjectExist(3), 0);
}

}  // namespace
}  // namespace zarvo::testing
