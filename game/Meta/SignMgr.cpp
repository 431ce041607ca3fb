/*
 * Runs the sign-in ladder from two stored values, the claimed count and the date of the last
 * claim. The interval between that date and today is cached in dayInterval, and each SignInfo
 * reads it together with the count when it refreshes, so the interval is always computed before
 * the entries are built or refreshed. TrySign advances the stored values, renews the interval and
 * the claimed entry, and then pays the gold. The date is stored as text and goes through
 * FormatDate and ParseDate.
 */
#include "Meta/SignMgr.h"

#include <charconv>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Data/LocalSave.h"
#include "Data/RefSign.h"
#include "Frame/Send.h"
#include "Meta/CurrencyMgr.h"
#include "Meta/TaskType.h"
#include "engine/core/CivilDate.h"

namespace {

// The whole text must be a number: "12a" stops before the end and fails. A minus sign is accepted,
// so callers check the range themselves.
bool ReadNumber(std::string_view text, int& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// "h:mm:ss", "h:mm:ss AM" or "h:mm:ss PM" (seconds may be left out).
bool IsTimeOfDay(std::string_view text)
{
    std::string_view clock = text;
    int hourLimit = 23;
    if (const auto space = text.find(' '); space != std::string_view::npos) {
        const std::string_view half = text.substr(space + 1);
        if (half != "AM" && half != "PM") {
            return false;
        }
        clock = text.substr(0, space);
        hourLimit = 12;
    }
    const int limits[3] = {hourLimit, 59, 59};
    int count = 0;
    while (true) {
        const auto colon = clock.find(':');
        int value = 0;
        // The count is tested first so that a fourth part is refused before limits is indexed with
        // 3. For "12:00:00 AM" the parts 12, 0 and 0 pass against 12, 59 and 59.
        if (count == 3 || !ReadNumber(clock.substr(0, colon), value) || value < 0 || value > limits[count]) {
            return false;
        }
        ++count;
        if (colon == std::string_view::npos) {
            return count >= 2;
        }
        clock.remove_prefix(colon + 1);
    }
}

}  // namespace

void SignMgr::Init()
{
    CalculateInterval();
    InitList();
}

void SignMgr::InitList()
{
    // Pointers from GetSignInfo end here with the old entries.
    m_signInfoList.clear();
    for (const RefSign& row : RefSign::cacheMap()) {
        m_signInfoList.emplace_back(row);
    }
}

void SignMgr::RefreshList()
{
    CalculateInterval();
    for (SignInfo& info : m_signInfoList) {
        info.Refresh();
    }
}

bool SignMgr::HasCanSign()
{
    // Refreshed first because the calendar day may have changed since the last look.
    RefreshList();
    for (const SignInfo& info : m_signInfoList) {
        if (info.signState() == SignState::CanSign) {
            return true;
        }
    }
    return false;
}

SignInfo* SignMgr::GetSignInfo(std::int32_t day)
{
    for (SignInfo& info : m_signInfoList) {
        if (info.refSign().Day == day) {
            return &info;
        }
    }
    return nullptr;
}

void SignMgr::TrySign(std::int32_t day)
{
    SignInfo* info = GetSignInfo(day);
    if (!info) {
        spdlog::error("signInfo is null:{}", day);
        return;
    }
    // This is the state as of the entry's last refresh; a new calendar day counts only after
    // RefreshList.
    if (info->signState() != SignState::CanSign) {
        return;
    }
    const eng::Prefs::Transaction step;
    SetSignDay(SignDay() + 1);
    SetLastSignedTime(Today());
    // The interval is now 0, which keeps the next day locked when it is refreshed later today.
    // With the old interval it would become claimable at once.
    CalculateInterval();
    info->Refresh();
    // Every row pays gold, whatever its reward type says.
    CurrencyMgr::Instance().AddCoins(info->refSign().RewardNum);
}

std::int32_t SignMgr::SignDay() const { return LocalSave::GetInt(TaskType::SignInDay, 0); }

void SignMgr::SetSignDay(std::int32_t value)
{
    LocalSave::SetInt(TaskType::SignInDay, value);
    Send::SendMsg(SendType::TaskValueChange, {SendValue(TaskType::SignInDay)});
    Send::SendMsg(SendType::SignDayChange, {SendValue(value)});
}

SignMgr::Date SignMgr::LastSignedTime() const
{
    // Yesterday makes the interval 1, so a player without a stored claim can sign in right away.
    const Date yesterday = AddDays(Today(), -1);
    if (!LocalSave::HasKey(LAST_SIGNED_TIME)) {
        return yesterday;
    }
    const std::string text = LocalSave::GetString(LAST_SIGNED_TIME);
    if (const auto date = ParseDate(text)) {
        return *date;
    }
    // A damaged date must not bar the ladder for good: it counts as no claim yet.
    spdlog::error("SignMgr: the last sign-in date \"{}\" is unreadable; it counts as yesterday", text);
    return yesterday;
}

void SignMgr::SetLastSignedTime(const Date& date) { LocalSave::SetString(LAST_SIGNED_TIME, FormatDate(date)); }

// Claims, the interval and the fallback date all ask here, so an installed source governs them
// together.
SignMgr::Date SignMgr::Today() const { return m_today ? m_today() : ChallengeMgr::SystemToday(); }

// If the clock is set back before the last claim the interval is negative, and refreshed entries
// offer no claim until the date passes that claim.
void SignMgr::CalculateInterval() { dayInterval = DaysBetween(LastSignedTime(), Today()); }

std::string SignMgr::FormatDate(const Date& date)
{
    return fmt::format("{}/{}/{} 12:00:00 AM", date.month, date.day, date.year);
}

std::optional<SignMgr::Date> SignMgr::ParseDate(std::string_view text)
{
    std::string_view datePart = text;
    if (const auto space = text.find(' '); space != std::string_view::npos) {
        datePart = text.substr(0, space);
        if (!IsTimeOfDay(text.substr(space + 1))) {
            return std::nullopt;
        }
    }
    const auto first = datePart.find('/');
    // A missing first slash carries over into second, so the one check below covers both.
    const auto second = first == std::string_view::npos ? first : datePart.find('/', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    Date date;
    // In "1/15/2025" the slashes are at 1 and 4, which gives month 1, day 15 and year 2025. A
    // third slash would end up in the year part and make it fail.
    if (!ReadNumber(datePart.substr(0, first), date.month) ||
        !ReadNumber(datePart.substr(first + 1, second - first - 1), date.day) ||
        !ReadNumber(datePart.substr(second + 1), date.year) ||
        !ChallengeMgr::IsValidDate(date.year, date.month, date.day)) {
        return std::nullopt;
    }
    return date;
}

std::int32_t SignMgr::DaysBetween(const Date& from, const Date& to)
{
    // Subtracting running day numbers crosses month and year ends correctly: 12/31/2024 to
    // 1/1/2025 is 1.
    return static_cast<std::int32_t>(eng::DaysFromCivil(to.year, to.month, to.day) -
                                     eng::DaysFromCivil(from.year, from.month, from.day));
}

SignMgr::Date SignMgr::AddDays(const Date& date, std::int32_t days)
{
    // Going through the day number handles month lengths: 3/1/2025 with -1 gives 2/28/2025.
    const eng::CivilDate civil = eng::CivilFromDays(eng::DaysFromCivil(date.year, date.month, date.day) + days);
    return {civil.year, civil.month, civil.day};
}
