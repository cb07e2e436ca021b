// The 3D maths under per-vertex load: a million vertices through one matrix, and the matrix
// products every object and camera makes each frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/gfxutil/maths.h"

namespace {

using namespace zarvo::platform::gfxutil;

constexpr int kVertices = 1'000'000;

const Mat4& WorldViewProjection() {
  static const Mat4 m = MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * MatrixTranslation(1, 2, 30) *
                        MatrixLookAtLH({0, 5, -10}, {0, 0, 0}, {0, 1, 0}) *
                        MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 1, 3000);
  return m;
}

std::vector<Vec3> Points() {
  std::vector<Vec3> points(kVertices);
  for (int i = 0; i < kVertices; ++i) points[i] = {float(i % 101), float(i % 37), float(i % 53)};
  return points;
}

// A million points through one matrix, each by `transform`.
template <Vec3 (*transform)(Vec3, const Mat4&)>
void TransformAll(benchmark::State& state) {
  const std::vector<Vec3> in = Points();
  std::vector<Vec3> out(kVertices);
  const Mat4& m = WorldViewProjection();
  for (auto _ : state) {
    for (int i = 0; i < kVertices; ++i) out[i] = transform(in[i], m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
// Positions to the projected, w-divided space: what a vertex pipeline does to every point.
void BM_TransformCoord(benchmark::State& state) { TransformAll<TransformCoord>(state); }
BENCHMARK(BM_TransformCoord)->Unit(benchmark::kMillisecond);
// Normals: three rows, no divide.
void BM_TransformNormal(benchmark::State& state) { TransformAll<TransformNormal>(state); }
BENCHMARK(BM_TransformNormal)->Unit(benchmark::kMillisecond);

// Positions inside 32-byte interleaved vertices (position, normal, texture pair), in place.
void BM_TransformCoordArrayInterleaved(benchmark::State& state) {
  struct Vertex {
    Vec3 position, normal;
    float u, v;
  };
  std::vector<Vertex> vertices(kVertices);
  const std::vector<Vec3> points = Points();
  for (int i = 0; i < kVertices; ++i) vertices[i].position = points[i];
  const Mat4 m = MatrixRotationY(0.001f);  // stays finite however often it runs
  for (auto _ : state) {
    TransformCoordArray(&vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), kVertices, m);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_TransformCoordArrayInterleaved)->Unit(benchmark::kMillisecond);

// World * view * projection for one object, as the renderer combines them.
void BM_MatrixMultiply(benchmark::State& state) {
  Mat4 a = MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) * MatrixTranslation(1, 2, 3);
  const Mat4 b = MatrixRotationX(0.01f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    Mat4 product = a * b;
    benchmark::DoNotOptimize(product);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixMultiply);

void BM_MatrixInverse(benchmark::State& state) {
  Mat4 m = WorldViewProjection();
  Mat4 inverse;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(MatrixInverse(m, &inverse));
    benchmark::DoNotOptimize(inverse);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixInverse);

}  // namespace
