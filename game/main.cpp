/*
 * Turns the command line into either a one-off command or a run of the game. Help, the month page,
 * reminders, analytics and save transfer are handled first and return without starting the engine.
 * A game run then resolves the level secrets, loads any script, fills the engine's config and
 * initialises it, and only then loads the scene and places the requests for a level, a window or a
 * script. Frames run until the engine stops, and its exit code becomes the process's.
 */
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/app/App.h"
#include "engine/app/ScriptRunner.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Reminders.h"
#include "engine/store/Prefs.h"
#include "engine/res/Resources.h"
#include "engine/world/WorldRenderer.h"
#include "Board/LevelDirectStart.h"
#include "Frame/AutoPlay.h"
#include "Frame/BoardScriptVerbs.h"
#include "Frame/GameOptions.h"
#include "Data/LocalAssetMgr.h"
#include "Data/SaveTransfer.h"
#include "Frame/SaveTransferCommand.h"
#include "Frame/ScreenHooks.h"
#include "Levels/ChallengeMgr.h"
#include "Services/Analytics/AnalyticsPrinter.h"
#include "Services/ServiceOptions.h"
#include "Levels/LevelSecrets.h"
#include "UI/Framework/UIScriptVerbs.h"
#include "UI/Screens/MonthGroupPanel.h"
#include "UI/Screens/SideWindows.h"
#include "UI/Screens/WindowDirectOpen.h"

namespace {

// Prints the reminders stored in the data directory. A failed read reports its error and returns
// 1, while an empty list is a success with a line of its own.
int ListReminders(const std::filesystem::path& dataDir)
{
    std::string error;
    const auto reminders = eng::Reminders::ReadFile(dataDir / eng::Reminders::FILE_NAME, error);
    if (!reminders) {
        std::fprintf(stderr, "gecko-getaway: %s\n", error.c_str());
        return 1;
    }
    if (reminders->empty()) {
        std::puts("No reminders are scheduled.");
    }
    for (const eng::Reminder& reminder : *reminders) {
        std::puts(eng::Reminders::Describe(reminder).c_str());
    }
    return 0;
}

}  // namespace

