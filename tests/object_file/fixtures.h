// Byte-built object images the tests share: a small valid file, a file that uses every block of
// the format, and the deep chains of siblings and children.
#pragma once

#include <string>

#include "tests/object_file/block_writer.h"

namespace zarvo::testing {

inline gu::Mat4 Translation(float x, float y, float z) { return gu::MatrixTranslation(x, y, z); }

// One frame with an unindexed triangle.
inline std::string SmallImage() {
  FrameSpec root;
  root.name = "small";
  root.mesh = Mesh({});
  return Image(Frame(root));
}

// Every block of the format in the order the format's tables give: children and siblings, an
// indexed mesh with bones, texture slots, material ranges, sub-frames, an effect name and the
// carried values, a mesh described by a vertex declaration, an animation set whose tracks hold
// every key kind and a precomputed table, and a data block. The parts can be left out (the
// hierarchy then is one frame with a triangle), for fuzz seeds of a few kilobytes.
enum RichParts { kHierarchy = 1, kAnimation = 2, kEverything = 3 };
inline std::string RichImage(int parts = kEverything) {
  // The root's mesh: a quad of 4 vertices and 6 indices.
  MeshSpec quad;
  quad.vertexCount = 4;
  quad.indexCount = 6;
  std::vector<Vertex> corners = {{{-1, -1, 0}, {0, 0, -1}, 0, 1}, {{1, -1, 0}, {0, 0, -1}, 1, 1},
                                 {{1, 1, 0}, {0, 0, -1}, 1, 0}, {{-1, 1, 0}, {0, 0, -1}, 0, 0}};
  quad.vertices = BytesOf(corners);
  quad.indices = {0, 1, 2, 2, 3, 0};
  quad.drawVertices = 4;
  quad.drawPrimitives = 2;
  quad.bones = {Bone("root", {0, 1}, {0.25f, 0.75f}, Translation(0, 1, 0)), Bone("child", {2, 3}, {1, 1})};
  SlotSpec stage0{"wood.bmp", 0, 4, 2, 0, 3, 1, 1, 2, 0, 11, 17, -5};
  SlotSpec stage1{"sub\\detail.png", 1, 7, 2, 1, 1, 3, 2, 2, 1, 1, 0, 99};
  quad.slots = {Slot(stage0), Slot(stage1)};
  const gfx::Material red{{1, 0, 0, 1}, {0.5f, 0, 0, 1}, {0.25f, 0.25f, 0.25f, 1}, {0, 0, 0, 0}, 8};
  const gfx::Material blue{{0, 0, 1, 0.5f}, {0, 0, 0.5f, 1}, {0, 0, 0, 0}, {0.125f, 0, 0, 0}, 2};
  quad.ranges = {Range("front", red, 0, 3, 1), Range("back", blue, 3, 3, 1)};
  quad.useMaterial = 1;
  quad.useRanges = 1;
  quad.material = red;
  quad.wireframe = 1;
  quad.lighting = 0;
  quad.culling = 0;
  quad.fog = 0;
  quad.ambient = 0;
  quad.transparency = 1;
  quad.ghost = 1;
  quad.ghostMode = 3;
  quad.visible = 0;
  quad.keptFlag = 7;
  quad.effect = true;
  quad.effectName = "shiny.fx";
  quad.keptValue = 0xDEADBEEF;
  quad.depthBiasOn = 1;
  quad.slopeBias = 0.5f;
  quad.bias = -0.25f;
  quad.depthTest = 0;
  quad.depthWrite = 0;
  quad.alphaTest = 1;
  FrameSpec sub1;
  sub1.name = "sub1";
  FrameSpec sub2b;
  sub2b.name = "sub2b";
  FrameSpec sub2;
  sub2.name = "sub2";
  sub2.sibling = Frame(sub2b);
  quad.subFrames = {Frame(sub1), Frame(sub2)};

  // The child's mesh: position, colour and one texture pair described by a declaration.
  MeshSpec declared;
  declared.fvf = 0;
  declared.vertexSize = 24;
  declared.declaration = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}, {0, 16, 1, 0, 5, 0}};
  struct DeclaredVertex {
    gu::Vec3 position;
    std::uint32_t colour;
    float u, v;
  };
  const std::vector<DeclaredVertex> vertices = {
      {{0, 0, 1}, 0xFF0000FF, 0, 0}, {{2, 0, 1}, 0xFF00FF00, 1, 0}, {{0, 2, 1}, 0xFFFF0000, 0, 1}};
  declared.vertices = BytesOf(vertices);
  declared.primitive = 5;  // a strip of one triangle
  declared.drawPrimitives = 1;

  FrameSpec grandchild;
  grandchild.name = "grandchild";
  grandchild.scale = {2, 2, 2};
  FrameSpec child2;
  child2.name = "child2";
  child2.child = Frame(grandchild);
  child2.rotation = {0, 90, 0};
  FrameSpec child;
  child.name = "child";
  child.mesh = Mesh(declared);
  child.sibling = Frame(child2);
  child.offset = {0, 0, 5};
  FrameSpec second;
  second.name = "second";
  second.mesh = Mesh({});
  second.rest = Translation(10, 0, 0);
  FrameSpec root;
  root.name = "root";
  root.rest = Translation(1, 2, 3);
  root.mesh = Mesh(quad);
  root.child = Frame(child);
  root.sibling = Frame(second);
  if ((parts & kHierarchy) == 0) {
    root = FrameSpec();
    root.mesh = Mesh({});
  }

  // Tracks: every key kind and a table for the 10 vertices of the three meshes.
  gu::Mat4 step = gu::MatrixIdentity();
  step.m[3][0] = 0.5f;
  TrackSpec second2;
  second2.name = "child";
  second2.positions = {{0, {0, 0, 0}, {0, 0.1f, 0}}};
  TrackSpec first;
  first.name = "root";
  first.positions = {{0, {0, 0, 0}, {0.1f, 0, 0}}, {10, {1, 0, 0}, {0, 0, 0}}};
  first.rotations = {{0, {0, 0, 0, 1}}, {20, {0, 0.70710677f, 0, 0.70710677f}}};
  first.scales = {{5, {1, 1, 1}, {0, 0, 0}}};
  first.matrices = {{30, Translation(0, 0, 1), step}};
  first.table = true;
  first.vertexColumns = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
  first.rows = 2;
  first.columns = 3;
  for (int i = 0; i < 6; ++i) first.matrixTable.push_back(Translation(static_cast<float>(i), 0, 0));
  first.next = Track(second2);
  const Blocks animation = (parts & kAnimation) != 0 ? AnimationSetList("walk", 30, Track(first)) : Terminator();
  return Image(Frame(root), animation, "hello");
}

