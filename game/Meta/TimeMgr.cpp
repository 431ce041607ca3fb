/*
 * Turns a millisecond clock, the system's or one given to SetClock, into timestamps, local
 * calendar fields and display strings. Both text formats build on LocalNow, which builds on
 * GetTimeStamp, so a replaced clock reaches them all. The month helpers take their year and month
 * from the caller instead.
 */
#include "Meta/TimeMgr.h"

#include <chrono>

#include <fmt/format.h>

#include "Frame/Send.h"
#include "Levels/ChallengeMgr.h"

namespace {

std::tm ToLocal(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

void TimeMgr::Init() { Send::RegisterMsg(SendType::TimeUpdate, BroadcastCallBack(this, &TimeMgr::OnTimeUpdate)); }

void TimeMgr::Clear() { Send::UnregisterMsg(SendType::TimeUpdate, BroadcastCallBack(this, &TimeMgr::OnTimeUpdate)); }

void TimeMgr::OnTimeUpdate(const SendArgs& /*objs*/) {}

std::int64_t TimeMgr::GetTimeStamp(bool seconds) const
{
    const std::int64_t ms =
        m_clock ? m_clock()
                : std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    if (!seconds) {
        return ms;
    }
    // To the nearest second, a tie to the even one.
    std::int64_t whole = ms / 1000;
    // The remainder of a negative number is negative in C++, so it is shifted into 0..999 and
    // whole becomes the floor. For -1500, -1 and -500 turn into -2 and 500; -2 is even, so the tie
    // stays at -2.
    std::int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --whole;
    }
    if (rest > 500 || (rest == 500 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

std::tm TimeMgr::LocalNow() const
{
    const std::int64_t ms = GetTimeStamp(false);
    // Floors instead of rounding, so the local clock does not show a second that has not begun.
    // For ms = -1, (-1 - 999) / 1000 is -1, where plain division would give 0.
    return ToLocal(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

std::int64_t TimeMgr::AddLocalDays(std::int64_t seconds, int days) const
{
    std::tm local = ToLocal(seconds);
    // mktime normalises an out-of-range day, so 31 January plus 1 becomes 1 February; tm_isdst =
    // -1 makes it work out daylight saving for the new date.
    local.tm_mday += days;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

std::string TimeMgr::GetTimeDesc() const
{
    const std::tm t = LocalNow();
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    return fmt::format("{}/{}/{} {}:{:02}:{:02} {}", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900, hour12, t.tm_min,
                       t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}

std::string TimeMgr::GetTodayDateFormatted() const
{
    const std::tm t = LocalNow();
    return fmt::format("{:04}.{:02}", t.tm_year + 1900, t.tm_mon + 1);
}

int TimeMgr::GetDaysInMonth(int year, int month) { return ChallengeMgr::DaysInMonth(year, month); }

int TimeMgr::GetFirstDayOfWeek(int year, int month)
{
    if (month < 1 || month > 12) {
        return -1;
    }
    // Sakamoto's rule on the proleptic Gregorian calendar.
    static constexpr int OFFSETS[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. March 2025 gives 2025 + 506 - 20 + 5 + 2 + 1 = 2519, and 2519 % 7 is 6,
    // a Saturday.
    const int y = month < 3 ? year - 1 : year;
    const int w = (y + y / 4 - y / 100 + y / 400 + OFFSETS[month - 1] + 1) % 7;
    return w < 0 ? w + 7 : w;
}
