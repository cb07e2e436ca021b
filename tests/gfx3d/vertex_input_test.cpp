// Vertex input: declarations against format bits, several streams, vertex and index buffers
// with base vertex and start index, strided user memory, and the checks that keep a draw
// inside the vertices it is given.
#include <cstring>

#include "tests/gfx3d/scene_fixture.h"

namespace zarvo::platform::gfx::testing {
namespace {

class VertexInput : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    texture_ = makeTexture(8, 8, Format::A8R8G8B8, [](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(x * 32) << 16 | static_cast<std::uint32_t>(y * 32) << 8 | 0x40;
    });
    device->setTexture(0, texture_);
    device->setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    device->setRenderState(rs::Lighting, 1);
    device->setRenderState(rs::Ambient, 0xFF202020);
    material(Grey(0.8f), Grey(1));
    Light l;
    l.direction = {0.3f, -0.4f, 1};
    light(0, l);
  }
  void TearDown() override { texture_->release(); }

  // A lit, textured, vertex-coloured fan of triangles around world (0, 0).
  static std::vector<LitVertex> Fan() {
    std::vector<LitVertex> v = {{0, 0, 10, 0, 0, -1, 0xFFFFFFFF, 0.5f, 0.5f}};
    for (int i = 0; i <= 8; ++i) {
      const float a = static_cast<float>(i) * kPi / 4;
      v.push_back({20 * std::cos(a), 20 * std::sin(a), 10 + 5 * std::sin(a), std::sin(a) * 0.3f, 0.2f, -1,
                   0xFF000000u | static_cast<std::uint32_t>(i * 30) << 16 | 0xFF00, 0.5f + 0.5f * std::cos(a),
                   0.5f - 0.5f * std::sin(a)});
    }
    return v;
  }
  std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) out.push_back(pixel(x, y));
    }
    return out;
  }
  std::vector<std::uint32_t> byFormatBits() {
    clear();
    EXPECT_EQ(draw(PrimitiveType::TriangleFan, kLitFvf, Fan(), 8), Result::Ok);
    return picture();
  }
  Texture* texture_ = nullptr;
};

VertexElement Element(int stream, int offset, DeclType type, DeclUsage usage, int index = 0) {
  return {static_cast<std::uint16_t>(stream), static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(type), 0,
          static_cast<std::uint8_t>(usage), static_cast<std::uint8_t>(index)};
}

