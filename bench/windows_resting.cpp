// Whole frames of each window at rest (its opening animation over, nothing else moving) and of the transition
// cover on its way, at the phone sizes players meet, in the software renderer. The battle-side windows sit over
// the battle window and the side windows over the home screen, as the game opens them; the world is left out
// (the board benchmarks time it), so what is timed is the frame's update and the interface drawn.
// Each size runs in a process of its own (a headless screen keeps its size).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include <SDL2/SDL_render.h>
#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelMgr.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "Meta/ShopMgr.h"
#include "Services/Ads/DesktopAdWindow.h"
#include "UI/Framework/MaskWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/GameOverWindow.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/SideWindows.h"
#include "UI/Screens/VictoryWindow.h"
#include "WindowBench.h"

namespace {

// A main level where every booster and the skip show.
constexpr int LEVEL = 40;
// Long enough for every opening animation to end.
constexpr int SETTLE_FRAMES = 150;

void StartManagers()
{
    bench::StartScreenManagers(LEVEL);
    MaskWindow::SetLoadingSource([] { return false; });
}

// Updates and the interface drawn (the software renderer draws when its queue is flushed).
void Frame()
{
    eng::Time::Advance(0.0);
    eng::App::Simulate();
    eng::Renderer::Clear({0, 0, 0, 255});
    eng::UIRenderer::Render();
    SDL_RenderFlush(eng::Renderer::Handle());
    eng::World::Get().FlushDestroyed();
}

void Settle()
{
    for (int i = 0; i < SETTLE_FRAMES; ++i) {
        Frame();
    }
}

struct Scene {
    const char* name;
    void (*open)();
};

void OpenBattle() { WindowMgr::Instance().OpenWindow("BattleWindow"); }
void OpenHome() { MainWindow::OpenMain(MainPanelType::Main); }

const Scene SCENES[] = {
    {"Home", OpenHome},
    {"Calendar",
     [] {
         OpenHome();
         Settle();
         Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Challage});
     }},
    {"Settings",
     [] {
         OpenHome();
         Settle();
         WindowMgr::Instance().OpenWindow("SettingWindow");
     }},
    {"Shop",
     [] {
         OpenHome();
         Settle();
         SideWindows::Open("ShopWindow");
     }},
    {"Battle", OpenBattle},
    {"Victory",
     [] {
         OpenBattle();
         Settle();
         VictoryWindow::Instance()->OpenAni(true);
     }},
    {"GameOver",
     [] {
         OpenBattle();
         Settle();
         GameOverWindow::Instance()->OpenWin(true);
     }},
    {"Advert",
     [] {
         OpenBattle();
         Settle();
         DesktopAdWindow::Present({"bench", "bench", "REWARDED", "Bench", 0.0}, true, nullptr, nullptr);
     }},
};

void Report(benchmark::State& state)
{
    const eng::UIRenderer::Stats& stats = eng::UIRenderer::LastFrame();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["graphics"] = stats.graphics;
    state.counters["triangles"] = stats.triangles;
    state.counters["coveredCalls"] = stats.coveredCalls;
    state.counters["kept"] = stats.keptPicture ? 1 : 0;
}

void BM_Resting(benchmark::State& state, const Scene& scene)
{
    StartManagers();
    bench::ForgetWindows();
    scene.open();
    Settle();
    for (auto _ : state) {
        Frame();
    }
    Report(state);
    bench::ForgetWindows();
}

// The cover closing over the home screen and lifting again, frame after frame; a new one starts when it is gone.
void BM_Transition(benchmark::State& state)
{
    StartManagers();
    bench::ForgetWindows();
    OpenHome();
    Settle();
    for (auto _ : state) {
        if (!WindowMgr::Instance().IsOpen("MaskWindow")) {
            state.PauseTiming();
            MaskWindow::Instance()->OpenWindow([] {});
            state.ResumeTiming();
        }
        Frame();
    }
    Report(state);
    bench::ForgetWindows();
}

int RunAt(int argc, char** argv, int width, int height)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const Scene& scene : SCENES) {
        benchmark::RegisterBenchmark(("BM_Resting/" + std::string(scene.name) + "/" + size).c_str(),
                                     [&scene](benchmark::State& state) { BM_Resting(state, scene); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("BM_Transition/" + size).c_str(), BM_Transition)->Unit(benchmark::kMillisecond);
    return bench::RunHeadless(argc, argv, ("gecko-bench-windows-" + size).c_str(), width, height);
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr int SIZES[][2] = {{750, 1334}, {1080, 1920}};
    int status = 0;
    for (const auto& size : SIZES) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            _exit(RunAt(argc, argv, size[0], size[1]));
        }
        int rc = 1;
        if (child < 0 || waitpid(child, &rc, 0) != child || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
            status = 1;
        }
    }
    return status;
}
