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

namespace {

void StartManagers()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    RefDataMgr::Instance().InitBasic();
    LanguageMgr::Instance().Init();
    ObjectPool::Instance().Init();
    ChallengeMgr::Instance().Init();
    LevelMgr::Instance().Init();
    LevelMgr::Instance().SetCurrentLevel(25);
    GeckoMgr::Instance().Init();
    SettingsMgr::Instance().Init();
    eng::Time::SetFixedStep(1.0 / 60.0);
}

void DrawFrame()
{
    eng::Time::Advance(0.0);
    eng::App::Simulate();
    eng::Renderer::Clear({0, 0, 0, 255});
    eng::UIRenderer::Render();
    eng::World::Get().FlushDestroyed();
}

void Forget()
{
    WindowMgr::Instance().Clear();
    eng::Routines::Reset();
    eng::Tweens::Reset();
    eng::World::Get().Reset();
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
    const std::string_view name = WINDOWS[state.range(0)];
    state.SetLabel(std::string(name));
    for (auto _ : state) {
        state.PauseTiming();
        Forget();
        state.ResumeTiming();
        Open(name);
        DrawFrame();
    }
    Forget();
}
BENCHMARK(BM_FirstOpen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Reopen(benchmark::State& state)
{
    StartManagers();
    const std::string_view name = WINDOWS[state.range(0)];
    state.SetLabel(std::string(name));
    Open(name);
    DrawFrame();
    for (auto _ : state) {
        state.PauseTiming();
        if (BaseWindow* window = WindowMgr::Instance().GetWindow(name)) {
            window->DoClose(false);
        }
        WindowMgr::Instance().CloseWindow(name);
        DrawFrame();
        state.ResumeTiming();
        Open(name);
        DrawFrame();
    }
    Forget();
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
    Forget();
}
BENCHMARK(BM_SwitchToCalendar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    eng::PlatformOptions options;
    options.headless = true;
    options.dataDir = std::filesystem::temp_directory_path() / "gecko-bench-home-windows";
    if (!eng::Platform::Init(options)) {
        return 1;
    }
    LocalSave::DeleteAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalSave::DeleteAll();
    eng::Platform::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
    return 0;
}