// A root with `count` siblings, each in the previous one's 105 block: the bytes are written
// outside in, with every size worked out, so building them takes linear time.
inline std::string SiblingChain(int count) {
  // Each frame list: 101 "s", then 105 holding the next list, then the terminator.
  const std::string name = Blocks().text(101, "s").str();
  std::string head, tail;
  std::uint64_t inner = 8;  // the innermost 105 holds a lone terminator
  std::vector<std::uint64_t> sizes(static_cast<std::size_t>(count) + 1);
  for (int i = count; i >= 0; --i) {
    sizes[static_cast<std::size_t>(i)] = inner;
    inner = name.size() + 8 + inner + 8;
  }
  for (int i = 0; i <= count; ++i) {
    head += name + BytesOf(std::int32_t{105}) + BytesOf(static_cast<std::uint32_t>(sizes[static_cast<std::size_t>(i)]));
    tail += std::string(8, '\0');
  }
  Blocks root;
  root.append(head).end().append(tail);
  return Image(root);
}

// An animation set whose `count` tracks each sit in the previous one's 220 block. Track list i:
// its name, a 220 block holding list i + 1 (but in the last), its terminator.
inline std::string TrackChain(int count) {
  const std::string name = Blocks().text(211, "t").str();
  std::vector<std::uint64_t> listSize(static_cast<std::size_t>(count));
  listSize.back() = name.size() + 8;
  for (std::size_t i = listSize.size() - 1; i-- > 0;) listSize[i] = name.size() + 8 + listSize[i + 1] + 8;
  std::string head, tail;
  for (std::size_t i = 0; i + 1 < listSize.size(); ++i) {
    head += name + BytesOf(std::int32_t{220}) + BytesOf(static_cast<std::uint32_t>(listSize[i + 1]));
    tail += std::string(8, '\0');
  }
  Blocks tracks;
  tracks.append(head).append(name).end().append(tail);
  FrameSpec root;
  root.name = "t";
  return Image(Frame(root), AnimationSetList("long", 1, tracks));
}

// A root whose children nest `depth` deep, each frame list holding only its 104 block.
inline std::string ChildChain(int depth) {
  std::string head, tail;
  std::uint64_t inner = 8;
  std::vector<std::uint64_t> sizes(static_cast<std::size_t>(depth));
  for (int i = depth - 1; i >= 0; --i) {
    sizes[static_cast<std::size_t>(i)] = inner;
    inner = 8 + inner + 8;
  }
  for (int i = 0; i < depth; ++i) {
    head += BytesOf(std::int32_t{104}) + BytesOf(static_cast<std::uint32_t>(sizes[static_cast<std::size_t>(i)]));
    tail += std::string(8, '\0');
  }
  Blocks root;
  root.append(head).end().append(tail);
  return Image(root);
}

}  // namespace zarvo::testing
