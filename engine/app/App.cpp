/*
 * Runs the engine one frame at a time and owns its start, its end and the exit code. Init brings
 * up logging, platform and storage; the caller then repeats Frame until it returns false and
 * finishes with Shutdown. The calls share one AppState, so a quit request is just a flag until
 * Frame has drawn and presented, when Quit tells the world. Input drivers and render passes are
 * lists of hooks that Frame runs before and after the simulation.
 */
#include "engine/app/App.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/anim/Routines.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/anim/Tweens.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"
#include "engine/res/PictureCache.h"
#include "engine/store/Prefs.h"

namespace eng {

namespace {

// An empty run marks a removed hook, which RunHooks skips and later sweeps out. Input drivers all
// have order 0 and run in the order they were added.
struct Hook {
    int id = 0;
    int order = 0;
    std::function<void()> run;
};

struct AppState {
    AppConfig config;
    bool running = false;
    bool quitRequested = false;
    bool quitDelivered = false;
    int exitCode = 0;
    double lastTime = 0.0;
    int nextHookId = 1;
    std::vector<Hook> inputDrivers;
    std::vector<Hook> renderPasses;
    std::vector<std::filesystem::path> screenshots;
};

AppState& SharedApp()
{
    static AppState state;
    return state;
}

// Counts the RunHooks calls now on the stack, for both lists together. Entries may be erased only
// at zero, because a loop further up still indexes its vector.
int g_hookDepth = 0;

// Hooks may add or remove hooks while they run: removed ones are blanked and swept afterwards, so a frame
// copies nothing.
void RunHooks(std::vector<Hook>& hooks)
{
    ++g_hookDepth;
    // Indexes and re-reads size() because a hook may append to this vector, which can reallocate
    // and would invalidate iterators. A hook added meanwhile still runs in this pass, at the end
    // whatever its order.
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        if (!hooks[i].run) {
            continue;
        }
        // One hook's exception is logged and the remaining hooks still run.
        try {
            hooks[i].run();
        } catch (const std::exception& e) {
            spdlog::error("Frame hook failed: {}", e.what());
        }
    }
    if (--g_hookDepth == 0) {
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const Hook& h) { return !h.run; }), hooks.end());
    }
}

}  // namespace

bool App::Init(const AppConfig& config)
{
    AppState& s = SharedApp();
    s.config = config;
    const auto level = Log::ParseLevel(config.logLevel).value_or(spdlog::level::info);
    // Worked out here because logging starts before Platform::Init, so that a failed platform
    // start can still be logged.
    const std::filesystem::path dataDir =
        config.platform.dataDir.empty() ? Platform::DefaultDataDir() : config.platform.dataDir;
    Log::Init(dataDir, level);
    // The first screen starts its music: the mixer loads while the rest starts.
    Audio::OpenSoon();
    if (!Platform::Init(config.platform)) {
        spdlog::error("The window and renderer could not be started");
        return false;
    }
    Prefs::Open(Platform::DataDir() / "prefs.sqlite");
    PictureCache::SetFolder(Platform::DataDir() / "cache" / "pictures");
    Time::Reset();
    Time::SetFixedStep(config.fixedStep);
    // Taken last, so the first frame's delta leaves out the time spent starting up.
    s.lastTime = Platform::RealTime();
    s.running = true;
    return true;
}

