// Routine and tween costs: a frame of 1,000 running moves, a frame of 1,000 waiting routines, and
// starting a routine and running it to its end. Each also reports the heap allocations it makes.
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "engine/anim/Routine.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

// The counting allocator below pairs malloc with free itself; the compiler cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counts calls to operator new across the whole program, the benchmark library's included; frees
// are not subtracted. Relaxed order is enough for a bare tally.
std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
// Forwards to the single form, so an array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Host : public eng::Component {};

// Called at both ends of each benchmark, so neither objects nor running animations carry over into
// the next one's timings.
void ResetEngine()
{
    eng::Routines::Reset();
    eng::Tweens::Reset();
    eng::World::Get().Reset();
    eng::Time::Reset();
    eng::Time::SetFixedStep(1.0 / 60.0);
}

// Call it after the timing loop, with the tally read just before it: 3,000 allocations over 1,000
// iterations report as 3.
void ReportAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
}

void BM_TweensTick1000Moves(benchmark::State& state)
{
    ResetEngine();
    std::vector<eng::GameObject*> movers;
    for (int i = 0; i < 1000; ++i) {
        eng::GameObject* go = eng::GameObject::Create("Mover");
        // A leg takes 0.5 s, 30 frames at the fixed step. The loops keep all 1,000 moves running
        // however many iterations the library chooses.
        eng::Tweens::Move(go->transform(), {static_cast<float>(i), 1.0f, 2.0f}, 0.5f)
            .SetLoops(-1, eng::LoopType::Yoyo);
        movers.push_back(go);
    }
    eng::Time::Advance(0.0);
    eng::Tweens::Tick();  // start-up (start values) is not the steady state
    const long long before = g_allocations.load();
    for (auto _ : state) {
        eng::Time::Advance(0.0);
        eng::Tweens::Tick();
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(movers.back()->transform().localPosition());
    ResetEngine();
}
BENCHMARK(BM_TweensTick1000Moves);

// Never returns by itself. It keeps the address of the caller's counter, so the caller resets the
// engine while that counter is still in scope.
eng::Routine EveryFrame(long long* resumes)
{
    for (;;) {
        ++*resumes;
        co_await eng::NextFrame{};
    }
}

void BM_RoutinesTick1000Waiting(benchmark::State& state)
{
    ResetEngine();
    Host& host = *eng::GameObject::Create("Host")->AddComponent<Host>();
    long long resumes = 0;
    for (int i = 0; i < 1000; ++i) {
        eng::Routines::Start(host, EveryFrame(&resumes));
    }
    // Read after the 1,000 starts, so creating the coroutines is left out of the figure.
    const long long before = g_allocations.load();
    for (auto _ : state) {
        eng::Time::Advance(0.0);
        eng::Routines::Tick();
    }
    ReportAllocations(state, before);
    benchmark::DoNotOptimize(resumes);
    ResetEngine();
}
BENCHMARK(BM_RoutinesTick1000Waiting);

eng::Routine OneFrame(int* done)
{
    co_await eng::NextFrame{};
    ++*done;
}

void BM_RoutineStartAndComplete(benchmark::State& state)
{
    ResetEngine();
    Host& host = *eng::GameObject::Create("Host")->AddComponent<Host>();
    int done = 0;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        eng::Routines::Start(host, OneFrame(&done));
        eng::Time::Advance(0.0);
        eng::Routines::Tick();
    }
    ReportAllocations(state, before);
    // Each iteration allows its routine a single tick. One that needed longer would leave done
    // below the iteration count and the timing would not cover a full life.
    if (done != static_cast<int>(state.iterations())) {
        state.SkipWithError("a routine did not complete");
    }
    ResetEngine();
}
BENCHMARK(BM_RoutineStartAndComplete);

}  // namespace

BENCHMARK_MAIN();
