// The native object image: a 24-byte header, then a tree of blocks (int32 code, int32 size, the
// payload) in lists ended by a terminator (code 0, size 0). The writer runs twice, measuring and
// then filling a buffer of exactly that length, and back-patches each nested block's size. The
// reader treats every byte as hostile: each block must fit in its parent, fixed-size blocks
// have exactly their size, array sizes are the 64-bit product of their counts, and every index
// is checked against what it reaches into before anything can use it. Sibling frames and
// animation tracks, which nest one inside the other, are read and written in loops.
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include "basic3d/object_file_internal.h"
#include "basic3d/state_internal.h"
#include "platform/gfx/vertex_fetch.h"

namespace zarvo::basic3d {
namespace {

static_assert(std::endian::native == std::endian::little, "object images are little-endian");

// ---- Block codes ----------------------------------------------------------------------------------
enum BlockCode : std::int32_t {
  kEnd = 0,
  // Top level
  kRootFrame = 1, kAnimation = 2, kDataBlock = 406,
  // Frame list
  kFrameName = 101, kFrameRest = 102, kFrameMesh = 103, kFrameChild = 104, kFrameSibling = 105,
  kFrameOffset = 106, kFrameRotation = 107, kFrameScale = 108,
  // Mesh list
  kFvf = 111, kVertexSize = 112, kVertexCount = 113, kIndexCount = 114, kVertices = 115, kIndices = 116,
  kPrimitive = 117, kDrawVertices = 118, kDrawPrimitives = 119, kDeclaration = 120, kBoneCount = 121,
  kBones = 122, kUseRanges = 123, kRangeCount = 124, kUseMaterial = 125, kMaterial = 126, kSlotCount = 127,
  kSlots = 128, kWireframe = 129, kLighting = 130, kCulling = 131, kFog = 132, kAmbient = 133,
  kTransparency = 134, kGhost = 135, kGhostMode = 136, kKeptFlag = 137, kSubFrames = 138, kRanges = 139,
  kVisible = 140, kEffect = 154, kKeptValue = 155, kDepthBiasOn = 156, kSlopeBias = 157, kDepthBias = 158,
  kDepthTest = 159, kDepthWrite = 160, kAlphaTest = 166,
  // Texture-slot entry
  kSlotName = 141, kSlotStage = 142, kColourOp = 143, kColourArg1 = 144, kColourArg2 = 145, kAddressU = 146,
  kAddressV = 147, kMagFilter = 148, kMinFilter = 149, kMipFilter = 150, kTexCoordMode = 151,
  kSlotKept1 = 152, kSlotKept2 = 153,
  // Material-range entry
  kRangeName = 161, kRangeMaterial = 162, kRangeFirst = 163, kRangeIndexCount = 164, kRangePrimitives = 165,
  // Bone entry
  kBoneName = 301, kBoneVertexCount = 302, kBoneVertices = 303, kBoneWeights = 304, kBoneOffset = 305,
  // Animation set and track lists
  kSetName = 201, kSetLength = 202, kSetTracks = 203,
  kTrackName = 211, kPositionCount = 212, kPositionKeys = 213, kRotationCount = 214, kRotationKeys = 215,
  kScaleCount = 216, kScaleKeys = 217, kMatrixCount = 218, kMatrixKeys = 219, kNextTrack = 220,
  kTableMark = 400, kVertexColumns = 401, kVertexColumnCount = 402, kTableRows = 403, kTableColumns = 404,
  kTable = 405,
};

constexpr char kMagic[8] = {'M', 'A', 'G', 'I', 'C', 'K', 'V', 'O'};
constexpr std::uint32_t kVersion = 1062;
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kTerminatorBytes = 8;
constexpr std::size_t kKeptCharacters = 255;
constexpr std::size_t kDeclarationElements = 65;
constexpr std::size_t kMatrixBytes = sizeof(gu::Mat4), kVectorBytes = sizeof(gu::Vec3);
constexpr std::size_t kMaterialBytes = sizeof(gfx::Material);
static_assert(kMatrixBytes == 64 && kVectorBytes == 12 && kMaterialBytes == 68);

// Elements a draw of `primitives` primitives of a type reads (types 1 to 6).
std::uint64_t ElementsFor(gfx::PrimitiveType type, std::uint64_t primitives) {
  if (primitives == 0) return 0;
  switch (type) {
    case gfx::PrimitiveType::PointList: return primitives;
    case gfx::PrimitiveType::LineList: return 2 * primitives;
    case gfx::PrimitiveType::LineStrip: return primitives + 1;
    case gfx::PrimitiveType::TriangleList: return 3 * primitives;
    case gfx::PrimitiveType::TriangleStrip:
    case gfx::PrimitiveType::TriangleFan: return primitives + 2;
  }
  return UINT64_MAX;
}

bool IsDeclarationEnd(const gfx::VertexElement& e) {
  return e.stream == gfx::kDeclEnd.stream && e.type == gfx::kDeclEnd.type;
}

// ==== Writing =========================================================================================
// Writes into `out`, or with no output only counts the bytes (the measuring pass).
class Writer {
 public:
  explicit Writer(std::uint8_t* out) : out_(out) {}
  std::size_t size() const { return at_; }
  bool fits() const { return fits_; }