// A declaration naming the same parts draws the same picture as the format bits, from one
// stream or from the parts spread over two buffers.
TEST_F(VertexInput, DeclarationDrawsLikeFormatBits) {
  const std::vector<std::uint32_t> want = byFormatBits();
  ASSERT_GT(countNot(0), 500);
  const VertexElement one[] = {Element(0, 0, DeclType::Float3, DeclUsage::Position),
                               Element(0, 12, DeclType::Float3, DeclUsage::Normal),
                               Element(0, 24, DeclType::Colour, DeclUsage::Colour),
                               Element(0, 28, DeclType::Float2, DeclUsage::TexCoord), kDeclEnd};
  VertexDeclaration* declaration = nullptr;
  ASSERT_EQ(device->createVertexDeclaration(one, &declaration), Result::Ok);
  ASSERT_EQ(device->setVertexDeclaration(declaration), Result::Ok);
  const std::vector<LitVertex> fan = Fan();
  clear();
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleFan, 8, fan.data(), sizeof(LitVertex)), Result::Ok);
  EXPECT_EQ(picture(), want);
  EXPECT_EQ(device->fvf(), 0u);
  VertexElement back[8];
  int elements = 0;
  ASSERT_EQ(declaration->getDeclaration(back, &elements), Result::Ok);
  EXPECT_EQ(elements, 5);
  EXPECT_EQ(std::memcmp(back, one, sizeof one), 0);
  declaration->release();

  // Positions and normals in stream 0, colour and coordinates in stream 1 (with a stride
  // larger than its parts).
  const VertexElement two[] = {Element(0, 0, DeclType::Float3, DeclUsage::Position),
                               Element(0, 12, DeclType::Float3, DeclUsage::Normal),
                               Element(1, 8, DeclType::Colour, DeclUsage::Colour),
                               Element(1, 0, DeclType::Float2, DeclUsage::TexCoord), kDeclEnd};
  ASSERT_EQ(device->createVertexDeclaration(two, &declaration), Result::Ok);
  ASSERT_EQ(device->setVertexDeclaration(declaration), Result::Ok);
  Buffer *positions = nullptr, *extras = nullptr;
  const auto count = static_cast<std::uint32_t>(fan.size());
  ASSERT_EQ(device->createVertexBuffer(24 * count, usage::WriteOnly, 0, Pool::Default, &positions), Result::Ok);
  ASSERT_EQ(device->createVertexBuffer(16 * count, usage::WriteOnly, 0, Pool::Default, &extras), Result::Ok);
  void *p = nullptr, *e = nullptr;
  positions->lock(0, 0, &p, 0);
  extras->lock(0, 0, &e, 0);
  for (std::size_t i = 0; i < fan.size(); ++i) {
    std::memcpy(static_cast<std::uint8_t*>(p) + 24 * i, &fan[i].x, 24);
    std::memcpy(static_cast<std::uint8_t*>(e) + 16 * i, &fan[i].u, 8);
    std::memcpy(static_cast<std::uint8_t*>(e) + 16 * i + 8, &fan[i].colour, 4);
  }
  positions->unlock();
  extras->unlock();
  ASSERT_EQ(device->setStreamSource(0, positions, 0, 24), Result::Ok);
  ASSERT_EQ(device->setStreamSource(1, extras, 0, 16), Result::Ok);
  clear();
  ASSERT_EQ(device->drawPrimitive(PrimitiveType::TriangleFan, 0, 8), Result::Ok);
  EXPECT_EQ(picture(), want);
  // Without the second stream the draw has nothing to read from.
  device->setStreamSource(1, nullptr, 0, 0);
  EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleFan, 0, 8), Result::InvalidCall);
  // User memory is stream 0 alone.
  EXPECT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleFan, 8, fan.data(), sizeof(LitVertex)),
            Result::InvalidCall);
  positions->release();
  extras->release();
  declaration->release();
}

// Packed element types read as their values: colours as 0..1, shorts as integers, normalised
// types scaled, half floats.
TEST_F(VertexInput, DeclarationTypes) {
  struct Packed {
    std::int16_t x, y;   // SHORT2 position: (x, y, 0)
    std::uint8_t n[4];   // UBYTE4N normal (unused with lighting off)
    std::uint16_t u, v;  // FLOAT16x2 coordinates: 0.5 each
    std::uint32_t colour;
  };
  device->setRenderState(rs::Lighting, 0);
  device->setTexture(0, nullptr);
  const VertexElement elements[] = {Element(0, 0, DeclType::Short2, DeclUsage::Position),
                                    Element(0, 4, DeclType::UByte4N, DeclUsage::Normal),
                                    Element(0, 8, DeclType::Float16x2, DeclUsage::TexCoord),
                                    Element(0, 12, DeclType::Colour, DeclUsage::Colour), kDeclEnd};
  VertexDeclaration* declaration = nullptr;
  ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), Result::Ok);
  device->setVertexDeclaration(declaration);
  // SHORT2 gives (x, y, 0): a position at depth 0 is clipped by the near plane at 0.1, so move
  // the camera back.
  device->setTransform(TransformType::View, gfxutil::MatrixTranslation(0, 0, 5));
  const Packed points[] = {{-7, 9, {128, 128, 0, 0}, 0x3800, 0x3800, 0xFF123456},
                           {11, -3, {128, 128, 0, 0}, 0x3800, 0x3800, 0xFF654321}};
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::PointList, 2, points, sizeof(Packed)), Result::Ok);
  EXPECT_EQ(at(-7, 9), 0x123456u);
  EXPECT_EQ(at(11, -3), 0x654321u);
  declaration->release();
  // Lists without an end within 64 elements, unknown types and repeated usages are refused.
  std::vector<VertexElement> endless;
  for (int i = 0; i < 70; ++i) endless.push_back(Element(0, 0, DeclType::Float3, static_cast<DeclUsage>(i / 16), i % 16));
  EXPECT_EQ(device->createVertexDeclaration(endless.data(), &declaration), Result::InvalidCall);
  const VertexElement twice[] = {Element(0, 0, DeclType::Float3, DeclUsage::Position),
                                 Element(0, 12, DeclType::Float3, DeclUsage::Position), kDeclEnd};
  EXPECT_EQ(device->createVertexDeclaration(twice, &declaration), Result::InvalidCall);
  const VertexElement unknown[] = {Element(0, 0, static_cast<DeclType>(40), DeclUsage::Position), kDeclEnd};
  EXPECT_EQ(device->createVertexDeclaration(unknown, &declaration), Result::InvalidCall);
  const VertexElement farStream[] = {Element(9, 0, DeclType::Float3, DeclUsage::Position), kDeclEnd};
  EXPECT_EQ(device->createVertexDeclaration(farStream, &declaration), Result::InvalidCall);
}

