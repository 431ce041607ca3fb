/*
 * Feeds the engine's local reminder facility from the game. Awake starts the facility if nothing
 * else has, and Update then polls it on a real-time interval, handing over the current TimeMgr
 * stamp so that due reminders are shown. Sending and clearing are static and keep no state here;
 * both check HasManager first and do nothing to the reminders while the facility is not running.
 */
#include "Meta/NotificationsMgr.h"

#include <ctime>

#include <spdlog/spdlog.h>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Reminders.h"
#include "Meta/TimeMgr.h"

namespace Quorzy::Notifications {

ENG_REGISTER_COMPONENT(NotificationsMgr)

namespace {

std::int64_t Now() { return TimeMgr::Instance().GetTimeStamp(true); }

std::string LocalTimeText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // Stays "?" when the time cannot be converted, so the log line still has something to print.
    char text[32] = "?";
    if (localtime_r(&t, &local)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

}  // namespace

void NotificationsMgr::Awake()
{
    // A facility that is already running, for example one started on another file, is kept.
    if (!HasManager()) {
        StartFacility(Now());
    }
}

void NotificationsMgr::StartFacility(std::int64_t now)
{
    // Without a data folder (tools, tests) the reminders live in memory only.
    const std::filesystem::path& dir = eng::Platform::DataDir();
    eng::Reminders::Init(dir.empty() ? std::filesystem::path() : dir / eng::Reminders::FILE_NAME, APP_NAME, now);
}

void NotificationsMgr::Update()
{
    m_sinceCheck += eng::Time::unscaledDeltaTime();
    if (m_sinceCheck < CHECK_INTERVAL) {
        return;
    }
    // Reset to zero rather than reduced by the interval, so one long frame causes a single check:
    // frames of 0.4 s check at 1.2 s, and the extra 0.2 s is dropped.
    m_sinceCheck = 0.0f;
    eng::Reminders::Deliver(Now());
}

int NotificationsMgr::GetSDKInt() { return 0; }

bool NotificationsMgr::HasManager() { return eng::Reminders::IsInitialised(); }

void NotificationsMgr::SendNotification(std::string_view title, std::string_view body, std::int64_t deliveryTime,
                                        int id, std::optional<int> badgeNumber, bool reschedule)
{
    if (!HasManager()) {
        spdlog::warn("[NotificationsMgr]: no reminders facility; event {} not queued", id);
        return;
    }
    eng::Reminder reminder;
    reminder.id = id;
    reminder.title = std::string(title);
    reminder.body = std::string(body);
    reminder.time = deliveryTime;
    reminder.badge = badgeNumber;
    reminder.reschedule = reschedule;
    // The log below names the id that Schedule returns, not the one passed in.
    const int kept = eng::Reminders::Schedule(std::move(reminder));
    spdlog::info("[NotificationsMgr]: Queued event with ID \"{}\" at time {}", kept, LocalTimeText(deliveryTime));
}

void NotificationsMgr::CleanNotification()
{
    if (!HasManager()) {
        return;
    }
    eng::Reminders::DismissAll();
    eng::Reminders::CancelAll();
}

}  // namespace Quorzy::Notifications