  void raw(const void* bytes, std::size_t n) {
    if (out_ != nullptr && n > 0) std::memcpy(out_ + at_, bytes, n);
    at_ += n;
  }
  void word(std::uint32_t v) { raw(&v, 4); }
  // A block whose payload is known in advance.
  void block(std::int32_t code, const void* payload, std::size_t n) {
    word(static_cast<std::uint32_t>(code));
    word(sizeField(n));
    raw(payload, n);
  }
  void u32(std::int32_t code, std::uint32_t v) { block(code, &v, 4); }
  void i32(std::int32_t code, std::int32_t v) { block(code, &v, 4); }
  void flag(std::int32_t code, bool v) {
    const std::uint8_t b = v ? 1 : 0;
    block(code, &b, 1);
  }
  void text(std::int32_t code, const std::string& s) {
    word(static_cast<std::uint32_t>(code));
    word(sizeField(4 + s.size()));
    word(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
  }
  template <class T>
  void array(std::int32_t code, const std::vector<T>& values) {
    block(code, values.data(), values.size() * sizeof(T));
  }
  // A block whose size is patched in once its payload is written: returns where the size goes.
  std::size_t open(std::int32_t code) {
    word(static_cast<std::uint32_t>(code));
    word(0);
    return at_ - 4;
  }
  void close(std::size_t sizeAt) {
    const std::uint32_t size = sizeField(at_ - sizeAt - 4);
    if (out_ != nullptr) std::memcpy(out_ + sizeAt, &size, 4);
  }
  void end() {
    word(0);
    word(0);
  }

 private:
  std::uint32_t sizeField(std::size_t n) {
    if (n > INT32_MAX) fits_ = false;
    return static_cast<std::uint32_t>(n);
  }

  std::uint8_t* out_;
  std::size_t at_ = 0;
  bool fits_ = true;
};

void WriteMesh(Writer& w, const MeshRecord* mesh, int depth);

// A frame list with its sibling chain nested in each 105 block, written in a loop: the heads
// (up to 105) go out in chain order, then the tails (106 to the terminator) in reverse.
void WriteFrameChain(Writer& w, const FrameRecord* first, int depth) {
  std::vector<std::pair<const FrameRecord*, std::size_t>> open;
  for (const FrameRecord* f = first; f != nullptr; f = f->sibling.get()) {
    w.text(kFrameName, f->name);
    w.block(kFrameRest, &f->rest, kMatrixBytes);
    std::size_t at = w.open(kFrameMesh);
    WriteMesh(w, f->mesh.get(), depth);
    w.close(at);
    at = w.open(kFrameChild);
    WriteFrameChain(w, f->child.get(), depth + 1);
    w.close(at);
    open.emplace_back(f, w.open(kFrameSibling));
  }
  w.end();  // the list of the last frame's sibling: empty (or, without any frame, the list itself)
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    w.close(it->second);
    w.block(kFrameOffset, &it->first->offset, kVectorBytes);
    w.block(kFrameRotation, &it->first->rotation, kVectorBytes);
    w.block(kFrameScale, &it->first->scale, kVectorBytes);
    w.end();
  }
}

void WriteDeclaration(Writer& w, const MeshRecord& m) {
  gfx::VertexElement elements[kDeclarationElements];
  std::fill(std::begin(elements), std::end(elements), gfx::kDeclEnd);
  std::copy_n(m.declaration.begin(), std::min(m.declaration.size(), kDeclarationElements), elements);
  w.block(kDeclaration, elements, sizeof elements);
}

// Each count block, then its list: one entry list per element and a final terminator.
template <class Entry, class WriteEntry>
void WriteEntries(Writer& w, std::int32_t countCode, std::int32_t listCode, const std::vector<Entry>& entries,
                  WriteEntry writeEntry) {
  w.u32(countCode, static_cast<std::uint32_t>(entries.size()));
  const std::size_t at = w.open(listCode);
  for (const Entry& e : entries) {
    writeEntry(e);
    w.end();
  }
  w.end();
  w.close(at);
}

void WriteBone(Writer& w, const BoneRecord& bone) {
  w.text(kBoneName, bone.name);
  w.u32(kBoneVertexCount, static_cast<std::uint32_t>(bone.vertices.size()));
  if (!bone.vertices.empty()) {
    w.array(kBoneVertices, bone.vertices);
    w.array(kBoneWeights, bone.weights);
  }
  w.block(kBoneOffset, &bone.offset, kMatrixBytes);
}

void WriteSlot(Writer& w, const TextureSlot& s) {
  w.text(kSlotName, s.name);
  w.i32(kSlotStage, s.stage);
  w.u32(kColourOp, s.colourOp);
  w.u32(kColourArg1, s.colourArg1);
  w.u32(kColourArg2, s.colourArg2);
  w.u32(kAddressU, s.addressU);
  w.u32(kAddressV, s.addressV);
  w.u32(kMagFilter, s.magFilter);
  w.u32(kMinFilter, s.minFilter);
  w.u32(kMipFilter, s.mipFilter);
  w.i32(kTexCoordMode, s.texCoordMode);
  w.i32(kSlotKept1, s.extra[0]);
  w.i32(kSlotKept2, s.extra[1]);
}

void WriteRange(Writer& w, const MaterialRange& r) {
  w.text(kRangeName, r.name);
  w.block(kRangeMaterial, &r.material, kMaterialBytes);
  w.i32(kRangeFirst, r.firstIndex);
  w.i32(kRangeIndexCount, r.indexCount);
  w.i32(kRangePrimitives, r.primitiveCount);
}

const FrameRecord& DefaultFrame() {
  static const FrameRecord frame;
  return frame;
}

// The rest copy when the mesh keeps one (the pose it was finished in), else its vertices.
const std::vector<std::uint8_t>& StoredVertices(const MeshRecord& m) {
  return m.restVertices.size() == m.vertices.size() ? m.restVertices : m.vertices;
}

void WriteMesh(Writer& w, const MeshRecord* mesh, int depth) {
  if (mesh == nullptr) return w.end();
  const MeshRecord& m = *mesh;
  w.u32(kFvf, m.fvf);
  w.i32(kVertexSize, m.vertexSize);
  w.i32(kVertexCount, m.vertexCount);
  w.i32(kIndexCount, m.indexCount);
  if (m.fvf == 0) WriteDeclaration(w, m);
  // The sub-frames follow the count, outside its declared size.
  const std::size_t subFrames = m.subFrames ? m.subFrames->size() : 0;
  w.u32(kSubFrames, static_cast<std::uint32_t>(subFrames));
  for (std::size_t i = 0; i < subFrames; ++i) {
    const FrameRecord* frame = (*m.subFrames)[i].get();
    WriteFrameChain(w, frame != nullptr ? frame : &DefaultFrame(), depth + 1);
  }
  w.array(kVertices, StoredVertices(m));
  if (m.indexCount != 0) w.array(kIndices, m.indices);
  w.u32(kPrimitive, static_cast<std::uint32_t>(m.primitive));
  w.i32(kDrawVertices, m.drawVertices);
  w.i32(kDrawPrimitives, m.drawPrimitives);
  WriteEntries(w, kBoneCount, kBones, m.bones, [&w](const BoneRecord& b) { WriteBone(w, b); });
  w.flag(kUseMaterial, m.useMaterial);
  w.block(kMaterial, &m.material, kMaterialBytes);
  WriteEntries(w, kSlotCount, kSlots, m.slots, [&w](const TextureSlot& s) { WriteSlot(w, s); });
  w.flag(kUseRanges, m.useRanges);
  WriteEntries(w, kRangeCount, kRanges, m.ranges, [&w](const MaterialRange& r) { WriteRange(w, r); });
  const MeshFlags& f = m.flags;
  w.flag(kWireframe, f.wireframe);
  w.flag(kLighting, f.lighting);
  w.flag(kCulling, f.culling);
  w.flag(kFog, f.fog);
  w.flag(kAmbient, f.ambient);
  w.flag(kTransparency, f.transparency);
  w.flag(kGhost, f.ghost);
  w.i32(kGhostMode, f.ghostMode);
  w.flag(kVisible, f.visible);
  w.block(kKeptFlag, &m.keptFlag, 1);
  if (m.usesEffect) w.text(kEffect, m.effectName);
  w.u32(kKeptValue, m.keptValue);
  w.flag(kDepthBiasOn, f.depthBias);
  w.block(kSlopeBias, &f.slopeBias, 4);
  w.block(kDepthBias, &f.bias, 4);
  w.flag(kDepthTest, f.depthTest);
  w.flag(kDepthWrite, f.depthWrite);
  w.i32(kAlphaTest, f.alphaTest);
  w.end();
}

void WriteTrack(Writer& w, const AnimationTrack& t) {
  w.text(kTrackName, t.name);
  const auto keys = [&w](std::int32_t countCode, std::int32_t keysCode, const auto& values) {
    w.u32(countCode, static_cast<std::uint32_t>(values.size()));
    if (!values.empty()) w.array(keysCode, values);
  };
  keys(kPositionCount, kPositionKeys, t.positions);
  keys(kRotationCount, kRotationKeys, t.rotations);
  keys(kScaleCount, kScaleKeys, t.scales);
  keys(kMatrixCount, kMatrixKeys, t.matrices);
  if (!t.precomputed) return;
  w.u32(kTableMark, 0);
  w.u32(kVertexColumnCount, static_cast<std::uint32_t>(t.vertexColumns.size()));
  w.array(kVertexColumns, t.vertexColumns);
  w.i32(kTableRows, t.rows);
  w.i32(kTableColumns, t.columns);
  w.array(kTable, t.table);
}

// A track list with the next track nested in its 220 block, written in a loop.
void WriteTrackChain(Writer& w, const AnimationTrack* first) {
  std::vector<std::size_t> open;
  for (const AnimationTrack* t = first; t != nullptr; t = t->next.get()) {
    WriteTrack(w, *t);
    if (t->next) open.push_back(w.open(kNextTrack));
  }
  w.end();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    w.close(*it);
    w.end();
  }
}

void WriteAnimationSet(Writer& w, const AnimationSet* set) {
  if (set == nullptr) return w.end();
  w.text(kSetName, set->name);
  w.i32(kSetLength, set->length);
  if (set->tracks) {
    const std::size_t at = w.open(kSetTracks);
    WriteTrackChain(w, set->tracks.get());
    w.close(at);
  }
  w.end();
}

void WriteImage(Writer& w, const ObjectRecord& object) {
  w.word(sizeof kMagic);
  w.raw(kMagic, sizeof kMagic);
  w.word(kVersion);
  w.word(0);
  w.word(0);
  std::size_t at = w.open(kRootFrame);
  if (object.root) {
    WriteFrameChain(w, object.root.get(), 0);
  } else {
    w.end();
  }
  w.close(at);
  at = w.open(kAnimation);
  WriteAnimationSet(w, object.animationSet.get());
  w.close(at);
  at = w.open(kDataBlock);
  w.word(static_cast<std::uint32_t>(object.dataBlock.size()));
  w.raw(object.dataBlock.data(), object.dataBlock.size());
  w.close(at);
  w.end();
}

// ==== Reading =========================================================================================
struct Malformed {};
[[noreturn]] void Refuse() { throw Malformed{}; }

// A stretch of the image being read; every read stays inside it.
class Span {
 public:
  Span() = default;
  Span(const std::uint8_t* data, std::size_t begin, std::size_t end) : data_(data), at_(begin), end_(end) {}
  std::size_t left() const { return end_ - at_; }
  bool empty() const { return at_ == end_; }
  const std::uint8_t* here() const { return data_ + at_; }

