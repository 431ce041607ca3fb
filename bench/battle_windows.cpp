// The battle screen and the windows around a level: the first opening of each (template made into the window,
// opened and drawn once), a reopening of the made window, and whole frames of the battle window over the shipped
// board with the most geckos, at 750x1334 in the software renderer.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Board/GeckoView.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/app/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"
#include "engine/world/Camera.h"
#include "engine/world/WorldRenderer.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Levels/LevelMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "Services/Ads/DesktopAdWindow.h"
#include "ShippedLevels.h"
#include "WindowBench.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/GameOverWindow.h"
#include "UI/Screens/VictoryWindow.h"

namespace {

constexpr int CRAWLING = 50;
// The main level the windows are opened at: every booster and the skip are shown.
constexpr int LEVEL = 40;

void StartManagers()
{
    bench::StartScreenManagers(LEVEL);
}

// Updates, then the world and the interface drawn, as the loop does.
void Frame()
{
    eng::Time::Advance(0.0);
    eng::App::Simulate();
    GeckoMgr::Instance().Update();
    GeckoMgr::Instance().LateUpdate();
    eng::WorldRenderer::Render();
    eng::UIRenderer::Render();
    eng::World::Get().FlushDestroyed();
}

void Open(std::string_view name)
{
    if (name == GameOverWindow::TYPE_NAME) {
        GameOverWindow::Instance()->OpenWin(true);
    } else if (name == VictoryWindow::TYPE_NAME) {
        VictoryWindow::Instance()->OpenAni(true);
    } else if (name == DesktopAdWindow::TYPE_NAME) {
        DesktopAdWindow::Present({"bench", "bench", "REWARDED", "Bench", 0.0}, true, nullptr, nullptr);
    } else {
        WindowMgr::Instance().OpenWindow(name);
    }
}

// state.range(0) picks the window.
constexpr std::string_view WINDOWS[] = {"BattleWindow",    "GameOverWindow",      "VictoryWindow",
                                        "DesktopAdWindow", "DesktopBannerWindow", "PauseWindow"};

void BM_FirstOpen(benchmark::State& state)
{
    StartManagers();
    bench::FirstOpen(state, WINDOWS[state.range(0)], Open, Frame);
}
BENCHMARK(BM_FirstOpen)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_Reopen(benchmark::State& state)
{
    StartManagers();
    bench::Reopen(state, WINDOWS[state.range(0)], Open, Frame);
}
BENCHMARK(BM_Reopen)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The battle window open over the largest shipped board, the whole board in view (as the opening move shows it).
void BattleOverLargestBoard()
{
    StartManagers();
    static bool built = false;
    if (built) {
        return;
    }
    built = true;
    bench::ForgetWindows();
    LevelInfo::SetContainerSource([](LevelType, std::int32_t) {
        LevelContainer container;
        container.LevelData = bench::LargestLevelData();
        return container;
    });
    eng::GameObject* go = eng::GameObject::Create("Main Camera");
    auto* camera = go->AddComponent<eng::Camera>();
    camera->tag = "MainCamera";
    const auto x = static_cast<float>(bench::LargestLevelData().XSize);
    const auto y = static_cast<float>(bench::LargestLevelData().YSize);
    camera->transform().SetPosition({(x - 1.0f) * 0.5f, 40.0f, (y - 1.0f) * 0.5f + 1.5f});
    camera->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    camera->orthographicSize = x * 0.95f;
    eng::Prefab::Instantiate("Prefabs/Scene/GameScenes");
    WindowMgr::Instance().OpenWindow("BattleWindow");
    LevelInfo& info = GeckoMgr::Instance().GetLevelInfo(LEVEL);
    Send::SendMsg(SendType::GameStart, {&info});
    while (GeckoMgr::Instance().isLoading()) {
        Frame();
    }
    // Strikes go on costing hearts without ever losing the level.
    info.SetHeart(1 << 20);
    Send::SendMsg(SendType::PlayBattleBtnAni);
    for (int i = 0; i < 60; ++i) {
        Frame();
    }
}

void BM_BattleFrameResting(benchmark::State& state)
{
    BattleOverLargestBoard();
    for (auto _ : state) {
        Frame();
    }
    state.counters["geckos"] = static_cast<double>(GeckoMgr::Instance().reresidueGeckoViews().size());
}
BENCHMARK(BM_BattleFrameResting)->Unit(benchmark::kMillisecond);

// Fifty blocked geckos sent crawling to their blockers and back, again and again.
void BM_BattleFrameFiftyCrawling(benchmark::State& state)
{
    BattleOverLargestBoard();
    GeckoMgr& mgr = GeckoMgr::Instance();
    std::vector<GeckoView*> crawlers;
    for (GeckoView* gecko : mgr.reresidueGeckoViews()) {
        if (crawlers.size() < CRAWLING && !mgr.IsPathClear(*gecko)) {
            crawlers.push_back(gecko);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (GeckoView* gecko : crawlers) {
            if (!gecko->isMoving() && !gecko->isHit) {
                gecko->OnClick();
            }
        }
        state.ResumeTiming();
        Frame();
    }
}
BENCHMARK(BM_BattleFrameFiftyCrawling)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunHeadless(argc, argv, "gecko-bench-battle-windows", 750, 1334); }
