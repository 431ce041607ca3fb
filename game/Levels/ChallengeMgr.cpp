/*
 * Applies the calendar rules of the daily challenge and reacts to game messages about challenge
 * levels. Init loads the saved values and registers the handlers; Clear unregisters them. The date
 * methods convert between calendar days and date codes and compare days with Today, which can be
 * replaced by an installed source. Each handler first filters its message through ChallengeLevel,
 * then sends an analytics event, and a start is remembered so that the following win knows whether
 * to count.
 */
#include "Levels/ChallengeMgr.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Frame/Send.h"
#include "Levels/LevelInfo.h"
#include "Services/Analytics/SDKBundle.h"

namespace {

constexpr const char* CHALLENGE_EVENT = "Challenge";

// Main levels are reported by the level manager.
const LevelInfo* ChallengeLevel(const SendArgs& objs)
{
    // The first argument of each message handled here must hold a LevelInfo. A null result tells
    // the handler to ignore the message.
    const LevelInfo& info = ArgAt(objs, 0).AsObject<const LevelInfo>();
    return info.LevelType == LevelType::Challenge ? &info : nullptr;
}

// Numbers months without gaps across years, so pages compare as plain integers: 2024-12 gives
// 24299 and 2025-01 gives 24300.
int MonthIndex(int year, int month) { return year * 12 + (month - 1); }

}  // namespace

void ChallengeMgr::Init()
{
    m_finishChallenge = LocalSave::GetInt(FINISH_CHALLENGE, 0);
    m_clickChallenge = LocalSave::GetBool(CLICK_CHALLENGE, false);
    m_startedPassed = false;
    InitMsg();
}

void ChallengeMgr::InitMsg()
{
    Send::RegisterMsg(SendType::GameStart, BroadcastCallBack(this, &ChallengeMgr::OnGameStart));
    Send::RegisterMsg(SendType::GameRestart, BroadcastCallBack(this, &ChallengeMgr::OnGameStart));
    Send::RegisterMsg(SendType::GameWin, BroadcastCallBack(this, &ChallengeMgr::OnGameWin));
    Send::RegisterMsg(SendType::Revive, BroadcastCallBack(this, &ChallengeMgr::OnRevive));
    Send::RegisterMsg(SendType::GameIsFail, BroadcastCallBack(this, &ChallengeMgr::OnGameIsFail));
}

void ChallengeMgr::Clear() { ClearMsg(); }

void ChallengeMgr::ClearMsg()
{
    // Each line mirrors one in InitMsg, with the same message, object and method; a handler added
    // there needs its counterpart here.
    Send::UnregisterMsg(SendType::GameStart, BroadcastCallBack(this, &ChallengeMgr::OnGameStart));
    Send::UnregisterMsg(SendType::GameRestart, BroadcastCallBack(this, &ChallengeMgr::OnGameStart));
    Send::UnregisterMsg(SendType::GameWin, BroadcastCallBack(this, &ChallengeMgr::OnGameWin));
    Send::UnregisterMsg(SendType::Revive, BroadcastCallBack(this, &ChallengeMgr::OnRevive));
    Send::UnregisterMsg(SendType::GameIsFail, BroadcastCallBack(this, &ChallengeMgr::OnGameIsFail));
}

void ChallengeMgr::SetFinishChallenge(std::int32_t value)
{
    m_finishChallenge = value;
    LocalSave::SetInt(FINISH_CHALLENGE, m_finishChallenge);
}

void ChallengeMgr::SetClickChallenge(bool value)
{
    m_clickChallenge = value;
    LocalSave::SetBool(CLICK_CHALLENGE, m_clickChallenge);
}

bool ChallengeMgr::TapChallengeTab(std::int32_t currentLevel)
{
    if (!IsChallengeOpen(currentLevel)) {
        return false;
    }
    // Writes to the save on the first tap only; later taps find the flag already set.
    if (!m_clickChallenge) {
        SetClickChallenge(true);
    }
    return true;
}

bool ChallengeMgr::IsValidDate(int year, int month, int day)
{
    // The month needs no check of its own: DaysInMonth answers 0 for a bad one, and no day is both
    // above 0 and at most 0.
    return year >= 1 && year <= 9999 && day > 0 && day <= DaysInMonth(year, month);
}

bool ChallengeMgr::IsCodableDate(int year, int month, int day)
{
    return year >= MIN_CODE_YEAR && year <= MAX_CODE_YEAR && IsValidDate(year, month, day);
}