  void skip(std::size_t n) {
    if (n > left()) Refuse();
    at_ += n;
  }
  void copy(void* out, std::size_t n) {
    if (n > left()) Refuse();
    if (n > 0) std::memcpy(out, data_ + at_, n);
    at_ += n;
  }
  std::uint32_t word() {
    std::uint32_t v;
    copy(&v, 4);
    return v;
  }
  // The next n bytes as a span of their own.
  Span take(std::size_t n) {
    if (n > left()) Refuse();
    Span s(data_, at_, at_ + n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t at_ = 0, end_ = 0;
};

struct Block {
  std::int32_t code = 0;
  Span payload;
};

// The next block of a list; false at the list's terminator, or where the list's bytes end.
bool Next(Span& list, Block& block) {
  if (list.empty()) return false;
  const auto code = static_cast<std::int32_t>(list.word());
  const std::uint32_t size = list.word();
  if (code == kEnd) {
    if (size != 0) Refuse();
    return false;
  }
  if (size > INT32_MAX) Refuse();
  block.code = code;
  block.payload = list.take(size);
  return true;
}

// ---- Payloads ---------------------------------------------------------------------------------------
Span& Exactly(Block& b, std::size_t n) {
  if (b.payload.left() != n) Refuse();
  return b.payload;
}
std::uint32_t Word(Block& b) { return Exactly(b, 4).word(); }
std::int32_t Int(Block& b) { return static_cast<std::int32_t>(Word(b)); }
// A count or size: not negative.
std::int32_t Count(Block& b) {
  const std::int32_t n = Int(b);
  if (n < 0) Refuse();
  return n;
}
bool Flag(Block& b) { return Exactly(b, 1).here()[0] != 0; }
template <class T>
void Fixed(Block& b, T& out) {
  Exactly(b, sizeof(T)).copy(&out, sizeof(T));
}
// A string keeps its first 255 characters; the stored length must fit in the block.
std::string Text(Block& b) {
  const std::uint32_t n = b.payload.word();
  if (n > b.payload.left()) Refuse();
  std::string s(reinterpret_cast<const char*>(b.payload.here()), std::min<std::size_t>(n, kKeptCharacters));
  b.payload.skip(n);
  return s;
}
// An array of `count` values of T: the block holds exactly count × sizeof(T) bytes.
template <class T>
void Array(Block& b, std::uint64_t count, std::vector<T>& out) {
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(count, sizeof(T), &bytes) || bytes != b.payload.left()) Refuse();
  out.resize(static_cast<std::size_t>(count));
  b.payload.copy(out.data(), static_cast<std::size_t>(bytes));
}
// A count of entries that each take at least a terminator in the bytes left of the list.
std::size_t EntryCount(Block& b, const Span& list) {
  const auto n = static_cast<std::size_t>(Count(b));
  if (n > list.left() / kTerminatorBytes) Refuse();
  return n;
}

// Entry lists: each entry's blocks up to its own terminator, then one more terminator. An entry
// beyond the announced count is refused; missing entries keep their defaults.
template <class Entry, class ReadEntry>
void ReadEntries(Span list, std::vector<Entry>& entries, ReadEntry readEntry) {
  Block first;
  for (std::size_t i = 0; Next(list, first); ++i) {
    if (i >= entries.size()) Refuse();
    readEntry(list, first, entries[i]);
  }
}

// ---- Frames -----------------------------------------------------------------------------------------
std::unique_ptr<MeshRecord> ReadMesh(Span& list, int depth);

std::unique_ptr<FrameRecord> ReadFrame(Span& list, int depth, Span& sibling, bool& hasSibling);

// A list and the chain of lists nested in it, each inside the previous one's last block of its
// kind (105 for frames, 220 for tracks), read in a loop: readOne reads one list and hands the
// following one back unread. Null when the first list is empty.
template <class Record, class ReadOne>
std::unique_ptr<Record> ReadChain(Span& list, std::unique_ptr<Record> Record::*following, ReadOne readOne) {
  std::unique_ptr<Record> first;
  std::unique_ptr<Record>* link = &first;
  Span* current = &list;
  Span nested;
  for (;;) {
    Span next;
    bool hasNext = false;
    std::unique_ptr<Record> record = readOne(*current, next, hasNext);
    if (!record) break;
    *link = std::move(record);
    link = &((**link).*following);
    if (!hasNext) break;
    nested = next;
    current = &nested;
  }
  return first;
}

std::unique_ptr<FrameRecord> ReadFrameChain(Span& list, int depth) {
  return ReadChain(list, &FrameRecord::sibling,
                   [depth](Span& l, Span& next, bool& hasNext) { return ReadFrame(l, depth, next, hasNext); });
}

// One frame's blocks; its sibling list is handed back unread (the last 105 block counts).
std::unique_ptr<FrameRecord> ReadFrame(Span& list, int depth, Span& sibling, bool& hasSibling) {
  Block b;
  if (!Next(list, b)) return nullptr;
  if (depth > kMaxFrameDepth) Refuse();  // nested deeper than any hierarchy needs
  auto frame = std::make_unique<FrameRecord>();
  do {
    switch (b.code) {
      case kFrameName: frame->name = Text(b); break;
      case kFrameRest: Fixed(b, frame->rest); break;
      case kFrameMesh: frame->mesh = ReadMesh(b.payload, depth); break;
      case kFrameChild: frame->child = ReadFrameChain(b.payload, depth + 1); break;
      case kFrameSibling:
        sibling = b.payload;
        hasSibling = true;
        break;
      case kFrameOffset: Fixed(b, frame->offset); break;
      case kFrameRotation: Fixed(b, frame->rotation); break;
      case kFrameScale: Fixed(b, frame->scale); break;
      default: break;  // unknown blocks are skipped
    }
  } while (Next(list, b));
  return frame;
}

// ---- Meshes -----------------------------------------------------------------------------------------
// What a mesh's blocks announced, checked against its arrays once the list is read.
struct MeshReading {
  int maxIndex = -1;
  long long maxBoneVertex = -1;
};

void ReadBone(Span& list, Block b, BoneRecord& bone, MeshReading& reading) {
  std::uint32_t k = 0;
  do {
    switch (b.code) {
      case kBoneName: bone.name = Text(b); break;
      case kBoneVertexCount: k = static_cast<std::uint32_t>(Count(b)); break;
      case kBoneVertices:
        Array(b, k, bone.vertices);
        for (int v : bone.vertices) {
          if (v < 0) Refuse();
          reading.maxBoneVertex = std::max<long long>(reading.maxBoneVertex, v);
        }
        break;
      case kBoneWeights: Array(b, k, bone.weights); break;
      case kBoneOffset: Fixed(b, bone.offset); break;
      default: break;
    }
  } while (Next(list, b));
  if (bone.vertices.size() != k || bone.weights.size() != k) Refuse();
}

void ReadSlot(Span& list, Block b, TextureSlot& s) {
  do {
    switch (b.code) {
      case kSlotName: s.name = Text(b); break;
      case kSlotStage: s.stage = Int(b); break;
      case kColourOp: s.colourOp = Word(b); break;
      case kColourArg1: s.colourArg1 = Word(b); break;
      case kColourArg2: s.colourArg2 = Word(b); break;
      case kAddressU: s.addressU = Word(b); break;
      case kAddressV: s.addressV = Word(b); break;
      case kMagFilter: s.magFilter = Word(b); break;
      case kMinFilter: s.minFilter = Word(b); break;
      case kMipFilter: s.mipFilter = Word(b); break;
      case kTexCoordMode: s.texCoordMode = Int(b); break;
      case kSlotKept1: s.extra[0] = Int(b); break;
      case kSlotKept2: s.extra[1] = Int(b); break;
      default: break;
    }
  } while (Next(list, b));
}

void ReadRange(Span& list, Block b, MaterialRange& r) {
  do {
    switch (b.code) {
      case kRangeName: r.name = Text(b); break;
      case kRangeMaterial: Fixed(b, r.material); break;
      case kRangeFirst: r.firstIndex = Int(b); break;
      case kRangeIndexCount: r.indexCount = Int(b); break;
      case kRangePrimitives: r.primitiveCount = Int(b); break;
      default: break;
    }
  } while (Next(list, b));
}

void ReadDeclaration(Block& b, MeshRecord& m) {
  m.declaration.resize(kDeclarationElements);
  Exactly(b, kDeclarationElements * sizeof(gfx::VertexElement)).copy(m.declaration.data(), b.payload.left());
}

// The highest of the values, eight at a time in a vector register.
std::uint16_t Highest(const std::uint16_t* values, std::size_t count) {
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  Lanes lanes = {};
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    Lanes v;
    std::memcpy(&v, values + i, sizeof v);
    lanes = v > lanes ? v : lanes;
  }
  std::uint16_t highest = 0;
  for (int k = 0; k < 8; ++k) highest = std::max<std::uint16_t>(highest, lanes[k]);
  for (; i < count; ++i) highest = std::max(highest, values[i]);
  return highest;
}

// The indices, copied whole and then scanned for the highest (checked against the vertex count
// once the list is read, whatever order its blocks came in).
void ReadIndices(Block& b, MeshRecord& m, MeshReading& reading) {
  if (m.indexCount == 0) return;  // no indices announced: the payload is skipped
  Array(b, static_cast<std::uint64_t>(m.indexCount), m.indices);
  reading.maxIndex = Highest(m.indices.data(), m.indices.size());
}

void ReadVertices(Block& b, MeshRecord& m) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(m.vertexCount) * static_cast<std::uint64_t>(m.vertexSize);
  if (bytes != b.payload.left()) Refuse();
  m.vertices.assign(b.payload.here(), b.payload.here() + bytes);
}

