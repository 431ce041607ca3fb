#pragma once

#include <string>

#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Counts play time (scaled, so a paused game does not count) and reports minute milestones: every minute
// up to the 300th, every minute up to the 49th of the install day, and every tenth minute without end.
class QZSDKTime : public Bundles::Internal::SingletonMonoBehavior<QZSDKTime> {
    ENG_COMPONENT("QZSDKTime")

public:
    static constexpr const char* TAG = "[QZSDKTime]";
    static constexpr int MINUTES = 60;
    static constexpr int TEN_MINUTE_CUTDOWN = 10;
    static constexpr int TIME_LIMIT = 300;
    static constexpr int MAX_TIME = 49;
    static constexpr const char* MINUTES_EVENT = "minutes";
    static constexpr const char* TEN_MINUTES_EVENT = "minutes_10";
    static constexpr const char* THOUSAND_MINUTES_EVENT = "minutes_thousand";

    static constexpr const char* COUNT_MINUTE_KEY = "QZSDK_COUNT_MINUTE_KEY";
    static constexpr const char* COUNT_TEN_MINUTE_KEY = "COUNT_TEN_MINUTE_KEY";
    static constexpr const char* FIRST_TIME_KEY = "QZSDK_FIRST_TIME_KEY";
    static constexpr const char* COUNT_DAY_KEY = "QZSDK_COUNT_DAY_KEY";

    void Awake() override;
    void Start() override;
    void Update() override;

    void UpdateTime(float deltaTime);
    void LogMinutesEvent();
    void LogMinutes10Event();
    int CheckDay() const;

    int CountMinutes() const { return m_countMinutes; }
    void SetCountMinutes(int value);
    int Count10Minutes() const { return m_count10Minutes; }
    void SetCount10Minutes(int value);
    // Days since 1970-01-01 (UTC) of the first launch.
    long FirstTime() const { return m_firstTime; }
    void SetFirstTime(long utcDay);
    int CountDayKey() const { return m_countDayKey; }
    void SetCountDayKey(int value);

    // Today's UTC day; tests can move it.
    static long TodayUtc();
    static void SetTodaySource(long (*source)());

    // "12/25/2026 10:21:26 PM": the en-US default form of a date and time.
    static std::string FormatDate(long utcDay);
    // Reads that form (the time of day is ignored); nothing when it is not one.
    static bool ParseDate(const std::string& text, long& utcDay);

private:
    int m_countMinutes = -1;
    int m_count10Minutes = -1;
    long m_firstTime = 0;
    int m_countDayKey = 0;
    float countTime = 0.0f;
};

}  // namespace Quorzy
