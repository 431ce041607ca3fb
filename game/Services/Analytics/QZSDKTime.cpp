/*
 * Counts play minutes in Prefs and sends milestone events through SDKBundle. Start restores the
 * counters or begins them on the first run, then Update adds frame time until a minute is full.
 * Days are whole UTC day numbers, and the setters change the member and its saved value together.
 */
#include "Services/Analytics/QZSDKTime.h"

#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/store/Prefs.h"
#include "Services/Analytics/SDKBundle.h"
#include "engine/core/CivilDate.h"

namespace Quorzy {

ENG_REGISTER_COMPONENT(QZSDKTime)

namespace {

long (*g_todaySource)() = nullptr;

}  // namespace

long QZSDKTime::TodayUtc()
{
    if (g_todaySource) {
        return g_todaySource();
    }
    // Whole days by integer division: second 86399 is still day 0, and 86400 is day 1.
    return static_cast<long>(std::time(nullptr) / 86400);
}

void QZSDKTime::SetTodaySource(long (*source)()) { g_todaySource = source; }

std::string QZSDKTime::FormatDate(long utcDay)
{
    const eng::CivilDate date = eng::CivilFromDays(utcDay);
    // No zero padding and a fixed midnight, as only the day matters: day 0 gives "1/1/1970
    // 12:00:00 AM".
    return fmt::format("{}/{}/{} 12:00:00 AM", date.month, date.day, date.year);
}

bool QZSDKTime::ParseDate(const std::string& text, long& utcDay)
{
    int m = 0, d = 0, y = 0;
    // Reading stops after the third number, so the time of day is not looked at. On failure utcDay
    // keeps its old value.
    if (std::sscanf(text.c_str(), "%d/%d/%d", &m, &d, &y) != 3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 1) {
        return false;
    }
    utcDay = static_cast<long>(eng::DaysFromCivil(y, m, d));
    return true;
}

void QZSDKTime::Awake()
{
    SingletonMonoBehavior::Awake();
    if (IsDuplicate()) {
        return;
    }
    eng::World::Get().DontDestroyOnLoad(&gameObject());
}

void QZSDKTime::SetCountMinutes(int value)
{
    m_countMinutes = value;
    eng::Prefs::SetInt(COUNT_MINUTE_KEY, value);
}

void QZSDKTime::SetCount10Minutes(int value)
{
    m_count10Minutes = value;
    eng::Prefs::SetInt(COUNT_TEN_MINUTE_KEY, value);
}

void QZSDKTime::SetFirstTime(long utcDay)
{
    m_firstTime = utcDay;
    eng::Prefs::SetString(FIRST_TIME_KEY, FormatDate(utcDay));
}

void QZSDKTime::SetCountDayKey(int value)
{
    m_countDayKey = value;
    eng::Prefs::SetInt(COUNT_DAY_KEY, value);
}

void QZSDKTime::Start()
{
    if (IsDuplicate()) {
        return;
    }
    const eng::Prefs::Transaction step;
    m_countDayKey = eng::Prefs::GetInt(COUNT_DAY_KEY, 0);
    m_countMinutes = eng::Prefs::GetInt(COUNT_MINUTE_KEY, -1);
    m_count10Minutes = eng::Prefs::GetInt(COUNT_TEN_MINUTE_KEY, -1);
    // The default of -1 marks a first run. The first day is stored before anything calls CheckDay,
    // which subtracts it, and minute 0 is reported at once.
    if (m_countMinutes < 0) {
        SetFirstTime(TodayUtc());
        SetCountMinutes(0);
        LogMinutesEvent();
    } else {
        long day = TodayUtc();
        if (!ParseDate(eng::Prefs::GetString(FIRST_TIME_KEY, FormatDate(day)), day)) {
            day = TodayUtc();
        }
        m_firstTime = day;
    }
    // Stays open while the key is 0, the install day. First day 20000 and today 20003 store 3, and
    // later launches keep that 3.
    if (m_countDayKey <= 0) {
        SetCountDayKey(CheckDay());
    }
}

void QZSDKTime::Update() { UpdateTime(eng::Time::deltaTime()); }

void QZSDKTime::UpdateTime(float deltaTime)
{
    countTime += deltaTime;
    if (countTime < static_cast<float>(MINUTES)) {
        return;
    }
    // Starts again from zero instead of carrying the rest over, so one call counts at most one
    // minute: a delta of 150 seconds adds 1.
    countTime = 0.0f;
    const eng::Prefs::Transaction step;
    SetCountMinutes(m_countMinutes + 1);
    if (m_countMinutes % TEN_MINUTE_CUTDOWN == 0) {
        LogMinutes10Event();
    }
    // Minute 299 is the last to reach LogMinutesEvent. At 300 the ten-minute event above has
    // already gone out, and those continue.
    if (m_countMinutes >= TIME_LIMIT) {
        return;
    }
    // Logged before the day key is refreshed, so the minute that first sees a new day still counts
    // as install day.
    LogMinutesEvent();
    if (m_countDayKey <= 0) {
        SetCountDayKey(CheckDay());
    }
}

void QZSDKTime::LogMinutes10Event()
{
    SetCount10Minutes(m_count10Minutes + 1);
    SDKBundle::TrackAttributionCustomEvent(TEN_MINUTES_EVENT);
}

void QZSDKTime::LogMinutesEvent()
{
    SDKBundle::TrackCustomEvent(THOUSAND_MINUTES_EVENT, {m_countMinutes});
    if (m_countDayKey <= 0 && m_countMinutes <= MAX_TIME) {
        SDKBundle::TrackCustomEvent(MINUTES_EVENT, {m_countMinutes});
    }
}

int QZSDKTime::CheckDay() const { return static_cast<int>(TodayUtc() - m_firstTime); }

}  // namespace Quorzy
