#include <filesystem>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Board/PointView.h"
#include "Data/ObjectPool.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/world/Camera.h"
#include "engine/world/WorldRenderer.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "ShippedLevels.h"
#include "ScratchFolder.h"

namespace {

constexpr int CRAWLING = 50;

// The shipped level with the most geckos, found by measure.
const LevelData& Largest() { return bench::LargestLevelData(); }

void Setup()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    spdlog::set_level(spdlog::level::warn);
    eng::PlatformOptions options;
    options.headless = true;
    options.width = 750;
    options.height = 1334;
    options.dataDir = bench::ScratchFolder("gecko-bench-board");
    eng::Platform::Init(options);
    eng::Time::SetFixedStep(1.0 / 60.0);
    ObjectPool::Instance().Init();
    GeckoMgr::Instance().Init();
    LevelInfo::SetContainerSource([](LevelType, std::int32_t) {
        LevelContainer container;
        container.LevelData = Largest();
        return container;
    });
    LevelMgr::Instance().SetCurrentLevel(40);
}

void Frame()
{
    eng::Time::Advance(0);
    eng::World& w = eng::World::Get();
    w.RunStarts();
    w.RunUpdate();
    GeckoMgr::Instance().Update();
    eng::Routines::Tick();
    eng::Tweens::Tick();
    w.RunLateUpdate();
    GeckoMgr::Instance().LateUpdate();
    w.FlushDestroyed();
}

LevelInfo& Info()
{
    static int level = 5000;
    return GeckoMgr::Instance().GetLevelInfo(level);
}

// The routine alone, without the frames it waits for.
void Build()
{
    Send::SendMsg(SendType::GameStart, {&Info()});
    while (GeckoMgr::Instance().isLoading()) {
        eng::Time::Advance(0);
        eng::Routines::Tick();
    }
}

void BuiltBoard()
{
    Setup();
    if (!eng::Camera::main()) {
        eng::GameObject* go = eng::GameObject::Create("Main Camera");
        auto* camera = go->AddComponent<eng::Camera>();
        camera->tag = "MainCamera";
        // The whole board on a portrait screen, as the game frames its largest ones.
        const auto x = static_cast<float>(Largest().XSize);
        const auto y = static_cast<float>(Largest().YSize);
        camera->transform().SetPosition({(x - 1.0f) * 0.5f, 40.0f, (y - 1.0f) * 0.5f + 1.5f});
        camera->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        camera->orthographicSize = x * 0.95f;
        // The ground the board lies on is part of every frame.
        eng::Prefab::Instantiate("Prefabs/Scene/GameScenes");
    }
    if (GeckoMgr::Instance().geckoViews().empty()) {
        Build();
        Frame();
    }
}

void BM_BuildAllGeckos(benchmark::State& state)
{
    Setup();
    Send::SendMsg(SendType::GameOver);
    for (auto _ : state) {
        Build();
        state.PauseTiming();
        Send::SendMsg(SendType::GameOver);
        eng::World::Get().FlushDestroyed();
        state.ResumeTiming();
    }
    state.counters["geckos"] = static_cast<double>(Largest().Arrows.size());
}
BENCHMARK(BM_BuildAllGeckos)->Unit(benchmark::kMillisecond)->Iterations(5);

// The board's own step: every gecko advanced, then the animator culling pass.
void BoardStep()
{
    eng::Time::Advance(0);
    GeckoMgr::Instance().Update();
    eng::Tweens::Tick();
    GeckoMgr::Instance().LateUpdate();
}

void BM_BoardUpdateResting(benchmark::State& state)
{
    BuiltBoard();
    for (auto _ : state) {
        BoardStep();
    }
}
BENCHMARK(BM_BoardUpdateResting)->Unit(benchmark::kMicrosecond);

// A whole frame of the world: every component's update and after-update as well.
void BM_FrameResting(benchmark::State& state)
{
    BuiltBoard();
    for (auto _ : state) {
        Frame();
    }
    state.counters["components"] = static_cast<double>(eng::World::Get().liveComponentCount());
}
BENCHMARK(BM_FrameResting)->Unit(benchmark::kMicrosecond);

