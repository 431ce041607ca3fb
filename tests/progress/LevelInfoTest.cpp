/*
 * Checks how a LevelInfo loads, changes and stores its hearts, continue flag and pass flag, and
 * how it obtains its level container. Most tests write through one object or straight into Prefs
 * and then build another object with the same type and number, so the values compared have gone
 * through the store and not just through memory. That store is shared by all objects, so the loops
 * over cases wipe it at the start of each round. The container tests work through a static source
 * hook instead, which the fixture empties before and after each test.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ProgressFixture.h"
#include "engine/store/Prefs.h"

namespace {

using LevelInfoTest = ProgressTest;

}  // namespace

TEST_F(LevelInfoTest, EverySetterWritesItsOwnKeyAtOnce)
{
    struct Case {
        LevelType type;
        std::int32_t level;
        std::function<void(LevelInfo&)> change;
        const char* key;
        std::int32_t stored;
    };
    const std::vector<Case> cases = {
        {LevelType::Main, 12, [](LevelInfo& i) { i.SetHeart(2); }, "LEVEL_Main_12_HEART", 2},
        {LevelType::Main, 12, [](LevelInfo& i) { i.SetContiune(true); }, "LEVEL_Main_12_LEVEL_CONTIUNE", 1},
        {LevelType::Main, 7, [](LevelInfo& i) { i.SetPass(true); }, "LEVEL_Main_7_LEVEL_PASS", 1},
        {LevelType::Challenge, 250307, [](LevelInfo& i) { i.SetHeart(1); }, "LEVEL_Challenge_250307_HEART", 1},
        {LevelType::Challenge, 250307, [](LevelInfo& i) { i.SetContiune(true); },
         "LEVEL_Challenge_250307_LEVEL_CONTIUNE", 1},
        {LevelType::Challenge, 250307, [](LevelInfo& i) { i.SetPass(true); }, "LEVEL_Challenge_250307_LEVEL_PASS", 1},
    };
    for (const Case& c : cases) {
        LocalSave::DeleteAll();
        LevelInfo info(c.type, c.level);
        c.change(info);
        // No save call comes between the change and this read, so a setter that only changed
        // memory would fail. The default -99 is none of the expected values, so a missing key
        // cannot pass for a match.
        EXPECT_EQ(eng::Prefs::GetInt(c.key, -99), c.stored) << c.key;
        EXPECT_EQ(info.GetSaveKey("HEART"), fmt::format("LEVEL_{}_{}_HEART", ToString(c.type), c.level));
    }
}

TEST_F(LevelInfoTest, MainLevelAndChallengeDayWithTheSameNumberKeepApart)
{
    LevelInfo main(LevelType::Main, 250307);
    main.SetHeart(1);
    main.SetContiune(true);
    main.SetPass(true);

    // If keys were built from the number alone, this object would read 1 heart and two set flags.
    // It reads 3 hearts and no flags, which is what a level with nothing stored gives.
    const LevelInfo day(LevelType::Challenge, 250307);
    EXPECT_EQ(day.Heart(), 3);
    EXPECT_FALSE(day.Contiune());
    EXPECT_FALSE(day.Pass());
}

TEST_F(LevelInfoTest, HalfPlayedLevelComesBackWithItsHeartsAfterARestart)
{
    {
        LevelInfo played(LevelType::Main, 12);
        played.SetContiune(true);
        played.SetHeart(2);
        // The failed state does not come back with the level: the object built below reports
        // IsFailed() as false, while the hearts and flag set before this call are still there.
        played.Failed();
    }
    // A new object is what the next run of the application builds.
    const LevelInfo resumed(LevelType::Main, 12);
    EXPECT_TRUE(resumed.Contiune());
    EXPECT_EQ(resumed.Heart(), 2);
    EXPECT_TRUE(resumed.CanContiune());
    EXPECT_FALSE(resumed.IsFailed());
}

TEST_F(LevelInfoTest, ContinuingNeedsHeartsLeftAndTheContinueFlag)
{
    struct Case {
        bool contiune;
        std::int32_t heart;
        bool canContiune;
    };
    // A level can be continued when the flag is set and the hearts are above zero: {true, 1} can,
    // {true, 0} and {true, -1} cannot, and without the flag even 3 hearts are not enough.
    for (const Case& c : {Case{true, 2, true}, Case{true, 3, true}, Case{true, 1, true}, Case{true, 0, false},
                          Case{true, -1, false}, Case{false, 3, false}, Case{false, 2, false}}) {
        LocalSave::DeleteAll();
        {
            LevelInfo left(LevelType::Main, 4);
            left.SetContiune(c.contiune);
            left.SetHeart(c.heart);
        }
        const LevelInfo back(LevelType::Main, 4);
        EXPECT_EQ(back.CanContiune(), c.canContiune) << c.contiune << " " << c.heart;
    }
}

TEST_F(LevelInfoTest, ClearDataStartsAFreshAttemptButKeepsThePass)
{
    LevelInfo info(LevelType::Main, 5);
    info.SetPass(true);
    info.SetContiune(true);
    info.SetHeart(1);

    info.ClearData();

    EXPECT_FALSE(info.Contiune());
    EXPECT_EQ(info.Heart(), 3);
    EXPECT_TRUE(info.Pass());
    // Values back at their defaults leave no key behind, and read back the same.
    EXPECT_FALSE(eng::Prefs::HasKey("LEVEL_Main_5_LEVEL_CONTIUNE"));
    EXPECT_FALSE(eng::Prefs::HasKey("LEVEL_Main_5_HEART"));
    EXPECT_EQ(eng::Prefs::GetInt("LEVEL_Main_5_LEVEL_PASS", -1), 1);
    const LevelInfo again(LevelType::Main, 5);
    EXPECT_FALSE(again.Contiune());
    EXPECT_EQ(again.Heart(), 3);
    EXPECT_TRUE(again.Pass());
}

TEST_F(LevelInfoTest, SaveDataWritesAllThreeValuesAgain)
{
    LevelInfo info(LevelType::Challenge, 250110);
    info.SetContiune(true);
    info.SetHeart(2);
    info.SetPass(true);
    // The wipe goes past the object, so its memory is the only place left that holds the three
    // values. Without it, what the setters had already written would satisfy the checks below.
    LocalSave::DeleteAll();

    info.SaveData();

    const LevelInfo reread(LevelType::Challenge, 250110);
    EXPECT_TRUE(reread.Contiune());
    EXPECT_EQ(reread.Heart(), 2);
    EXPECT_TRUE(reread.Pass());
}

TEST_F(LevelInfoTest, DamagedSavedValuesReadAsAFreshAttempt)
{
    struct Case {
        std::function<void()> damage;
        std::int32_t heart;
        bool contiune;
        bool logsError;
    };
    // A heart count of 7 is reported and replaced by 3. A text under the same key also gives 3,
    // but without an error naming that key. A flag stored as 2 counts as false.
    const std::vector<Case> cases = {
        {[] { eng::Prefs::SetInt("LEVEL_Main_9_HEART", 7); }, 3, false, true},
        {[] { eng::Prefs::SetString("LEVEL_Main_9_HEART", "two"); }, 3, false, false},
        {[] { eng::Prefs::SetInt("LEVEL_Main_9_LEVEL_CONTIUNE", 2); }, 3, false, false},
    };
    for (const Case& c : cases) {
        LocalSave::DeleteAll();
        c.damage();
        // Capturing starts after the damage is done and before the object exists, so an error
        // logged during loading is caught.
        const LogCapture log;
        const LevelInfo info(LevelType::Main, 9);
        EXPECT_EQ(info.Heart(), c.heart);
        EXPECT_EQ(info.Contiune(), c.contiune);
        EXPECT_EQ(log.HasError("LEVEL_Main_9_HEART"), c.logsError);
    }
    // Reading never rewrites what is stored.
    EXPECT_EQ(eng::Prefs::GetInt("LEVEL_Main_9_LEVEL_CONTIUNE", -1), 2);
}

TEST_F(LevelInfoTest, ContainerIsLookedUpOnceForItsTypeAndLevel)
{
    std::vector<std::string> lookups;
    // The hook is static while the lambda refers to a local of this test. The fixture's TearDown
    // removes the hook before another test can run into it.
    LevelInfo::SetContainerSource([&lookups](LevelType type, std::int32_t level) {
        lookups.push_back(fmt::format("{} {}", ToString(type), level));
        LevelContainer container;
        container.LevelFileName = fmt::format("Levels/{}", level);
        container.LevelData = LevelData{};
        return container;
    });

    LevelInfo info(LevelType::Challenge, 250314);
    EXPECT_EQ(info.GetLevelContainer().LevelFileName, "Levels/250314");
    // This answer has to come from the object itself, otherwise the list below would hold two
    // entries.
    EXPECT_EQ(info.GetLevelContainer().LevelFileName, "Levels/250314");
    EXPECT_EQ(lookups, std::vector<std::string>{"Challenge 250314"});
}

TEST_F(LevelInfoTest, WithoutALookupTheContainerIsEmptyAndAskedForAgainLater)
{
    LevelInfo info(LevelType::Main, 3);
    {
        const LogCapture log;
        EXPECT_FALSE(info.GetLevelContainer().LevelData.has_value());
        EXPECT_TRUE(log.HasError("no level lookup"));
    }
    int lookups = 0;
    LevelInfo::SetContainerSource([&lookups](LevelType, std::int32_t) {
        ++lookups;
        LevelContainer container;
        container.LevelData = LevelData{};
        return container;
    });
    // The empty result from before was not kept: the same object asks again once a source is
    // installed, and one lookup is enough.
    EXPECT_TRUE(info.GetLevelContainer().LevelData.has_value());
    EXPECT_EQ(lookups, 1);
}
