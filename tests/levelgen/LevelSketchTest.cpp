/*
 * Checks the text forms that levels and shape masks are drawn in. Both have the highest row on
 * top, while cell index 0 is at the bottom left, so the expected numbers count rows from below.
 * Parsing is tested for cells, numbering and named faults, Render by reading its text back in, and
 * masks for scaling and loading. The last test looks for touching geckos of one colour.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gen/ColourOrder.h"
#include "gen/LevelBuilder.h"
#include "gen/LevelSketch.h"
#include "gen/ShapeMask.h"
#include "SketchFixture.h"

namespace {

using levelgen::LevelSketch;
using levelgen::ShapeMask;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(LevelSketch, TopLineIsTheHighestRowAndGeckosGoByLetter)
{
    const LevelData level = Sketch(
        "; a comment line\n"
        "bB.\n"
        "..A\n"
        ".aa\n");
    EXPECT_EQ(level.XSize, 3);
    EXPECT_EQ(level.YSize, 3);
    ASSERT_EQ(level.Arrows.size(), 2u);
    const ArrowData& a = level.Arrows[0];
    EXPECT_THAT(a.Indices, ElementsAre(5, 2, 1));  // head (2,1), then down and left
    EXPECT_EQ(a.X, 2);
    EXPECT_EQ(a.Y, 1);
    // Dx, Dy is the head minus the cell behind it: (2,1) - (2,0) = (0,1), which faces up.
    EXPECT_EQ(a.Dx, 0);
    EXPECT_EQ(a.Dy, 1);
    EXPECT_EQ(a.BendCount, 1);
    EXPECT_THAT(level.Arrows[1].Indices, ElementsAre(7, 6));
}

TEST(LevelSketch, LetterUsedAgainNumbersItsGeckosInReadingOrder)
{
    const LevelData level = Sketch(
        "....aA\n"
        "Aa....\n");
    ASSERT_EQ(level.Arrows.size(), 2u);
    EXPECT_THAT(level.Arrows[0].Indices, ElementsAre(11, 10));  // the upper one first
    EXPECT_THAT(level.Arrows[1].Indices, ElementsAre(0, 1));
}

TEST(LevelSketch, DrawingFaultsAreNamed)
{
    struct Case {
        const char* sketch;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"; nothing but a comment\n", "no rows"},
        {"A.\nabc\n", "row 2 is not as wide as the first"},
        {"A#\n", "unexpected character '#'"},
        {"AA\n", "has two heads"},
        {"aa\n", "has no head"},
        {"A.\n", "has a single cell"},
        {"Aa\naa\n", "can be followed in more than one way"},
        {"aAa\n.a.\n", "is not one line of cells from its head"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(LevelSketch::Parse(c.sketch, &why).has_value()) << c.sketch;
        EXPECT_THAT(why, HasSubstr(c.reason)) << c.sketch;
    }
}

// Sorting drops the numbering of the geckos but keeps the cells of each in order from the head.
std::vector<std::vector<std::int32_t>> SortedGeckos(const LevelData& level)
{
    std::vector<std::vector<std::int32_t>> geckos;
    for (const ArrowData& a : level.Arrows) {
        geckos.push_back(a.Indices);
    }
    std::sort(geckos.begin(), geckos.end());
    return geckos;
}

// Ninety geckos are more than the alphabet has letters, and a letter used again is numbered in
// reading order. The numbers may therefore change on the way, so sorted lists are compared.
TEST(LevelSketch, RenderedLevelReadsBackToTheSameGeckos)
{
    levelgen::BuildRequest request;
    request.mask = ShapeMask::Rectangle(18, 22);
    request.geckos = 90;
    request.difficulty = LevelDifficulty::Hard;
    request.seed = 8;
    const LevelData level = levelgen::LevelBuilder::Build(request).level;
    const std::string text = LevelSketch::Render(level);
    EXPECT_EQ(SortedGeckos(Sketch(text)), SortedGeckos(level));
}

TEST(ShapeMask, TextTopLineIsTheHighestRowAndScalingKeepsThePicture)
{
    const auto mask = ShapeMask::Parse("; corner\n#.\n..\n");
    ASSERT_TRUE(mask.has_value());
    EXPECT_TRUE(mask->Inside(0, 1));
    EXPECT_FALSE(mask->Inside(0, 0));
    EXPECT_FALSE(mask->Inside(5, 5));
    // Each cell grows to 2 by 3, so the top left one covers x 0 to 1 and y 3 to 5: six cells.
    const ShapeMask big = mask->Scaled(4, 6);
    EXPECT_EQ(big.InsideCount(), 6);
    EXPECT_TRUE(big.Inside(1, 3));
    EXPECT_TRUE(big.Inside(0, 5));
    EXPECT_FALSE(big.Inside(2, 3));
    EXPECT_FALSE(big.Inside(0, 2));

    std::string why;
    EXPECT_FALSE(ShapeMask::Parse("#.\n#\n", &why).has_value());
    EXPECT_THAT(why, HasSubstr("row 2"));
    EXPECT_FALSE(ShapeMask::Parse("..\n..\n", &why).has_value());
    // The name would lead out of the shape folder, so it is refused as a name.
    EXPECT_FALSE(ShapeMask::LoadNamed(ShapeMask::DefaultFolder(), "../content", &why).has_value());
    EXPECT_THAT(why, HasSubstr("not a shape name"));
}

TEST(ShapeMask, EveryKeptShapeLoads)
{
    const auto names = ShapeMask::Names(ShapeMask::DefaultFolder());
    EXPECT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        std::string why;
        const auto mask = ShapeMask::LoadNamed(ShapeMask::DefaultFolder(), name, &why);
        ASSERT_TRUE(mask.has_value()) << why;
        // Whole-number division: a 10 by 10 shape needs at least 25 inside cells.
        EXPECT_GE(mask->InsideCount(), mask->Width() * mask->Height() / 4) << name;
    }
}

}  // namespace

namespace {

TEST(GeckoColours, TouchingGeckosOfOneColourAreFound)
{
    // Geckos 0 (A) and 7 (H) touch; the board gives both colour 0.
    EXPECT_EQ(levelgen::SameColourNeighbours(Sketch("AaHh\nBbCc\nDdEe\nFfGg\n")), std::make_pair(0, 7));
    // Gecko 0 is now in the top row and gecko 7 in the bottom one, so sharing a colour does no
    // harm.
    EXPECT_EQ(levelgen::SameColourNeighbours(Sketch("AaBb\nCcDd\nEeFf\nGgHh\n")), std::nullopt);
}

}  // namespace
