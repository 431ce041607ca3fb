#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Levels/LevelCoverage.h"
#include "Levels/LevelDifficulty.h"
#include "Levels/LevelProgressionConfig.h"
#include "gen/ContentJobs.h"
#include "gen/ContentPlan.h"

namespace levelgen {

// How the planned content meets level selection, before any level is made: the chain as the planner
// settles it, checked against the plan's rules with the game's own selection, and where each ordinary and
// shaped file stands on its bucket's ramp of boards (by the level that first uses it, so boards grow with
// the level number).
class ContentLayout {
public:
    std::vector<LevelDifficulty> chain;
    std::map<std::string, double> progress;  // resource path -> 0 (first board of the ramp) .. 1 (last)
    int changed = 0;                         // chain entries the planner moved off their designed difficulty
    std::optional<LevelCoverage::Repeat> firstRepeat;
    LevelCoverage::Stretch longestWithoutRepeat;
    std::int32_t chainEnd = 0;               // the last main level the chain names
    std::string brokenRule;                  // the first rule of the plan the chain breaks
    std::vector<std::string> unreachable;    // files no level and no day ever chooses
    int noRepeatBefore = 0;

    static ContentLayout Make(const ContentPlan& plan, const std::vector<LevelJob>& jobs);
    // Every job of a plan with its board placed by the plan's layout, which is handed back too; nothing
    // (error says why) when a shape or a sketch of the plan is missing.
    static std::optional<std::vector<LevelJob>> Jobs(const ContentPlan& plan, ContentLayout& layout, std::string& error);

    // What keeps this layout from being built, or an empty text.
    std::string Fault() const;

    // The progression config for these jobs and this chain.
    static LevelProgressionConfig Config(const ContentPlan& plan, const std::vector<LevelJob>& jobs,
                                         const std::vector<LevelDifficulty>& chain);
};

}  // namespace levelgen