// The sub-frames: `count` frame lists straight after the count block, inside the mesh list.
void ReadSubFrames(Block& b, Span& list, MeshRecord& m, int depth) {
  const std::size_t count = EntryCount(b, list);
  if (count == 0) {
    m.subFrames.reset();
    return;
  }
  auto frames = std::make_shared<SubFrames>(count);
  for (std::size_t i = 0; i < count && !list.empty(); ++i) (*frames)[i] = ReadFrameChain(list, depth + 1);
  m.subFrames = std::move(frames);
}

// The vertex layout: a format code with a position whose size is the vertex size, or (code 0) a
// declaration ending within its 65 elements whose elements fill the vertex exactly.
void CheckLayout(MeshRecord& m) {
  m.positionOffset = 0;
  m.positionType = gfx::DeclType::Float3;
  if (m.fvf != 0) {
    m.declaration.clear();
    const gfx::VertexLayout layout = gfx::DescribeFvf(m.fvf);
    if (!layout.valid || !layout.position.present() || layout.extent[0] != m.vertexSize) Refuse();
    return;
  }
  if (m.declaration.size() != kDeclarationElements) Refuse();
  long long extent = 0;
  bool ended = false, position = false;
  for (const gfx::VertexElement& e : m.declaration) {
    if (IsDeclarationEnd(e)) {
      ended = true;
      break;
    }
    const int bytes = gfx::ElementBytes(static_cast<gfx::DeclType>(e.type));
    if (e.stream != 0 || bytes == 0 || e.offset + bytes > m.vertexSize) Refuse();
    extent = std::max<long long>(extent, e.offset + bytes);
    const auto usage = static_cast<gfx::DeclUsage>(e.usage);
    if (!position && e.usageIndex == 0 && (usage == gfx::DeclUsage::Position || usage == gfx::DeclUsage::PositionT)) {
      position = true;
      m.positionOffset = e.offset;
      m.positionType = static_cast<gfx::DeclType>(e.type);
    }
  }
  if (!ended || extent != m.vertexSize || (m.vertexCount > 0 && !position)) Refuse();
}

