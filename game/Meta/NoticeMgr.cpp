/*
 * Replaces the pending reminders at each start: Init cleans up at once, and a delayed coroutine
 * then plans new ones. Both NotificationMessage overloads work in seconds since 1970, the first
 * choosing day, text and id, the second dropping what is already due.
 */
#include "Meta/NoticeMgr.h"

#include "Data/RefLanguage.h"
#include "engine/core/Random.h"
#include "Frame/CoDelegator.h"
#include "Meta/NotificationsMgr.h"
#include "Meta/TimeMgr.h"

using Quorzy::Notifications::NotificationsMgr;

void NoticeMgr::Init()
{
    CleanNotification();
    CoDelegator::StartCoroutine(ShowNoticeLater(), "NoticeMgr.ShowNotice");
}

void NoticeMgr::CleanNotification() { NotificationsMgr::CleanNotification(); }

eng::Routine NoticeMgr::ShowNoticeLater()
{
    co_await eng::WaitSeconds{SHOW_DELAY};
    ShowNotice();
}

void NoticeMgr::ShowNotice()
{
    NotificationMessage(1);
    NotificationMessage(3);
    NotificationMessage(5);
}

void NoticeMgr::NotificationMessage(int n)
{
    TimeMgr& time = TimeMgr::Instance();
    // Reminder 3 is moved 2 days ahead and gets id 130003.
    const std::int64_t deliveryTime = time.AddLocalDays(time.GetTimeStamp(true), n - 1);
    const std::string_view key = noticeList[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(noticeList.size())))];
    // The text is looked up now, so a later language switch does not alter a reminder already
    // scheduled.
    NotificationMessage(RefLanguage::GetValue(key), deliveryTime, NOTICE_ID_BASE + n);
}

void NoticeMgr::NotificationMessage(std::string_view message, std::int64_t deliveryTime, int noticeID)
{
    if (deliveryTime <= TimeMgr::Instance().GetTimeStamp(true)) {
        return;
    }
    NotificationsMgr::SendNotification("", message, deliveryTime, noticeID, std::nullopt, false);
}