// Indexed drawing from buffers with a base vertex and a start index; indices that reach past
// the vertex buffer fail the draw before anything is drawn.
TEST_F(VertexInput, IndexedBuffersWithBaseVertexAndStartIndex) {
  const std::vector<std::uint32_t> want = byFormatBits();
  std::vector<LitVertex> fan = Fan();
  fan.insert(fan.begin(), 5, LitVertex{1e6f, 0, 0, 0, 0, 0, 0, 0, 0});  // five vertices before the mesh
  Buffer *vertices = nullptr, *indices = nullptr;
  ASSERT_EQ(device->createVertexBuffer(static_cast<std::uint32_t>(fan.size() * sizeof(LitVertex)), 0, kLitFvf,
                                       Pool::Default, &vertices),
            Result::Ok);
  ASSERT_EQ(device->createIndexBuffer(64, 0, Format::Index16, Pool::Default, &indices), Result::Ok);
  void* p = nullptr;
  vertices->lock(0, 0, &p, 0);
  std::memcpy(p, fan.data(), fan.size() * sizeof(LitVertex));
  vertices->unlock();
  indices->lock(0, 0, &p, 0);
  auto* idx = static_cast<std::uint16_t*>(p);
  idx[0] = idx[1] = 77;  // two unused indices before the list
  for (int t = 0; t < 8; ++t) {
    idx[2 + 3 * t] = 0;
    idx[3 + 3 * t] = static_cast<std::uint16_t>(t + 1);
    idx[4 + 3 * t] = static_cast<std::uint16_t>(t + 2);
  }
  indices->unlock();
  device->setFvf(kLitFvf);
  device->setStreamSource(0, vertices, 0, sizeof(LitVertex));
  device->setIndices(indices);
  clear();
  ASSERT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 5, 0, 9, 2, 8), Result::Ok);
  EXPECT_EQ(picture(), want);
  clear();
  EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 5, 0, 9, 0, 8), Result::InvalidCall);
  EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 7, 0, 9, 2, 8), Result::InvalidCall);
  EXPECT_EQ(device->drawIndexedPrimitive(PrimitiveType::TriangleList, 5, 0, 9, 2, 30), Result::InvalidCall);
  EXPECT_EQ(countNot(0), 0);
  vertices->release();
  indices->release();
}

// User memory with a stride beyond the vertex (other data between vertices).
TEST_F(VertexInput, StridedUserMemory) {
  const std::vector<std::uint32_t> want = byFormatBits();
  const std::vector<LitVertex> fan = Fan();
  constexpr std::size_t kStride = sizeof(LitVertex) + 12;
  std::vector<std::uint8_t> strided(fan.size() * kStride, 0xEE);
  for (std::size_t i = 0; i < fan.size(); ++i) std::memcpy(&strided[i * kStride], &fan[i], sizeof(LitVertex));
  device->setFvf(kLitFvf);
  clear();
  ASSERT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleFan, 8, strided.data(), kStride), Result::Ok);
  EXPECT_EQ(picture(), want);
  EXPECT_EQ(device->drawPrimitiveUp(PrimitiveType::TriangleFan, 8, strided.data(), sizeof(LitVertex) - 4),
            Result::InvalidCall);
}

}  // namespace
}  // namespace zarvo::platform::gfx::testing
