#pragma once

#include <array>
#include <vector>

#include "Levels/LevelDifficulty.h"
#include "gen/ContentPlan.h"

namespace levelgen {

// Level selection takes a bucket's file by the post-onboarding index modulo the list's length, so which
// files a chain ever reaches depends on the chain and the list lengths together. The planner settles each
// entry of the designed chain on one of the difficulties it allows so that every file of the lists is
// used by some entry and the first entries use different files. Files of the tail bucket (the chain's
// last difficulty, which repeats for ever) need no entry: the endless tail reaches them.
class ChainPlanner {
public:
    static constexpr int DIFFICULTIES = 4;

    // Per difficulty, the length of its bucket's ordinary and shaped lists (0: no such list).
    struct Lists {
        std::array<int, DIFFICULTIES> ordinary{};
        std::array<int, DIFFICULTIES> shaped{};
    };

    struct Result {
        std::vector<LevelDifficulty> chain;
        int changed = 0;      // entries that took another allowed difficulty than designed
        int unreached = 0;    // files no entry uses (outside the tail bucket)
        int earlyRepeats = 0; // entries below distinctBefore that had to reuse a file
    };

    // The last slot keeps its difficulty: it decides the tail. distinctBefore counts entries (post-onboarding
    // indices), not level numbers.
    static Result Plan(const std::vector<ChainSlot>& slots, int shapedFrequency, const Lists& lists,
                       int distinctBefore);
};

}  // namespace levelgen