bool App::Frame()
{
    AppState& s = SharedApp();
    if (!s.running) {
        return false;
    }
    const double frameStart = Platform::RealTime();
    Time::Advance(frameStart - s.lastTime);
    s.lastTime = frameStart;

    World& world = World::Get();

    RunHooks(s.inputDrivers);
    Input::BeginFrame();
    FrameEvents events;
    Platform::PumpEvents(events);
    if (events.focusChanged) {
        world.BroadcastFocus(*events.focusChanged);
    }
    // Only noted here: the frame is still simulated, drawn and presented before the quit takes
    // effect.
    if (events.quitRequested) {
        s.quitRequested = true;
    }

    Simulate();

    Renderer::Clear(s.config.clearColour);
    // Sorted each frame because passes are appended as they are added. The id breaks ties, so
    // passes of equal order draw in the order they were added, which std::sort alone does not
    // promise.
    std::sort(s.renderPasses.begin(), s.renderPasses.end(), [](const Hook& a, const Hook& b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    RunHooks(s.renderPasses);

    const bool lastFrame = s.config.maxFrames && Time::frameCount() >= *s.config.maxFrames;
    if (lastFrame && !s.config.screenshot.empty()) {
        s.screenshots.push_back(s.config.screenshot);
    }
    for (const auto& file : s.screenshots) {
        if (!Renderer::SaveScreenshot(file)) {
            spdlog::error("Screenshot {} could not be written", file.string());
            // A failed write gives exit code 1 but never replaces a code already set, such as the
            // 3 of a failed script.
            s.exitCode = s.exitCode ? s.exitCode : 1;
        }
    }
    s.screenshots.clear();
    Renderer::Present();
    world.FlushDestroyed();

    if (lastFrame) {
        s.quitRequested = true;
    }
    if (s.quitRequested) {
        Quit();
        return false;
    }

    const int fps = Time::targetFrameRate();
    // A headless run with a fixed step does not take its time from the clock, so it runs at full
    // speed. Otherwise the rest of the budget is slept: at 50 fps it is 20 ms, so a frame that
    // took 5 ms sleeps 15.
    if (fps > 0 && !(Platform::IsHeadless() && Time::fixedStep())) {
        const double budget = 1.0 / fps;
        const double spent = Platform::RealTime() - frameStart;
        if (spent < budget) {
            Platform::SleepSeconds(budget - spent);
        }
    }
    return true;
}

void App::Simulate()
{
    World& world = World::Get();
    world.TickSceneLoads();
    world.RunUpdate();
    Routines::Tick();
    Tweens::Tick();
    world.RunLateUpdate();
    Haptics::Update();
}

void App::Quit()
{
    AppState& s = SharedApp();
    // Frame and Shutdown can both lead here, so the flag keeps the world from hearing of the quit
    // twice.
    if (!s.quitDelivered) {
        s.quitDelivered = true;
        World::Get().BroadcastQuit();
        World::Get().FlushDestroyed();
    }
    s.running = false;
}

void App::Shutdown()
{
    AppState& s = SharedApp();
    if (s.running) {
        Quit();
    }
    Routines::Reset();
    Tweens::Reset();
    World::Get().Reset();
    Prefs::Close();
    PictureCache::SetFolder({});
    // Audio closes before the platform, whose shutdown takes SDL's audio subsystem with it.
    Audio::Shutdown();
    Haptics::Shutdown();
    Platform::Shutdown();
    s.inputDrivers.clear();
    s.renderPasses.clear();
    spdlog::default_logger()->flush();
}

void App::Exit(int code)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
    constexpr bool SANITIZED = true;
#else
    constexpr bool SANITIZED = false;
#endif
#else
    constexpr bool SANITIZED = false;
#endif
    spdlog::shutdown();
    // _Exit runs no destructors or atexit handlers and need not flush stdio, so buffered output is
    // written out first.
    std::fflush(nullptr);
    if (SANITIZED) {
        std::exit(code);
    }
    std::_Exit(code);
}

void App::RequestQuit(int exitCode)
{
    AppState& s = SharedApp();
    s.quitRequested = true;
    // A zero code leaves an earlier failure in place: 3 followed by 0 stays 3, while a later
    // non-zero code replaces it.
    if (exitCode != 0) {
        s.exitCode = exitCode;
    }
}

bool App::QuitRequested() { return SharedApp().quitRequested; }

int App::ExitCode() { return SharedApp().exitCode; }

int App::AddInputDriver(std::function<void()> driver)
{
    AppState& s = SharedApp();
    // Both lists draw ids from one counter, so Remove needs no more than the id to find the hook
    // in either.
    const int id = s.nextHookId++;
    s.inputDrivers.push_back({id, 0, std::move(driver)});
    return id;
}

int App::AddRenderPass(int order, std::function<void()> pass)
{
    AppState& s = SharedApp();
    const int id = s.nextHookId++;
    s.renderPasses.push_back({id, order, std::move(pass)});
    return id;
}

void App::Remove(int hookId)
{
    AppState& s = SharedApp();
    auto drop = [hookId](std::vector<Hook>& v) {
        for (Hook& h : v) {
            if (h.id == hookId) {
                h.run = nullptr;
            }
        }
        // While hooks are running the entry is only blanked, and RunHooks sweeps it later. An
        // unknown id changes nothing.
        if (g_hookDepth == 0) {
            v.erase(std::remove_if(v.begin(), v.end(), [](const Hook& h) { return !h.run; }), v.end());
        }
    };
    drop(s.inputDrivers);
    drop(s.renderPasses);
}

void App::RequestScreenshot(std::filesystem::path file) { SharedApp().screenshots.push_back(std::move(file)); }

const AppConfig& App::config() { return SharedApp().config; }

}  // namespace eng
