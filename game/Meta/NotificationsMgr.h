#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace Quorzy::Notifications {

// The thin layer over the platform's local reminders. On the desktop the facility keeps the scheduled
// reminders in the data folder and shows a due one as a desktop notification while the game runs.
class NotificationsMgr : public eng::Component {
    ENG_COMPONENT("NotificationsMgr")

public:
    // The game's name on its notifications.
    static constexpr const char* APP_NAME = "Gecko Getaway";
    // Due reminders are looked for this often, in real seconds.
    static constexpr float CHECK_INTERVAL = 1.0f;

    void Awake() override;
    void Update() override;

    // The Android API level; 0 where there is none (the desktop), which does not stop the desktop facility.
    static int GetSDKInt();
    // Whether reminders can be sent: the facility has started.
    static bool HasManager();
    // deliveryTime in seconds since 1970-01-01 UTC.
    static void SendNotification(std::string_view title, std::string_view body, std::int64_t deliveryTime, int id,
                                 std::optional<int> badgeNumber, bool reschedule);
    // Dismisses the shown reminders and cancels the scheduled ones.
    static void CleanNotification();

    // Starts the desktop facility on a file (the data folder's by default); tests use their own.
    static void StartFacility(std::int64_t now);

private:
    float m_sinceCheck = 0.0f;
};

}  // namespace Quorzy::Notifications