// Drawing is measured on the board at rest, before anything is sent crawling: from nothing (as while the camera
// moves), and from the world layer kept since the last frame.
void BM_DrawWholeBoard(benchmark::State& state)
{
    BuiltBoard();
    eng::WorldRenderer::SetSoftwareThreads(static_cast<int>(state.range(0)));
    eng::WorldRenderer::SetWorldLayer(state.range(1) != 0);
    for (auto _ : state) {
        eng::WorldRenderer::Render();
    }
    eng::WorldRenderer::SetWorldLayer(true);
    state.counters["drawn"] = eng::WorldRenderer::lastStats().drawn;
    state.counters["triangles"] = eng::WorldRenderer::lastStats().triangles;
    state.counters["renderers"] = eng::WorldRenderer::lastStats().renderers;
    state.counters["culled"] = eng::WorldRenderer::lastStats().culled;
}
// Filled by one thread and by two.
BENCHMARK(BM_DrawWholeBoard)
    ->ArgNames({"threads", "layer"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// What a 120 Hz frame must fit: every update, then the drawing, with everything resting.
void BM_UpdateAndDrawResting(benchmark::State& state)
{
    BuiltBoard();
    eng::WorldRenderer::SetSoftwareThreads(0);
    for (auto _ : state) {
        Frame();
        eng::WorldRenderer::Render();
    }
}
BENCHMARK(BM_UpdateAndDrawResting)->Unit(benchmark::kMillisecond);

enum class Step { Board, Frame, FrameAndDraw };

template <Step STEP>
void BM_UpdateFiftyCrawling(benchmark::State& state)
{
    BuiltBoard();
    GeckoMgr& mgr = GeckoMgr::Instance();
    // Blocked geckos crawl to their blocker and back, so they can be sent again and again.
    std::vector<GeckoView*> crawlers;
    for (GeckoView* gecko : mgr.reresidueGeckoViews()) {
        if (crawlers.size() < CRAWLING && !mgr.IsPathClear(*gecko)) {
            crawlers.push_back(gecko);
        }
    }
    int moving = 0;
    for (auto _ : state) {
        state.PauseTiming();
        moving = 0;
        for (GeckoView* gecko : crawlers) {
            if (!gecko->isMoving() && !gecko->isHit) {
                gecko->OnClick();
            }
            moving += gecko->isMoving() ? 1 : 0;
        }
        state.ResumeTiming();
        if (STEP == Step::Board) {
            BoardStep();
        } else {
            Frame();
        }
        if (STEP == Step::FrameAndDraw) {
            eng::WorldRenderer::Render();
        }
    }
    state.counters["moving"] = moving;
    if (STEP == Step::FrameAndDraw) {
        state.counters["drawn"] = eng::WorldRenderer::lastStats().drawn;
        state.counters["triangles"] = eng::WorldRenderer::lastStats().triangles;
    }
}
BENCHMARK(BM_UpdateFiftyCrawling<Step::Board>)->Name("BM_BoardUpdateFiftyCrawling")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateFiftyCrawling<Step::Frame>)->Name("BM_FrameFiftyCrawling")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateFiftyCrawling<Step::FrameAndDraw>)
    ->Name("BM_UpdateAndDrawFiftyCrawling")
    ->Unit(benchmark::kMillisecond);


void BM_TapResolution(benchmark::State& state)
{
    BuiltBoard();
    GeckoMgr& mgr = GeckoMgr::Instance();
    // A blocked gecko in the middle: every nearby gecko gets its path test.
    PointView* dot = mgr.PointAt({Largest().XSize / 2, Largest().YSize / 2});
    for (auto _ : state) {
        benchmark::DoNotOptimize(mgr.ResolveTap(*dot, glm::vec3(dot->pos.x + 0.4f, 0.0f, dot->pos.y + 0.4f)));
    }
}
BENCHMARK(BM_TapResolution);

void BM_PathTest(benchmark::State& state)
{
    BuiltBoard();
    GeckoMgr& mgr = GeckoMgr::Instance();
    // A gecko whose way is clear: the test looks at every cell up to the far edge.
    const GeckoView* free = nullptr;
    for (const GeckoView* gecko : mgr.reresidueGeckoViews()) {
        if (mgr.IsPathClear(*gecko)) {
            free = gecko;
            break;
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(mgr.IsPathClear(*free));
    }
}
BENCHMARK(BM_PathTest);

}  // namespace

BENCHMARK_MAIN();
