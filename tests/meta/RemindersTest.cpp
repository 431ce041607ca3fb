/*
 * Checks reminders from scheduling through storage to delivery, and then the date arithmetic of
 * TimeMgr. The fixture fixes the time zone, the frame step and the clock, and Launch replays a
 * start of the game: the reminder store opens its file, NoticeMgr is initialised, and enough
 * frames run for it to schedule. Tests then read the pending list, the shown list or the file
 * itself. The store and the managers are global, so SetUp and TearDown both reset the world and
 * the routines, and a test's temporary folder carries the file from one launch to the next.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include <gtest/gtest.h>

#include "Data/RefDataMgr.h"
#include "engine/anim/Routines.h"
#include "engine/app/App.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Reminders.h"
#include "Meta/LanguageMgr.h"
#include "Meta/NoticeMgr.h"
#include "Meta/NotificationsMgr.h"
#include "Meta/TimeMgr.h"
#include "support/TempFolder.h"

namespace {

using Quorzy::Notifications::NotificationsMgr;

// Turns a local wall-clock time into Unix seconds. A tm counts years from 1900 and months from 0,
// and a tm_isdst of -1 leaves it to mktime to work out whether summer time applies on that date.
// The result therefore depends on the TZ in force when it is called.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&t));
}

// The way back from LocalTime, under the same TZ, so an expected hour can be compared directly.
std::tm Local(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

class Reminders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zone with a summer-time change, so "the same time two days later" is more than 48 hours once.
        const char* tz = std::getenv("TZ");
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // empty optional means TZ was not set at all, and TearDown then unsets it instead of
        // leaving an empty value behind.
        m_tz = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(1.0 / 60.0);
        // The static flag makes the tables load once per process; later tests reuse them.
        static bool tables = false;
        if (!tables) {
            tables = true;
            RefDataMgr::Instance().InitBasic();
        }
        LanguageMgr::Instance().SetCurLang(SystemLanguage::English);
    }
    void TearDown() override
    {
        TimeMgr::Instance().SetClock(nullptr);
        eng::Reminders::Shutdown();
        eng::World::Get().Reset();
        eng::Routines::Reset();
        eng::Time::SetFixedStep(std::nullopt);
        if (m_tz) {
            ::setenv("TZ", m_tz->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Takes seconds, while the clock of TimeMgr runs in milliseconds, hence the factor of 1000.
    static void SetNow(std::int64_t seconds)
    {
        TimeMgr::Instance().SetClock([seconds] { return seconds * 1000; });
    }
    // A launch as the game does it: the facility starts, the reminder manager cleans and, 2 s in, schedules.
    void Launch(std::int64_t now)
    {
        SetNow(now);
        eng::Reminders::Init(m_dir / eng::Reminders::FILE_NAME, NotificationsMgr::APP_NAME, now);
        NoticeMgr::Instance().Init();
        // With the fixed step of 1/60 s, 150 frames make 2.5 s of game time, enough to pass the 2
        // s wait. Fewer than 120 frames would end before anything is scheduled.
        for (int i = 0; i < 150; ++i) {
            eng::Time::Advance(0.0);
            eng::App::Simulate();
        }
    }

    TempFolder m_dir{"reminders"};
    std::optional<std::string> m_tz;
};

TEST_F(Reminders, ALaunchLeavesTwoRemindersTwoAndFourDaysLaterAtItsTimeOfDay)
{
    // Berlin clocks go forward on 30 March 2025, so 18:30 two days later is 47 hours on; adding a
    // flat 48 hours would give 19:30.
    const std::int64_t launch = LocalTime(2025, 3, 28, 18, 30);
    Launch(launch);
    const auto& pending = eng::Reminders::Scheduled();
    ASSERT_EQ(pending.size(), 2u);
    struct Expect {
        int id, day;
    };
    // 28 March plus two days is the 30th, and plus four days is 1 April.
    const Expect expect[] = {{130003, 30}, {130005, 1}};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::tm at = Local(pending[i].time);
        EXPECT_EQ(pending[i].id, expect[i].id);
        EXPECT_EQ(at.tm_mday, expect[i].day) << pending[i].id;
        EXPECT_EQ(at.tm_hour, 18) << "the launch's time of day, across the change to summer time";
        EXPECT_EQ(at.tm_min, 30);
        EXPECT_TRUE(pending[i].title.empty());
        // Which text is picked is left open: any entry of noticeList will do while the language is
        // English.
        EXPECT_NE(std::find(NoticeMgr::noticeList.begin(), NoticeMgr::noticeList.end(), pending[i].body),
                  NoticeMgr::noticeList.end())
            << pending[i].body;
    }

    // They are kept in the data folder, so another run (and --list-reminders) sees them.
    std::string error;
    // Reads the file on its own, without going through the list in memory, to show that scheduling
    // has already written it.
    const auto onDisk = eng::Reminders::ReadFile(m_dir / eng::Reminders::FILE_NAME, error);
    ASSERT_TRUE(onDisk) << error;
    ASSERT_EQ(onDisk->size(), 2u);
    EXPECT_EQ((*onDisk)[1].id, 130005);
    EXPECT_NE(eng::Reminders::Describe((*onDisk)[0]).find("130003  2025-03-30 18:30  "), std::string::npos);

    // The next day's launch replaces both.
    Launch(LocalTime(2025, 3, 29, 9, 0));
    // From 29 March at 9:00 the dates become 31 March and 2 April. A count still at 2 shows that
    // the reminders of the first launch did not stay beside the new ones.
    ASSERT_EQ(eng::Reminders::Scheduled().size(), 2u);
    EXPECT_EQ(Local(eng::Reminders::Scheduled()[0].time).tm_mday, 31);
    EXPECT_EQ(Local(eng::Reminders::Scheduled()[0].time).tm_hour, 9);
    EXPECT_EQ(Local(eng::Reminders::Scheduled()[1].time).tm_mday, 2);
}

TEST_F(Reminders, TheTextIsInTheInterfaceLanguage)
{
    LanguageMgr::Instance().SetCurLang(SystemLanguage::German);
    Launch(LocalTime(2025, 6, 1, 12, 0));
    ASSERT_EQ(eng::Reminders::Scheduled().size(), 2u);
    for (const eng::Reminder& r : eng::Reminders::Scheduled()) {
        // noticeList holds the English texts, so a body found in it would mean the translation was
        // not applied.
        EXPECT_EQ(std::find(NoticeMgr::noticeList.begin(), NoticeMgr::noticeList.end(), r.body),
                  NoticeMgr::noticeList.end())
            << "an English text in German: " << r.body;
    }
    // A text without a row stays as it is.
    SetNow(LocalTime(2025, 6, 1, 12, 0));
    NoticeMgr::Instance().NotificationMessage("No such row", LocalTime(2025, 6, 2, 12, 0), 7);
    const auto& list = eng::Reminders::Scheduled();
    const auto seven = std::find_if(list.begin(), list.end(), [](const eng::Reminder& r) { return r.id == 7; });
    ASSERT_NE(seven, list.end());
    EXPECT_EQ(seven->body, "No such row");
    // A time already past is not sent.
    NoticeMgr::Instance().NotificationMessage("Past", LocalTime(2025, 6, 1, 11, 0), 8);
    // The count is the two from the launch plus id 7. Id 8 was set for 11:00 while the clock
    // stands at 12:00, so it adds nothing.
    EXPECT_EQ(eng::Reminders::Scheduled().size(), 3u);
}

TEST_F(Reminders, ADueReminderIsShownOnceAndOnesMissedWhileClosedAreDropped)
{
    const std::int64_t now = LocalTime(2025, 5, 1, 10, 0);
    eng::Reminders::Init(m_dir / eng::Reminders::FILE_NAME, "Test", now);
    eng::Reminders::Schedule({130003, "", "soon", now + 60, std::nullopt, false});
    eng::Reminders::Schedule({130005, "", "later", now + 3600, std::nullopt, false});
    // Scheduling an id that is already pending replaces its entry, text and time alike, so the
    // list stays at two.
    eng::Reminders::Schedule({130003, "", "replaced", now + 30, std::nullopt, false});
    ASSERT_EQ(eng::Reminders::Scheduled().size(), 2u);
    EXPECT_EQ(eng::Reminders::Scheduled()[0].body, "replaced");
    // An id of 0 asks the store to choose one. The highest in use is 130005, and the answer is
    // 130006.
    EXPECT_EQ(eng::Reminders::Schedule({0, "", "free id", now + 7200, std::nullopt, false}), 130006);

    // One second past the replaced reminder at now + 30, and long before the others at now + 3600
    // and now + 7200.
    eng::Reminders::Deliver(now + 31);
    ASSERT_EQ(eng::Reminders::Shown().size(), 1u);
    EXPECT_EQ(eng::Reminders::Shown()[0].id, 130003);
    // A second delivery must not show the same reminder again, as it has left the pending list.
    eng::Reminders::Deliver(now + 32);
    EXPECT_EQ(eng::Reminders::Shown().size(), 1u);
    eng::Reminders::DismissAll();
    EXPECT_TRUE(eng::Reminders::Shown().empty());

    // A later run, after the game was closed past the second one's time.
    eng::Reminders::Init(m_dir / eng::Reminders::FILE_NAME, "Test", now + 3601);
    // At now + 3601 the reminder set for now + 3600 is one second late and is dropped on load,
    // while the one for now + 7200 is kept.
    ASSERT_EQ(eng::Reminders::Scheduled().size(), 1u);
    EXPECT_EQ(eng::Reminders::Scheduled()[0].id, 130006);
}

TEST_F(Reminders, ADamagedFileIsSetAsideAndTheListStartsEmpty)
{
    const auto file = m_dir.Write(eng::Reminders::FILE_NAME, "{ not json");
    eng::Reminders::Init(file, "Test", 1000);
    EXPECT_TRUE(eng::Reminders::Scheduled().empty());
    // The unreadable file is kept under a new name, so its contents are not lost when the next
    // save writes to the old path.
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
    // Scheduling works straight after the damage and writes a new file, which reads back with one
    // entry.
    EXPECT_EQ(eng::Reminders::Schedule({5, "", "fresh", 2000, std::nullopt, false}), 5);
    std::string error;
    EXPECT_EQ(eng::Reminders::ReadFile(file, error)->size(), 1u);
}

TEST(TimeMgrTest, TimestampsDatesAndWeekdays)
{
    TimeMgr& time = TimeMgr::Instance();
    struct Stamp {
        std::int64_t ms, seconds;
    };
    // 1500 and 2500 ms both lie halfway between two seconds and both give 2; one millisecond more,
    // 2501, gives 3.
    for (const Stamp& s : {Stamp{1500, 2}, Stamp{2500, 2}, Stamp{2501, 3}, Stamp{3499, 3}, Stamp{0, 0}}) {
        // The lambda refers to s, so it may be called only while the loop runs; the SetClock after
        // the loop replaces it.
        time.SetClock([&] { return s.ms; });
        EXPECT_EQ(time.GetTimeStamp(true), s.seconds) << s.ms << " ms, a tie to the even second";
        EXPECT_EQ(time.GetTimeStamp(false), s.ms);
    }
    // The extra 5000 ms supply the :05 in the long form.
    time.SetClock([] { return LocalTime(2025, 3, 14, 18, 30) * 1000 + 5000; });
    EXPECT_EQ(time.GetTodayDateFormatted(), "2025.03");
    EXPECT_EQ(time.GetTimeDesc(), "3/14/2025 6:30:05 PM");
    // There is no fixture here to restore the clock, so the test does it itself.
    time.SetClock(nullptr);
    struct Month {
        int year, month, first, days;
    };
    // Weekdays count from Sunday as 0: 1 June 2025 is a Sunday, 1 January 2025 a Wednesday.
    // February has 29 days in 2028 but 28 in 2100, since a century year is a leap year only when
    // 400 divides it.
    for (const Month& m : {Month{2025, 1, 3, 31}, Month{2025, 2, 6, 28}, Month{2025, 6, 0, 30}, Month{2028, 2, 2, 29},
                           Month{2100, 2, 1, 28}}) {
        EXPECT_EQ(TimeMgr::GetFirstDayOfWeek(m.year, m.month), m.first) << m.year << "-" << m.month;
        EXPECT_EQ(TimeMgr::GetDaysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
    }
    // A month outside the calendar gives -1, which cannot be mistaken for a weekday.
    EXPECT_EQ(TimeMgr::GetFirstDayOfWeek(2025, 13), -1);
}

}  // namespace
