/*
 * Tests the daily challenge manager: its saved counters, its reaction to game messages, and the
 * rules for dates. The tests replace the clock with a fixed day, send the messages the board would
 * send, and then read the manager, the stored preferences and the recorded analytics. Calling
 * Clear and Init again stands for a restart, which shows whether a value was really saved. A day
 * is known by a number made of its two-digit year, month and day.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgressFixture.h"
#include "engine/store/Prefs.h"

namespace {

class ChallengeMgrTest : public ProgressTest {
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        Mgr().Init();
    }

    static ChallengeMgr& Mgr() { return ChallengeMgr::Instance(); }

    static void Today(int year, int month, int day)
    {
        // Captured by value, because the manager keeps the function and calls it after this one
        // has returned.
        Mgr().SetTodaySource([=] { return ChallengeMgr::Date{year, month, day}; });
    }

    static void Reinit()
    {
        // Drops what the manager holds in memory, so that Init has to read the saved values again.
        Mgr().Clear();
        Mgr().Init();
    }
};

// The win as the board drives it: the day is marked passed, then GameWin.
void WinAsTheBoardDoes(LevelInfo& level, const char* reason)
{
    Send::SendMsg(SendType::ClearLevelData);
    // The flag is already set when GameWin arrives, so a handler cannot recognise a first win by
    // reading it at that point. Keep this order, or the test for repeated wins loses its meaning.
    level.SetPass(true);
    Send::SendMsg(SendType::GameWin, {SendValue(&level), SendValue(reason)});
}

}  // namespace

TEST_F(ChallengeMgrTest, SavedValuesAreReadAtInit)
{
    struct Case {
        std::optional<std::int32_t> finish;
        std::optional<std::int32_t> click;
        std::int32_t finishRead;
        bool clickRead;
    };
    // Missing keys read as 0 and false. Only a stored 1 counts as clicked: 2 and -1 both read as
    // false.
    for (const Case& c : {Case{std::nullopt, std::nullopt, 0, false}, Case{4, 1, 4, true}, Case{4, 0, 4, false},
                          Case{1, 2, 1, false}, Case{1, -1, 1, false}}) {
        // Emptied for each case, otherwise a key left by the case before would stand in for a
        // missing one.
        LocalSave::DeleteAll();
        if (c.finish) {
            eng::Prefs::SetInt("FINISH_CHALLENGE", *c.finish);
        }
        if (c.click) {
            eng::Prefs::SetInt("CLICK_CHALLENGE", *c.click);
        }
        Reinit();
        EXPECT_EQ(Mgr().FinishChallenge(), c.finishRead);
        EXPECT_EQ(Mgr().ClickChallenge(), c.clickRead) << c.click.value_or(-99);
    }
}

TEST_F(ChallengeMgrTest, WinningADayCountsItAndClosesIt)
{
    Today(2025, 3, 10);
    for (const char* reason : {"normal", "skip"}) {
        // Both steps are needed before the second reason: the save still holds the passed day and
        // the count, and the manager has the count in memory.
        LocalSave::DeleteAll();
        Reinit();
        ClearAnalytics();
        LevelInfo day(LevelType::Challenge, 250307);
        ASSERT_TRUE(Mgr().CanStartDay(day));

        WinAsTheBoardDoes(day, reason);

        EXPECT_EQ(Mgr().FinishChallenge(), 1) << reason;
        EXPECT_EQ(eng::Prefs::GetInt("FINISH_CHALLENGE", -1), 1) << reason;
        EXPECT_EQ(eng::Prefs::GetInt("LEVEL_Challenge_250307_LEVEL_PASS", -1), 1) << reason;
        // Asks with a new LevelInfo for the same day, so the refusal has to come from the saved
        // pass and not from the object that was just won.
        EXPECT_FALSE(Mgr().CanStartDay(LevelInfo(LevelType::Challenge, 250307))) << reason;
        EXPECT_EQ(DesignEvents(), std::vector<std::string>{"Challenge:Success:250307"}) << reason;
    }
}

TEST_F(ChallengeMgrTest, ADayPassedBeforeIsNotCountedAgain)
{
    Today(2025, 3, 10);
    Reinit();
    LevelInfo day(LevelType::Challenge, 250305);
    // Sent while the day is still open. The second GameStart below finds it already passed, and
    // that is what sets the two wins apart.
    Send::SendMsg(SendType::GameStart, {&day});
    WinAsTheBoardDoes(day, "normal");
    ASSERT_EQ(Mgr().FinishChallenge(), 1);
    // Played once more by other means: the win is reported, not counted.
    Send::SendMsg(SendType::GameStart, {&day});
    WinAsTheBoardDoes(day, "normal");
    EXPECT_EQ(Mgr().FinishChallenge(), 1);
    EXPECT_EQ(eng::Prefs::GetInt("FINISH_CHALLENGE", -1), 1);
    // A new day counts.
    LevelInfo next(LevelType::Challenge, 250306);
    Send::SendMsg(SendType::GameStart, {&next});
    WinAsTheBoardDoes(next, "skip");
    EXPECT_EQ(Mgr().FinishChallenge(), 2);
}

TEST_F(ChallengeMgrTest, MainLevelWinLeavesTheChallengeCountAlone)
{
    eng::Prefs::SetInt("FINISH_CHALLENGE", 6);
    Reinit();
    // Has the same number as a challenge day, so the level type alone must keep it out of the
    // count.
    LevelInfo main(LevelType::Main, 250307);

    WinAsTheBoardDoes(main, "normal");

    EXPECT_EQ(Mgr().FinishChallenge(), 6);
    EXPECT_EQ(eng::Prefs::GetInt("FINISH_CHALLENGE", -1), 6);
    EXPECT_TRUE(AnalyticsLines().empty());
}

TEST_F(ChallengeMgrTest, ChallengePlayIsReportedWithTheDateCode)
{
    // A fixed progress text, which should end the names for a revive and a failure but not those
    // for a start.
    Mgr().SetLevelProgressSource([] { return std::string("35"); });
    LevelInfo day(LevelType::Challenge, 250307);
    struct Case {
        SendType message;
        const char* design;
    };
    const std::vector<Case> cases = {
        {SendType::GameStart, "Challenge:Started:250307"},
        {SendType::GameRestart, "Challenge:Started:250307"},
        {SendType::Revive, "Challenge:Revive:250307:35"},
        {SendType::GameIsFail, "Challenge:Failed:250307:35"},
    };
    for (const Case& c : cases) {
        // Emptied before each message, so that exactly one line can be expected from it.
        ClearAnalytics();
        Send::SendMsg(c.message, {SendValue(&day)});
        const std::vector<nlohmann::json> lines = AnalyticsLines();
        ASSERT_EQ(lines.size(), 1u) << ToString(c.message);
        EXPECT_EQ(lines[0].at("service"), "progression");
        EXPECT_EQ(lines[0].at("name"), c.design) << ToString(c.message);
    }
    // None of the four messages is a win, so nothing may have been counted.
    EXPECT_EQ(Mgr().FinishChallenge(), 0);
}

TEST_F(ChallengeMgrTest, ChallengeTabCountsOnlyOnceTheModeIsOpen)
{
    // The mode opens at 20. A tap at 19 is refused and must not write the key, or the reminder
    // would already be gone when the mode opens.
    EXPECT_FALSE(Mgr().IsReminderShown(19));
    EXPECT_FALSE(Mgr().TapChallengeTab(19));
    EXPECT_FALSE(Mgr().ClickChallenge());
    EXPECT_FALSE(eng::Prefs::HasKey("CLICK_CHALLENGE"));

    EXPECT_TRUE(Mgr().IsReminderShown(20));
    EXPECT_TRUE(Mgr().TapChallengeTab(20));
    EXPECT_TRUE(Mgr().ClickChallenge());
    EXPECT_EQ(eng::Prefs::GetInt("CLICK_CHALLENGE", -1), 1);

    // After the restart the reminder stays hidden, which shows that the tap was read back from the
    // save.
    Reinit();
    EXPECT_FALSE(Mgr().IsReminderShown(20));
    EXPECT_FALSE(Mgr().IsReminderShown(500));
}

TEST_F(ChallengeMgrTest, DateCodesExistOnlyForRealDates)
{
    struct Case {
        int year, month, day;
        std::int32_t code;
    };
    // The code is (year - 2000) * 10000 + month * 100 + day, so 14 March 2025 gives 250000 + 300 +
    // 14 = 250314 and 1 January 2000 gives just 101. Dates that do not exist and years outside
    // 2000 to 2099 give 0, since two digits cannot tell the centuries apart.
    for (const Case& c : {Case{2025, 3, 14, 250314}, Case{2025, 1, 1, 250101}, Case{2024, 12, 31, 241231},
                          Case{2024, 2, 29, 240229}, Case{2000, 2, 29, 229}, Case{2025, 2, 29, 0},
                          Case{1900, 2, 29, 0}, Case{2025, 4, 31, 0}, Case{2025, 13, 1, 0}, Case{2025, 0, 1, 0},
                          Case{2025, 1, 0, 0}, Case{0, 1, 1, 0}, Case{10000, 1, 1, 0}, Case{2000, 1, 1, 101},
                          Case{2099, 12, 31, 991231}, Case{1999, 1, 1, 0}, Case{2100, 1, 1, 0},
                          Case{9999, 12, 31, 0}}) {
        EXPECT_EQ(ChallengeMgr::DateCode(c.year, c.month, c.day), c.code) << c.year << "-" << c.month << "-" << c.day;
        if (c.code != 0) {
            // Turns the code back into a date and encodes it again, so both directions must agree,
            // even for short codes such as 101.
            const std::optional<ChallengeMgr::Date> back = ChallengeMgr::DateOfCode(c.code);
            ASSERT_TRUE(back.has_value()) << c.code;
            EXPECT_EQ(ChallengeMgr::DateCode(*back), c.code);
        }
    }
    // Apart from zero and a negative number these look like codes but name no day: 30 February,
    // month 13 and day 0.
    for (const std::int32_t code : {0, -250314, 250230, 251301, 250100}) {
        EXPECT_FALSE(ChallengeMgr::DateOfCode(code).has_value()) << code;
    }
}

TEST_F(ChallengeMgrTest, OnTheFirstOfMarchOnlyThatDayOfMarchCanBeStarted)
{
    Today(2025, 3, 1);
    EXPECT_EQ(Mgr().TodayDateCode(), 250301);

    struct Page {
        int year, month;
        bool exists;
    };
    // Pages run from January 2025 to the month of today, so December 2024 is too early and April
    // 2025 too late.
    for (const Page& p : {Page{2025, 3, true}, Page{2025, 2, true}, Page{2025, 1, true}, Page{2024, 12, false},
                          Page{2025, 4, false}, Page{2026, 1, false}}) {
        EXPECT_EQ(Mgr().HasMonthPage(p.year, p.month), p.exists) << p.year << "-" << p.month;
    }

    struct Day {
        int year, month, day;
        bool passed;
        bool afterToday;
        bool canStart;
    };
    // A day can be started if it exists, is not before 2025, is not after today and has not been
    // passed. 30 February counts as not after today and is still refused, so the two answers are
    // not simply opposites.
    for (const Day& d : {Day{2025, 3, 1, false, false, true}, Day{2025, 3, 2, false, true, false},
                         Day{2025, 3, 31, false, true, false}, Day{2025, 2, 28, false, false, true},
                         Day{2025, 1, 1, false, false, true}, Day{2025, 3, 1, true, false, false},
                         Day{2024, 12, 31, false, false, false}, Day{2025, 4, 1, false, true, false},
                         Day{2025, 2, 30, false, false, false}}) {
        EXPECT_EQ(Mgr().IsAfterToday(d.year, d.month, d.day), d.afterToday) << d.month << "-" << d.day;
        EXPECT_EQ(Mgr().CanStartDay(d.year, d.month, d.day, d.passed), d.canStart) << d.month << "-" << d.day;
    }
}

TEST_F(ChallengeMgrTest, ANewYearOpensItsFirstDayAndKeepsTheOldMonths)
{
    Today(2026, 1, 1);
    // December has a higher month number than January, so this holds only if the year is compared
    // before the month.
    EXPECT_TRUE(Mgr().HasMonthPage(2025, 12));
    EXPECT_TRUE(Mgr().CanStartDay(2025, 12, 31, false));
    EXPECT_TRUE(Mgr().CanStartDay(2026, 1, 1, false));
    EXPECT_FALSE(Mgr().CanStartDay(2026, 1, 2, false));
    // The number is the code of today, but a main level is never a challenge day.
    EXPECT_FALSE(Mgr().CanStartDay(LevelInfo(LevelType::Main, 260101)));
}
