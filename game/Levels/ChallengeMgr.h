#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"

class LevelInfo;

// The daily challenge: which days exist and can be played, how a day is named (its date code),
// the two mode-wide saved values, and the analytics reports of challenge play. A day's own saved
// state is a LevelInfo of type Challenge keyed by its date code.
class ChallengeMgr : public Singleton<ChallengeMgr> {
public:
    static constexpr std::string_view FINISH_CHALLENGE = "FINISH_CHALLENGE";
    static constexpr std::string_view CLICK_CHALLENGE = "CLICK_CHALLENGE";
    // The main level from which the mode is open.
    static constexpr std::int32_t ShowChallengeLevel = 20;
    // The first month with challenge days.
    static constexpr int MIN_YEAR = 2025;
    static constexpr int MIN_MONTH = 1;

    // A calendar date in the device's local time.
    struct Date {
        int year = 0;
        int month = 0;
        int day = 0;
        bool operator==(const Date&) const = default;
    };
    // Today's local date; tests install a fixed one.
    using TodaySource = std::function<Date()>;

    // Reads both saved values, then InitMsg.
    void Init();
    // Listens to GameStart and GameRestart (both as a start), GameWin, Revive and GameIsFail.
    void InitMsg();
    void Clear();
    void ClearMsg();

    // Challenge wins, skipped days included.
    std::int32_t FinishChallenge() const { return m_finishChallenge; }
    void SetFinishChallenge(std::int32_t value);
    // The player has opened the challenge tab since the mode became available.
    bool ClickChallenge() const { return m_clickChallenge; }
    void SetClickChallenge(bool value);

    // The mode is open from main level ShowChallengeLevel on.
    static bool IsChallengeOpen(std::int32_t currentLevel) { return currentLevel >= ShowChallengeLevel; }
    // The tab's reminder mark: the mode is open and the tab has not been opened yet.
    bool IsReminderShown(std::int32_t currentLevel) const { return IsChallengeOpen(currentLevel) && !m_clickChallenge; }
    // A tap on the challenge tab counts only while the mode is open; answers whether it is.
    bool TapChallengeTab(std::int32_t currentLevel);

    // The years a date code can name: it keeps only the last two digits.
    static constexpr int MIN_CODE_YEAR = 2000;
    static constexpr int MAX_CODE_YEAR = 2099;

    // Day > 0, month 1..12, year 1..9999 and the day within its month.
    static bool IsValidDate(int year, int month, int day);
    // A valid date from MIN_CODE_YEAR to MAX_CODE_YEAR: one a date code names without colliding with another.
    static bool IsCodableDate(int year, int month, int day);
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    // (year mod 100) * 10000 + month * 100 + day; 0 for an invalid date or one outside the codable years
    // (1999-01-01 would otherwise name the day of 2099-01-01).
    static std::int32_t DateCode(int year, int month, int day);
    static std::int32_t DateCode(const Date& date) { return DateCode(date.year, date.month, date.day); }
    // Year code / 10000 + 2000; nothing when that is no real date (0 included).
    static std::optional<Date> DateOfCode(std::int32_t dateCode);

    void SetTodaySource(TodaySource source);
    Date Today() const;
    std::int32_t TodayDateCode() const { return DateCode(Today()); }

    // Calendar pages exist from January 2025 to the month of today.
    bool HasMonthPage(int year, int month) const;
    // Later than today; false for an invalid date.
    bool IsAfterToday(int year, int month, int day) const;
    // A day can be started when its month has a page, it is not after today and it is not passed.
    bool CanStartDay(int year, int month, int day, bool passed) const;
    bool CanStartDay(const LevelInfo& day) const;
    // Why a day cannot be started ("the daily challenge opens at main level 20", "2030-01-01 is after
    // today", ...), or nothing when it can: the calendar's rules, for starting a day by other means.
    std::optional<std::string> WhyNotStartable(int year, int month, int day, bool passed,
                                               std::int32_t currentLevel) const;

    // The board's removal percentage in steps of 5 ("35"), sent with revive and failure reports.
    // The board manager installs it; until then "0" is reported.
    void SetLevelProgressSource(std::function<std::string()> source) { m_levelProgress = std::move(source); }

    // Today from the system clock in local time.
    static Date SystemToday();

private:
    friend class Singleton<ChallengeMgr>;
    ChallengeMgr() = default;

    void OnGameStart(const SendArgs& objs);
    void OnGameWin(const SendArgs& objs);
    void OnRevive(const SendArgs& objs);
    void OnGameIsFail(const SendArgs& objs);

    std::string LevelProgress() const;

    std::int32_t m_finishChallenge = 0;
    bool m_clickChallenge = false;
    // The day being played was passed already when its attempt started.
    bool m_startedPassed = false;
    TodaySource m_today;
    std::function<std::string()> m_levelProgress;
};