// Returns 2 for bad options, a bad script or an unknown window name, and 1 when the start-up
// itself fails, so a caller can tell a wrong command from a failed start.
int main(int argc, char** argv)
{
    // Skips argv[0], the program's own name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const GameOptionsResult parsed = ParseGameOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "gecko-getaway: %s\nTry 'gecko-getaway --help'.\n", parsed.error.c_str());
        return 2;
    }
    const GameOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(GameOptionsHelp().c_str(), stdout);
        return 0;
    }
    if (options.printMonth) {
        std::fputs(MonthGroupPanel::PrintPage((*options.printMonth)[0], (*options.printMonth)[1]).c_str(), stdout);
        return 0;
    }
    if (options.listReminders) {
        // No engine is running yet to settle the data directory, so an empty option is replaced by
        // the platform's default here.
        return ListReminders(options.dataDir.empty() ? eng::Platform::DefaultDataDir() : options.dataDir);
    }
    if (options.printAnalytics) {
        const auto dataDir = options.dataDir.empty() ? eng::Platform::DefaultDataDir() : options.dataDir;
        return Quorzy::AnalyticsPrinter::Print(dataDir, *options.printAnalytics, stdout);
    }
    if (SaveTransferCommand::Wanted(options)) {
        return SaveTransferCommand::Run(options);
    }
    Quorzy::ApplyServiceOptions(options);

    // Without the level password and salt every encrypted level would load empty: refuse at once.
    if (std::string why; !ResolveLevelSecrets(why)) {
        std::fprintf(stderr, "gecko-getaway: cannot start: %s.\n", why.c_str());
        return 1;
    }

    // A script that cannot be read stops the run before anything opens.
    BoardScriptVerbs::Register();
    UIScriptVerbs::Register();
    std::vector<eng::ScriptRunner::Command> script;
    // The verbs and autoplay are registered before either kind of script is read below.
    AutoPlay::Register();
    if (!options.script.empty()) {
        // A returned value is the error text and an empty result means success. A script file
        // takes precedence: autoplay is looked at only when no file was given.
        if (auto error = eng::ScriptRunner::Load(options.script, script)) {
            std::fprintf(stderr, "gecko-getaway: %s\n", error->c_str());
            return 2;
        }
    } else if (options.autoplay) {
        if (auto error = eng::ScriptRunner::Parse(AutoPlay::Script(*options.autoplay), "autoplay", script)) {
            std::fprintf(stderr, "gecko-getaway: %s\n", error->c_str());
            return 2;
        }
    }

    eng::AppConfig config;
    config.platform.headless = options.headless;
    config.platform.width = options.width;
    config.platform.height = options.height;
    config.platform.dataDir = options.dataDir;
    config.platform.langOverride = options.lang;
    config.platform.safeAreaInsets = options.safeArea;
    config.maxFrames = options.frames;
    config.fixedStep = options.fixedDt;
    // A headless run without a step of its own advances 1/60 second per frame, so 600 frames are
    // 10 seconds of game time however fast the machine runs them.
    if (options.headless && !config.fixedStep) {
        config.fixedStep = 1.0 / 60.0;
    }
    config.screenshot = options.screenshot;
    config.logLevel = options.logLevel;
    if (options.killAfterCommit) {
        // As abrupt as a phone killing the app: no flush, no quit handlers, nothing after this commit.
        eng::Prefs::SetCommitHook([k = *options.killAfterCommit](std::uint64_t commits) {
            // With k = 3 the hook lets the earlier commits pass and kills the process when it is
            // called with 3. SIGKILL cannot be caught, so no handler or destructor runs.
            if (commits == k) {
                spdlog::warn("Killed right after commit {}", commits);
                std::raise(SIGKILL);
            }
        });
    }
    LocalAssetMgr::PrefetchStartFiles();
    if (!eng::App::Init(config)) {
        return 1;
    }
    spdlog::info("Assets from {}", eng::Resources::Root().string());
    // Before anything reads the store: progress imported from the settings window goes in now.
    SaveTransfer::ApplyPendingImport();
    // Seeded before the scene loads, so random draws made while it loads already follow the given
    // seed.
    if (options.seed) {
        eng::Random::Seed(*options.seed);
    }
    eng::Time::SetTargetFrameRate(60);

    eng::WorldRenderer::Install();
    InstallScreenHooks({options.showcase, options.level.has_value() || options.challenge.has_value()});

    // From here on the engine is up, so the early returns below must shut it down themselves.
    if (!eng::World::Get().LoadScene("Main")) {
        spdlog::error("The first scene is missing; the game cannot start");
        eng::App::Shutdown();
        return 1;
    }
    // A level wins over a challenge if both are given; the challenge's year, month and day are
    // packed into one code to serve as its level number.
    if (options.level) {
        LevelDirectStart::Request(LevelType::Main, *options.level);
    } else if (options.challenge) {
        const auto& [year, month, day] = *options.challenge;
        LevelDirectStart::Request(LevelType::Challenge, ChallengeMgr::DateCode(year, month, day));
    }
    if (!options.openWindow.empty()) {
        // An unknown name is refused here, before a component is made to open it.
        if (!SideWindows::Exists(options.openWindow)) {
            std::fprintf(stderr, "gecko-getaway: there is no window %s\n", options.openWindow.c_str());
            eng::App::Shutdown();
            return 2;
        }
        WindowDirectOpen::Request(options.openWindow);
    }
    if (!script.empty()) {
        eng::ScriptRunner::Start(std::move(script), options.headless && !options.frames);
    }
    while (eng::App::Frame()) {
    }
    // The exit code is read while the engine is still up, then kept across Shutdown for the final
    // Exit.
    const int code = eng::App::ExitCode();
    eng::App::Shutdown();
    eng::App::Exit(code);
}