int ChallengeMgr::DaysInMonth(int year, int month)
{
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    // Century years are leap years only when divisible by 400, so 2000 has a 29 February and 2100
    // does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

std::int32_t ChallengeMgr::DateCode(int year, int month, int day)
{
    if (!IsCodableDate(year, month, day)) {
        return 0;
    }
    // 2025-03-07 becomes 25 * 10000 + 3 * 100 + 7 = 250307.
    return (year % 100) * 10000 + month * 100 + day;
}

std::optional<ChallengeMgr::Date> ChallengeMgr::DateOfCode(std::int32_t dateCode)
{
    // Undoes DateCode: 250307 splits into 25 + 2000, 2503 % 100 = 3 and 7. The parts of a damaged
    // code may be nonsense, so they are checked before the date is handed out.
    const Date date{dateCode / 10000 + 2000, (dateCode / 100) % 100, dateCode % 100};
    if (dateCode <= 0 || !IsValidDate(date.year, date.month, date.day)) {
        return std::nullopt;
    }
    return date;
}

void ChallengeMgr::SetTodaySource(TodaySource source) { m_today = std::move(source); }

ChallengeMgr::Date ChallengeMgr::Today() const { return m_today ? m_today() : SystemToday(); }

ChallengeMgr::Date ChallengeMgr::SystemToday()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        spdlog::error("ChallengeMgr: the local date is unknown; 1 January {} is used", MIN_YEAR);
        // With this date as today, 1 January is the one day that can be started, so a clock
        // failure does not open later days.
        return Date{MIN_YEAR, MIN_MONTH, 1};
    }
    // The C library counts years from 1900 and months from 0.
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool ChallengeMgr::HasMonthPage(int year, int month) const
{
    // Without this check month 13 of 2025 would get the same index as January 2026 and could pass
    // as a real page.
    if (month < 1 || month > 12) {
        return false;
    }
    const Date today = Today();
    const int index = MonthIndex(year, month);
    return index >= MonthIndex(MIN_YEAR, MIN_MONTH) && index <= MonthIndex(today.year, today.month);
}

bool ChallengeMgr::IsAfterToday(int year, int month, int day) const
{
    if (!IsValidDate(year, month, day)) {
        return false;
    }
    const Date today = Today();
    // Packs a date so that numeric order is calendar order: 2025-03-07 becomes 20250307.
    const auto asNumber = [](int y, int m, int d) { return (static_cast<long long>(y) * 100 + m) * 100 + d; };
    return asNumber(year, month, day) > asNumber(today.year, today.month, today.day);
}

bool ChallengeMgr::CanStartDay(int year, int month, int day, bool passed) const
{
    // Validity must be tested separately, because IsAfterToday also answers false for an invalid
    // date and would let it through.
    return !passed && IsValidDate(year, month, day) && HasMonthPage(year, month) && !IsAfterToday(year, month, day);
}

std::optional<std::string> ChallengeMgr::WhyNotStartable(int year, int month, int day, bool passed,
                                                         std::int32_t currentLevel) const
{
    // Formatted before any check because the first message quotes even an impossible date.
    const std::string date = fmt::format("{:04}-{:02}-{:02}", year, month, day);
    if (!IsValidDate(year, month, day)) {
        return fmt::format("{} is not a calendar day", date);
    }
    // The first rule broken gives the reason, so the order of the checks decides what is reported:
    // a closed mode is named before any problem with the day itself.
    if (!IsChallengeOpen(currentLevel)) {
        return fmt::format("the daily challenge opens at main level {} (the current level is {})",
                           ShowChallengeLevel, currentLevel);
    }
    // Only the lower page limit is tested here; a month past the current one is caught by the
    // check for days after today.
    if (MonthIndex(year, month) < MonthIndex(MIN_YEAR, MIN_MONTH)) {
        return fmt::format("{} is before the first challenge day, {:04}-{:02}-01", date, MIN_YEAR, MIN_MONTH);
    }
    if (IsAfterToday(year, month, day)) {
        return fmt::format("{} is after today; only today and earlier days can be played", date);
    }
    if (passed) {
        return fmt::format("{} is already completed", date);
    }
    return std::nullopt;
}

bool ChallengeMgr::CanStartDay(const LevelInfo& day) const
{
    if (day.LevelType != LevelType::Challenge) {
        return false;
    }
    // A code that names no real day cannot be started; for the rest, the level's own passed state
    // is used.
    const std::optional<Date> date = DateOfCode(day.level);
    return date && CanStartDay(date->year, date->month, date->day, day.Pass());
}

void ChallengeMgr::OnGameStart(const SendArgs& objs)
{
    if (const LevelInfo* info = ChallengeLevel(objs)) {
        // Recorded on restarts too, so replaying a day after winning it does not raise the count
        // again.
        m_startedPassed = info->Pass();
        Quorzy::SDKBundle::TrackCustomEvent(CHALLENGE_EVENT, {"Started", info->level});
    }
}

void ChallengeMgr::OnGameWin(const SendArgs& objs)
{
    if (const LevelInfo* info = ChallengeLevel(objs)) {
        // A day already passed when its attempt started is counted once, not again.
        if (!m_startedPassed) {
            SetFinishChallenge(m_finishChallenge + 1);
        }
        Quorzy::SDKBundle::TrackCustomEvent(CHALLENGE_EVENT, {"Success", info->level});
    }
}

void ChallengeMgr::OnRevive(const SendArgs& objs)
{
    if (const LevelInfo* info = ChallengeLevel(objs)) {
        Quorzy::SDKBundle::TrackCustomEvent(CHALLENGE_EVENT, {"Revive", info->level, LevelProgress()});
    }
}

void ChallengeMgr::OnGameIsFail(const SendArgs& objs)
{
    if (const LevelInfo* info = ChallengeLevel(objs)) {
        Quorzy::SDKBundle::TrackCustomEvent(CHALLENGE_EVENT, {"Failed", info->level, LevelProgress()});
    }
}

std::string ChallengeMgr::LevelProgress() const { return m_levelProgress ? m_levelProgress() : std::string("0"); }
