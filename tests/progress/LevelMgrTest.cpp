/*
 * Checks how LevelMgr moves and stores the current level and the highest unlocked one, announces
 * changes on the message bus, and reports play of main levels to analytics. The manager is a
 * singleton, so the fixture initialises it anew for each test, and a test that needs other numbers
 * puts them into Prefs and has them read by a further Init. Play is driven by messages through
 * Send, as in the game. BusLog then shows what was announced, and AnalyticsLines what was
 * reported.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "ProgressFixture.h"
#include "engine/store/Prefs.h"

namespace {

class LevelMgrTest : public ProgressTest {
protected:
    void SetUp() override
    {
        // The base goes first because it wipes the store that Init reads and starts the analytics
        // services. Init therefore finds no saved levels and begins at level 1.
        ProgressTest::SetUp();
        Mgr().Init();
    }

    static LevelMgr& Mgr() { return LevelMgr::Instance(); }

    // Saved levels as a previous run left them, read by a new Init.
    static void StartWith(std::int32_t current, std::int32_t max)
    {
        // Writing to Prefs directly goes past the manager's setters, so numbers they would refuse,
        // such as 0 or -3, can be planted too. Only these two keys are touched; other saved values
        // stay.
        eng::Prefs::SetInt("CurrentLevel", current);
        eng::Prefs::SetInt("MaxUnlockedLevel", max);
        // SetUp has already initialised the manager, so it is cleared before Init reads the new
        // numbers.
        Mgr().Clear();
        Mgr().Init();
    }
};

}  // namespace

TEST_F(LevelMgrTest, FirstStartIsLevelOneAndAWinMovesBothLevelsOn)
{
    EXPECT_EQ(Mgr().CurrentLevel(), 1);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 1);

    // The win as the board and then the victory window drive it.
    LevelInfo level1(LevelType::Main, 1);
    Send::SendMsg(SendType::ClearLevelData);
    level1.SetPass(true);
    // The second element is a text that ends up as progression02 of the "Complete" line checked
    // below.
    Send::SendMsg(SendType::GameWin, {SendValue(&level1), SendValue("normal")});
    Mgr().NextLevel();

    EXPECT_EQ(Mgr().CurrentLevel(), 2);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 2);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel", -1), 2);
    EXPECT_EQ(eng::Prefs::GetInt("MaxUnlockedLevel", -1), 2);
    EXPECT_EQ(eng::Prefs::GetInt("LEVEL_Main_1_LEVEL_PASS", -1), 1);

    const std::vector<nlohmann::json> lines = AnalyticsLines();
    // An assertion, not an expectation, because the lines are indexed right after it. Their order
    // counts as well: the progression line of the win precedes the attribution line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("service"), "progression");
    EXPECT_EQ(lines[0].at("values").at("status"), "Complete");
    EXPECT_EQ(lines[0].at("values").at("progression01"), "1");
    EXPECT_EQ(lines[0].at("values").at("progression02"), "normal");
    EXPECT_EQ(lines[1].at("service"), "attribution");
    EXPECT_EQ(lines[1].at("name"), "level_Total_Count");

    // Clear and Init stand for a restart, so both levels must come back as 2 from the store.
    Mgr().Clear();
    Mgr().Init();
    EXPECT_EQ(Mgr().CurrentLevel(), 2);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 2);
}

TEST_F(LevelMgrTest, NewCurrentLevelIsAnnouncedOnlyAfterTheOldOneIsCleared)
{
    StartWith(3, 3);
    // Created after StartWith, so nothing sent while the levels are being set up gets into the
    // log.
    BusLog bus{SendType::ClearLevelData, SendType::CurrentLevelChange};
    std::vector<std::string> seenState;
    // The action runs inside the dispatch and notes what a listener would find at that moment. On
    // ClearLevelData both manager and store still say 3; on CurrentLevelChange both already say 4,
    // so a listener can read the new level from either.
    bus.action = [&seenState](SendType type) {
        seenState.push_back(fmt::format("{}: level {} saved {}", ToString(type), Mgr().CurrentLevel(),
                                        eng::Prefs::GetInt("CurrentLevel", -1)));
    };

    Mgr().SetCurrentLevel(4);

    EXPECT_EQ(bus.seen, (std::vector<std::string>{"ClearLevelData", "CurrentLevelChange 4"}));
    EXPECT_EQ(seenState, (std::vector<std::string>{"ClearLevelData: level 3 saved 3",
                                                   "CurrentLevelChange: level 4 saved 4"}));
}

TEST_F(LevelMgrTest, HighestLevelOnlyGrows)
{
    struct Case {
        const char* what;
        std::int32_t current;
        std::int32_t max;
        std::function<void()> act;
        std::int32_t maxAfter;
        std::vector<std::string> messages;
    };
    // NextLevel raises the highest level to the new current one only when that is greater. From 3
    // with highest 8 it goes to 4, and 8 stays without a message. From 8 with highest 2 the
    // highest becomes 9 in one step, not 3, and is announced once.
    const std::vector<Case> cases = {
        {"unlock below", 3, 8, [] { Mgr().UnlockLevel(5); }, 8, {}},
        {"unlock equal", 3, 8, [] { Mgr().UnlockLevel(8); }, 8, {}},
        {"unlock above", 3, 8, [] { Mgr().UnlockLevel(9); }, 9, {"MaxUnlockedLevelChange 9"}},
        {"next behind the highest", 3, 8, [] { Mgr().NextLevel(); }, 8, {}},
        {"next at the highest", 8, 8, [] { Mgr().NextLevel(); }, 9, {"MaxUnlockedLevelChange 9"}},
        {"next above a lower highest", 8, 2, [] { Mgr().NextLevel(); }, 9, {"MaxUnlockedLevelChange 9"}},
    };
    for (const Case& c : cases) {
        StartWith(c.current, c.max);
        // It lives for one round and unregisters at the end, so a case sees only the messages of
        // its own action.
        const BusLog bus{SendType::MaxUnlockedLevelChange};
        c.act();
        EXPECT_EQ(Mgr().MaxUnlockedLevel(), c.maxAfter) << c.what;
        EXPECT_EQ(eng::Prefs::GetInt("MaxUnlockedLevel", -1), c.maxAfter) << c.what;
        EXPECT_EQ(bus.seen, c.messages) << c.what;
        // The highest level itself counts as unlocked: with 9, level 9 is open and level 10 is
        // not.
        EXPECT_TRUE(Mgr().IsLevelUnlocked(c.maxAfter)) << c.what;
        EXPECT_FALSE(Mgr().IsLevelUnlocked(c.maxAfter + 1)) << c.what;
    }
}

TEST_F(LevelMgrTest, TheLastLevelNumberHasNoNextOne)
{
    constexpr std::int32_t last = std::numeric_limits<std::int32_t>::max();
    StartWith(last, last);
    const LogCapture log;
    // Adding one to 2147483647 would overflow a signed 32-bit integer, which is undefined in C++.
    // NextLevel has to stop before that, log an error and leave the level as it was in memory and
    // in the store.
    Mgr().NextLevel();
    EXPECT_EQ(Mgr().CurrentLevel(), last);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel", -1), last);
    EXPECT_TRUE(log.HasError("the last one a level number can name"));
}

TEST_F(LevelMgrTest, CompletingAnotherLevelThanTheCurrentOneChangesNothing)
{
    StartWith(5, 5);
    const BusLog bus{SendType::ClearLevelData, SendType::CurrentLevelChange, SendType::MaxUnlockedLevelChange};

    // The levels on either side of 5 are tried, and neither may cause a message or an analytics
    // line. Completing 5 itself then moves both numbers to 6.
    Mgr().CompleteLevel(4);
    Mgr().CompleteLevel(6);
    EXPECT_EQ(Mgr().CurrentLevel(), 5);
    EXPECT_TRUE(bus.seen.empty());
    EXPECT_TRUE(AnalyticsLines().empty());

    Mgr().CompleteLevel(5);
    EXPECT_EQ(Mgr().CurrentLevel(), 6);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 6);
}

TEST_F(LevelMgrTest, ResetGoesBackToLevelOneAndKeepsPassedLevels)
{
    StartWith(14, 20);
    // The pass is written and later read through two separate temporary objects, so it is the
    // stored value that has to survive the reset.
    LevelInfo(LevelType::Main, 13).SetPass(true);

    Mgr().ResetLevels();

    EXPECT_EQ(Mgr().CurrentLevel(), 1);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 1);
    EXPECT_TRUE(LevelInfo(LevelType::Main, 13).Pass());
}

TEST_F(LevelMgrTest, LevelNumbersBelowOneAreNeitherReadNorStored)
{
    struct Case {
        std::int32_t stored;
        std::int32_t read;
        bool logsError;
    };
    for (const Case& c : {Case{0, 1, true}, Case{-3, 1, true}, Case{12, 12, false}}) {
        // The capture must be in place before StartWith, since the bad number is noticed when Init
        // reads it. The case with 12 shows that an ordinary start logs no such error.
        const LogCapture log;
        StartWith(c.stored, c.stored);
        EXPECT_EQ(Mgr().CurrentLevel(), c.read);
        EXPECT_EQ(Mgr().MaxUnlockedLevel(), c.read);
        EXPECT_EQ(log.HasError("CurrentLevel"), c.logsError) << c.stored;
    }

    StartWith(6, 6);
    const BusLog bus{SendType::ClearLevelData, SendType::CurrentLevelChange, SendType::MaxUnlockedLevelChange};
    const LogCapture log;
    // A refused number has no side effects: even ClearLevelData, which otherwise precedes a level
    // change, is not sent, and the store keeps 6.
    Mgr().SetCurrentLevel(0);
    Mgr().SetMaxUnlockedLevel(-1);
    EXPECT_EQ(Mgr().CurrentLevel(), 6);
    EXPECT_EQ(Mgr().MaxUnlockedLevel(), 6);
    EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel", -1), 6);
    EXPECT_TRUE(bus.seen.empty());
    EXPECT_TRUE(log.HasError("refused"));
}

TEST_F(LevelMgrTest, MainLevelPlayIsReportedWithTheCurrentLevel)
{
    StartWith(16, 16);
    // This "35" returns in two places below: in the event name "GameRevive:16:35" and as
    // progression02 of a failure.
    Mgr().SetLevelProgressSource([] { return std::string("35"); });
    int interstitials = 0;
    Mgr().SetInterstitialRequest([&interstitials] { ++interstitials; });
    LevelInfo level(LevelType::Main, 16);

    struct Case {
        SendType message;
        SendArgs extra;
        nlohmann::json expected;
        int interstitials;
    };
    // A restart is reported as another "Start" and is the one case that asks for an interstitial.
    // progression02 is empty for a start, the text sent along for a win, and the progress from the
    // source for a failure.
    const std::vector<Case> cases = {
        {SendType::GameStart, {}, {{"name", "progression"}, {"status", "Start"}, {"progression01", "16"}, {"progression02", ""}}, 0},
        {SendType::GameRestart, {}, {{"name", "progression"}, {"status", "Start"}, {"progression01", "16"}, {"progression02", ""}}, 1},
        {SendType::Revive, {}, {{"name", "GameRevive:16:35"}}, 0},
        {SendType::GameWin, {SendValue("normal")}, {{"name", "progression"}, {"status", "Complete"}, {"progression01", "16"}, {"progression02", "normal"}}, 0},
        {SendType::GameWin, {SendValue("skip")}, {{"name", "progression"}, {"status", "Complete"}, {"progression01", "16"}, {"progression02", "skip"}}, 0},
        {SendType::GameIsFail, {}, {{"name", "progression"}, {"status", "Fail"}, {"progression01", "16"}, {"progression02", "35"}}, 0},
    };
    for (const Case& c : cases) {
        // Lines and counter are both reset in each round, so a case is judged by its own message,
        // which must produce exactly one line.
        ClearAnalytics();
        interstitials = 0;
        // The level goes first, by address, and the extra elements follow it, so a win sends the
        // level and then "normal" or "skip".
        SendArgs args{SendValue(&level)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());

        Send::SendMsg(c.message, args);

        const std::vector<nlohmann::json> lines = AnalyticsLines();
        ASSERT_EQ(lines.size(), 1u) << ToString(c.message);
        EXPECT_EQ(lines[0].at("service"), "progression") << ToString(c.message);
        for (const auto& [field, value] : c.expected.items()) {
            // "name" sits at the top of an analytics line, while the other expected fields are
            // nested under "values".
            const nlohmann::json& got = field == "name" ? lines[0].at("name") : lines[0].at("values").at(field);
            EXPECT_EQ(got, value) << ToString(c.message) << " " << field;
        }
        EXPECT_EQ(interstitials, c.interstitials) << ToString(c.message);
    }
}

TEST_F(LevelMgrTest, ChallengePlayIsLeftToTheChallengeManager)
{
    StartWith(30, 30);
    int interstitials = 0;
    Mgr().SetInterstitialRequest([&interstitials] { ++interstitials; });
    LevelInfo day(LevelType::Challenge, 250307);

    for (const SendType message : {SendType::GameStart, SendType::GameRestart, SendType::Revive, SendType::GameIsFail}) {
        Send::SendMsg(message, {SendValue(&day)});
    }
    // Sent apart from the loop because a win carries a second element.
    Send::SendMsg(SendType::GameWin, {SendValue(&day), SendValue("normal")});

    EXPECT_TRUE(AnalyticsLines().empty());
    // A restart may bring an interstitial whatever was restarted.
    EXPECT_EQ(interstitials, 1);
}
