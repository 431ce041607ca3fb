/*
 * Checks the challenge calendar, from the layout of a month's cells to the days a player may
 * start. The month layout and the start rules are tested without a window; the other tests open
 * the real panel through OpenCalendar and read its pages and cells. The record of a day is held by
 * GeckoMgr under a six-digit date code, 250412 for 12 April 2025, and the cells share it, so a
 * test changes a record and then has the panel refresh.
 */
#include "ScreensFixture.h"

#include <fmt/format.h>

#include "UI/Screens/ChallengePanel.h"
#include "UI/Screens/MainWindow.h"
#include "UI/Screens/MonthGroupItem.h"
#include "UI/Screens/MonthGroupPanel.h"
#include "engine/ui/PointerEventData.h"
#include "support/BusListener.h"

namespace {

// Today's date, the main level and the passed days have to be set before this call if the panel is
// to open with them. The null check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
ChallengePanel& OpenCalendar()
{
    MainWindow::OpenMain(MainPanelType::Challage);
    ChallengePanel* panel = MainWindow::Instance()->challengePanel();
    EXPECT_NE(panel, nullptr);
    return *panel;
}

// Both ends are inclusive, and a star marks a day of a neighbouring month: cells 5 to 6 of
// February 2025 give "31* 1".
std::string Joined(const std::array<MonthGroupPanel::Cell, MonthGroupPanel::CELL_COUNT>& cells, int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i) {
        const auto& c = cells[static_cast<std::size_t>(i)];
        out += fmt::format("{}{}{}", i == from ? "" : " ", c.day, c.inMonth ? "" : "*");
    }
    return out;
}

}  // namespace

TEST(MonthCells, EachMonthStartsOnItsWeekdayAndIsFilledFromItsNeighbours)
{
    struct Case {
        int year, month;
        int from, to;
        const char* cells;
    };
    // Weeks start on Sunday, so day d lies at the first day's cell plus d - 1. February 2025
    // starts in cell 6, which puts the 28th in cell 33 and leaves cells 34 to 41 for the first
    // eight days of March.
    const std::vector<Case> cases{
        // Saturday start: the previous month gives six days.
        {2025, 2, 0, 6, "26* 27* 28* 29* 30* 31* 1"},
        {2025, 2, 33, 41, "28 1* 2* 3* 4* 5* 6* 7* 8*"},
        // Sunday start: cell 0 is the 1st.
        {2025, 6, 0, 1, "1 2"},
        {2025, 6, 29, 31, "30 1* 2*"},
        // Across the year end both ways.
        {2025, 1, 0, 3, "29* 30* 31* 1"},
        {2024, 12, 30, 32, "31 1* 2*"},
        // A leap February.
        {2028, 2, 0, 2, "30* 31* 1"},
        {2028, 2, 30, 31, "29 1*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Joined(MonthGroupPanel::Cells(c.year, c.month), c.from, c.to), c.cells)
            << c.year << "-" << c.month;
    }
    // A printed week is seven columns of three characters, six spaces between them and a newline:
    // 21 + 6 + 1 = 28.
    EXPECT_EQ(MonthGroupPanel::PrintPage(2025, 6).substr(0, 28), "  1   2   3   4   5   6   7\n");
    const std::string feb = MonthGroupPanel::PrintPage(2025, 2);
    // The 42 cells make six weeks, each ending in a newline, even where the last ones hold only
    // days of the next month.
    EXPECT_EQ(std::count(feb.begin(), feb.end(), '\n'), 6);
    EXPECT_EQ(feb.substr(0, 28), "26* 27* 28* 29* 30* 31*   1\n");
}

TEST_F(ScreensTest, MidMarchCalendarOffersTheDaysUpToTodayOnly)
{
    ChallengePanel& calendar = OpenCalendar();
    MonthGroupPanel* page = calendar.curMonthGroupPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Year(), 2025);
    EXPECT_EQ(page->Month(), 3);
    ASSERT_EQ(page->itemList().size(), 42u);
    // March 2025 starts on a Saturday: cells 0..5 are February's last days.
    for (const auto& item : page->itemList()) {
        const std::string day = fmt::format("{}-{}-{}", item->Year(), item->Month(), item->Day());
        // Cells of neighbouring months only fill the grid: they carry no level record and cannot
        // be played, whatever their date.
        if (!item->IsCurrentMonthDate()) {
            EXPECT_FALSE(item->IsPlayable()) << day;
            EXPECT_EQ(item->levelInfo(), nullptr) << day;
            // February's days are hidden, April's are future days and shown grey.
            EXPECT_EQ(item->IsNumberShown(), item->Month() == 4) << day;
            continue;
        }
        // Today, the 15th, still counts as playable; the 16th is the first day refused.
        EXPECT_EQ(item->IsPlayable(), item->Day() <= 15) << day;
        EXPECT_EQ(item->IsAfterToday(), item->Day() > 15) << day;
        EXPECT_EQ(item->button()->interactable(), item->Day() <= 15) << day;
        ASSERT_NE(item->levelInfo(), nullptr) << day;
        EXPECT_EQ(item->levelInfo(), &GeckoMgr::Instance().GetChallengeLevelInfo(250300 + item->Day()))
            << "the cell shares the board's record of " << day;
    }
    // The calendar opens with today selected, and the play button shows because that day is not
    // passed yet.
    ASSERT_NE(page->curMonthItem(), nullptr);
    EXPECT_EQ(page->curMonthItem()->Day(), 15);
    EXPECT_TRUE(page->curMonthItem()->IsSelected());
    EXPECT_TRUE(calendar.IsPlayShown());
    // February has a page beside March; there is none for April.
    EXPECT_NE(calendar.Page(2025, 2), nullptr);
    EXPECT_EQ(calendar.Page(2025, 4), nullptr);
    EXPECT_EQ(calendar.PageCount(), 2u);
}