// Everything a draw, a skin or a range reaches must lie inside the mesh's data.
void CheckMesh(MeshRecord& m, const MeshReading& reading) {
  CheckLayout(m);
  if (m.vertices.size() != static_cast<std::uint64_t>(m.vertexCount) * static_cast<std::uint64_t>(m.vertexSize) ||
      m.indices.size() != static_cast<std::size_t>(m.indexCount) || reading.maxIndex >= m.vertexCount ||
      reading.maxBoneVertex >= m.vertexCount) {
    Refuse();
  }
  const auto type = static_cast<std::uint32_t>(m.primitive);
  if (type < 1 || type > 6 || m.drawVertices < 0 || m.drawVertices > m.vertexCount || m.drawPrimitives < 0) Refuse();
  const std::uint64_t elements = m.indexCount > 0 ? static_cast<std::uint64_t>(m.indexCount)
                                                  : static_cast<std::uint64_t>(m.vertexCount);
  if (ElementsFor(m.primitive, static_cast<std::uint64_t>(m.drawPrimitives)) > elements) Refuse();
  for (const MaterialRange& r : m.ranges) {
    if (r.firstIndex < 0 || r.indexCount < 0 || r.primitiveCount < 0 || r.firstIndex > m.indexCount) Refuse();
    const auto room = static_cast<std::uint64_t>(m.indexCount - r.firstIndex);
    if (static_cast<std::uint64_t>(r.indexCount) > room ||
        ElementsFor(m.primitive, static_cast<std::uint64_t>(r.primitiveCount)) > room) {
      Refuse();
    }
  }
  for (const TextureSlot& s : m.slots) {
    if (s.stage < 0 || s.stage >= gfx::kMaxStages) Refuse();
  }
}

