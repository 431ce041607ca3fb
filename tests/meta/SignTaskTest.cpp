/*
 * Checks the seven-day sign-in ladder, the date text it is saved as, and the tasks that count
 * claims and scores. A claim through TrySign raises the shared SignInDay counter, reports the day
 * and pays gold; TaskMgr watches the counter and announces a task when its condition is met. Time
 * moves only through SetToday and NextDay, and the tests usually call RefreshList afterwards so
 * the ladder follows the new date. A second Init on a manager stands for a restart, since it reads
 * the saved values again.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Meta/ScoreMgr.h"
#include "PlayerMetaFixture.h"

using Lines = std::vector<std::string>;

namespace {

// Copies the states in list order, so a whole ladder can be compared at once.
std::vector<SignState> States()
{
    std::vector<SignState> states;
    for (const SignInfo& info : SignMgr::Instance().signInfoList()) {
        states.push_back(info.signState());
    }
    return states;
}

constexpr SignState C = SignState::CanSign;
constexpr SignState S = SignState::Signed;
constexpr SignState L = SignState::SignLock;

}  // namespace

TEST_F(PlayerMetaTest, FirstLaunchCanClaimDayOneOnly)
{
    SignMgr& sign = SignMgr::Instance();
    sign.Init();
    // With no stored claim the interval reads 1, the same as if the last claim had been yesterday,
    // and so day 1 is open.
    EXPECT_EQ(sign.DayInterval(), 1);
    EXPECT_EQ(States(), (std::vector<SignState>{C, L, L, L, L, L, L}));
    EXPECT_TRUE(sign.HasCanSign());
    EXPECT_FALSE(LocalSave::HasKey(SignMgr::LAST_SIGNED_TIME)) << "looking writes nothing";
}

TEST_F(PlayerMetaTest, AClaimPaysGoldOnceADayAndMissedDaysAreNotLost)
{
    SignMgr& sign = SignMgr::Instance();
    sign.Init();
    BusLog log({SendType::TaskValueChange, SendType::SignDayChange, SendType::GoldChange});
    sign.TrySign(1);
    // The order matters to listeners: the task counter moves first, then the day is reported, and
    // the gold comes last.
    EXPECT_EQ(log.Lines(), (Lines{"TaskValueChange(SignInDay)", "SignDayChange(1)", "GoldChange(50, 50)"}));
    EXPECT_EQ(LocalSave::GetString(SignMgr::LAST_SIGNED_TIME), "3/14/2025 12:00:00 AM");
    EXPECT_EQ(LocalSave::GetInt("SignInDay"), 1);
    EXPECT_EQ(sign.DayInterval(), 0);

    log.Clear();
    // Neither call sends a message or pays: the interval is 0 after today's claim.
    sign.TrySign(2);
    sign.TrySign(1);
    EXPECT_TRUE(log.Lines().empty()) << "day 2 waits for tomorrow; day 1 is claimed";
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 50.0);

    // Day 2 stays locked on the same date even after a refresh, and becomes claimable on a later date,
    // however many days were missed.
    sign.RefreshList();
    EXPECT_EQ(States(), (std::vector<SignState>{S, L, L, L, L, L, L}));
    // Six days after the claim, day 2 alone opens, not days 2 to 7. No RefreshList is needed here,
    // as the states are up to date after HasCanSign.
    SetToday({2025, 3, 20});
    EXPECT_TRUE(sign.HasCanSign());
    EXPECT_EQ(States(), (std::vector<SignState>{S, C, L, L, L, L, L}));

    // Day 3 is an item reward and pays its number in gold all the same.
    sign.TrySign(2);
    // The date has to move on before day 3, since day 2 was claimed on the 20th.
    NextDay();
    sign.RefreshList();
    sign.TrySign(3);
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 50.0 + 80.0 + 120.0);

    // A restart reads the same ladder back.
    sign.Init();
    // Day 4 stays locked after the restart because day 3 was claimed on this same date.
    EXPECT_EQ(States(), (std::vector<SignState>{S, S, S, L, L, L, L}));
}

TEST_F(PlayerMetaTest, ClaimsThatCannotBeMadeChangeNothing)
{
    SignMgr& sign = SignMgr::Instance();
    sign.Init();
    {
        LogCapture capture;
        sign.TrySign(9);
        EXPECT_TRUE(capture.HasError("signInfo is null:9"));
    }
    sign.TrySign(1);
    // The clock set back before the last claim: nothing until the date passes it again.
    SetToday({2025, 3, 10});
    // The claim was made on 14 March, so on the 10th the interval is negative and no day opens; on
    // the 15th it is 1 and day 2 does.
    EXPECT_FALSE(sign.HasCanSign());
    EXPECT_LT(sign.DayInterval(), 0);
    SetToday({2025, 3, 15});
    EXPECT_TRUE(sign.HasCanSign());

    // An unreadable stored date counts as no claim, so the ladder is not barred for good.
    LocalSave::SetString(SignMgr::LAST_SIGNED_TIME, "someday");
    LogCapture capture;
    sign.RefreshList();
    // The interval falls back to 1, as on a first run, and the error quotes the text that could
    // not be read.
    EXPECT_EQ(sign.DayInterval(), 1);
    EXPECT_TRUE(capture.HasError("someday"));
}

TEST_F(PlayerMetaTest, EveryClaimedLadderStaysSigned)
{
    SignMgr& sign = SignMgr::Instance();
    sign.Init();
    // Claims run from 14 to 20 March. The date moves before RefreshList, because the next day
    // opens only on a later date than the last claim.
    for (int day = 1; day <= 7; ++day) {
        sign.TrySign(day);
        NextDay();
        sign.RefreshList();
    }
    NextDay();
    // The ladder does not start over: with seven days signed, another date opens nothing.
    EXPECT_FALSE(sign.HasCanSign());
    EXPECT_EQ(States(), (std::vector<SignState>(7, S)));
    // The full ladder adds up to 1430.
    EXPECT_EQ(CurrencyMgr::Instance().Gold(), 50.0 + 80 + 120 + 160 + 220 + 300 + 500);
}

TEST(SignDate, TextFormReadsBack)
{
    struct Case {
        const char* text;
        bool valid;
        SignMgr::Date date;
    };
    // The month comes first, so 15/1/2025 fails on month 15. The time may be left out, but if
    // given it must be valid: hour 25 and "noon" both reject the whole text. 29 February is
    // accepted for 2024 and refused for 2025.
    const std::vector<Case> cases = {
        {"1/15/2025 12:00:00 AM", true, {2025, 1, 15}},
        {"12/31/2024 11:59:59 PM", true, {2024, 12, 31}},
        {"2/29/2024", true, {2024, 2, 29}},
        {"2/29/2025 12:00:00 AM", false, {}},
        {"15/1/2025 12:00:00 AM", false, {}},
        {"1/15/2025 25:00:00", false, {}},
        {"1/15/2025 noon", false, {}},
        {"2025-01-15", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto date = SignMgr::ParseDate(c.text);
        ASSERT_EQ(date.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(*date, c.date);
        }
    }
    EXPECT_EQ(SignMgr::FormatDate({2025, 1, 5}), "1/5/2025 12:00:00 AM");
    // 31 days to 31 January, 28 more to 28 February and 1 to 1 March make 60.
    EXPECT_EQ(SignMgr::DaysBetween({2024, 12, 31}, {2025, 3, 1}), 60);
    EXPECT_EQ(SignMgr::AddDays({2025, 3, 1}, -1), (SignMgr::Date{2025, 2, 28}));
    EXPECT_EQ(SignMgr::AddDays({2024, 12, 31}, 1), (SignMgr::Date{2025, 1, 1}));
}

TEST_F(PlayerMetaTest, SignInTasksCompleteOnTheirOwnClaimOnlyOnce)
{
    TaskMgr& tasks = TaskMgr::Instance();
    SignMgr& sign = SignMgr::Instance();
    tasks.Init();
    sign.Init();
    // Opened after tasks.Init, so the completion of task 30 during that call is not in the log.
    BusLog log({SendType::TaskComplete});
    std::vector<int> completedOnClaim;
    for (int day = 1; day <= 7; ++day) {
        // The log does not say which claim caused a message, so its length is compared before and
        // after each one.
        const std::size_t before = log.Lines().size();
        sign.TrySign(day);
        if (log.Lines().size() != before) {
            completedOnClaim.push_back(day);
        }
        NextDay();
        sign.RefreshList();
    }
    EXPECT_EQ(log.Lines(), (Lines{"TaskComplete(3)", "TaskComplete(7)"}));
    EXPECT_EQ(completedOnClaim, (std::vector<int>{3, 7}));
    EXPECT_TRUE(tasks.TaskHasComplete(3));
    EXPECT_TRUE(tasks.TaskHasComplete(7));
    // Completion is saved under a key ending in the task id, and this is what the restart below
    // finds.
    EXPECT_EQ(LocalSave::GetInt("TaskComplete3"), 1);

    // A restart finds them complete and announces nothing again.
    log.Clear();
    // Task 30 still has its condition of 0 met, but it was saved as complete and is not announced
    // again.
    tasks.Init();
    tasks.TaskValueChange(TaskType::SignInDay, 50);
    EXPECT_EQ(log.Lines(), (Lines{}));
}

TEST_F(PlayerMetaTest, TasksWatchTheirSharedCounters)
{
    TaskMgr& tasks = TaskMgr::Instance();
    // Opened before tasks.Init, so it hears what is announced during the build.
    BusLog log({SendType::TaskComplete});
    tasks.Init();
    EXPECT_EQ(log.Lines(), (Lines{"TaskComplete(30)"})) << "a condition of 0 is met while the list is built";
    EXPECT_FALSE(tasks.TaskHasComplete(20));

    log.Clear();
    ScoreMgr::Instance().Init();
    // One short of task 20's condition of 100: the value is visible through the task, but nothing
    // completes until the next score.
    ScoreMgr::Instance().SetScore(99);
    EXPECT_EQ(tasks.GetTaskInfo(20)->CurValue(), 99);
    ScoreMgr::Instance().SetScore(100);
    EXPECT_EQ(log.Lines(), (Lines{"TaskComplete(20)"}));

    // Both sign-in tasks read the one counter; a jump completes both in list order.
    log.Clear();
    // 8 passes the conditions 3 and 7 in a single step.
    tasks.TaskValueChange(TaskType::SignInDay, 8);
    EXPECT_EQ(log.Lines(), (Lines{"TaskComplete(3)", "TaskComplete(7)"}));
    EXPECT_EQ(tasks.GetTaskInfo(7)->CurValue(), 8);

    LogCapture capture;
    // An id without a task counts as not complete, and the error names the id.
    EXPECT_FALSE(tasks.TaskHasComplete(404));
    EXPECT_TRUE(capture.HasError("taskinfo is null:404"));
}
