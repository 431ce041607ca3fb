// The home screen and its side windows: the first opening of each (template made into the window, opened and
// drawn once) and a reopening of the made window, at 750x1334 in the software renderer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string_view>

#include "Board/GeckoMgr.h"
#include "Data/LocalSave.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIRenderer.h"
#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/MainWindow.h"
#include "WindowBench.h"

namespace {

void StartManagers()
{
    bench::StartScreenManagers(25);
}

void DrawFrame()
{
    eng::Time::Advance(0.0);
    eng::App::Simulate();
    eng::Renderer::Clear({0, 0, 0, 255});
    eng::UIRenderer::Render();
    eng::World::Get().FlushDestroyed();
}

void Open(std::string_view name)
{
    if (name == MainWindow::TYPE_NAME) {
        MainWindow::OpenMain(MainPanelType::Main);
    } else {
        WindowMgr::Instance().OpenWindow(name);
    }
}

// state.range(0) picks the window.
constexpr std::string_view WINDOWS[] = {"MainWindow", "SettingWindow", "LanguageWindow", "RateWindow"};

void BM_FirstOpen(benchmark::State& state)
{
    StartManagers();
    bench::FirstOpen(state, WINDOWS[state.range(0)], Open, DrawFrame);
}
BENCHMARK(BM_FirstOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Reopen(benchmark::State& state)
{
    StartManagers();
    bench::Reopen(state, WINDOWS[state.range(0)], Open, DrawFrame);
}
BENCHMARK(BM_Reopen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The calendar tab of an open home screen: both month pages refreshed and drawn.
void BM_SwitchToCalendar(benchmark::State& state)
{
    StartManagers();
    MainWindow::OpenMain(MainPanelType::Main);
    DrawFrame();
    for (auto _ : state) {
        Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Challage});
        DrawFrame();
        state.PauseTiming();
        Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Main});
        DrawFrame();
        state.ResumeTiming();
    }
    bench::ForgetWindows();
}
BENCHMARK(BM_SwitchToCalendar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunHeadless(argc, argv, "gecko-bench-home-windows"); }
