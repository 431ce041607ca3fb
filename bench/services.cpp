// The main thread's cost of analytics: one event to each of the four services (a design event, an
// app-analytics event, an attribution event, a social event), each a JSON line in its service's file and a
// row in the delivery outbox, with the game's own logging on. Logged outside a game step the events go to
// the writer at the end of the frame, which each iteration includes; the writer then commits them and
// appends the lines on its own thread, which the iteration waits for off the clock (a frame later it has
// long finished). The "Written" cases wait on the clock and count the CPU time of every thread: the whole
// work. Inside a step the rows join the step's commit on the main thread, which is included too.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "engine/platform/Log.h"
#include "engine/store/Prefs.h"
#include "Services/Analytics/AnalyticsManager.h"
#include "Services/Analytics/AnalyticsSink.h"
#include "Services/Analytics/AppAnalyticsMgr.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/Analytics/SocialEventsMgr.h"
#include "Services/Internal/QZMainThread.h"
#include "Services/QZSDKBundleBehaviour.h"

namespace fs = std::filesystem;
using Quorzy::SDKBundle;

namespace {

class Services {
public:
    Services()
    {
        m_dir = fs::temp_directory_path() / ("gecko-bench-services-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        eng::Log::Init(m_dir, spdlog::level::info);
        eng::Prefs::Open(m_dir / "prefs.sqlite");
        Quorzy::AnalyticsSink::Instance().SetFolder(m_dir / "analytics");
        Quorzy::AnalyticsSink::Instance().SetOutboxEnabled(true);
        Quorzy::Bundles::Internal::QZSDKBundleBehaviour::IsCheckKey = true;
        Quorzy::AnalyticsManager::InstantiateProgressionAnalytics();
        Quorzy::AnalyticsManager::Initialize({}, false);
        while (!Quorzy::AppAnalyticsMgr::Instance().IsInit() || !Quorzy::SocialEventsMgr::Instance().IsInit()) {
            Quorzy::Bundles::Internal::QZMainThread::RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~Services()
    {
        Quorzy::AnalyticsSink::Instance().Close();
        eng::Prefs::Close();
        eng::Log::Shutdown();
        fs::remove_all(m_dir);
    }

private:
    fs::path m_dir;
};

void OneEventToAllFourServices(int i)
{
    SDKBundle::TrackCustomEvent("level", {i, "35"});
    SDKBundle::TrackAppAnalyticsCustomEvent("ad_Total_Reward_Showed");
    SDKBundle::TrackAttributionCustomEvent("level_Total_Count");
    SDKBundle::TrackSocialCustomEvent("level_done", "level", i);
}

Quorzy::AnalyticsSink& Sink() { return Quorzy::AnalyticsSink::Instance(); }

// The end of the frame; then, off the clock, the writer catches up.
void EndFrame(benchmark::State& state)
{
    Sink().Flush();
    state.PauseTiming();
    Sink().Drain();
    state.ResumeTiming();
}

// The frame's end and the pause around the writer's catching up, without events: what the clock adds.
void BM_EndOfAFrameWithoutEvents(benchmark::State& state)
{
    static Services services;
    for (auto _ : state) {
        EndFrame(state);
    }
}
BENCHMARK(BM_EndOfAFrameWithoutEvents);

// One event to one service (0 progression, 1 app analytics, 2 attribution, 3 social) and the frame's end.
void BM_AnalyticsEventOneService(benchmark::State& state)
{
    static Services services;
    int i = 0;
    const auto service = state.range(0);
    for (auto _ : state) {
        ++i;
        switch (service) {
        case 0: SDKBundle::TrackCustomEvent("level", {i, "35"}); break;
        case 1: SDKBundle::TrackAppAnalyticsCustomEvent("ad_Total_Reward_Showed"); break;
        case 2: SDKBundle::TrackAttributionCustomEvent("level_Total_Count"); break;
        default: SDKBundle::TrackSocialCustomEvent("level_done", "level", i); break;
        }
        EndFrame(state);
    }
}
BENCHMARK(BM_AnalyticsEventOneService)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsEventAllFourServices(benchmark::State& state)
{
    static Services services;
    int i = 0;
    for (auto _ : state) {
        OneEventToAllFourServices(++i);
        EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_AnalyticsEventAllFourServices)->Unit(benchmark::kMicrosecond);

// The same frame until its events are in the outbox and the files, every thread's CPU time counted.
void BM_AnalyticsEventAllFourServicesWritten(benchmark::State& state)
{
    static Services services;
    int i = 0;
    for (auto _ : state) {
        OneEventToAllFourServices(++i);
        Sink().Drain();
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_AnalyticsEventAllFourServicesWritten)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// A build without threads: the frame's end commits and appends on the main thread.
void BM_AnalyticsEventAllFourServicesWithoutThreads(benchmark::State& state)
{
    static Services services;
    Sink().SetBackgroundWriting(false);
    int i = 0;
    for (auto _ : state) {
        OneEventToAllFourServices(++i);
        Sink().Flush();
    }
    Sink().SetBackgroundWriting(true);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_AnalyticsEventAllFourServicesWithoutThreads)->Unit(benchmark::kMicrosecond);

// A frame with N events, each to the next of the four services, and the frame's end: what one event costs
// when the frame's end is shared.
void BM_AnalyticsEventsInOneFrame(benchmark::State& state)
{
    static Services services;
    int i = 0;
    const auto events = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int n = 0; n < events; n += 4) {
            OneEventToAllFourServices(++i);
        }
        EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_AnalyticsEventsInOneFrame)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_AnalyticsEventAllFourServicesInOneStep(benchmark::State& state)
{
    static Services services;
    int i = 0;
    for (auto _ : state) {
        {
            const eng::Prefs::Transaction step;
            OneEventToAllFourServices(++i);
        }
        EndFrame(state);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_AnalyticsEventAllFourServicesInOneStep)->Unit(benchmark::kMicrosecond);

// A game step that saves one value, without (0) and with (1) the four events: the events' share of a step
// that commits anyway.
void BM_GameStep(benchmark::State& state)
{
    static Services services;
    int i = 0;
    const bool events = state.range(0) != 0;
    for (auto _ : state) {
        {
            const eng::Prefs::Transaction step;
            eng::Prefs::SetInt("bench_step", ++i);
            if (events) {
                OneEventToAllFourServices(i);
            }
        }
        EndFrame(state);
    }
}
BENCHMARK(BM_GameStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
