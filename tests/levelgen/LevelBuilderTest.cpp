/*
 * Builds levels with LevelBuilder over a range of boards, shapes and difficulties and checks what
 * comes out. Soundness is left to ValidateLevel; QualityFault adds rules for the stored fields,
 * the shape, folding and colour, and the first test applies both to every case. The other tests
 * each turn on one input of a BuildRequest: seed, difficulty, fill or gecko count. The seeds are
 * fixed, and a build must be repeatable from its seed, so a limit that is met once stays met until
 * the generator changes.
 */
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Levels/LevelAnalysis.h"
#include "gen/LevelBuilder.h"
#include "gen/ShapeMask.h"

namespace {

using levelgen::BuildRequest;
using levelgen::LevelBuilder;
using levelgen::ShapeMask;

// A shape that can't be loaded is recorded as a failure, and the rectangle then lets the caller
// carry on. ASSERT is no choice here, since it can't be used in a function that returns a value.
ShapeMask Shape(const std::string& name, int w, int h)
{
    std::string why;
    const auto mask = ShapeMask::LoadNamed(ShapeMask::DefaultFolder(), name, &why);
    EXPECT_TRUE(mask.has_value()) << why;
    return mask ? mask->Scaled(w, h) : ShapeMask::Rectangle(w, h);
}

BuildRequest Request(ShapeMask mask, int geckos, LevelDifficulty difficulty, std::uint64_t seed)
{
    BuildRequest r;
    r.mask = std::move(mask);
    r.geckos = geckos;
    r.difficulty = difficulty;
    r.seed = seed;
    return r;
}

// What a level must be besides sound: its stored extras agree with its cells, it keeps to its
// shape, no body folds against itself, and touching geckos differ in colour (index mod 7).
std::string QualityFault(const LevelData& level, const ShapeMask& mask)
{
    const int w = level.XSize;
    std::vector<int> owner(static_cast<std::size_t>(w) * level.YSize, -1);
    for (int g = 0; g < static_cast<int>(level.Arrows.size()); ++g) {
        const ArrowData& a = level.Arrows[g];
        const auto& c = a.Indices;
        // Cell 0 is the head and cell 1 the one behind it, so a gecko needs at least two cells
        // here. Head minus second gives the facing: on a board 3 wide, cells 5 and 2 are (2,1) and
        // (2,0), so Dx is 0 and Dy is 1.
        if (a.X != c[0] % w || a.Y != c[0] / w || a.Dx != c[0] % w - c[1] % w || a.Dy != c[0] / w - c[1] / w) {
            return "gecko " + std::to_string(g) + ": X, Y, Dx, Dy do not match its head";
        }
        int bends = 0;
        for (std::size_t i = 2; i < c.size(); ++i) {
            // A turn is a change in the index step: cells 5, 2, 1 on a board 3 wide step by -3 and
            // then -1, which is one bend.
            bends += (c[i] - c[i - 1]) != (c[i - 1] - c[i - 2]) ? 1 : 0;
        }
        if (bends != a.BendCount) {
            return "gecko " + std::to_string(g) + ": BendCount is not its number of turns";
        }
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (!mask.Inside(c[i] % w, c[i] / w)) {
                return "gecko " + std::to_string(g) + " lies outside the shape";
            }
            // Starts two cells on, because the next cell in line touches anyway. On a board 3
            // wide, 0, 1, 4, 3 is caught: cell 3 lies beside cell 0.
            for (std::size_t j = i + 2; j < c.size(); ++j) {
                if (std::abs(c[i] % w - c[j] % w) + std::abs(c[i] / w - c[j] / w) == 1) {
                    return "gecko " + std::to_string(g) + " touches itself beside its own line";
                }
            }
            owner[c[i]] = g;
        }
    }
    for (int i = 0; i < static_cast<int>(owner.size()); ++i) {
        const int x = i % w;
        // Looking just right and up meets each touching pair once; -1 marks a neighbour off the
        // board.
        for (const int n : {x + 1 < w ? i + 1 : -1, i + w < static_cast<int>(owner.size()) ? i + w : -1}) {
            if (n >= 0 && owner[i] >= 0 && owner[n] >= 0 && owner[i] != owner[n] && owner[i] % 7 == owner[n] % 7) {
                return "touching geckos " + std::to_string(owner[i]) + " and " + std::to_string(owner[n]) +
                       " share a colour";
            }
        }
    }
    return {};
}