std::unique_ptr<MeshRecord> ReadMesh(Span& list, int depth) {
  Block b;
  if (!Next(list, b)) return nullptr;  // a lone terminator: the frame has no mesh
  auto mesh = std::make_unique<MeshRecord>();
  MeshRecord& m = *mesh;
  MeshFlags& f = m.flags;
  MeshReading reading;
  do {
    switch (b.code) {
      case kFvf: m.fvf = Word(b); break;
      case kVertexSize: m.vertexSize = Count(b); break;
      case kVertexCount: m.vertexCount = Count(b); break;
      case kIndexCount: m.indexCount = Count(b); break;
      case kDeclaration: ReadDeclaration(b, m); break;
      case kSubFrames: ReadSubFrames(b, list, m, depth); break;
      case kVertices: ReadVertices(b, m); break;
      case kIndices: ReadIndices(b, m, reading); break;
      case kPrimitive: m.primitive = static_cast<gfx::PrimitiveType>(Word(b)); break;
      case kDrawVertices: m.drawVertices = Int(b); break;
      case kDrawPrimitives: m.drawPrimitives = Int(b); break;
      case kBoneCount: m.bones.assign(EntryCount(b, list), BoneRecord{}); break;
      case kBones:
        ReadEntries(b.payload, m.bones, [&reading](Span& l, Block first, BoneRecord& bone) {
          ReadBone(l, first, bone, reading);
        });
        break;
      case kUseMaterial: m.useMaterial = Flag(b); break;
      case kMaterial: Fixed(b, m.material); break;
      case kSlotCount:
        m.slots.assign(EntryCount(b, list), TextureSlot{});
        for (std::size_t i = 0; i < m.slots.size(); ++i) m.slots[i].stage = static_cast<int>(i);  // as a fresh slot
        break;
      case kSlots: ReadEntries(b.payload, m.slots, ReadSlot); break;
      case kUseRanges: m.useRanges = Flag(b); break;
      case kRangeCount: m.ranges.assign(EntryCount(b, list), MaterialRange{}); break;
      case kRanges: ReadEntries(b.payload, m.ranges, ReadRange); break;
      case kWireframe: f.wireframe = Flag(b); break;
      case kLighting: f.lighting = Flag(b); break;
      case kCulling: f.culling = Flag(b); break;
      case kFog: f.fog = Flag(b); break;
      case kAmbient: f.ambient = Flag(b); break;
      case kTransparency: f.transparency = Flag(b); break;
      case kGhost: f.ghost = Flag(b); break;
      case kGhostMode: f.ghostMode = Int(b); break;
      case kVisible: f.visible = Flag(b); break;
      case kKeptFlag: m.keptFlag = Exactly(b, 1).here()[0]; break;
      case kEffect:
        m.effectName = Text(b);
        m.usesEffect = true;
        break;
      case kKeptValue: m.keptValue = Word(b); break;
      case kDepthBiasOn: f.depthBias = Flag(b); break;
      case kSlopeBias: Fixed(b, f.slopeBias); break;
      case kDepthBias: Fixed(b, f.bias); break;
      case kDepthTest: f.depthTest = Flag(b); break;
      case kDepthWrite: f.depthWrite = Flag(b); break;
      case kAlphaTest: f.alphaTest = Int(b); break;
      default: break;
    }
  } while (Next(list, b));
  CheckMesh(m, reading);
  m.buffersDirty = true;
  return mesh;
}

