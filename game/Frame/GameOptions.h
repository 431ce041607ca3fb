#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the game binary was asked to do on its command line.
struct GameOptions {
    bool headless = false;
    std::filesystem::path dataDir;
    int width = 0;
    int height = 0;
    std::optional<std::uint64_t> frames;
    std::optional<double> fixedDt;
    std::filesystem::path screenshot;
    std::filesystem::path script;
    std::string lang;
    bool dev = false;
    bool showcase = false;
    std::string logLevel = "info";
    std::optional<std::uint64_t> seed;
    std::array<int, 4> safeArea{};
    // Straight onto the board: main level N, or the challenge day year, month, day.
    std::optional<int> level;
    std::optional<std::array<int, 3>> challenge;
    // Prints the calendar page of that year and month, then exits.
    std::optional<std::array<int, 2>> printMonth;
    // Prints the scheduled reminders of the data folder, then exits.
    bool listReminders = false;
    // Plays this many main levels through the screens, then exits.
    std::optional<int> autoplay;
    // Carry the saved game out to a file or in from one, then exit.
    std::filesystem::path exportSave;
    std::filesystem::path importSave;
    // A window to open once start-up is done, by its template name ("Win_SignWindow").
    std::string openWindow;
    bool help = false;
    // Crash tests: the process kills itself right after its K-th commit to the preferences store.
    std::optional<std::uint64_t> killAfterCommit;
    // The desktop stand-ins of the phone services.
    std::string consent;  // empty, ask, accept, decline or never-answer
    std::optional<std::string> installSource;
    std::optional<std::string> analyticsEndpoint;
    std::optional<int> printAnalytics;  // how many of the last analytics events to print
    std::optional<double> adFill;       // share of advert loads that fill, 0 to 1
    std::optional<double> adLatency;    // seconds an advert takes to load
    std::optional<int> adFailNext;      // this many advert loads fail first
};

struct GameOptionsResult {
    std::optional<GameOptions> options;
    std::string error;  // set when options is empty
};

GameOptionsResult ParseGameOptions(const std::vector<std::string>& args);
std::string GameOptionsHelp();
