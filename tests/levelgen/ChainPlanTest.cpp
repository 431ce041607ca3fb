#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "gen/ChainPlanner.h"
#include "gen/ContentPlan.h"

namespace {

using levelgen::ChainPlanner;
using levelgen::ChainSlot;
using levelgen::ContentPlan;
using D = LevelDifficulty;
using nlohmann::json;

ContentPlan PlanWithChain(const json& chain, const json& rules = json::object(), int frequency = 5)
{
    const json series = {{"Prefix", "p"}, {"Count", 1}, {"From", {{"Width", 4}, {"Height", 4}, {"Geckos", 2}}},
                         {"To", {{"Width", 4}, {"Height", 4}, {"Geckos", 2}}}};
    json shaped = series;
    shaped["Shapes"] = {"blob"};
    const json doc = {
        {"Seed", 1},
        {"ShapedLevelFrequency", frequency},
        {"Onboarding", {{"Folder", "Levels/O"}, {"Prefix", "o"}, {"Levels", {{{"Sketch", "o.txt"}}}}}},
        {"Buckets", {{{"Difficulty", "Normal"}, {"Folder", "Levels/N"}, {"Ordinary", series}, {"Shaped", shaped}}}},
        {"Daily",
         {{"Folder", "Levels/D"},
          {"Prefix", "d"},
          {"Count", 300},
          {"Even", {{"Difficulty", "Normal"}, {"From", series["From"]}, {"To", series["To"]}}},
          {"Odd", {{"Difficulty", "Normal"}, {"From", series["From"]}, {"To", series["To"]}}}}},
        {"ChainRules", rules},
        {"Chain", chain},
    };
    std::string error;
    auto plan = ContentPlan::Parse(doc.dump(), ".", error);
    EXPECT_TRUE(plan.has_value()) << error;
    return plan.value_or(ContentPlan{});
}

// Phases repeat a pattern or one base difficulty; accents fall on every n-th entry of their phase (the
// later accent wins), lowercase letters may step to a neighbour, and shaped entries can be capped.
TEST(ContentPlan, ChainSlotsFollowPatternsBasesAccentsAndTheShapedCap)
{
    const ContentPlan plan = PlanWithChain(
        {{{"Count", 8},
          {"Base", "Normal"},
          {"Accents", {{{"Every", 3}, {"Offset", 2}, {"Difficulty", "Hard"}}, {{"Every", 4}, {"Difficulty", "SuperHard"}}}}},
         {{"Count", 5}, {"Pattern", "nhsX"}}},
        {{"ShapedAtMost", "Hard"}}, 5);
    const std::vector<ChainSlot> slots = plan.ChainSlots();
    std::vector<D> designed;
    for (const ChainSlot& slot : slots) {
        designed.push_back(slot.difficulty);
    }
    // Entry 0 and 5 and 10 are shaped (every fifth): the cap turns their SuperHard and Nightmare to Hard.
    EXPECT_EQ(designed, (std::vector<D>{D::Hard, D::Normal, D::Hard, D::Normal, D::SuperHard, D::Hard, D::Normal,
                                        D::Normal, D::Normal, D::Hard, D::Hard, D::Nightmare, D::Normal}));
    EXPECT_THAT(slots[1].allowed, ::testing::ElementsAre(D::Normal));
    EXPECT_THAT(slots[8].allowed, ::testing::ElementsAre(D::Normal, D::Hard));     // n
    EXPECT_THAT(slots[9].allowed, ::testing::ElementsAre(D::Hard, D::Normal));     // h
    EXPECT_THAT(slots[10].allowed, ::testing::ElementsAre(D::Hard));               // s, shaped, capped
    EXPECT_THAT(slots[11].allowed, ::testing::ElementsAre(D::Nightmare));          // X
}

// The planner moves flexible entries only where a file would otherwise never be chosen, or where one of
// the first entries would reuse a file; the last entry (the tail's difficulty) never moves.
TEST(ChainPlanner, MovesFlexibleEntriesToReachEveryFileAndKeepTheFirstOnesDistinct)
{
    const auto slot = [](D d, std::vector<D> allowed = {}) {
        return ChainSlot{d, allowed.empty() ? std::vector<D>{d} : allowed};
    };
    const ChainSlot n = slot(D::Normal, {D::Normal, D::Hard});
    const ChainSlot h = slot(D::Hard, {D::Hard, D::Normal});
    struct Case {
        const char* name;
        std::vector<ChainSlot> slots;
        ChainPlanner::Lists lists;
        int distinctBefore;
        std::vector<D> chain;
        int changed, unreached, earlyRepeats;
    };
    // Only entry 0 is shaped (frequency 100). Hard is the tail: its files need no entry.
    ChainPlanner::Lists threeNormal;
    threeNormal.ordinary = {3, 2, 0, 0};
    threeNormal.shaped = {1, 0, 0, 0};
    ChainPlanner::Lists fourNormal = threeNormal;
    fourNormal.ordinary[0] = 4;
    const std::vector<Case> cases = {
        // Entry 5 would take Normal file 2 again, like entry 2: it becomes Hard.
        {"a first entry would repeat", {slot(D::Normal), n, n, n, slot(D::Hard), n, slot(D::Hard)}, threeNormal, 6,
         {D::Normal, D::Normal, D::Normal, D::Normal, D::Hard, D::Hard, D::Hard}, 1, 0, 0},
        // The same chain past the first entries keeps its design and repeats.
        {"later entries may repeat", {slot(D::Normal), n, n, n, slot(D::Hard), n, slot(D::Hard)}, threeNormal, 0,
         {D::Normal, D::Normal, D::Normal, D::Normal, D::Hard, D::Normal, D::Hard}, 0, 0, 0},
        // Normal file 0 is reached only if entry 4 (designed Hard) takes Normal.
        {"a file would never be chosen", {slot(D::Normal), n, n, n, h, slot(D::Hard)}, fourNormal, 0,
         {D::Normal, D::Normal, D::Normal, D::Normal, D::Normal, D::Hard}, 1, 0, 0},
        // Firm entries cannot help: Normal file 0 stays unreached, and entry 5 repeats entry 1's file.
        {"firm entries cannot move",
         {slot(D::Normal), slot(D::Normal), slot(D::Normal), slot(D::Normal), slot(D::Hard), slot(D::Normal),
          slot(D::Hard)},
         fourNormal, 6, {D::Normal, D::Normal, D::Normal, D::Normal, D::Hard, D::Normal, D::Hard}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const ChainPlanner::Result r = ChainPlanner::Plan(c.slots, 100, c.lists, c.distinctBefore);
        EXPECT_EQ(r.chain, c.chain) << c.name;
        EXPECT_EQ(r.changed, c.changed) << c.name;
        EXPECT_EQ(r.unreached, c.unreached) << c.name;
        EXPECT_EQ(r.earlyRepeats, c.earlyRepeats) << c.name;
    }
}

}  // namespace
