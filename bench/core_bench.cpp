// The keyed store under the loads the engine puts on it: lookups of every item each frame.
#include <benchmark/benchmark.h>

#include "core/id_list.h"
#include "core/maths.h"

namespace {

struct SpriteLike {
  float x, y;
  int image;
};

// One frame of moving N items by number (what a program does with N sprites).
void BM_IdListLookupPerFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  zarvo::IdList<SpriteLike> list;
  for (int i = 1; i <= n; ++i) list.add(i, SpriteLike{0, 0, 1});
  for (auto _ : state) {
    for (int i = 1; i <= n; ++i) list.find(i)->x += 1.0f;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdListLookupPerFrame)->Arg(1000)->Arg(50000);

void BM_IdListWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  zarvo::IdList<SpriteLike> list;
  for (int i = 1; i <= n; ++i) list.add(i, SpriteLike{0, 0, 1});
  for (auto _ : state) {
    float sum = 0;
    for (const auto& e : list) sum += e.record.x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdListWalk)->Arg(50000);

void BM_WrapAngle(benchmark::State& state) {
  float angle = -12345.5f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zarvo::WrapAngle(angle));
    angle += 7.25f;
  }
}
BENCHMARK(BM_WrapAngle);

}  // namespace