// ---- Animation --------------------------------------------------------------------------------------
// One track's blocks; the next track's list is handed back unread.
std::unique_ptr<AnimationTrack> ReadTrack(Span& list, Span& nextList, bool& hasNext) {
  Block b;
  if (!Next(list, b)) return nullptr;
  auto track = std::make_unique<AnimationTrack>();
  AnimationTrack& t = *track;
  std::uint32_t positions = 0, rotations = 0, scales = 0, matrices = 0, columnEntries = 0;
  bool rows = false, columns = false;
  do {
    switch (b.code) {
      case kTrackName: t.name = Text(b); break;
      case kPositionCount: positions = static_cast<std::uint32_t>(Count(b)); break;
      case kPositionKeys: Array(b, positions, t.positions); break;
      case kRotationCount: rotations = static_cast<std::uint32_t>(Count(b)); break;
      case kRotationKeys: Array(b, rotations, t.rotations); break;
      case kScaleCount: scales = static_cast<std::uint32_t>(Count(b)); break;
      case kScaleKeys: Array(b, scales, t.scales); break;
      case kMatrixCount: matrices = static_cast<std::uint32_t>(Count(b)); break;
      case kMatrixKeys: Array(b, matrices, t.matrices); break;
      case kTableMark:
        Word(b);
        t.precomputed = true;
        break;
      case kVertexColumnCount: columnEntries = static_cast<std::uint32_t>(Count(b)); break;
      case kVertexColumns: Array(b, columnEntries, t.vertexColumns); break;
      case kTableRows:
        t.rows = Count(b);
        rows = true;
        break;
      case kTableColumns:
        t.columns = Count(b);
        columns = true;
        break;
      case kTable:
        if (!rows || !columns) Refuse();  // the table's shape comes first
        Array(b, static_cast<std::uint64_t>(t.rows) * static_cast<std::uint64_t>(t.columns), t.table);
        break;
      case kNextTrack:
        nextList = b.payload;
        hasNext = true;
        break;
      default: break;
    }
  } while (Next(list, b));
  if (t.positions.size() != positions || t.rotations.size() != rotations || t.scales.size() != scales ||
      t.matrices.size() != matrices || t.vertexColumns.size() != columnEntries ||
      t.table.size() != static_cast<std::uint64_t>(t.rows) * static_cast<std::uint64_t>(t.columns)) {
    Refuse();
  }
  for (std::int32_t column : t.vertexColumns) {
    if (column < 0 || column >= t.columns) Refuse();
  }
  return track;
}

