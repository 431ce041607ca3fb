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
    LevelSeries shaped;  // count 0 when the bucket has no shaped levels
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

// One entry of the chain as designed: its difficulty, and the others it may take instead so that every
// shipped file is reached (the difficulty itself comes first).
struct ChainSlot {
    LevelDifficulty difficulty = LevelDifficulty::Normal;
    std::vector<LevelDifficulty> allowed;
};

// A run of the chain: a pattern of difficulties repeated over it (lowercase letters may step to a
// neighbour: n to Hard, h to Normal, s to Hard), or one base difficulty, and accents over either.
struct ChainPhase {
    int count = 0;
    LevelDifficulty base = LevelDifficulty::Normal;
    std::string pattern;               // letters N, H, S, X (Nightmare); empty: base everywhere
    std::vector<ChainAccent> accents;  // later accents win where two fall on one entry
    std::optional<LevelDifficulty> rest;  // a level at or below this breaks a streak...
    int maxStreak = 0;                    // ...of at most this many other levels (0: no limit)
};

// How the chain and the lists must meet: checked on the chain as planned.
struct ChainRules {
    int noRepeatBefore = 0;  // no main file is used twice by levels below this number
    int minBossGap = 0;      // Nightmare levels at least this far apart
    bool restAfterBoss = false;  // the level after a Nightmare is at most Hard
    std::optional<LevelDifficulty> shapedAtMost;  // shaped levels are never harder than this
};

// The content description: everything build-content makes, from seeds.
struct ContentPlan {
    std::uint64_t seed = 0;
    int shapedLevelFrequency = 0;
    OnboardingPlan onboarding;
    std::vector<BucketPlan> buckets;
    DailyPlan daily;
    std::vector<ChainPhase> chain;
    ChainRules rules;
    std::filesystem::path baseFolder;  // where sketches are found

    static std::optional<ContentPlan> Load(const std::filesystem::path& file, std::string& error);
    static std::optional<ContentPlan> Parse(const std::string& text, const std::filesystem::path& baseFolder,
                                            std::string& error);

    // One difficulty per post-onboarding level, as designed.
    std::vector<LevelDifficulty> ChainDifficulties() const;
    // The same with the freedom of each entry.
    std::vector<ChainSlot> ChainSlots() const;
};

}  // namespace levelgen
