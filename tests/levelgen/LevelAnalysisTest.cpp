#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Levels/LevelAnalysis.h"
#include "SketchFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Geckos are numbered by letter: A is gecko 0, B gecko 1, ...

TEST(LevelSolver, BlockerLeavesBeforeTheGeckoItBlocks)
{
    // A (0) faces up into B's body; B (1) faces left off the board.
    const LevelData level = Sketch(
        "....\n"
        ".Bb.\n"
        ".A..\n"
        ".a..\n");
    const LevelSolution s = SolveLevel(level);
    EXPECT_TRUE(s.solvable);
    EXPECT_THAT(s.order, ElementsAre(1, 0));
    EXPECT_TRUE(s.stuck.empty());
}

TEST(LevelSolver, CycleOfMutualBlockersCanNeverLeave)
{
    struct Case {
        const char* name;
        const char* sketch;
        std::vector<int> order;
        std::vector<int> stuck;
    };
    const std::vector<Case> cases{
        // Head to head in one row.
        {"two face each other", "aABb\n", {}, {0, 1}},
        // A waits for B, B for C, C for A; D is free and leaves, which frees nobody.
        {"three in a ring",
         "........\n"
         ".bbB.c..\n"
         ".....c..\n"
         ".A...C..\n"
         ".a.aaa..\n"
         ".aaa....\n"
         "Dd......\n",
         {3},
         {0, 1, 2}},
        // The body lies ahead of the head: it blocks itself for ever, and B waits behind it.
        {"faces its own body",
         ".......\n"
         ".aaaa..\n"
         ".a..a..\n"
         ".aA.aBb\n"
         "....a..\n"
         ".......\n",
         {},
         {0, 1}},
    };
    for (const Case& c : cases) {
        const LevelSolution s = SolveLevel(Sketch(c.sketch));
        EXPECT_FALSE(s.solvable) << c.name;
        EXPECT_EQ(s.order, c.order) << c.name;
        EXPECT_EQ(s.stuck, c.stuck) << c.name;
    }
}

TEST(LevelSolver, WayOutReachesTheFarEdgeAndStaysInItsLine)
{
    // A faces right along the bottom row; only the cell at the far end is in its way.
    const LevelData far = Sketch(
        "bbB.......\n"
        "aA.......C\n"
        ".........c\n");
    EXPECT_THAT(SolveLevel(far).order, ElementsAre(1, 2, 0));

    // Cells beside the line, or behind the head, do not block.
    const LevelData beside = Sketch(
        ".....Bb\n"
        "aaA....\n"
        "....cC.\n");
    EXPECT_THAT(SolveLevel(beside).order, ElementsAre(0, 1, 2));
}

TEST(LevelSolver, SharedCellBelongsToTheFirstGeckoAsOnTheBoard)
{
    // 6x4 grid, index = y * 6 + x. Geckos 0 and 1 both name cell 13 (1,2); the board keeps the
    // first one's dot there. Gecko 2 faces up through that cell, so it waits for gecko 0 only and
    // leaves even though gecko 1 is stuck head to head with gecko 3.
    LevelData level;
    level.XSize = 6;
    level.YSize = 4;
    const std::vector<std::vector<std::int32_t>> cells{
        {12, 13},      // head (0,2) faces left off the board
        {15, 14, 13},  // head (3,2) faces right into gecko 3
        {7, 1},        // head (1,1) faces up through cell 13
        {16, 17},      // head (4,2) faces left into gecko 1
    };
    for (const auto& c : cells) {
        level.Arrows.push_back({0, 0, 0, 0, c, 0});
    }
    const LevelSolution s = SolveLevel(level);
    EXPECT_FALSE(s.solvable);
    EXPECT_THAT(s.order, ElementsAre(0, 2));
    EXPECT_THAT(s.stuck, ElementsAre(1, 3));
}

TEST(LevelMeasures, CountFreeGeckosAndTheLongestChain)
{
    // A free; B waits for A; C waits for B; D free and alone.
    const LevelData level = Sketch(
        ".....\n"
        ".A.dD\n"
        ".a...\n"
        ".B.Cc\n"
        ".b...\n");
    const LevelSolution s = SolveLevel(level);
    ASSERT_TRUE(s.solvable);
    const LevelMeasures m = MeasureLevel(level);
    EXPECT_EQ(m.xSize, 5);
    EXPECT_EQ(m.ySize, 5);
    EXPECT_EQ(m.geckos, 4);
    EXPECT_DOUBLE_EQ(m.occupiedShare, 8.0 / 25.0);
    EXPECT_EQ(m.freeAtStart, 2);
    EXPECT_EQ(m.longestBlockerChain, 3);
    EXPECT_EQ(m.suggested, LevelDifficulty::Normal);
}

