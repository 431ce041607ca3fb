#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Levels/LevelGenerator.h"

// What level selection makes of the content: which file every main level and every day selects, the
// files that nothing ever selects, the first main file used twice and the longest run of main levels
// without a repeat. Offline questions, asked by the level tool and by the content build.
class LevelCoverage {
public:
    struct MainPick {
        std::int32_t level = 0;
        LevelGenerator::Selection selection;
    };
    struct DayPick {
        std::int32_t dateCode = 0;
        std::int32_t index = 0;  // entry of the daily list
        LevelGenerator::Selection selection;
    };
    struct Repeat {
        std::int32_t level = 0;
        std::int32_t earlier = 0;
        std::string path;
    };
    struct Stretch {
        std::int32_t first = 0;
        std::int32_t last = 0;
        std::int32_t Length() const { return first > 0 ? last - first + 1 : 0; }
    };

    explicit LevelCoverage(const LevelGenerator& generator) : m_generator(generator) {}

    // Main levels 1 to upTo, in order.
    std::vector<MainPick> MainLevels(std::int32_t upTo) const;
    // Every day from one date code to another, in calendar order.
    std::vector<DayPick> Days(std::int32_t fromCode, std::int32_t toCode) const;

    // A main level number by which every file that main levels can ever reach has been reached: past
    // the chain only its last bucket is used, and its lists go round within this many levels.
    std::int32_t MainHorizon() const;
    // The day code of the last entry of the daily list (every day after it repeats an earlier entry).
    std::int32_t LastNewDay() const;
    // Those of the given resource paths that no main level and no day ever selects.
    std::vector<std::string> Unreachable(const std::vector<std::string>& shipped) const;

    static std::optional<Repeat> FirstRepeat(const std::vector<MainPick>& picks);
    static Stretch LongestWithoutRepeat(const std::vector<MainPick>& picks);

    // The date code of a day count (ConvertToDayCount's inverse) and the yyyy-mm-dd form of a code.
    static std::int32_t DateCodeOfDay(std::int32_t dayCount);
    static std::string IsoDate(std::int32_t dateCode);

private:
    const LevelGenerator& m_generator;
};
