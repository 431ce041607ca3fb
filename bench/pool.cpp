#include <benchmark/benchmark.h>

#include "Data/ObjectPool.h"
#include "engine/core/World.h"
#include "engine/res/Resources.h"

namespace {

// One object taken from the pool and given back: the cost every board dot and gecko part pays.
void BM_PoolGetRecycle(benchmark::State& state)
{
    eng::Resources::SetRoot(std::filesystem::path(GECKO_BENCH_FIXTURES) / "assets");
    eng::World::Get().Reset();
    ObjectPool& pool = ObjectPool::Instance();
    pool.Clear();
    pool.Init();
    eng::GameObject* board = eng::GameObject::Create("Board");
    pool.Recycle(pool.Get("Test", "Dot", &board->transform()));
    for (auto _ : state) {
        eng::GameObject* dot = pool.Get("Test", "Dot", &board->transform());
        benchmark::DoNotOptimize(dot);
        pool.Recycle(dot);
    }
    pool.Clear();
    eng::World::Get().Reset();
}
BENCHMARK(BM_PoolGetRecycle);

}  // namespace

BENCHMARK_MAIN();
