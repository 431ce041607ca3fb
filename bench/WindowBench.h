#pragma once

// What the window benchmarks share: the managers the screens read, the first opening of a window (made from its template, opened and drawn
// once), its reopening, and a headless run at a screen size in a data folder of its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <spdlog/spdlog.h>

#include "Board/GeckoMgr.h"
#include "Data/LocalSave.h"
#include "Data/ObjectPool.h"
#include "Data/RefDataMgr.h"
#include "engine/core/Time.h"
#include "Levels/ChallengeMgr.h"
#include "Levels/LevelMgr.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "Meta/ShopMgr.h"
#include "engine/anim/Routines.h"
#include "engine/anim/Tweens.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "UI/Framework/BaseWindow.h"
#include "UI/Framework/WindowMgr.h"
#include "ScratchFolder.h"

namespace bench {

// The managers the windows read, started once in the order the game starts them, at this main level.
inline void StartScreenManagers(int level)
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    spdlog::set_level(spdlog::level::warn);
    RefDataMgr::Instance().InitBasic();
    LanguageMgr::Instance().Init();
    ObjectPool::Instance().Init();
    CurrencyMgr::Instance().Init();
    ChallengeMgr::Instance().Init();
    LevelMgr::Instance().Init();
    LevelMgr::Instance().SetCurrentLevel(level);
    ShopMgr::Instance().Init();
    GeckoMgr::Instance().Init();
    SettingsMgr::Instance().Init();
    eng::Time::SetFixedStep(1.0 / 60.0);
}

// Every window and object gone, so the next opening makes its window from the template again.
inline void ForgetWindows()
{
    WindowMgr::Instance().Clear();
    eng::Routines::Reset();
    eng::Tweens::Reset();
    eng::World::Get().Reset();
}

// open(name) opens the window as the game does; frame() runs and draws one frame.
template <class Open, class Frame>
void FirstOpen(benchmark::State& state, std::string_view name, Open open, Frame frame)
{
    state.SetLabel(std::string(name));
    for (auto _ : state) {
        state.PauseTiming();
        ForgetWindows();
        state.ResumeTiming();
        open(name);
        frame();
    }
    ForgetWindows();
}

template <class Open, class Frame>
void Reopen(benchmark::State& state, std::string_view name, Open open, Frame frame)
{
    state.SetLabel(std::string(name));
    open(name);
    frame();
    for (auto _ : state) {
        state.PauseTiming();
        if (BaseWindow* window = WindowMgr::Instance().GetWindow(name)) {
            window->DoClose(false);
        }
        WindowMgr::Instance().CloseWindow(name);
        frame();
        state.ResumeTiming();
        open(name);
        frame();
    }
    ForgetWindows();
}

// The benchmarks of this program, headless (at width x height when given), the store in a folder of their own.
inline int RunHeadless(int argc, char** argv, const char* folder, int width = 0, int height = 0)
{
    eng::PlatformOptions options;
    options.headless = true;
    if (width > 0 && height > 0) {
        options.width = width;
        options.height = height;
    }
    options.dataDir = ScratchFolder(folder);
    if (!eng::Platform::Init(options)) {
        return 1;
    }
    LocalSave::DeleteAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LocalSave::DeleteAll();
    eng::Platform::Shutdown();
    // Removed here as well: a forked run per screen size ends with _exit, which skips the folder's destructor.
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
    return 0;
}

}  // namespace bench
