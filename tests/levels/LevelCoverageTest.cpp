#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Levels/LevelCoverage.h"
#include "Levels/LevelGenerator.h"

namespace {

using ::testing::ElementsAre;
using D = LevelDifficulty;

// One onboarding level, a chain of four ending on Hard, a shaped level every second entry, the fewest days.
LevelProgressionConfig SmallConfig()
{
    LevelProgressionConfig c;
    c.OnboardingLevelNames = {"Levels/o1"};
    c.ShapedLevelFrequency = 2;
    c.DifficultyChain.Counts = {{D::Normal, 1}, {D::Hard, 1}, {D::Normal, 2}, {D::Hard, 2}};
    c.LevelBuckets = {{{"Levels/a0", "Levels/a1"}, {"Levels/s0"}, D::Normal, 0, 0},
                      {{"Levels/h0"}, {"Levels/t0", "Levels/t1"}, D::Hard, 0, 0}};
    for (int k = 0; k < LevelGenerator::DAILY_CYCLE; ++k) {
        c.DailyLevelNames.push_back(fmt::format("Levels/d{:03}", k));
    }
    return c;
}

std::vector<std::string> Paths(const std::vector<LevelCoverage::MainPick>& picks)
{
    std::vector<std::string> out;
    for (const auto& pick : picks) {
        out.push_back(pick.selection.path);
    }
    return out;
}

// Which file each level takes, the first repeat, the longest run without one, and the files that nothing
// ever takes: the Normal bucket's plain files (Normal comes only on shaped entries) and the second shaped
// Hard file (shaped entries are even, so even modulo two).
TEST(LevelCoverage, TellsWhatSelectionMakesOfTheContent)
{
    const LevelGenerator generator(SmallConfig(), std::nullopt);
    const LevelCoverage coverage(generator);
    const auto picks = coverage.MainLevels(7);
    EXPECT_THAT(Paths(picks), ElementsAre("Levels/o1", "Levels/s0", "Levels/h0", "Levels/s0", "Levels/h0",
                                          "Levels/t0", "Levels/h0"));
    const auto repeat = LevelCoverage::FirstRepeat(picks);
    ASSERT_TRUE(repeat.has_value());
    EXPECT_EQ(repeat->level, 4);
    EXPECT_EQ(repeat->earlier, 2);
    EXPECT_EQ(repeat->path, "Levels/s0");
    const LevelCoverage::Stretch longest = LevelCoverage::LongestWithoutRepeat(picks);
    EXPECT_EQ(longest.first, 1);
    EXPECT_EQ(longest.last, 3);
    EXPECT_EQ(longest.Length(), 3);

    EXPECT_GE(coverage.MainHorizon(), 1 + 4 + 2 * (2 + 1));
    std::vector<std::string> shipped = {"Levels/o1", "Levels/a0", "Levels/a1", "Levels/s0", "Levels/h0",
                                        "Levels/t0", "Levels/t1", "Levels/d000", "Levels/d299", "Levels/stray"};
    EXPECT_THAT(coverage.Unreachable(shipped), ElementsAre("Levels/a0", "Levels/a1", "Levels/t1", "Levels/stray"));
}

TEST(LevelCoverage, DaysCountFromTheLastDayOf2024AndRoundTripTheirCodes)
{
    struct Case {
        std::int32_t day;
        std::int32_t code;
        const char* iso;
    };
    const Case cases[] = {
        {0, 241231, "2024-12-31"}, {1, 250101, "2025-01-01"}, {60, 250301, "2025-03-01"},
        {425, 260301, "2026-03-01"}, {1155, 280229, "2028-02-29"}, {1156, 280301, "2028-03-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelCoverage::DateCodeOfDay(c.day), c.code) << c.day;
        EXPECT_EQ(LevelGenerator::ConvertToDayCount(c.code), c.day) << c.code;
        EXPECT_EQ(LevelCoverage::IsoDate(c.code), c.iso);
    }
    for (std::int32_t day = 0; day < 4000; ++day) {
        ASSERT_EQ(LevelGenerator::ConvertToDayCount(LevelCoverage::DateCodeOfDay(day)), day);
    }

    const LevelGenerator generator(SmallConfig(), std::nullopt);
    const LevelCoverage coverage(generator);
    const auto days = coverage.Days(241231, 250102);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[1].dateCode, 250101);
    EXPECT_EQ(days[1].index, 1);
    EXPECT_EQ(days[1].selection.path, "Levels/d001");
    EXPECT_EQ(days[0].selection.difficulty, D::Nightmare);
    EXPECT_EQ(days[1].selection.difficulty, D::SuperHard);
    // Past the end of the list the days go round its last 300 entries.
    EXPECT_EQ(coverage.LastNewDay(), LevelCoverage::DateCodeOfDay(299));
    const auto past = coverage.Days(LevelCoverage::DateCodeOfDay(300), LevelCoverage::DateCodeOfDay(301));
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0].index, 0);
    EXPECT_EQ(past[1].selection.path, "Levels/d001");
}

}  // namespace