TEST(LevelBuilder, GeneratedLevelsAreSoundDenseAndWellFormed)
{
    struct Case {
        const char* name;
        ShapeMask mask;
        int geckos;
        LevelDifficulty difficulty;
        std::uint64_t seed;
        double minOccupied;  // of the shape's cells
        double minGeckoShare = 0.8;  // of the wanted count; thin shapes get fewer, longer geckos
    };
    const std::vector<Case> cases{
        {"small normal", ShapeMask::Rectangle(8, 10), 18, LevelDifficulty::Normal, 1, 0.85},
        {"tiny board", ShapeMask::Rectangle(4, 4), 4, LevelDifficulty::Normal, 2, 0.75},
        {"one column", ShapeMask::Rectangle(1, 12), 4, LevelDifficulty::Hard, 3, 0.5},
        {"hard", ShapeMask::Rectangle(20, 26), 140, LevelDifficulty::Hard, 7, 0.88},
        {"superhard", ShapeMask::Rectangle(34, 42), 380, LevelDifficulty::SuperHard, 11, 0.88},
        {"largest nightmare", ShapeMask::Rectangle(60, 60), 1180, LevelDifficulty::Nightmare, 5, 0.88},
        // Shapes: about four cells a gecko.
        {"heart", Shape("heart", 30, 25), Shape("heart", 30, 25).InsideCount() / 4, LevelDifficulty::Hard, 13, 0.85},
        {"letter", Shape("letter_g", 25, 35), Shape("letter_g", 25, 35).InsideCount() / 4, LevelDifficulty::SuperHard,
         17, 0.8, 0.6},
        {"ring with a hole", Shape("ring", 36, 36), Shape("ring", 36, 36).InsideCount() / 4,
         LevelDifficulty::Nightmare, 19, 0.8, 0.6},
    };
    for (const Case& c : cases) {
        const levelgen::BuildResult result = LevelBuilder::Build(Request(c.mask, c.geckos, c.difficulty, c.seed));
        const LevelData& level = result.level;
        EXPECT_EQ(ValidateLevel(level), std::nullopt) << c.name;
        EXPECT_EQ(QualityFault(level, c.mask), "") << c.name;
        EXPECT_EQ(level.XSize, c.mask.Width()) << c.name;
        EXPECT_EQ(level.YSize, c.mask.Height()) << c.name;
        EXPECT_GE(static_cast<int>(level.Arrows.size()), c.geckos * c.minGeckoShare) << c.name;
        // Whole-number arithmetic: 18 wanted geckos allow at most 216 / 10 + 2 = 23, while the
        // line above asks for 14.4, so at least 15. The + 2 gives small counts some room.
        EXPECT_LE(static_cast<int>(level.Arrows.size()), c.geckos * 12 / 10 + 2) << c.name;
        // occupiedShare is a share of the whole board, so it is turned back into a number of cells
        // and divided by the cells of the shape. For a full rectangle it stays the same.
        const double occupied = result.measures.occupiedShare * level.XSize * level.YSize / c.mask.InsideCount();
        EXPECT_GE(occupied, c.minOccupied) << c.name;
        EXPECT_EQ(result.measures, MeasureLevel(level)) << c.name;
    }
}

TEST(LevelBuilder, SameSeedMakesTheSameLevelAndAnotherSeedAnother)
{
    const BuildRequest request = Request(Shape("star", 28, 26), 120, LevelDifficulty::SuperHard, 42);
    const LevelData first = LevelBuilder::Build(request).level;
    EXPECT_EQ(LevelBuilder::Build(request).level.ToJsonText(), first.ToJsonText());
    BuildRequest other = request;
    other.seed = 43;
    EXPECT_NE(LevelBuilder::Build(other).level.ToJsonText(), first.ToJsonText());
}

TEST(LevelBuilder, HarderDifficultyLeavesFewerFreeGeckosAndLongerChains)
{
    std::vector<LevelMeasures> measures;
    for (const LevelDifficulty d : {LevelDifficulty::Normal, LevelDifficulty::Hard, LevelDifficulty::Nightmare}) {
        // Board, gecko count and seed are the same each time, so difficulty alone explains the
        // differences.
        measures.push_back(LevelBuilder::Build(Request(ShapeMask::Rectangle(24, 30), 200, d, 9)).measures);
    }
    for (std::size_t i = 1; i < measures.size(); ++i) {
        const auto freeShare = [](const LevelMeasures& m) { return static_cast<double>(m.freeAtStart) / m.geckos; };
        EXPECT_LT(freeShare(measures[i]), freeShare(measures[i - 1])) << i;
        EXPECT_GT(measures[i].longestBlockerChain, measures[i - 1].longestBlockerChain) << i;
    }
    // The suggestion comes from the measures, not from the request: the level asked for as Normal
    // rates as Hard.
    EXPECT_EQ(measures.front().suggested, LevelDifficulty::Hard);
    EXPECT_LT(static_cast<double>(measures.back().freeAtStart) / measures.back().geckos, 0.05);
}

TEST(LevelBuilder, FillShareLeavesTheRestOpen)
{
    BuildRequest request = Request(ShapeMask::Rectangle(10, 12), 14, LevelDifficulty::Hard, 3);
    // 0.6 of 120 cells is 72; the limits below let through 66 to 84.
    request.fill = 0.6;
    const levelgen::BuildResult result = LevelBuilder::Build(request);
    EXPECT_EQ(ValidateLevel(result.level), std::nullopt);
    EXPECT_GE(result.measures.occupiedShare, 0.55);
    EXPECT_LE(result.measures.occupiedShare, 0.7);
}

TEST(LevelBuilder, WithoutAGeckoCountTheBoardIsStillFilled)
{
    // A gecko count of 0 leaves the number to the builder, which must land within 20 of
    // DefaultGeckoCount.
    const levelgen::BuildResult result =
        LevelBuilder::Build(Request(ShapeMask::Rectangle(16, 20), 0, LevelDifficulty::Hard, 4));
    EXPECT_EQ(ValidateLevel(result.level), std::nullopt);
    EXPECT_NEAR(static_cast<double>(result.measures.geckos),
                LevelBuilder::DefaultGeckoCount(ShapeMask::Rectangle(16, 20), LevelDifficulty::Hard), 20.0);
    EXPECT_GE(result.measures.occupiedShare, 0.85);
}

}  // namespace