TEST(LevelMeasures, MoreWaitingGeckosAndLongerChainsSuggestHarder)
{
    LevelMeasures m;
    m.geckos = 40;
    m.freeAtStart = 20;
    m.longestBlockerChain = 4;
    EXPECT_EQ(SuggestDifficulty(m), LevelDifficulty::Normal);
    m.geckos = 150;
    m.freeAtStart = 20;
    m.longestBlockerChain = 15;
    EXPECT_EQ(SuggestDifficulty(m), LevelDifficulty::Hard);
    m.geckos = 300;
    m.freeAtStart = 8;
    m.longestBlockerChain = 35;
    EXPECT_EQ(SuggestDifficulty(m), LevelDifficulty::SuperHard);
    m.geckos = 900;
    m.freeAtStart = 20;
    m.longestBlockerChain = 70;
    EXPECT_EQ(SuggestDifficulty(m), LevelDifficulty::Nightmare);
}

LevelData Board(int x, int y, std::vector<std::vector<std::int32_t>> geckos)
{
    LevelData level;
    level.XSize = x;
    level.YSize = y;
    for (auto& cells : geckos) {
        ArrowData a;
        a.Indices = std::move(cells);
        level.Arrows.push_back(std::move(a));
    }
    return level;
}

TEST(LevelValidation, NamesTheFirstFault)
{
    struct Case {
        const char* name;
        LevelData level;
        const char* reason;  // empty: sound
    };
    // 3x3 grid: index = y * 3 + x.
    const std::vector<Case> cases{
        {"sound", Board(3, 3, {{0, 1}, {5, 8}}), ""},
        {"no geckos is sound", Board(3, 3, {}), ""},
        {"zero width", Board(0, 3, {{0, 1}}), "board size 0x3 is not positive"},
        {"negative height", Board(3, -1, {}), "board size 3x-1 is not positive"},
        {"index past the grid", Board(3, 3, {{0, 1}, {8, 9}}), "gecko 1: cell index 9 lies outside the 3x3 grid"},
        {"negative index", Board(3, 3, {{-1, 0}}), "gecko 0: cell index -1 lies outside the 3x3 grid"},
        {"one cell", Board(3, 3, {{0, 1}, {4}}), "gecko 1 has 1 cell; a gecko needs at least 2"},
        {"no cells", Board(3, 3, {{}}), "gecko 0 has 0 cells; a gecko needs at least 2"},
        // 2 is (2,0) and 3 is (0,1): next in index order but on opposite sides of the grid.
        {"wraps round the row", Board(3, 3, {{2, 3}}), "gecko 0: cells 2 and 3 are not grid neighbours"},
        {"diagonal step", Board(3, 3, {{0, 4}}), "gecko 0: cells 0 and 4 are not grid neighbours"},
        {"same cell twice in a row", Board(3, 3, {{0, 0, 1}}), "gecko 0: cells 0 and 0 are not grid neighbours"},
        {"two geckos on one cell", Board(3, 3, {{3, 4}, {4, 7}}), "cell 4 (1,1) belongs to geckos 0 and 1"},
        {"one gecko on a cell twice", Board(4, 4, {{0, 1, 5, 4, 0}}), "gecko 0 lies on cell 0 (0,0) twice"},
        // Head 4 (1,1) faces left from 5; the body turns round to 3, ahead of the head.
        {"faces its own body", Board(3, 3, {{4, 5, 8, 7, 6, 3}}), "gecko 0 faces its own body"},
        // Head to head in the middle row.
        {"unsolvable", Board(4, 1, {{1, 0}, {2, 3}}), "unsolvable: geckos 0, 1 can never leave"},
        // The first fault wins: the size is checked before anything else.
        {"first fault only", Board(0, 0, {{99}}), "board size 0x0 is not positive"},
    };
    for (const Case& c : cases) {
        const auto fault = ValidateLevel(c.level);
        if (std::string(c.reason).empty()) {
            EXPECT_FALSE(fault.has_value()) << c.name << ": " << fault.value_or("");
        } else {
            EXPECT_EQ(fault.value_or("(sound)"), c.reason) << c.name;
        }
    }
}

TEST(LevelValidation, LongListOfStuckGeckosIsShortened)
{
    // Twelve pairs facing each other head to head, one pair per row.
    LevelData level = Board(4, 12, {});
    for (int row = 0; row < 12; ++row) {
        level.Arrows.push_back({0, 0, 0, 0, {row * 4 + 1, row * 4}, 0});
        level.Arrows.push_back({0, 0, 0, 0, {row * 4 + 2, row * 4 + 3}, 0});
    }
    const auto fault = ValidateLevel(level);
    ASSERT_TRUE(fault.has_value());
    EXPECT_THAT(*fault, HasSubstr("geckos 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 and 14 more can never leave"));
}

}  // namespace