TEST_F(ScreensTest, JanuaryTwentyTwentyFiveHasNoPageBeforeIt)
{
    SetToday(2025, 1, 1);
    ChallengePanel& calendar = OpenCalendar();
    // December 2024 lies before the first challenge day and no page is made for a coming month, so
    // January stands alone.
    EXPECT_EQ(calendar.PageCount(), 1u);
    EXPECT_EQ(calendar.Page(2024, 12), nullptr);
    MonthGroupPanel* page = calendar.curMonthGroupPanel();
    ASSERT_NE(page, nullptr);
    int playable = 0;
    for (const auto& item : page->itemList()) {
        playable += item->IsPlayable() ? 1 : 0;
    }
    EXPECT_EQ(playable, 1) << "only the 1st can be started";
}

TEST_F(ScreensTest, CompletedDaysFillTheBarAndHideThePlayButton)
{
    SetToday(2025, 4, 30);
    for (int day = 1; day <= 30; ++day) {
        // Passes every day of April but the 12th, which gives 29 of 30.
        GeckoMgr::Instance().GetChallengeLevelInfo(250400 + day).SetPass(day != 12);
    }
    ChallengePanel& calendar = OpenCalendar();
    MonthGroupPanel* page = calendar.curMonthGroupPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PassLevelCount(), 29);
    EXPECT_FALSE(page->IsCompleteShown());
    EXPECT_FALSE(calendar.IsPlayShown()) << "the 30th, selected, is passed";

    // The index is the cell of the 1st plus the day minus one: 2 + 11 = 13 for the 12th, and 2 +
    // 29 = 31 for the 30th further down.
    MonthGroupItem* twelfth = page->itemList()[2 + 11].get();  // April 2025 starts on a Tuesday
    ASSERT_EQ(twelfth->Day(), 12);
    BusListener refresh(SendType::RefreshChallengePanel);
    twelfth->OnClick();
    EXPECT_EQ(refresh.count(), 1u);
    EXPECT_EQ(page->curMonthItem(), twelfth);
    EXPECT_TRUE(calendar.IsPlayShown());
    // Choosing the 12th has to release the 30th, which was selected on opening.
    EXPECT_FALSE(page->itemList()[2 + 29]->IsSelected());

    GeckoMgr::Instance().GetChallengeLevelInfo(250412).SetContiune(true);
    // Makes the panel read the changed record again; a day already begun offers Continue.
    calendar.RefreshText();
    EXPECT_EQ(MainWindow::Instance()->transform().Find("Root/PanelRoot/Challage/Unlock/Btn_Play/Tet")
                  ->gameObject().GetComponent<eng::Label>()->text(),
              "Continue");

    GeckoMgr::Instance().GetChallengeLevelInfo(250412).SetPass(true);
    Send::SendMsg(SendType::RefreshChallengePanel);
    EXPECT_EQ(page->PassLevelCount(), 30);
    EXPECT_TRUE(page->IsCompleteShown());
    EXPECT_FLOAT_EQ(page->markerX(), MonthGroupPanel::HALF_BAR);
    // The cell pointer was taken before the refresh, so a refresh has to update the existing cells
    // and not replace them.
    EXPECT_TRUE(twelfth->IsFinishShown());
    // The records belong to the GeckoMgr singleton and outlive this test, so April is put back to
    // unplayed.
    for (int day = 1; day <= 30; ++day) {
        GeckoMgr::Instance().GetChallengeLevelInfo(250400 + day).ClearData();
        GeckoMgr::Instance().GetChallengeLevelInfo(250400 + day).SetPass(false);
    }
}

TEST_F(ScreensTest, LockedCalendarIgnoresDrags)
{
    // One level below 20, the level at which challenges open.
    SetLevel(19);
    ChallengePanel& calendar = OpenCalendar();
    EXPECT_TRUE(calendar.IsLockShown());
    eng::PointerEventData data;
    calendar.OnBeginDrag(data);
    calendar.OnEndDrag(data);
    EXPECT_EQ(calendar.currentMonth(), 3);
}

TEST(ChallengeRules, StartingADayByOtherMeansFollowsTheCalendar)
{
    ChallengeMgr& mgr = ChallengeMgr::Instance();
    // A fixed date keeps the cases independent of the real clock. It is removed at the end so that
    // it does not reach other tests.
    mgr.SetTodaySource([] { return ChallengeMgr::Date{2025, 3, 15}; });
    struct Case {
        int year, month, day;
        bool passed;
        int level;
        const char* refusal;  // a part of the message, or nothing
    };
    // The accepted cases sit on the limits: today itself, the first challenge day and main level
    // 20. Each refused case breaks one rule only; 30 February, for instance, is before today and
    // fails just because no such day exists.
    const std::vector<Case> cases{
        {2025, 3, 15, false, 20, nullptr},
        {2025, 1, 1, false, 99, nullptr},
        {2025, 3, 15, false, 19, "opens at main level 20"},
        {2025, 3, 16, false, 20, "is after today"},
        {2024, 12, 31, false, 20, "before the first challenge day"},
        {2025, 3, 10, true, 20, "already completed"},
        {2025, 2, 30, false, 20, "not a calendar day"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> why = mgr.WhyNotStartable(c.year, c.month, c.day, c.passed, c.level);
        // An empty result means the day may be started, so a case without a refusal text expects
        // no message at all.
        if (!c.refusal) {
            EXPECT_FALSE(why) << *why;
        } else {
            ASSERT_TRUE(why) << c.refusal;
            EXPECT_NE(why->find(c.refusal), std::string::npos) << *why;
        }
    }
    mgr.SetTodaySource(nullptr);
}
