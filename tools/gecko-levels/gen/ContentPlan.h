#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Levels/LevelDifficulty.h"

namespace levelgen {

// One end of a ramp of boards: the board size and the geckos wanted on a full rectangle of it.
struct BoardStep {
    int width = 0;
    int height = 0;
    int geckos = 0;
};

// A run of generated levels that grow from one board to another along the list.
struct LevelSeries {
    std::string prefix;               // file names: <prefix>_001, <prefix>_002, ...
    int count = 0;
    BoardStep from;
    BoardStep to;
    int plainCount = 0;               // the first ones ship as plain JSON, the rest encrypted
    std::vector<std::string> shapes;  // shaped levels cycle through these masks
};

struct BucketPlan {
    LevelDifficulty difficulty = LevelDifficulty::Normal;
    std::string folder;  // resource folder, e.g. "Levels/Normal"
    LevelSeries ordinary;
    LevelSeries shaped;
};

// Day levels alternate: the day's parity decides the label the game shows, so each is built for it.
struct DailyPlan {
    std::string folder;
    std::string prefix;
    int count = 0;
    int plainCount = 0;
    LevelDifficulty evenDifficulty = LevelDifficulty::Nightmare;
    LevelDifficulty oddDifficulty = LevelDifficulty::SuperHard;
    BoardStep evenFrom, evenTo, oddFrom, oddTo;
};

struct OnboardingLevel {
    std::string sketch;  // file of a hand-drawn level, relative to the content description
    std::optional<LevelDifficulty> difficulty;
};

struct OnboardingPlan {
    std::string folder;
    std::string prefix;
    std::vector<OnboardingLevel> levels;
};

// Every "every"-th entry of a phase, counted from "offset", takes another difficulty.
struct ChainAccent {
    int every = 0;
    int offset = 0;
    LevelDifficulty difficulty = LevelDifficulty::Normal;
};

struct ChainPhase {
    int count = 0;
    LevelDifficulty base = LevelDifficulty::Normal;
    std::vector<ChainAccent> accents;  // later accents win where two fall on one entry
};

// The content description: everything build-content makes, from seeds.
struct ContentPlan {
    std::uint64_t seed = 0;
    int shapedLevelFrequency = 0;
    OnboardingPlan onboarding;
    std::vector<BucketPlan> buckets;
    DailyPlan daily;
    std::vector<ChainPhase> chain;
    std::filesystem::path baseFolder;  // where sketches are found

    static std::optional<ContentPlan> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<ContentPlan> Parse(const std::string& text, const std::filesystem::path& baseFolder,
                                            std::string& error);

    // One difficulty per post-onboarding level.
    std::vector<LevelDifficulty> ChainDifficulties() const;
};

}  // namespace levelgen
