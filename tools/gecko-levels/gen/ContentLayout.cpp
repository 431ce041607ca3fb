/*
 * Turns a plan and its list of jobs into the order in which players meet the files. Make has the
 * planner settle one difficulty per chain level, checks the result against the plan's rules,
 * builds a config from it and runs the game's level selection on that config to find repeats and
 * files that are never chosen. The levels where files are first picked then decide their places on
 * the ramps. Jobs needs the list of jobs twice, because the places depend on the file names.
 * Problems are recorded in the layout instead of stopping the work, and Fault reports the first
 * one.
 */
#include "gen/ContentLayout.h"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

#include "gen/ChainPlanner.h"

namespace levelgen {

namespace {

// The half added before the cast rounds to the nearest whole cell: a share of 0.58 on a 5 by 5
// board is 14.5 cells, which becomes 15.
int OccupiedCells(const LevelJob& job)
{
    return static_cast<int>(job.measures.occupiedShare * job.measures.xSize * job.measures.ySize + 0.5);
}

// Turns a chain index from 0 into a level number from 1, counted after the onboarding levels: with
// 5 of those, j = 0 is level 6.
int LevelNumber(const ContentPlan& plan, std::size_t j)
{
    return static_cast<int>(plan.onboarding.levels.size() + j + 1);
}

// The plan's rules on the settled chain: rests after streaks, bosses spaced and followed by a rest.
std::string BrokenRule(const ContentPlan& plan, const std::vector<LevelDifficulty>& chain)
{
    const ChainRules& rules = plan.rules;
    std::size_t at = 0;
    for (const ChainPhase& phase : plan.chain) {
        const std::size_t end = at + static_cast<std::size_t>(phase.count);
        // The streak starts afresh with each phase, so a run that crosses into the next phase is
        // not added up. Phases without a rest difficulty skip the loop but still move `at`
        // forward.
        int streak = 0;
        for (std::size_t j = at; phase.rest && j < end && j < chain.size(); ++j) {
            streak = chain[j] > *phase.rest ? streak + 1 : 0;
            if (streak > phase.maxStreak) {
                // The streak includes level j, so it began at j + 1 - streak: a streak of 3 ending
                // at index 7 covers indexes 5, 6 and 7.
                return fmt::format("levels {} to {} are {} in a row above {}, more than the {} that phase allows",
                                   LevelNumber(plan, j + 1 - static_cast<std::size_t>(streak)), LevelNumber(plan, j),
                                   streak, ToString(*phase.rest), phase.maxStreak);
            }
        }
        at = end;
    }
    std::optional<std::size_t> lastBoss;
    for (std::size_t j = 0; j < chain.size(); ++j) {
        // Runs over the whole chain, so it also holds where one phase ends with a Nightmare and
        // the next begins. Normal or Hard counts as a rest here, whatever the phase's own rest
        // difficulty is.
        if (rules.restAfterBoss && j > 0 && chain[j - 1] == LevelDifficulty::Nightmare &&
            chain[j] > LevelDifficulty::Hard) {
            return fmt::format("level {} follows a Nightmare at {}; the level after a boss is a rest", LevelNumber(plan, j),
                               ToString(chain[j]));
        }
        if (chain[j] != LevelDifficulty::Nightmare) {
            continue;
        }
        // The gap is the difference between positions: with minBossGap 5, bosses at indexes 3 and
        // 7 fail, and 3 and 8 pass. A gap of 0 or 1 allows every chain.
        if (lastBoss && static_cast<int>(j - *lastBoss) < rules.minBossGap) {
            return fmt::format("Nightmare levels {} and {} are closer than {} levels", LevelNumber(plan, *lastBoss),
                               LevelNumber(plan, j), rules.minBossGap);
        }
        lastBoss = j;
    }
    return {};
}

}  // namespace

ContentLayout ContentLayout::Make(const ContentPlan& plan, const std::vector<LevelJob>& jobs)
{
    const std::vector<ChainSlot> slots = plan.ChainSlots();
    ChainPlanner::Lists lists;
    for (const BucketPlan& bucket : plan.buckets) {
        const auto d = static_cast<std::size_t>(bucket.difficulty);
        lists.ordinary[d] = bucket.ordinary.count;
        lists.shaped[d] = bucket.shaped.count;
    }
    const int onboarding = static_cast<int>(plan.onboarding.levels.size());
    // noRepeatBefore is a level number, while the planner counts from the start of the chain. With
    // 5 onboarding levels and a limit of 100, levels 6 to 99 must differ, which makes 94. A limit
    // inside the onboarding levels gives 0.
    const int distinctBefore = std::max(0, plan.rules.noRepeatBefore - onboarding - 1);
    const ChainPlanner::Result planned = ChainPlanner::Plan(slots, plan.shapedLevelFrequency, lists, distinctBefore);

    ContentLayout layout;
    layout.chain = planned.chain;
    layout.changed = planned.changed;
    layout.chainEnd = onboarding + static_cast<std::int32_t>(layout.chain.size());
    layout.noRepeatBefore = plan.rules.noRepeatBefore;
    // Checked on the planner's chain and not on the designed slots, since the planner may have
    // moved entries.
    layout.brokenRule = BrokenRule(plan, layout.chain);

    // The game's own selection on the config these files make decides; the planner only proposes.
    const LevelGenerator generator(Config(plan, jobs, layout.chain), std::nullopt);
    const LevelCoverage coverage(generator);
    std::vector<std::string> shipped;
    for (const LevelJob& job : jobs) {
        shipped.push_back(job.resource);
    }
    layout.unreachable = coverage.Unreachable(shipped);
    const std::vector<LevelCoverage::MainPick> picks = coverage.MainLevels(coverage.MainHorizon());
    layout.firstRepeat = LevelCoverage::FirstRepeat(picks);
    // The stretch is measured only over the levels the chain names, while firstRepeat looks at the
    // whole horizon. The minimum keeps the end iterator valid when there are fewer picks than
    // that.
    std::vector<LevelCoverage::MainPick> chainPicks(picks.begin(),
                                                    picks.begin() + std::min<std::ptrdiff_t>(layout.chainEnd, picks.size()));
    layout.longestWithoutRepeat = LevelCoverage::LongestWithoutRepeat(chainPicks);

    // Each list's files in the order levels first meet them: the first met gets the ramp's first board.
    std::map<std::string, std::int32_t> firstUse;
    for (const LevelCoverage::MainPick& pick : picks) {
        // emplace leaves an existing entry alone, so a file keeps the level of the first pick that
        // names it.
        firstUse.emplace(pick.selection.path, pick.level);
    }
    // Ordinary and shaped files of one bucket have separate ramps, so the group is part of the
    // key.
    std::map<std::pair<int, LevelGroup>, std::vector<const LevelJob*>> byList;
    for (const LevelJob& job : jobs) {
        if (job.group == LevelGroup::Ordinary || job.group == LevelGroup::Shaped) {
            byList[{job.bucket, job.group}].push_back(&job);
        }
    }
    // A file that no main level picks sorts behind all those that are picked; the stable sort
    // keeps such files in job order.
    const auto firstOf = [&](const LevelJob* job) {
        const auto it = firstUse.find(job->resource);
        return it != firstUse.end() ? it->second : std::numeric_limits<std::int32_t>::max();
    };
    for (auto& [list, members] : byList) {
        std::stable_sort(members.begin(), members.end(),
                         [&](const LevelJob* a, const LevelJob* b) { return firstOf(a) < firstOf(b); });
        for (std::size_t i = 0; i < members.size(); ++i) {
            // Spreads the files evenly from 0 to 1: five files get 0, 0.25, 0.5, 0.75 and 1. A
            // lone file gets 0, which also avoids dividing by zero.
            layout.progress[members[i]->resource] =
                members.size() > 1 ? static_cast<double>(i) / static_cast<double>(members.size() - 1) : 0.0;
        }
    }
    return layout;
}

std::optional<std::vector<LevelJob>> ContentLayout::Jobs(const ContentPlan& plan, ContentLayout& layout,
                                                         std::string& error)
{
    // The files' names and the chain come first: the layout decides where each file's board stands.
    const auto named = ContentJobs::Plan(plan, plan.baseFolder / "shapes", error);
    if (!named) {
        return std::nullopt;
    }
    // Reached only when the first pass succeeded; otherwise the caller's layout stays untouched.
    layout = Make(plan, *named);
    return ContentJobs::Plan(plan, plan.baseFolder / "shapes", error, layout.progress);
}

std::string ContentLayout::Fault() const
{
    if (!brokenRule.empty()) {
        return brokenRule;
    }
    if (!unreachable.empty()) {
        return fmt::format("{} files would never be chosen by any level or day (first: {}); change the list "
                           "lengths or give the chain more freedom",
                           unreachable.size(), unreachable.front());
    }
    // A repeat exactly at level noRepeatBefore is allowed.
    if (firstRepeat && firstRepeat->level < noRepeatBefore) {
        return fmt::format("level {} would use {} again, first used by level {}; no file may repeat before level {}",
                           firstRepeat->level, firstRepeat->path, firstRepeat->earlier, noRepeatBefore);
    }
    return {};
}

// Names keep the order of the jobs within each list. Ordinary and shaped jobs must carry a valid
// bucket index, and the chain must be as long as all phase counts together.
LevelProgressionConfig ContentLayout::Config(const ContentPlan& plan, const std::vector<LevelJob>& jobs,
                                             const std::vector<LevelDifficulty>& chain)
{
    LevelProgressionConfig config;
    config.ShapedLevelFrequency = plan.shapedLevelFrequency;
    config.LevelBuckets.resize(plan.buckets.size());
    // -1 marks a bucket for which no job has been counted yet; it is written out as 0.
    std::vector<std::pair<int, int>> cells(plan.buckets.size(), {-1, -1});
    for (std::size_t b = 0; b < plan.buckets.size(); ++b) {
        config.LevelBuckets[b].Difficulty = plan.buckets[b].difficulty;
    }
    for (const LevelJob& job : jobs) {
        switch (job.group) {
        case LevelGroup::Onboarding: config.OnboardingLevelNames.push_back(job.resource); break;
        case LevelGroup::Daily: config.DailyLevelNames.push_back(job.resource); break;
        case LevelGroup::Ordinary:
            config.LevelNames.push_back(job.resource);
            config.LevelBuckets[job.bucket].LevelNames.push_back(job.resource);
            break;
        case LevelGroup::Shaped:
            config.ShapedLevelNames.push_back(job.resource);
            config.LevelBuckets[job.bucket].ShapedLevelNames.push_back(job.resource);
            break;
        }
        if (job.bucket >= 0) {
            auto& [lo, hi] = cells[job.bucket];
            const int n = OccupiedCells(job);
            lo = lo < 0 ? n : std::min(lo, n);
            hi = std::max(hi, n);
        }
    }
    for (std::size_t b = 0; b < plan.buckets.size(); ++b) {
        config.LevelBuckets[b].MinCellCount = static_cast<float>(std::max(0, cells[b].first));
        config.LevelBuckets[b].MaxCellCount = static_cast<float>(std::max(0, cells[b].second));
        // Cutoffs stand between buckets, so the last bucket adds none: three buckets give two
        // cutoffs.
        if (b + 1 < plan.buckets.size()) {
            config.BucketCutoffs.push_back(std::max(0, cells[b].second));
        }
    }
    for (std::size_t i = 0; i < plan.onboarding.levels.size(); ++i) {
        if (const auto d = plan.onboarding.levels[i].difficulty) {
            config.OnboardingDifficulties.push_back({static_cast<std::int32_t>(i + 1), *d});
        }
    }
    std::size_t at = 0;
    for (const ChainPhase& phase : plan.chain) {
        const auto first = chain.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = first + phase.count;
        // Dereferencing the results needs a phase of at least one level, which the plan reader
        // ensures.
        config.DifficultyPattern.push_back({*std::min_element(first, last), *std::max_element(first, last)});
        at += phase.count;
    }
    std::array<int, 4> running{};
    for (const LevelDifficulty d : chain) {
        // Each entry holds how often its difficulty has come up so far, itself included: Normal,
        // Hard, Normal gives counts 1, 1, 2.
        config.DifficultyChain.Counts.push_back({d, ++running[static_cast<std::size_t>(d)]});
    }
    for (std::size_t d = 0; d < running.size(); ++d) {
        if (running[d] > 0) {
            config.DifficultyChain.TotalCounts.push_back({static_cast<LevelDifficulty>(d), running[d]});
        }
    }
    return config;
}


}  // namespace levelgen
