// Whole frames of each window at rest (its opening animation over, nothing else moving) and of the transition
// cover on its way, at the phone sizes players meet, in the software renderer. The battle-side windows sit over
// the battle window and the side windows over the home screen, as the game opens them; the world is left out
// (the board benchmarks time it), so what is timed is the frame's update and the interface drawn.
// BM_Frames plays each window's opening, rest and closing (the victory and the transition their whole runs) frame
// by frame and reports the worst and the median frame of each part: every frame counts, not an average.
// Each size runs in a process of its own (a headless screen keeps its size).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
#include "UI/Framework/BaseWindow.h"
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

// A part of a window's run: an action, then frames until `until` holds (at most `frames`), or `frames` frames.
struct Part {
    const char* name;
    std::function<void()> action;
    int frames;
    std::function<bool()> until;
};

struct Run {
    const char* name;
    std::function<void()> prepare;  // untimed: the screens under the window, settled
    std::vector<Part> parts;
};

bool Closed(std::string_view name)
{
    // A closing window stays shown until its closing animation ends.
    BaseWindow* window = WindowMgr::Instance().GetWindow(name);
    return !window || !window->gameObject().activeSelf();
}

void Close(std::string_view name) { WindowMgr::Instance().CloseWindow(name); }

// Opening, rest and closing of a window opened by `open` over the screens `prepare` leaves.
Run Window(const char* name, std::function<void()> prepare, std::function<void()> open, std::string_view window)
{
    return {name,
            std::move(prepare),
            {{"open", std::move(open), 30, nullptr},
             {"rest", nullptr, 60, nullptr},
             {"close", [window] { Close(window); }, 40, [window] { return Closed(window); }}}};
}

void SettleHome()
{
    OpenHome();
    Settle();
}

void SettleBattle()
{
    OpenBattle();
    Settle();
}

std::vector<Run> Runs()
{
    std::vector<Run> runs;
    runs.push_back(Window("Home", [] {}, OpenHome, "MainWindow"));
    runs.push_back({"Calendar",
                    SettleHome,
                    {{"open", [] { Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Challage}); }, 30, nullptr},
                     {"rest", nullptr, 60, nullptr},
                     {"close", [] { Send::SendMsg(SendType::ChangeMainWinPanel, {MainPanelType::Main}); }, 30, nullptr}}});
    runs.push_back(Window("Settings", SettleHome, [] { WindowMgr::Instance().OpenWindow("SettingWindow"); },
                          "SettingWindow"));
    runs.push_back(Window("Shop", SettleHome, [] { SideWindows::Open("ShopWindow"); }, "ShopWindow"));
    runs.push_back(Window("Battle", [] {}, OpenBattle, "BattleWindow"));
    runs.push_back({"Boosters",
                    SettleBattle,
                    {{"open", [] { Send::SendMsg(SendType::PlayBattleBtnAni); }, 45, nullptr},
                     {"rest", nullptr, 60, nullptr}}});
    runs.push_back(Window("Pause", SettleBattle, [] { WindowMgr::Instance().OpenWindow("PauseWindow"); },
                          "PauseWindow"));
    runs.push_back(Window("GameOver", SettleBattle, [] { GameOverWindow::Instance()->OpenWin(true); },
                          GameOverWindow::TYPE_NAME));
    runs.push_back(Window("Advert", SettleBattle,
                          [] {
                              DesktopAdWindow::Present({"bench", "bench", "REWARDED", "Bench", 0.0}, true, nullptr,
                                                       nullptr);
                          },
                          DesktopAdWindow::TYPE_NAME));
    // The victory's own run: the praise pops and the confetti flies, rests, fades; the level numbers roll; the
    // window closes over the home screen.
    const auto victoryClosed = [] { return Closed(VictoryWindow::TYPE_NAME); };
    runs.push_back({"Victory",
                    SettleBattle,
                    {{"open", [] { VictoryWindow::Instance()->OpenAni(true); }, 30, nullptr},
                     {"praise", nullptr, 90, nullptr},
                     {"fade", nullptr, 60, nullptr},
                     {"roll", nullptr, 90, nullptr},
                     {"close", nullptr, 120, victoryClosed}}});
    const auto maskClosed = [] { return !WindowMgr::Instance().IsOpen("MaskWindow"); };
    runs.push_back({"Transition",
                    SettleHome,
                    {{"cover", [] { MaskWindow::Instance()->OpenWindow([] {}); },
                      static_cast<int>(MaskWindow::COVER_TIME * 60.0f) + 1, nullptr},
                     {"uncover", nullptr, 120, maskClosed}}});
    return runs;
}

double ThreadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Each iteration plays the run once; a frame's time is its median over the iterations (the machine is shared),
// in the main thread's CPU time (the interface draws on it alone). Per part: the worst such frame and the median.
void BM_Frames(benchmark::State& state, const Run& run)
{
    StartManagers();
    std::vector<std::vector<std::vector<double>>> times(run.parts.size());  // part, frame, iteration
    for (auto _ : state) {
        state.PauseTiming();
        bench::ForgetWindows();
        run.prepare();
        state.ResumeTiming();
        for (std::size_t p = 0; p < run.parts.size(); ++p) {
            const Part& part = run.parts[p];
            for (int f = 0; f < part.frames; ++f) {
                if (part.until && f > 0 && part.until()) {
                    break;
                }
                const double start = ThreadMilliseconds();
                if (f == 0 && part.action) {
                    part.action();
                }
                Frame();
                if (times[p].size() <= static_cast<std::size_t>(f)) {
                    times[p].resize(static_cast<std::size_t>(f) + 1);
                }
                times[p][static_cast<std::size_t>(f)].push_back(ThreadMilliseconds() - start);
            }
        }
    }
    for (std::size_t p = 0; p < run.parts.size(); ++p) {
        std::vector<double> frames;
        for (const std::vector<double>& frame : times[p]) {
            frames.push_back(Median(frame));
        }
        const std::string name = run.parts[p].name;
        state.counters[name + "_worst"] = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
        state.counters[name + "_median"] = Median(frames);
    }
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
    static const std::vector<Run> runs = Runs();
    for (const Run& run : runs) {
        benchmark::RegisterBenchmark(("BM_Frames/" + std::string(run.name) + "/" + size).c_str(),
                                     [&run](benchmark::State& state) { BM_Frames(state, run); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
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
