#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Frame/Singleton.h"
#include "Levels/ChallengeMgr.h"
#include "Meta/SignInfo.h"

// The daily sign-in ladder: one entry per row of the sign-in table; the day after the last claimed one can
// be claimed once per calendar day, and each claim pays the row's reward in gold. Missed days are never lost.
class SignMgr : public Singleton<SignMgr> {
public:
    using Date = ChallengeMgr::Date;
    static constexpr std::string_view LAST_SIGNED_TIME = "LastSignedTime";

    // The day interval, then the list.
    void Init();
    void Clear() {}

    void InitList();
    // The interval again, and every entry.
    void RefreshList();
    // RefreshList, then whether any entry can be claimed.
    bool HasCanSign();
    SignInfo* GetSignInfo(std::int32_t day);
    // Claims the entry of that day when it is claimable: counter, date and gold in one commit.
    void TrySign(std::int32_t day);

    // The claimed count (the SignInDay counter), read from the store each time.
    std::int32_t SignDay() const;
    // Stores the count, sends TaskValueChange (SignInDay), then SignDayChange (count).
    void SetSignDay(std::int32_t value);
    // The last claim's date; yesterday when none is stored (or the stored text is unreadable).
    Date LastSignedTime() const;
    void SetLastSignedTime(const Date& date);

    // Whole days from the last claim to today.
    std::int32_t DayInterval() const { return dayInterval; }
    const std::deque<SignInfo>& signInfoList() const { return m_signInfoList; }

    // Today's local date; tests install a fixed one (nullptr: the system clock).
    void SetTodaySource(std::function<Date()> source) { m_today = std::move(source); }
    Date Today() const;

    // "1/15/2025 12:00:00 AM": the date at midnight as the store keeps it.
    static std::string FormatDate(const Date& date);
    // Reads that form back (the time of day, if any, is dropped); nothing for another text.
    static std::optional<Date> ParseDate(std::string_view text);
    // Days from the first date to the second (negative when the second is earlier).
    static std::int32_t DaysBetween(const Date& from, const Date& to);
    static Date AddDays(const Date& date, std::int32_t days);

private:
    friend class Singleton<SignMgr>;
    SignMgr() = default;

    void CalculateInterval();

    std::deque<SignInfo> m_signInfoList;
    std::int32_t dayInterval = 0;
    std::function<Date()> m_today;
};
