#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/anim/Routine.h"
#include "Frame/Singleton.h"

// Schedules the "come back" reminders at every launch: all earlier ones are removed, then, two seconds
// in, one reminder two days and one four days later at the launch's time of day.
class NoticeMgr : public Singleton<NoticeMgr> {
public:
    // The reminder texts, also their keys in the language table.
    static constexpr std::array<std::string_view, 4> noticeList{
        "New challenge ready! Come back and play now!",
        "Missed the fun? Return for your next challenge!",
        "Jump back in and enjoy the fun!",
        "Ready for fun? Come back and play!",
    };
    static constexpr int NOTICE_ID_BASE = 130000;
    static constexpr float SHOW_DELAY = 2.0f;

    // Cleans every reminder, then starts the routine that schedules the new ones.
    void Init();
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}
    void CleanNotification();

    // Reminders 1, 3 and 5 (1 falls on now and is not sent).
    void ShowNotice();
    // Reminder n: n - 1 days from now, a random text in the current language, id NOTICE_ID_BASE + n.
    void NotificationMessage(int n);
    // Sent only when deliveryTime (seconds since 1970 UTC) is later than now.
    void NotificationMessage(std::string_view message, std::int64_t deliveryTime, int noticeID);
    void ShowNoticeDaySameTime(int /*id*/) {}

private:
    friend class Singleton<NoticeMgr>;
    NoticeMgr() = default;

    eng::Routine ShowNoticeLater();
};