std::unique_ptr<AnimationTrack> ReadTrackChain(Span& list) { return ReadChain(list, &AnimationTrack::next, ReadTrack); }

std::unique_ptr<AnimationSet> ReadAnimationSet(Span& list) {
  Block b;
  if (!Next(list, b)) return nullptr;  // a lone terminator: no animation
  auto set = std::make_unique<AnimationSet>();
  do {
    switch (b.code) {
      case kSetName: set->name = Text(b); break;
      case kSetLength: set->length = Int(b); break;
      case kSetTracks: set->tracks = ReadTrackChain(b.payload); break;
      default: break;
    }
  } while (Next(list, b));
  return set;
}

// ---- The whole image --------------------------------------------------------------------------------
void ReadHeader(const std::uint8_t* bytes, std::size_t length) {
  if (length < kHeaderBytes) Refuse();
  std::uint32_t magicLength;
  std::memcpy(&magicLength, bytes, 4);
  if (magicLength != sizeof kMagic) Refuse();
  for (std::size_t i = 0; i < sizeof kMagic; ++i) {
    const char c = static_cast<char>(bytes[4 + i]);
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != kMagic[i]) Refuse();
  }
  // The version and the two reserved words are not looked at.
}

// A precomputed table moves every vertex of the object's meshes: the vertex-to-column table
// must cover them all.
void CheckTables(ObjectRecord& object) {
  if (!object.animationSet) return;
  BuildLists(object);
  std::uint64_t vertices = 0;
  for (const MeshRecord* mesh : object.meshes) vertices += static_cast<std::uint64_t>(mesh->vertexCount);
  for (const AnimationTrack* t = object.animationSet->tracks.get(); t != nullptr; t = t->next.get()) {
    if (t->precomputed && t->vertexColumns.size() < vertices) Refuse();
  }
}

}  // namespace

ImageBytes::~ImageBytes() { release(); }

bool ImageBytes::allocate(std::size_t size) {
  release();
  if (size == 0) return true;
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  // Huge pages are a hint. The pages are then faulted in by one call rather than one trap each,
  // which on a virtual machine costs many times the copy itself; memory that cannot be had is
  // a failure here rather than later (a kernel without the call faults them in as they are used).
  ::madvise(p, size, MADV_HUGEPAGE);
  if (::madvise(p, size, MADV_POPULATE_WRITE) != 0 && errno == ENOMEM) {
    ::munmap(p, size);
    return false;
  }
  data_ = static_cast<std::uint8_t*>(p);
  size_ = size;
  return true;
}

void ImageBytes::release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

bool BuildObjectImage(const ObjectRecord& object, ImageBytes& out) {
  try {
    Writer measure(nullptr);
    WriteImage(measure, object);
    if (!measure.fits() || !out.allocate(measure.size())) return false;
    Writer fill(out.data());
    WriteImage(fill, object);
    return true;
  } catch (const std::bad_alloc&) {  // the writer's list of open sibling blocks
    out.release();
    return false;
  }
}

std::unique_ptr<ObjectRecord> ParseObjectImage(const std::uint8_t* bytes, std::size_t length) {
  try {
    ReadHeader(bytes, length);
    auto object = std::make_unique<ObjectRecord>();
    Span top(bytes, kHeaderBytes, length);
    Block b;
    // Top-level blocks by code, in any order; a repeated one replaces the earlier.
    while (Next(top, b)) {
      switch (b.code) {
        case kRootFrame: object->root = ReadFrameChain(b.payload, 0); break;
        case kAnimation: object->animationSet = ReadAnimationSet(b.payload); break;
        case kDataBlock: {
          const std::uint32_t n = b.payload.word();
          if (n > b.payload.left()) Refuse();
          object->dataBlock.assign(b.payload.here(), b.payload.here() + n);
          break;
        }
        default: break;
      }
    }
    if (!object->root) Refuse();  // an object is made of frames
    CheckTables(*object);
    return object;
  } catch (const Malformed&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return nullptr;
}

}  // namespace zarvo::basic3d
