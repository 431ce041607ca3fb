#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

// Date and time helpers. The clock can be replaced (tests pin it); everything else reads it.
class TimeMgr : public Singleton<TimeMgr> {
public:
    // Milliseconds since 1970-01-01 UTC.
    using Clock = std::function<std::int64_t()>;

    // Listens to TimeUpdate, which nothing sends yet.
    void Init();
    void Clear();

    // Seconds (seconds = true) or milliseconds since 1970-01-01 UTC.
    std::int64_t GetTimeStamp(bool seconds) const;
    // "3/14/2025 6:30:05 PM": local date and time as en-US writes them.
    std::string GetTimeDesc() const;
    // "2025.03"
    std::string GetTodayDateFormatted() const;
    static int GetDaysInMonth(int year, int month);
    // 0 = Sunday .. 6 = Saturday; -1 for a month outside 1..12.
    static int GetFirstDayOfWeek(int year, int month);

    // Now in local time, broken down.
    std::tm LocalNow() const;
    // The same local time of day, days later (a daylight-saving change keeps the clock time), in seconds
    // since 1970-01-01 UTC.
    std::int64_t AddLocalDays(std::int64_t seconds, int days) const;

    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    friend class Singleton<TimeMgr>;
    TimeMgr() = default;

    void OnTimeUpdate(const SendArgs& objs);

    Clock m_clock;
};
